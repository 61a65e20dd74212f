#include "platform/SwayDesktop.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTimer>
#include <utility>

#include "model/FileReading.h"
#include "platform/DesktopColor.h"
#include "platform/DesktopTool.h"

namespace {
const QString Desktop = QStringLiteral("sway");
const QString Tool = QStringLiteral("swaymsg");
// A configuration or command line larger than this is no one's own.
constexpr qint64 MaxFileSize = 1024 * 1024;
// sway tells of no new background: a look at its swaybg now and then finds the user's.
constexpr int SwaybgPollMs = 2000;

// At most its first MaxFileSize bytes: a process's command line may be longer.
QByteArray ReadHead(const QString& Path) {
  QFile File(Path);
  if (!OpenRegularFile(File))
    return {};
  return File.read(MaxFileSize);
}

// sway's own word splitting: blanks separate, quotes group, a backslash takes the next character.
QStringList SplitWords(QStringView Line) {
  QStringList Words;
  QString Word;
  bool InWord = false;
  QChar Quote;
  for (qsizetype I = 0; I < Line.size(); ++I) {
    const QChar C = Line[I];
    if (C == u'\\' && I + 1 < Line.size()) {
      Word += Line[++I];
      InWord = true;
    } else if (!Quote.isNull()) {
      if (C == Quote)
        Quote = QChar();
      else
        Word += C;
    } else if (C == u'"' || C == u'\'') {
      Quote = C;
      InWord = true;
    } else if (C.isSpace()) {
      if (InWord)
        Words << Word;
      Word.clear();
      InWord = false;
    } else {
      Word += C;
      InWord = true;
    }
  }
  if (InWord)
    Words << Word;
  return Words;
}

QString ExpandHome(const QString& Path) {
  if (Path == u"~" || Path.startsWith(QLatin1String("~/")))
    return QDir::homePath() + Path.mid(1);
  return Path;
}

// When the process started, in clock ticks since boot, and its id for those started in the same
// tick: field 22 of its stat line, counted from the end of its name, which may hold blanks and
// parentheses itself.
std::pair<quint64, qint64> StartOf(const QFileInfo& Process) {
  const QByteArray Stat = ReadHead(Process.filePath() + QStringLiteral("/stat"));
  const QList<QByteArray> Fields = Stat.mid(Stat.lastIndexOf(')') + 2).split(' ');
  return {Fields.size() > 19 ? Fields[19].toULongLong() : 0, Process.fileName().toLongLong()};
}

// The swaybg of this sway, which shows what is on screen now, also after a swaymsg of the
// user's: its environment names this compositor's socket. sway starts a new one for every
// background, so the newest counts; one that has ended (a zombie nobody reaps yet) has neither
// command line nor environment left.
QStringList RunningSwaybg() {
  const QByteArray Socket = "SWAYSOCK=" + qgetenv("SWAYSOCK");
  QStringList Newest;
  std::pair<quint64, qint64> NewestStart;
  for (const QFileInfo& Process : QDir(QStringLiteral("/proc")).entryInfoList(QDir::Dirs)) {
    if (!Process.fileName().front().isDigit() || Process.ownerId() != getuid())
      continue;
    if (ReadHead(Process.filePath() + QStringLiteral("/comm")).trimmed() != "swaybg" ||
        !ReadHead(Process.filePath() + QStringLiteral("/environ")).split('\0').contains(Socket))
      continue;
    const QList<QByteArray> Line =
        ReadHead(Process.filePath() + QStringLiteral("/cmdline")).split('\0');
    const std::pair<quint64, qint64> Start = StartOf(Process);
    if (Line.size() < 2 || (!Newest.isEmpty() && Start < NewestStart))
      continue;
    Newest.clear();
    for (const QByteArray& Argument : Line.mid(1))
      Newest << QString::fromLocal8Bit(Argument);
    NewestStart = Start;
  }
  return Newest;
}

TSwayBackground ConfiguredBackground() {
  return ParseSwayConfig(QString::fromUtf8(ReadHead(TSwayDesktop::ConfigPath())));
}

TSwayBackground CurrentBackground() {
  const QStringList Running = RunningSwaybg();
  return Running.isEmpty() ? ConfiguredBackground() : ParseSwaybgArguments(Running);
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

TColor ColorOf(const TSwayBackground& Background) {
  const QColor Color(Background.Color);
  return Color.isValid() ? ToDesktopColor(Color) : 0;
}

QString Described(const TSwayBackground& Background) {
  return Background.Path + u'\n' + Background.Mode + u'\n' + Background.Color;
}
}  // namespace

TSwayBackground ParseSwaybgArguments(const QStringList& Arguments) {
  TSwayBackground First, All;
  TSwayBackground* Current = nullptr;
  for (qsizetype I = 0; I + 1 < Arguments.size(); ++I) {
    const QString& Option = Arguments[I];
    const QString& Value = Arguments[I + 1];
    if (Option == u"-o" || Option == u"--output") {
      Current = Value == u"*" ? &All : (First.Mode.isEmpty() ? &First : nullptr);
      ++I;
    } else if (Current && (Option == u"-i" || Option == u"--image")) {
      Current->Path = Value;
      ++I;
    } else if (Current && (Option == u"-m" || Option == u"--mode")) {
      Current->Mode = Value;
      ++I;
    } else if (Current && (Option == u"-c" || Option == u"--color")) {
      Current->Color = Value;
      ++I;
    }
  }
  return All.Mode.isEmpty() ? First : All;
}

TSwayBackground ParseSwayConfig(const QString& Text) {
  TSwayBackground Background;
  for (const QString& Line : Text.split(u'\n')) {
    const QStringList Words = SplitWords(Line);
    if (Words.size() < 5 || Words[0] != u"output" ||
        (Words[2] != u"bg" && Words[2] != u"background"))
      continue;
    if (Words[4] == u"solid_color") {
      Background = {QString(), Words[4], Words[3]};
      continue;
    }
    Background = {ExpandHome(Words[3]), Words[4], Words.value(5)};
  }
  return Background;
}

TSwayDesktop::TSwayDesktop(QObject* Parent)
    : TDesktopBackend(Parent),
      m_Known(Described(ConfiguredBackground())),
      m_KnownShown(Described(ParseSwaybgArguments(RunningSwaybg()))) {
  auto* Watch = new TSettingsFileWatch(ConfigPath(), this);
  connect(Watch, &TSettingsFileWatch::Changed, this, &TSwayDesktop::ConfigChanged);
  auto* Poll = new QTimer(this);
  connect(Poll, &QTimer::timeout, this, &TSwayDesktop::ShownChanged);
  Poll->start(SwaybgPollMs);
}

QString TSwayDesktop::ConfigPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/sway/config");
}

bool TSwayDesktop::IsAvailable() const {
  return QProcessEnvironment::systemEnvironment().contains(QStringLiteral("SWAYSOCK")) &&
         !QStandardPaths::findExecutable(Tool).isEmpty();
}

// sway starts swaybg a moment after itself; its background may come from a configuration file
// we do not read (the system's), which only that swaybg tells.
bool TSwayDesktop::IsReady() const { return !CurrentBackground().Mode.isEmpty(); }

TWallpaper TSwayDesktop::ReadWallpaper(bool) const {
  const TSwayBackground Background = CurrentBackground();
  TWallpaper Wallpaper;
  for (const TMode& Mode : Modes)
    if (Background.Mode == Mode.Name && !Background.Path.isEmpty()) {
      Wallpaper.Path = Background.Path;
      Wallpaper.Style = Mode.Style;
    }
  return Wallpaper;
}

// sway starts swaybg anew for every bg command, the same path included. It expands the path as
// a shell word would (command substitution too), so a path with such characters is refused.
void TSwayDesktop::InstallWallpaper(const QString& Path, bool) {
  const QString File = QFileInfo(Path).absoluteFilePath();
  static const QString Unsafe = QStringLiteral("\"'\\$`*?[]{}()<>|&;#\n\r\t");
  for (const QChar C : File)
    if (Unsafe.contains(C))
      ThrowNotSet(Desktop,
                  QStringLiteral("the path %1 holds characters sway would expand").arg(File));
  const TSwayBackground Background = CurrentBackground();
  QString Mode = QStringLiteral("fill");
  for (const TMode& Known : Modes)
    if (Background.Mode == Known.Name)
      Mode = Known.Name;
  // The colour from the same look at the running swaybg: each look reads every process's entry.
  const QColor Color = FromDesktopColor(ColorOf(Background));
  // swaymsg joins its arguments into one command; the quotes keep blanks in the path.
  RunDesktopToolOrThrow(Desktop, Tool,
                        {QStringLiteral("output"), QStringLiteral("*"), QStringLiteral("bg"),
                         u'"' + File + u'"', Mode, Color.name()});
  // sway hands swaybg the words as given: the swaybg it starts now is ours.
  m_KnownShown = Described({File, Mode, Color.name()});
}

TColor TSwayDesktop::BackgroundColor() const { return ColorOf(CurrentBackground()); }

// "output *" sets every output on its own.
TMonitorLayout TSwayDesktop::MonitorLayout(quint8) const { return TMonitorLayout::EachMonitor; }

// sway tells nobody of a new background; a changed configuration is what the user did.
void TSwayDesktop::ConfigChanged() {
  const QString Now = Described(ConfiguredBackground());
  if (Now == m_Known)
    return;
  m_Known = Now;
  emit WallpaperChanged();
}

// A background the user set with swaymsg shows only in the swaybg sway started for it.
void TSwayDesktop::ShownChanged() {
  const QStringList Running = RunningSwaybg();
  const QString Now = Described(ParseSwaybgArguments(Running));
  if (Running.isEmpty() || Now == m_KnownShown)
    return;
  m_KnownShown = Now;
  emit WallpaperChanged();
}
