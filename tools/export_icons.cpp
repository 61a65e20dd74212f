// Writes the application icon as PNG files in the hicolor sizes for desktop integration:
// DIR/<size>x<size>/apps/tasklume.png. Usage: export_icons DIR

#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

#include "common/Pictures.h"

int main(int argc, char* argv[]) {
  QGuiApplication App(argc, argv);
  if (argc != 2) {
    QTextStream(stderr) << "Usage: export_icons DIR\n";
    return 2;
  }
  const QDir Root(QString::fromLocal8Bit(argv[1]));
  const QIcon Icon = AppIcon();
  for (int Side : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const QString Folder = QStringLiteral("%1x%1/apps").arg(Side);
    const QString Path = Root.filePath(Folder + QStringLiteral("/tasklume.png"));
    if (!Root.mkpath(Folder) || !Icon.pixmap(QSize(Side, Side), 1.0).save(Path)) {
      QTextStream(stderr) << "Cannot write " << Path << "\n";
      return 1;
    }
  }
  return 0;
}
