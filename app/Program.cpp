#include <QApplication>

#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/Form_Main.h"
#include "app/ProgramModule.h"
#include "common/DesktopPicture.h"
#include "common/Globals.h"
#include "common/Pictures.h"
#include "common/StartUp.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"

int TasklumeRunProgram(int argc, char* argv[], bool OpenManage) {
  TApplication App(argc, argv);
  TCommandLine CommandLine;
  QCommandLineParser& Parser = CommandLine.Parser;
  // Now that the application has taken its own options (-platform, -display) out.
  if (!Parser.parse(QCoreApplication::arguments()))
    return RejectArguments(Parser);
  QApplication::setDesktopFileName(QStringLiteral("tasklume"));
  // Every window and dialog takes this icon; its drawings are rendered only when asked for.
  QApplication::setWindowIcon(AppIcon());
  // The program lives in the tray: closing a window never ends it.
  QApplication::setQuitOnLastWindowClosed(false);
  TSingleInstance Instance(SocketName, LockName);
  if (OpenManage) {
    if (const std::optional<TCommandAnswer> Answer =
            Instance.SendCommand(Parser.positionalArguments()))
      return PrintAnswer(*Answer);
  } else if (Instance.FindRunningInstance()) {
    return 0;
  }
  TTerminationSignals Signals;
  QObject::connect(&Signals, &TTerminationSignals::Terminated, &App, &QApplication::quit);
  TFrmMain MainForm(&Instance);
  if (OpenManage)
    MainForm.RunCommand(Parser.positionalArguments());
  return App.exec();
}

int TasklumeRestoreWallpaper(int argc, char* argv[]) {
  QApplication App(argc, argv);
  TSingleInstance Instance(SocketName, LockName);
  // An instance that came meanwhile does it itself.
  if (const std::optional<TCommandAnswer> Answer =
          Instance.SendCommand({QStringLiteral("restore-wallpaper")}))
    return PrintAnswer(*Answer);
  FindUserData();
  Settings = std::make_unique<TSettings>(UserDir + QStringLiteral("pref.cfg"));
  Settings->Load();
  int Status = 0;
  try {
    RestoreMyWallpaper();
    Settings->Save();
  } catch (const std::exception& Failure) {
    PrintError(QString::fromUtf8(Failure.what()));
    Status = 1;
  }
  Settings.reset();
  return Status;
}
