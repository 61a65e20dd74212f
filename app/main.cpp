#include <QApplication>

#include "app/Form_Main.h"
#include "platform/TerminationSignals.h"

int main(int argc, char* argv[]) {
  QApplication App(argc, argv);
  QApplication::setApplicationName(QStringLiteral("tasklume"));
  // The program lives in the tray: closing a window never ends it.
  QApplication::setQuitOnLastWindowClosed(false);
  TTerminationSignals Signals;
  QObject::connect(&Signals, &TTerminationSignals::Terminated, &App, &QApplication::quit);
  TFrmMain MainForm;
  return App.exec();
}
