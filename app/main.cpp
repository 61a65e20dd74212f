#include <QApplication>

#include "app/Form_Main.h"
#include "common/Pictures.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"

int main(int argc, char* argv[]) {
  QApplication App(argc, argv);
  QApplication::setApplicationName(QStringLiteral("tasklume"));
  QApplication::setDesktopFileName(QStringLiteral("tasklume"));
  // Every window and dialog takes this icon; its drawings are rendered only when asked for.
  QApplication::setWindowIcon(AppIcon());
  // The program lives in the tray: closing a window never ends it.
  QApplication::setQuitOnLastWindowClosed(false);
  TSingleInstance Instance(QStringLiteral("A85577AD-41CD-4254-9492-4CBF7329CF58"),
                           QStringLiteral("456A8D99-B39C-4D28-9409-6FC3DE1E23BE"));
  if (Instance.FindRunningInstance())
    return 0;
  TTerminationSignals Signals;
  QObject::connect(&Signals, &TTerminationSignals::Terminated, &App, &QApplication::quit);
  TFrmMain MainForm(&Instance);
  return App.exec();
}
