#include <dlfcn.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QSet>
#include <cstddef>
#include <variant>
#include <vector>

#include "app/CommandLine.h"
#include "app/ProgramModule.h"
#include "common/Globals.h"
#include "common/ListCommands.h"
#include "common/StartUp.h"
#include "platform/SingleInstance.h"

// This part runs on Qt Core alone and opens no display; the program module is loaded only when
// the program starts or a window opens.

namespace {

QStringList Arguments(int argc, char* argv[]) {
  QStringList List;
  for (int I = 0; I < argc; ++I)
    List << QString::fromLocal8Bit(argv[I]);
  return List;
}

// The options that Qt's application takes out for itself, with one or two leading dashes, and
// whether a value follows; a superset does no harm, as the program module checks again.
bool IsQtOption(const QString& Argument, bool* TakesValue) {
  static const QSet<QString> WithValue = {QStringLiteral("platform"),
                                          QStringLiteral("platformpluginpath"),
                                          QStringLiteral("platformtheme"),
                                          QStringLiteral("plugin"),
                                          QStringLiteral("qwindowgeometry"),
                                          QStringLiteral("geometry"),
                                          QStringLiteral("qwindowtitle"),
                                          QStringLiteral("title"),
                                          QStringLiteral("qwindowicon"),
                                          QStringLiteral("icon"),
                                          QStringLiteral("session"),
                                          QStringLiteral("display"),
                                          QStringLiteral("name"),
                                          QStringLiteral("style"),
                                          QStringLiteral("stylesheet")};
  static const QSet<QString> Flags = {QStringLiteral("reverse"),     QStringLiteral("testability"),
                                      QStringLiteral("widgetcount"), QStringLiteral("nograb"),
                                      QStringLiteral("dograb"),      QStringLiteral("sync")};
  if (!Argument.startsWith(QLatin1Char('-')))
    return false;
  QString Name = Argument.mid(Argument.startsWith(QLatin1String("--")) ? 2 : 1);
  if (Name.startsWith(QLatin1String("style=")) || Name.startsWith(QLatin1String("stylesheet=")) ||
      Name.startsWith(QLatin1String("qmljsdebugger="))) {
    *TakesValue = false;
    return true;
  }
  *TakesValue = WithValue.contains(Name);
  return *TakesValue || Flags.contains(Name);
}

QStringList WithoutQtOptions(const QStringList& Arguments) {
  QStringList Left;
  for (qsizetype I = 0; I < Arguments.size(); ++I) {
    bool TakesValue = false;
    if (I == 0 || !IsQtOption(Arguments.at(I), &TakesValue))
      Left << Arguments.at(I);
    else if (TakesValue)
      ++I;
  }
  return Left;
}

// With no instance running, and this process holding the lock that keeps one from starting, the
// command works on the files as the running program would, and shows no window.
TCommandAnswer RunOnFiles(const TListCommand& Command) {
  FindUserData();
  // Printed as the file is read: a long list is never held whole.
  if (Command.Kind == TListCommand::TKind::List)
    return ListFileItems(Command, UserDir + QStringLiteral("list.cfg"), PrintOutput);
  Settings = std::make_unique<TSettings>(UserDir + QStringLiteral("pref.cfg"));
  Settings->Load();
  ToDoList = std::make_unique<TToDoList>(UserDir + QStringLiteral("list.cfg"));
  ToDoList->Load();
  const TCommandAnswer Answer = ApplyListCommand(Command, TSettingsSave::BeforeTheList).Answer;
  ToDoList->ClearItems();
  ToDoList.reset();
  Settings.reset();
  return Answer;
}

// Parses a command and tells it to the running instance: the exit status once it is answered
// (or refused as written), else the command, for this process to carry out while Rendezvous
// holds the lock that no instance had.
std::variant<int, TListCommand> ParseAndTell(TSingleInstance& Rendezvous,
                                             const QStringList& Arguments) {
  const auto Parsed = ParseListCommand(Arguments, qint32(CurrentDate()));
  if (const auto* Answer = std::get_if<TCommandAnswer>(&Parsed))
    return PrintAnswer(*Answer);
  if (const std::optional<TCommandAnswer> Answer = Rendezvous.SendCommand(Arguments))
    return PrintAnswer(*Answer);
  return std::get<TListCommand>(Parsed);
}

// A command on the list: told to the running instance, or run here on the files when none runs.
int RunListCommand(int argc, char* argv[], const QStringList& Arguments) {
  QCoreApplication App(argc, argv);
  TSingleInstance Instance(SocketName, LockName);
  const auto Told = ParseAndTell(Instance, Arguments);
  if (const int* Status = std::get_if<int>(&Told))
    return *Status;
  return PrintAnswer(RunOnFiles(std::get<TListCommand>(Told)));
}

// Work that needs no window.
int RunCommand(int argc, char* argv[], QCommandLineParser& Parser, const TCommandLine& Options) {
  QCoreApplication App(argc, argv);
  if (Parser.isSet(QStringLiteral("help")))
    Parser.showHelp();
  if (Parser.isSet(QStringLiteral("version")))
    Parser.showVersion();
  if (!Parser.isSet(Options.Quit))
    return 0;
  TSingleInstance Instance(SocketName, LockName);
  switch (Instance.QuitRunningInstance()) {
    case TSingleInstance::TQuitResult::Ended:
      return 0;
    case TSingleInstance::TQuitResult::NotRunning:
      PrintError(QStringLiteral("Tasklume is not running."));
      return 1;
    case TSingleInstance::TQuitResult::Starting:
      PrintError(QStringLiteral("Tasklume is still starting; try again in a moment."));
      return 1;
  }
  return 1;
}

// The program module, looked for where this executable's own library search path leads: the
// folder beside it, and for a build's copy of it the build's folder. Only absolute folders
// count, never the current one. Asked of the executable itself, as a sanitizer that stands in
// for the system's loader would make the search its own.
void* OpenProgramModule() {
  void* Self = ::dlopen(nullptr, RTLD_LAZY);
  Dl_serinfo Size{};
  if (!Self || ::dlinfo(Self, RTLD_DI_SERINFOSIZE, &Size) != 0)
    return nullptr;
  std::vector<std::max_align_t> Buffer(Size.dls_size / sizeof(std::max_align_t) + 1);
  auto* Folders = reinterpret_cast<Dl_serinfo*>(Buffer.data());
  *Folders = Size;
  if (::dlinfo(Self, RTLD_DI_SERINFO, Folders) != 0)
    return nullptr;
  for (unsigned int I = 0; I < Folders->dls_cnt; ++I) {
    const QByteArray Folder = Folders->dls_serpath[I].dls_name;
    const QByteArray Path = Folder + '/' + TASKLUME_PROGRAM_MODULE;
    if (Folder.startsWith('/') && ::access(Path.constData(), R_OK) == 0)
      return ::dlopen(Path.constData(), RTLD_NOW | RTLD_LOCAL);
  }
  return nullptr;
}

// Qt's own answer to a start with no display to reach is an abort that advises reinstalling. A
// platform of Qt's that draws elsewhere (offscreen, vnc) needs none.
bool HasDisplay(const QStringList& Arguments) {
  QString Platform = qEnvironmentVariable("QT_QPA_PLATFORM");
  bool DisplayNamed = false;
  for (qsizetype I = 1; I + 1 < Arguments.size(); ++I) {
    const QString Option = Arguments.at(I).mid(Arguments.at(I).startsWith(u"--") ? 2 : 1);
    if (Option == u"platform")
      Platform = Arguments.at(I + 1);
    DisplayNamed = DisplayNamed || Option == u"display";
  }
  const bool OnADesktop =
      Platform.isEmpty() || Platform.startsWith(u"xcb") || Platform.startsWith(u"wayland");
  return !OnADesktop || DisplayNamed || !qEnvironmentVariableIsEmpty("DISPLAY") ||
         !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
         !qEnvironmentVariableIsEmpty("WAYLAND_SOCKET");
}

// A function of the program module beside this executable; null, and told why, without it.
template <class TFunction>
TFunction* ProgramFunction(const char* Name) {
  void* Module = OpenProgramModule();
  auto* Function = Module ? reinterpret_cast<TFunction*>(::dlsym(Module, Name)) : nullptr;
  if (!Function) {
    const char* Error = ::dlerror();
    PrintError(QStringLiteral("Tasklume cannot start: ") +
               (Error ? QString::fromLocal8Bit(Error)
                      : QStringLiteral("its program module %1 is missing.")
                            .arg(QLatin1StringView(TASKLUME_PROGRAM_MODULE))));
  }
  return Function;
}

// The program itself, from its module.
int RunProgram(int argc, char* argv[], bool OpenManage) {
  if (!HasDisplay(Arguments(argc, argv))) {
    PrintError(QStringLiteral("Tasklume needs a graphical desktop session."));
    return 1;
  }
  TRunProgram* Run = ProgramFunction<TRunProgram>("TasklumeRunProgram");
  return Run ? Run(argc, argv, OpenManage) : 1;
}

// Told to the running instance; without one, the desktop is asked from here, which takes the
// session's display and the program module.
int RunRestoreWallpaper(int argc, char* argv[], const QStringList& Arguments) {
  {
    QCoreApplication App(argc, argv);
    TSingleInstance Instance(SocketName, LockName);
    const auto Told = ParseAndTell(Instance, Arguments);
    if (const int* Status = std::get_if<int>(&Told))
      return *Status;
    if (!HasDisplay(QCoreApplication::arguments())) {
      PrintError(QStringLiteral(
          "Tasklume is not running, and restoring the wallpaper needs the desktop session: run "
          "\"tasklume restore-wallpaper\" inside it."));
      return 1;
    }
  }
  TRestoreWallpaper* Restore = ProgramFunction<TRestoreWallpaper>("TasklumeRestoreWallpaper");
  return Restore ? Restore(argc, argv) : 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication::setApplicationName(QStringLiteral("tasklume"));
  QCoreApplication::setApplicationVersion(QStringLiteral("1.01"));
  TCommandLine CommandLine;
  QCommandLineParser& Parser = CommandLine.Parser;
  // Read before any application object exists: only a start of the program needs the display,
  // and an option that neither the program nor Qt knows is refused at once.
  if (!Parser.parse(WithoutQtOptions(Arguments(argc, argv))))
    return RejectArguments(Parser);
  return RunCaught([&] {
    const QStringList ListCommand = Parser.positionalArguments();
    const bool Command = Parser.isSet(QStringLiteral("help")) ||
                         Parser.isSet(QStringLiteral("version")) || Parser.isSet(CommandLine.Quit);
    if (Command)
      return RunCommand(argc, argv, Parser, CommandLine);
    if (ListCommand.isEmpty())
      return RunProgram(argc, argv, false);
    // "show" opens a window, so it may start the program; the others never need the display.
    if (ListCommand.constFirst() == QLatin1String("restore-wallpaper"))
      return RunRestoreWallpaper(argc, argv, ListCommand);
    const bool Show = ListCommand.constFirst() == QLatin1String("show") && ListCommand.size() == 1;
    return Show ? RunProgram(argc, argv, true) : RunListCommand(argc, argv, ListCommand);
  });
}
