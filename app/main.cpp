#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>

#include "app/Form_Main.h"
#include "common/Common.h"
#include "common/ListCommands.h"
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

int PrintAnswer(const TCommandAnswer& Answer) {
  std::fputs(Answer.Output.toLocal8Bit().constData(), stdout);
  std::fputs(Answer.Error.toLocal8Bit().constData(), stderr);
  return Answer.Status;
}

// With no instance running, and this process holding the lock that keeps one from starting, the
// command works on the files as the running program would, and shows no window.
TCommandAnswer RunOnFiles(const TListCommand& Command) {
  FindUserData();
  Settings = std::make_unique<TSettings>(UserDir + QStringLiteral("pref.cfg"));
  Settings->Load();
  ToDoList = std::make_unique<TToDoList>(UserDir + QStringLiteral("list.cfg"));
  ToDoList->Load();
  TListCommandResult Result = ApplyListCommand(Command);
  // The running program keeps new categories in memory and saves them as it ends; here the
  // end has come.
  if (Result.CategoriesChanged && Result.Answer.Status == TCommandAnswer::Done) {
    try {
      Settings->Save();
    } catch (const std::exception& Failure) {
      Result.Answer = {TCommandAnswer::Refused, Result.Answer.Output,
                       QString::fromUtf8(Failure.what()) + QLatin1Char('\n')};
    }
  }
  ToDoList->ClearItems();
  ToDoList.reset();
  Settings.reset();
  return Result.Answer;
}

// A command on the list: told to the running instance, or run here on the files when none runs.
int RunListCommand(int argc, char* argv[], const QStringList& Arguments) {
  QCoreApplication App(argc, argv);
  const auto Parsed = ParseListCommand(Arguments, qint32(CurrentDate()));
  if (const auto* Answer = std::get_if<TCommandAnswer>(&Parsed))
    return PrintAnswer(*Answer);
  TSingleInstance Instance(SocketName, LockName);
  if (const std::optional<TCommandAnswer> Answer = Instance.SendCommand(Arguments))
    return PrintAnswer(*Answer);
  return PrintAnswer(RunOnFiles(std::get<TListCommand>(Parsed)));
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

// OpenManage: the program was started to open the Manage window ("tasklume show").
int RunProgram(int argc, char* argv[], QCommandLineParser& Parser, bool OpenManage) {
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
  Parser.addPositionalArgument(
      QStringLiteral("command"),
      QStringLiteral("A command on the list, answered by the running Tasklume or, when none runs, "
                     "worked on the files: add, list, done, undone, remove or show. "
                     "\"tasklume COMMAND --help\" tells more."),
      QStringLiteral("[command]"));
  // What follows the command's name are the command's own options.
  Parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
  // Read before any application object exists: only a start of the program needs the display.
  Parser.parse(Arguments(argc, argv));
  const QStringList ListCommand = Parser.positionalArguments();
  const bool Command = Parser.isSet(QStringLiteral("help")) ||
                       Parser.isSet(QStringLiteral("version")) || Parser.isSet(Options.Quit);
  if (Command)
    return RunCommand(argc, argv, Parser, Options);
  if (ListCommand.isEmpty())
    return RunProgram(argc, argv, Parser, false);
  // "show" opens a window, so it may start the program; the others never need the display.
  const bool Show = ListCommand.constFirst() == QLatin1String("show") && ListCommand.size() == 1;
  return Show ? RunProgram(argc, argv, Parser, true) : RunListCommand(argc, argv, ListCommand);
}
