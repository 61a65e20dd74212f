#include "platform/SwayDesktop.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string_view>
#include <utility>

#include "model/AtomicFile.h"
#include "model/FileReading.h"
#include "platform/DesktopColor.h"
#include "platform/DesktopTool.h"
#include "platform/ShellWords.h"
#include "platform/SwayIpc.h"

namespace {
const QString Desktop = QStringLiteral("sway");
const QString Painter = QStringLiteral("swaybg");
const QString EveryOutput = QStringLiteral("*");
// A configuration or command line larger than this is no one's own.
constexpr qint64 MaxFileSize = 1024 * 1024;
// sway tells of no new background: a look at its swaybg now and then finds the user's.
constexpr int SwaybgPollMs = 2000;
// A swaybg we replace goes once its successor has had time to draw, so that no bare colour
// flashes in between.
constexpr int ReplacedSwaybgEndMs = 1000;

// At most its first MaxFileSize bytes: a process's command line may be longer.
QByteArray ReadHead(const QString& Path) {
  QFile File(Path);
  if (!OpenRegularFile(File))
    return {};
  return File.read(MaxFileSize);
}

QString ExpandHome(const QString& Path) {
  if (Path == u"~" || Path.startsWith(QLatin1String("~/")))
    return QDir::homePath() + Path.mid(1);
  return Path;
}

// When the process started, in clock ticks since boot, and its id for those started in the same
// tick: field 22 of its stat line, counted from the end of its name, which may hold blanks and
// parentheses itself.
std::pair<quint64, qint64> StartOf(const QString& Process, qint64 Pid) {
  const QByteArray Stat = ReadHead(Process + QStringLiteral("/stat"));
  const QList<QByteArray> Fields = Stat.mid(Stat.lastIndexOf(')') + 2).split(' ');
  return {Fields.size() > 19 ? Fields[19].toULongLong() : 0, Pid};
}

struct TRunningSwaybg {
  QStringList Arguments;  // empty: none runs
  qint64 Pid = 0;
};

// What names the session in a swaybg's environment: sway's socket, or the Wayland display.
QByteArray SessionEntry(TSwaybgOwner Owner) {
  if (Owner == TSwaybgOwner::Sway)
    return "SWAYSOCK=" + qgetenv("SWAYSOCK");
  const QByteArray Display = qgetenv("WAYLAND_DISPLAY");
  return "WAYLAND_DISPLAY=" + (Display.isEmpty() ? QByteArray("wayland-0") : Display);
}

// Whether the process's name (its comm, which the kernel cuts at 15 bytes) is Name; read with
// plain system calls, as a look reads that of every process.
bool IsNamed(int Processes, const char* Pid, std::string_view Name) {
  char Path[sizeof(dirent::d_name) + sizeof("/comm")];
  std::snprintf(Path, sizeof(Path), "%s/comm", Pid);
  const int File = openat(Processes, Path, O_RDONLY | O_CLOEXEC);
  if (File < 0)
    return false;
  char Read[32];
  const ssize_t Size = read(File, Read, sizeof(Read));
  close(File);
  return Size == static_cast<ssize_t>(Name.size() + 1) &&
         std::string_view(Read, Name.size()) == Name;
}

// The ids of this user's processes named swaybg.
QList<qint64> OwnSwaybgs() {
  QList<qint64> Found;
  const std::unique_ptr<DIR, int (*)(DIR*)> Processes(opendir("/proc"), closedir);
  if (!Processes)
    return Found;
  const int Folder = dirfd(Processes.get());
  struct stat Info {};
  while (const dirent* Entry = readdir(Processes.get()))
    if (Entry->d_name[0] >= '1' && Entry->d_name[0] <= '9' &&
        IsNamed(Folder, Entry->d_name, "swaybg") && fstatat(Folder, Entry->d_name, &Info, 0) == 0 &&
        Info.st_uid == getuid())
      Found << QByteArray(Entry->d_name).toLongLong();
  return Found;
}

// The swaybg of this session, which shows what is on screen now, also after a swaymsg of the
// user's. sway starts a new one for every background, and we start one to replace another, so
// the newest counts; one that has ended (a zombie nobody reaps yet) has neither command line nor
// environment left.
TRunningSwaybg RunningSwaybg(TSwaybgOwner Owner) {
  const QByteArray Session = SessionEntry(Owner);
  TRunningSwaybg Newest;
  std::pair<quint64, qint64> NewestStart;
  for (const qint64 Pid : OwnSwaybgs()) {
    const QString Process = QStringLiteral("/proc/%1").arg(Pid);
    if (!ReadHead(Process + QStringLiteral("/environ")).split('\0').contains(Session))
      continue;
    const QList<QByteArray> Line = ReadHead(Process + QStringLiteral("/cmdline")).split('\0');
    const std::pair<quint64, qint64> Start = StartOf(Process, Pid);
    if (Line.size() < 2 || (!Newest.Arguments.isEmpty() && Start < NewestStart))
      continue;
    Newest = {{}, Start.second};
    for (const QByteArray& Argument : Line.mid(1))
      Newest.Arguments << QString::fromLocal8Bit(Argument);
    // A command line ends with a NUL: the last piece is empty.
    if (!Newest.Arguments.isEmpty() && Newest.Arguments.last().isEmpty())
      Newest.Arguments.removeLast();
    NewestStart = Start;
  }
  return Newest;
}

// The id the kernel gave the newest process or thread; -1 where it does not tell.
qint64 NewestProcessId() {
  const QList<QByteArray> Fields = ReadHead(QStringLiteral("/proc/loadavg")).trimmed().split(' ');
  return Fields.size() == 5 ? Fields[4].toLongLong() : -1;
}

// Whether the process is a swaybg that has not ended: its stat line names it, and the state
// after the name is not Z (a zombie).
bool IsRunningSwaybg(qint64 Pid) {
  const QByteArray Named = QByteArray::number(Pid) + " (swaybg) ";
  const QByteArray Stat = ReadHead(QStringLiteral("/proc/%1/stat").arg(Pid));
  return Stat.startsWith(Named) && !Stat.mid(Named.size()).startsWith('Z');
}

TSwayBackground ConfiguredBackground() {
  return ParseSwayConfig(QString::fromUtf8(ReadHead(TSwayDesktop::ConfigPath())));
}

struct TMode {
  QLatin1String Name;
  quint8 Style;
};
constexpr TMode Modes[] = {
    {QLatin1String("stretch"), wsStretch}, {QLatin1String("fit"), wsFit},
    {QLatin1String("fill"), wsFill},       {QLatin1String("center"), wsCenter},
    {QLatin1String("tile"), wsTile},
};
const QLatin1String SolidColor("solid_color");

// The user's mode where it shows a picture; ours fills the output otherwise.
QString PictureMode(const QString& Mode) {
  for (const TMode& Known : Modes)
    if (Mode == Known.Name)
      return Known.Name;
  return QStringLiteral("fill");
}

TColor ColorOf(const TSwayBackground& Background) {
  const QColor Color(Background.Color);
  return Color.isValid() ? ToDesktopColor(Color) : 0;
}

QString ColorName(const TSwayBackground& Background) {
  return FromDesktopColor(ColorOf(Background)).name();
}

QString Described(const TSwayBackground& Background) {
  return Background.Path + u'\n' + Background.Mode + u'\n' + Background.Color;
}

// sway expands a path as a shell word would (command substitution too): a word with such
// characters is refused; the quotes keep blanks in it one word.
const QString Unsafe = QStringLiteral("\"'\\$`*?[]{}()<>|&;#\n\r\t");
bool IsSafeWord(const QString& Word) {
  return std::none_of(Word.begin(), Word.end(), [](QChar C) { return Unsafe.contains(C); });
}

// sway's words for one output's background.
QStringList BackgroundCommand(const QString& Output, const TSwayBackground& Background) {
  const QStringList Start{QStringLiteral("output"), Output, QStringLiteral("bg")};
  if (Background.Path.isEmpty() || !IsSafeWord(Background.Path))
    return Start + QStringList{ColorName(Background), SolidColor};
  return Start + QStringList{u'"' + Background.Path + u'"', PictureMode(Background.Mode),
                             ColorName(Background)};
}

// swaybg's options for the same.
QStringList SwaybgOptions(const TSwayOutputBackground& Output) {
  QStringList Options{QStringLiteral("-o"), Output.Output};
  if (!Output.Background.Path.isEmpty())
    Options << QStringLiteral("-i") << Output.Background.Path;
  Options << QStringLiteral("-m")
          << (Output.Background.Path.isEmpty() ? QString(SolidColor)
                                               : PictureMode(Output.Background.Mode))
          << QStringLiteral("-c") << ColorName(Output.Background);
  return Options;
}

TSwayOutputs ReadRecord(const QString& Path) {
  TSwayOutputs Record;
  for (const QByteArray& Line : ReadHead(Path).split('\n')) {
    const QStringList Fields = QString::fromUtf8(Line).split(u'\t');
    if (Fields.size() == 4 && !Fields[0].isEmpty())
      Record.append({Fields[0], {Fields[1], Fields[2], Fields[3]}});
  }
  return Record;
}
// One command line of sway's, as swaymsg joins its arguments.
QByteArray SwayCommand(const TSwayOutputs& Changes) {
  QStringList Words;
  for (const TSwayOutputBackground& Change : Changes) {
    if (!Words.isEmpty())
      Words << QStringLiteral(";");
    Words << BackgroundCommand(Change.Output, Change.Background);
  }
  return Words.join(u' ').toUtf8();
}
}  // namespace

TSwayOutputs ParseSwaybgOutputs(const QStringList& Arguments) {
  TSwayOutputs Outputs;
  TSwayBackground* Current = nullptr;
  const auto Group = [&Outputs](const QString& Name) {
    for (TSwayOutputBackground& Known : Outputs)
      if (Known.Output == Name)
        return &Known.Background;
    Outputs.append({Name, {}});
    return &Outputs.last().Background;
  };
  for (qsizetype I = 0; I + 1 < Arguments.size(); ++I) {
    const QString& Option = Arguments[I];
    const QString& Value = Arguments[I + 1];
    if (Option == u"-o" || Option == u"--output") {
      Current = Group(Value);
      ++I;
      continue;
    }
    QString TSwayBackground::*Field = nullptr;
    if (Option == u"-i" || Option == u"--image")
      Field = &TSwayBackground::Path;
    else if (Option == u"-m" || Option == u"--mode")
      Field = &TSwayBackground::Mode;
    else if (Option == u"-c" || Option == u"--color")
      Field = &TSwayBackground::Color;
    if (!Field)
      continue;
    if (!Current)
      Current = Group(EveryOutput);
    Current->*Field = Value;
    ++I;
  }
  return Outputs;
}

TSwayBackground BackgroundOf(const TSwayOutputs& Outputs, const QString& Output) {
  const TSwayOutputBackground* Every = nullptr;
  for (const TSwayOutputBackground& Known : Outputs) {
    if (!Output.isEmpty() && Known.Output == Output)
      return Known.Background;
    if (Known.Output == EveryOutput)
      Every = &Known;
  }
  if (Every)
    return Every->Background;
  return Output.isEmpty() && !Outputs.isEmpty() ? Outputs.first().Background : TSwayBackground();
}

TSwayBackground ParseSwayConfig(const QString& Text) {
  TSwayBackground Background;
  for (const QString& Line : Text.split(u'\n')) {
    const QStringList Words = SplitWords(Line, TWordSyntax::SwayConfig).Words;
    if (Words.size() < 5 || Words[0] != u"output" ||
        (Words[2] != u"bg" && Words[2] != u"background"))
      continue;
    if (Words[4] == SolidColor) {
      Background = {QString(), Words[4], Words[3]};
      continue;
    }
    Background = {ExpandHome(Words[3]), Words[4], Words.value(5)};
  }
  return Background;
}

QString ChooseSwayOutput(const QByteArray& Outputs, const QString& ScreenName,
                         QPoint ScreenOrigin) {
  QString AtOrigin, First;
  for (const QJsonValue Value : QJsonDocument::fromJson(Outputs).array()) {
    const QJsonObject Output = Value.toObject();
    const QString Name = Output.value(u"name").toString();
    if (Name.isEmpty() || !Output.value(u"active").toBool(true))
      continue;
    if (Name == ScreenName)
      return Name;
    const QJsonObject Rect = Output.value(u"rect").toObject();
    if (AtOrigin.isEmpty() &&
        QPoint(Rect.value(u"x").toInt(), Rect.value(u"y").toInt()) == ScreenOrigin)
      AtOrigin = Name;
    if (First.isEmpty())
      First = Name;
  }
  return AtOrigin.isEmpty() ? First : AtOrigin;
}

bool IsSessionSwaybgRunning() { return !RunningSwaybg(TSwaybgOwner::Session).Arguments.isEmpty(); }

TSwayDesktop::TSwayDesktop(TSwaybgOwner Owner, QObject* Parent)
    : TDesktopBackend(Parent), m_Owner(Owner) {
  if (m_Owner == TSwaybgOwner::Sway) {
    m_Known = Described(ConfiguredBackground());
    auto* Watch = new TSettingsFileWatch(ConfigPath(), this);
    connect(Watch, &TSettingsFileWatch::Changed, this, &TSwayDesktop::ConfigChanged);
  }
  const TRunningSwaybg Running = RunningSwaybg(m_Owner);
  if (!Running.Arguments.isEmpty())
    m_KnownShown = Described(BackgroundOf(ParseSwaybgOutputs(Running.Arguments), PrimaryOutput()));
  auto* Poll = new QTimer(this);
  connect(Poll, &QTimer::timeout, this, &TSwayDesktop::ShownChanged);
  Poll->start(SwaybgPollMs);
}

QString TSwayDesktop::ConfigPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/sway/config");
}

QString TSwayDesktop::RecordPath(const QString& Picture) {
  return QFileInfo(Picture).absolutePath() + QStringLiteral("/swayoutputs.cfg");
}

bool TSwayDesktop::IsAvailable() const {
  if (m_Owner == TSwaybgOwner::Session)
    return !QStandardPaths::findExecutable(Painter).isEmpty();
  return !qEnvironmentVariableIsEmpty("SWAYSOCK");
}

// What each output shows now. Looking through every process costs a composition milliseconds
// before sway is told; the last look serves while it is still true.
TSwayOutputs TSwayDesktop::Look() const { return IsLookCurrent() ? m_Shown : Scan(); }

// A look stays true while the swaybg it found still runs and no process has started since:
// sway starts a new one for every background, and so would anyone else. A program that turns
// itself into swaybg starts none: the poll's scan finds it.
bool TSwayDesktop::IsLookCurrent() const {
  return m_Looked && m_ShownPid && m_LookedAt >= 0 && NewestProcessId() == m_LookedAt &&
         IsRunningSwaybg(m_ShownPid);
}

// The newest swaybg's groups, else the configuration's background for every output.
TSwayOutputs TSwayDesktop::Scan() const {
  m_LookedAt = NewestProcessId();
  const TRunningSwaybg Running = RunningSwaybg(m_Owner);
  m_ShownPid = Running.Pid;
  m_Shown = Running.Arguments.isEmpty()
                ? TSwayOutputs{{EveryOutput, m_Owner == TSwaybgOwner::Sway ? ConfiguredBackground()
                                                                           : TSwayBackground()}}
                : ParseSwaybgOutputs(Running.Arguments);
  m_Looked = true;
  return m_Shown;
}

// The look this composition took when it read the wallpaper.
const TSwayOutputs& TSwayDesktop::LastLook() const {
  if (!m_Looked)
    Look();
  return m_Shown;
}

TSwayDesktop::TPrimaryScreen TSwayDesktop::PrimaryScreen() {
  const QScreen* Screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
  TPrimaryScreen Primary{Screen ? Screen->name() : QString(),
                         Screen ? Screen->geometry().topLeft() : QPoint(), QString()};
  Primary.Key = QStringLiteral("%1@%2,%3/%4")
                    .arg(Primary.Name)
                    .arg(Primary.Origin.x())
                    .arg(Primary.Origin.y())
                    .arg(qGuiApp ? QGuiApplication::screens().size() : 0);
  return Primary;
}

// The screen Qt calls primary, as sway names it: on Wayland Qt takes sway's names, through
// Xwayland its positions. sway is asked again only when that screen or their number changed.
QString TSwayDesktop::PrimaryOutput() const {
  const TPrimaryScreen Screen = PrimaryScreen();
  if (Screen.Key != m_PrimaryFor && Screen.Key != m_UnansweredFor)
    TakeOutputs(m_Owner == TSwaybgOwner::Sway ? AskSway(TSwayRequest::GetOutputs) : TSwayReply(),
                Screen);
  return m_Primary.isEmpty() ? EveryOutput : m_Primary;
}

// A sway that did not answer is asked again before the next composition, not at every look.
void TSwayDesktop::TakeOutputs(const TSwayReply& Outputs, const TPrimaryScreen& Screen) const {
  m_Primary = ChooseSwayOutput(Outputs.Payload, Screen.Name, Screen.Origin);
  if (m_Primary.isEmpty())
    m_Primary = Screen.Name;
  const bool Known = Outputs.Ok || m_Owner == TSwaybgOwner::Session;
  m_PrimaryFor = Known ? Screen.Key : QString();
  m_UnansweredFor = Known ? QString() : Screen.Key;
}

// Only the outputs come over the socket, one question at a time; the rest is read from this
// machine's processes.
void TSwayDesktop::ReadDesktopLater(std::function<void()> Ready) {
  const TPrimaryScreen Screen = PrimaryScreen();
  if (m_Owner != TSwaybgOwner::Sway || Screen.Key == m_PrimaryFor) {
    Ready();
    return;
  }
  m_WaitingForOutputs.append(std::move(Ready));
  if (m_WaitingForOutputs.size() > 1)
    return;
  AskSwayLater(TSwayRequest::GetOutputs, {}, this, [this, Screen](const TSwayReply& Outputs) {
    TakeOutputs(Outputs, Screen);
    for (const std::function<void()>& Waiting : std::exchange(m_WaitingForOutputs, {}))
      Waiting();
  });
}

// sway starts swaybg a moment after itself; its background may come from a configuration file
// we do not read (the system's), which only that swaybg tells. Once shown, it stays.
bool TSwayDesktop::IsReady() const {
  if (!m_Ready) {
    const TSwayOutputs Shown = Look();
    m_Ready = std::any_of(Shown.begin(), Shown.end(), [](const TSwayOutputBackground& Output) {
      return !Output.Background.Mode.isEmpty();
    });
  }
  return m_Ready;
}

TWallpaper TSwayDesktop::ReadWallpaper(bool) const {
  const TSwayBackground Background = BackgroundOf(Look(), PrimaryOutput());
  TWallpaper Wallpaper;
  for (const TMode& Mode : Modes)
    if (Background.Mode == Mode.Name && !Background.Path.isEmpty()) {
      Wallpaper.Path = Background.Path;
      Wallpaper.Style = Mode.Style;
    }
  return Wallpaper;
}

// The file to hand over, refused before anything is asked where sway would expand its path.
QString TSwayDesktop::Installable(const QString& Path) const {
  const QString File = QFileInfo(Path).absoluteFilePath();
  if (m_Owner == TSwaybgOwner::Sway && !IsSafeWord(File))
    ThrowNotSet(Desktop,
                QStringLiteral("the path %1 holds characters sway would expand").arg(File));
  return File;
}

// Every output: the picture is the user's own, not ours with the panel.
void TSwayDesktop::InstallWallpaper(const QString& Path, bool) {
  const QString File = Installable(Path);
  const TSwayBackground Shown = BackgroundOf(LastLook(), PrimaryOutput());
  const TSwayBackground Picture{File, PictureMode(Shown.Mode), ColorName(Shown)};
  Apply({{EveryOutput, Picture}}, LastLook());
  m_KnownShown = Described(Picture);
}

// Ours on the primary output, in the user's mode and colour there; an output of the others that
// shows ours (the panel was there before) gets its own background back, or else the user's.
TSwayDesktop::TComposedInstall TSwayDesktop::PlannedInstall(const QString& Path,
                                                            const QString& UsersPicture) {
  const QString File = Installable(Path);
  const QString Primary = PrimaryOutput();
  const TSwayOutputs Shown = LastLook();
  RememberOwnBackgrounds(Shown, File);
  const TSwayBackground Users = BackgroundOf(Shown, Primary);
  const TSwayBackground Ours{File, PictureMode(Users.Mode), ColorName(Users)};
  TSwayOutputs Changes =
      GiveBackOthers(Shown, Primary, File, {UsersPicture, Ours.Mode, Ours.Color});
  Changes.append({Primary, Ours});
  return {Changes, Shown, Ours};
}

void TSwayDesktop::InstallComposedWallpaper(const QString& Path, const QImage&,
                                            const QString& UsersPicture, bool) {
  const TComposedInstall Planned = PlannedInstall(Path, UsersPicture);
  Apply(Planned.Changes, Planned.Shown);
  m_KnownShown = Described(Planned.Ours);
}

// Only sway's answer is waited for; a swaybg of our own starts without waiting. Ours is known
// at once, as a look before the answer may find it.
void TSwayDesktop::InstallComposedWallpaperLater(const QString& Path, const QImage&,
                                                 const QString& UsersPicture, bool,
                                                 TInstallDone Done) {
  const TComposedInstall Planned = PlannedInstall(Path, UsersPicture);
  const QString Before = std::exchange(m_KnownShown, Described(Planned.Ours));
  if (m_Owner != TSwaybgOwner::Sway) {
    StartSwaybg(Planned.Changes, Planned.Shown);
    Done({});
    return;
  }
  AskSwayLater(TSwayRequest::RunCommand, SwayCommand(Planned.Changes), this,
               [this, Before, Done = std::move(Done)](const TSwayReply& Reply) {
                 if (Reply.Ok) {
                   Done({});
                   return;
                 }
                 m_KnownShown = Before;
                 Done(NotSetMessage(Desktop, Reply.Error));
               });
}

void TSwayDesktop::RestoreWallpaper(const TUsersOwnWallpaper& Users) {
  const QString Primary = PrimaryOutput();
  const TSwayOutputs Shown = LastLook();
  const TSwayBackground Ours = BackgroundOf(Shown, Primary);
  const TSwayBackground Own{Users.Path,
                            Users.Path.isEmpty() ? QString(SolidColor) : PictureMode(Ours.Mode),
                            ColorName(Ours)};
  TSwayOutputs Changes = GiveBackOthers(Shown, Primary, Ours.Path, Own);
  Changes.append({Primary, Own});
  Apply(Changes, Shown);
  m_KnownShown = Described(Own);
}

TSwayOutputs TSwayDesktop::GiveBackOthers(const TSwayOutputs& Shown, const QString& Primary,
                                          const QString& Picture,
                                          const TSwayBackground& Users) const {
  const auto OwnOf = [&](const TSwayOutputBackground& Output) {
    TSwayBackground Own = m_Own.value(Output.Output, Users);
    if (!m_Own.contains(Output.Output))
      Own.Mode = Own.Path.isEmpty() ? QString(SolidColor) : PictureMode(Output.Background.Mode);
    return Own;
  };
  TSwayOutputs Changes;
  // sway sets "*" on every output it has a line for: it goes first, and those lines again after.
  bool EveryChanged = false;
  for (const TSwayOutputBackground& Output : Shown)
    if (Output.Output == EveryOutput && Primary != EveryOutput &&
        IsSamePicture(Output.Background.Path, Picture)) {
      Changes.append({EveryOutput, OwnOf(Output)});
      EveryChanged = m_Owner == TSwaybgOwner::Sway;
    }
  for (const TSwayOutputBackground& Output : Shown) {
    if (Output.Output == EveryOutput || Output.Output == Primary)
      continue;
    if (IsSamePicture(Output.Background.Path, Picture))
      Changes.append({Output.Output, OwnOf(Output)});
    else if (EveryChanged)
      Changes.append(Output);
  }
  return Changes;
}

// What each output shows that is not ours is its own; kept beside our picture, where a later
// run finds it too.
void TSwayDesktop::RememberOwnBackgrounds(const TSwayOutputs& Shown, const QString& Picture) {
  const QString Path = RecordPath(Picture);
  if (Path != m_RecordPath) {
    m_RecordPath = Path;
    m_Own.clear();
    for (const TSwayOutputBackground& Output : ReadRecord(Path))
      m_Own.insert(Output.Output, Output.Background);
  }
  bool Changed = false;
  for (const TSwayOutputBackground& Output : Shown)
    if (!Output.Background.Mode.isEmpty() && !IsSamePicture(Output.Background.Path, Picture) &&
        m_Own.value(Output.Output) != Output.Background) {
      m_Own.insert(Output.Output, Output.Background);
      Changed = true;
    }
  if (!Changed)
    return;
  QByteArray Text;
  for (auto It = m_Own.cbegin(); It != m_Own.cend(); ++It)
    Text += QStringList{It.key(), It->Path, It->Mode, It->Color}.join(u'\t').toUtf8() + '\n';
  // Only a later move of the panel needs it; meanwhile it is held here.
  QString Error;
  WriteFileAtomically(Path, Text, Error);
}

// sway starts swaybg anew for every bg command, the same path included; another compositor's
// swaybg is replaced by one of ours with the changed groups.
void TSwayDesktop::Apply(const TSwayOutputs& Changes, const TSwayOutputs& Shown) {
  if (m_Owner != TSwaybgOwner::Sway) {
    StartSwaybg(Changes, Shown);
    return;
  }
  const TSwayReply Reply = AskSway(TSwayRequest::RunCommand, SwayCommand(Changes));
  if (!Reply.Ok)
    ThrowNotSet(Desktop, Reply.Error);
}

void TSwayDesktop::StartSwaybg(const TSwayOutputs& Changes, const TSwayOutputs& Shown) {
  TSwayOutputs Next = Shown;
  for (const TSwayOutputBackground& Change : Changes) {
    const auto Same = [&](const TSwayOutputBackground& Output) {
      return Output.Output == Change.Output;
    };
    Next.removeIf(Same);
    Next.append(Change);
  }
  QStringList Arguments;
  for (const TSwayOutputBackground& Output : Next)
    Arguments << SwaybgOptions(Output);
  if (!QProcess::startDetached(Painter, Arguments))
    ThrowNotSet(QStringLiteral("this desktop"), QStringLiteral("swaybg could not be started"));
  if (const qint64 Replaced = m_ShownPid)
    QTimer::singleShot(ReplacedSwaybgEndMs, this,
                       [Replaced] { kill(static_cast<pid_t>(Replaced), SIGTERM); });
  m_ShownPid = 0;
}

TColor TSwayDesktop::BackgroundColor() const {
  return ColorOf(BackgroundOf(LastLook(), PrimaryOutput()));
}

// Each output has a background of its own.
TMonitorLayout TSwayDesktop::MonitorLayout(quint8) const { return TMonitorLayout::EachMonitor; }

// sway tells nobody of a new background; a changed configuration is what the user did.
void TSwayDesktop::ConfigChanged() {
  const QString Now = Described(ConfiguredBackground());
  if (Now == m_Known)
    return;
  m_Known = Now;
  emit WallpaperChanged();
}

// A background the user set with swaymsg shows only in the swaybg sway started for it; a
// swaybg a running program turned into is seen here too.
void TSwayDesktop::ShownChanged() {
  Scan();
  if (!m_ShownPid)
    return;
  // sway is not waited for: where the primary output is not known yet, its answer comes first.
  ReadDesktopLater([this] { CompareShown(); });
}

void TSwayDesktop::CompareShown() {
  const QString Now = Described(BackgroundOf(m_Shown, PrimaryOutput()));
  if (Now == m_KnownShown)
    return;
  m_KnownShown = Now;
  emit WallpaperChanged();
}
