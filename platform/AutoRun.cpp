#include "platform/AutoRun.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "model/AtomicFile.h"

namespace {

// The executable as one Exec argument: in double quotes with the characters that are special
// there escaped, then the desktop file's own string escapes (a backslash doubled) and "%%" for
// a per cent sign, which Exec would read as a field code.
QString ExecArgument(const QString& Path) {
  QString Quoted;
  for (const QChar C : Path) {
    if (C == QLatin1Char('"') || C == QLatin1Char('`') || C == QLatin1Char('$') || C == QLatin1Char('\\'))
      Quoted += QLatin1Char('\\');
    Quoted += C;
  }
  Quoted = QLatin1Char('"') + Quoted + QLatin1Char('"');
  Quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  Quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
  return Quoted;
}

QByteArray EntryText(const QString& ExecutablePath) {
  return QStringLiteral("[Desktop Entry]\n"
                        "Type=Application\n"
                        "Name=Tasklume\n"
                        "Comment=Your to-do list on the desktop\n"
                        "Exec=%1\n"
                        "Icon=tasklume\n"
                        "Terminal=false\n"
                        "X-GNOME-Autostart-enabled=true\n")
      .arg(ExecArgument(ExecutablePath))
      .toUtf8();
}

}  // namespace

QString AutoRunEntryPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/autostart/tasklume.desktop");
}

void SetAutoRunEntry(bool Enabled, const QString& ExecutablePath) {
  const QString Path = AutoRunEntryPath();
  if (!Enabled) {
    QFile::remove(Path);
    return;
  }
  QDir().mkpath(QFileInfo(Path).path());
  QString Ignored;
  WriteFileAtomically(Path, EntryText(ExecutablePath), Ignored);
}
