#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>

#include "app/Form_Main.h"
#include "common/Pictures.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"

namespace {

const QString SocketName = QStringLiteral("A85577AD-41CD-4254-9492-4CBF7329CF58");
const QString LockName = QStringLiteral("456A8D99-B39C-4D28-9409-6FC3DE1E23BE");

struct TCommandLine {
  QCommandLineOption Quit{QStringLiteral("quit"),
                          QStringLiteral("End the running Tasklume as its Exit command does.")};
};

QStringList Arguments(int argc, char* argv[]) {
  QStringList List;
  for (int I = 0; I < argc; ++I)
    List << QString::fromLocal8Bit(argv[I]);
  return List;
}

void PrintError(const QString& Text) { std::fputs(qPrintable(Text + QLatin1Char('\n')), stderr); }

// An option the program does not know: the status that tells a script it was called wrongly.
int RejectArguments(const QCommandLineParser& Parser) {
  PrintError(QCoreApplication::applicationName() + QStringLiteral(": ") + Parser.errorText());
  return 2;
}

// Work that needs no window: it runs without a display.
int RunCommand(int argc, char* argv[], QCommandLineParser& Parser, const TCommandLine& Options) {
  QCoreApplication App(argc, argv);
  if (!Parser.errorText().isEmpty())
    return RejectArguments(Parser);
  if (Parser.isSet(QStringLiteral("help")))
    Parser.showHelp();
  if (Parser.isSet(QStringLiteral("version")))
    Parser.showVersion();
  TSingleInstance Instance(SocketName, LockName);
  if (Parser.isSet(Options.Quit) && !Instance.QuitRunningInstance()) {
    PrintError(QStringLiteral("Tasklume is not running."));
    return 1;
  }
  return 0;
}

int RunProgram(int argc, char* argv[], QCommandLineParser& Parser) {
  QApplication App(argc, argv);
  // Again, now that the application has taken its own options (-platform, -display) out.
  if (!Parser.parse(QCoreApplication::arguments()))
    return RejectArguments(Parser);
  QApplication::setDesktopFileName(QStringLiteral("tasklume"));
  // Every window and dialog takes this icon; its drawings are rendered only when asked for.
  QApplication::setWindowIcon(AppIcon());
  // The program lives in the tray: closing a window never ends it.
  QApplication::setQuitOnLastWindowClosed(false);
  TSingleInstance Instance(SocketName, LockName);
  if (Instance.FindRunningInstance())
    return 0;
  TTerminationSignals Signals;
  QObject::connect(&Signals, &TTerminationSignals::Terminated, &App, &QApplication::quit);
  TFrmMain MainForm(&Instance);
  return App.exec();
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication::setApplicationName(QStringLiteral("tasklume"));
  QCoreApplication::setApplicationVersion(QStringLiteral("1.01"));
  const TCommandLine Options;
  QCommandLineParser Parser;
  Parser.setApplicationDescription(
      QStringLiteral("Tasklume keeps your to-do list on the desktop."));
  Parser.addHelpOption();
  Parser.addVersionOption();
  Parser.addOption(Options.Quit);
  // Read before any application object exists: only a start of the program needs the display.
  Parser.parse(Arguments(argc, argv));
  const bool Command = Parser.isSet(QStringLiteral("help")) ||
                       Parser.isSet(QStringLiteral("version")) || Parser.isSet(Options.Quit);
  return Command ? RunCommand(argc, argv, Parser, Options) : RunProgram(argc, argv, Parser);
}
