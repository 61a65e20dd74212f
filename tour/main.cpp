#include <QApplication>

#include "tour/Form_Main.h"

int main(int argc, char* argv[]) {
  QApplication App(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tasklume - Getting Started Tour"));
  QApplication::setApplicationDisplayName(QStringLiteral("Tasklume - Getting Started Tour"));
  QApplication::setDesktopFileName(QStringLiteral("tasklume"));
  TFrmMain FrmMain;
  FrmMain.show();
  return App.exec();
}
