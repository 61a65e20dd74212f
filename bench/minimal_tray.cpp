// The peer of the start-up benchmark: a Qt program that only shows a tray icon.
#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>

int main(int argc, char* argv[]) {
  QApplication App(argc, argv);
  QPixmap Picture(22, 22);
  Picture.fill(Qt::darkBlue);
  QSystemTrayIcon Icon{QIcon(Picture)};
  Icon.show();
  return App.exec();
}
