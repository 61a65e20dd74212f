// Times, per desktop backend, a changed list until the new picture is on the screen (the list
// saved, composed, installed, and the desktop's own process showing it), beside the desktop's own
// tool setting a picture alone until the desktop shows it, in the same run on the same screen.
// Each desktop runs in a child process of its own with a private X server or compositor, session
// bus and home; a desktop whose programs are missing is skipped with the reason.
#include <pwd.h>
#include <signal.h>
#include <unistd.h>
#include <xcb/xcb.h>

#undef signals  // GLib names struct members "signals"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <optional>

#include "common/Composer.h"
#include "common/DesktopPicture.h"
#include "common/Globals.h"
#include "e2e/E2eHarness.h"
#include "support/PrivateSessionBus.h"

namespace {

constexpr int ScreenWidth = 1024;
constexpr int ScreenHeight = 768;
constexpr int Rounds = 15;
constexpr int ShownTimeoutMs = 15000;
// A desktop may show a picture a shade off (its scaler, its colour depth).
constexpr int Tolerance = 40;
const char* const DesktopVariable = "BENCH_DESKTOPS_CHILD";

const QColor UsersColour(32, 96, 32);
const QColor ToolColours[2] = {QColor(220, 30, 30), QColor(30, 30, 220)};

bool Near(const QColor& A, const QColor& B) {
  return qAbs(A.red() - B.red()) <= Tolerance && qAbs(A.green() - B.green()) <= Tolerance &&
         qAbs(A.blue() - B.blue()) <= Tolerance;
}

double Median(std::vector<double> Times) {
  std::sort(Times.begin(), Times.end());
  return Times[Times.size() / 2];
}

double Mean(const std::vector<double>& Times) {
  return std::accumulate(Times.begin(), Times.end(), 0.0) / static_cast<double>(Times.size());
}

double ElapsedMs(const QElapsedTimer& Timer) {
  return static_cast<double>(Timer.nsecsElapsed()) / 1e6;
}

bool Installed(const char* Program) {
  return !QStandardPaths::findExecutable(QString::fromLatin1(Program)).isEmpty();
}

// Runs a tool to its end; false (with what it said) when it failed.
bool RunTool(const QString& Program, const QStringList& Arguments, QByteArray* Said = nullptr) {
  QProcess Process;
  Process.setProcessChannelMode(QProcess::MergedChannels);
  Process.start(Program, Arguments);
  const bool Ok = Process.waitForFinished(ShownTimeoutMs) &&
                  Process.exitStatus() == QProcess::NormalExit && Process.exitCode() == 0;
  if (Said)
    *Said = Process.readAll();
  return Ok;
}

// Waits for Condition, checking it every half millisecond; false after the time limit.
bool WaitFor(const std::function<bool()>& Condition, int TimeoutMs = ShownTimeoutMs) {
  QElapsedTimer Timer;
  Timer.start();
  while (!Condition()) {
    if (Timer.elapsed() > TimeoutMs)
      return false;
    QThread::usleep(500);
  }
  return true;
}

// One pixel of what the screen shows.
using TProbe = std::function<std::optional<QColor>(QPoint)>;

// The root window of an X server as a screenshot has it, desktop windows included.
class TXProbe {
public:
  explicit TXProbe(const QString& Display)
      : m_Connection(xcb_connect(Display.toLocal8Bit().constData(), nullptr)) {
    m_Root = xcb_setup_roots_iterator(xcb_get_setup(m_Connection)).data->root;
  }
  ~TXProbe() { xcb_disconnect(m_Connection); }
  TXProbe(const TXProbe&) = delete;
  TXProbe& operator=(const TXProbe&) = delete;

  std::optional<QColor> operator()(QPoint Point) const {
    xcb_get_image_reply_t* Reply = xcb_get_image_reply(
        m_Connection,
        xcb_get_image(m_Connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_Root,
                      static_cast<int16_t>(Point.x()), static_cast<int16_t>(Point.y()), 1, 1, ~0u),
        nullptr);
    if (!Reply)
      return std::nullopt;
    std::optional<QColor> Colour;
    if (xcb_get_image_data_length(Reply) >= 3) {
      const uint8_t* Data = xcb_get_image_data(Reply);
      Colour = QColor(Data[2], Data[1], Data[0]);
    }
    std::free(Reply);
    return Colour;
  }

private:
  xcb_connection_t* m_Connection;
  xcb_window_t m_Root = 0;
};

// A Wayland compositor's output, through grim: one binary PPM pixel.
std::optional<QColor> GrimPixel(QPoint Point) {
  QProcess Grim;
  Grim.start(QStringLiteral("grim"),
             {QStringLiteral("-g"), QStringLiteral("%1,%2 1x1").arg(Point.x()).arg(Point.y()),
              QStringLiteral("-t"), QStringLiteral("ppm"), QStringLiteral("-")});
  if (!Grim.waitForFinished(ShownTimeoutMs) || Grim.exitCode() != 0)
    return std::nullopt;
  const QByteArray Data = Grim.readAllStandardOutput();
  if (Data.size() < 3)
    return std::nullopt;
  const auto* Last = reinterpret_cast<const uchar*>(Data.constData() + Data.size() - 3);
  return QColor(Last[0], Last[1], Last[2]);
}

void SetUpProgram(const QString& Folder) {
  UserDir = Folder + QLatin1Char('/');
  LastDay = 45000;
  Settings = std::make_unique<TSettings>(UserDir + QStringLiteral("pref.cfg"));
  ToDoList = std::make_unique<TToDoList>(UserDir + QStringLiteral("list.cfg"));
}

// Four items; the last one's words are changed from one list to the next.
void SetList(int Variant) {
  ToDoList->ClearItems();
  for (int I = 0; I < 4; ++I) {
    auto* Item = new TToDoItem;
    Item->Description = I < 3     ? QStringLiteral("Item %1").arg(I + 1)
                        : Variant ? QStringLiteral("Call the bank")
                                  : QStringLiteral("Buy milk");
    Item->Created = LastDay - I;
    ToDoList->Add(Item);
  }
}

// A picture the size of the screen in one colour, as a 24-bit bitmap like our own.
QString SolidPicture(const QString& Folder, const QString& Name, const QColor& Colour) {
  QImage Picture(ScreenWidth, ScreenHeight, QImage::Format_RGB888);
  Picture.fill(Colour);
  const QString Path = Folder + u'/' + Name;
  Picture.save(Path, "BMP");
  return Path;
}

// Whether the square of Radius around Point holds one colour.
bool IsFlatAround(const QImage& Picture, QPoint Point, int Radius) {
  const QRgb Centre = Picture.pixel(Point);
  for (int Y = -Radius; Y <= Radius; ++Y)
    for (int X = -Radius; X <= Radius; ++X)
      if (Picture.pixel(Point + QPoint(X, Y)) != Centre)
        return false;
  return true;
}

bool IsFar(const QColor& A, const QColor& B) {
  return qAbs(A.red() - B.red()) + qAbs(A.green() - B.green()) + qAbs(A.blue() - B.blue()) >
         3 * Tolerance;
}

// A point of the panel that both compositions show alike, far from the user's picture, inside a
// flat patch of each so that a desktop's scaling cannot blur it.
std::optional<QPoint> PanelPoint(const QImage& A, const QImage& B) {
  constexpr int Radius = 3;
  for (int Y = Radius; Y < A.height() - Radius; ++Y)
    for (int X = Radius; X < A.width() - Radius; ++X) {
      const QPoint Point(X, Y);
      if (A.pixel(Point) == B.pixel(Point) && IsFar(A.pixelColor(Point), UsersColour) &&
          IsFlatAround(A, Point, Radius) && IsFlatAround(B, Point, Radius))
        return Point;
    }
  return std::nullopt;
}

// What one desktop needs for the figure.
struct TDesktopRun {
  const char* Name;
  QString Folder;  // pictures and the program's data
  TProbe Probe;    // empty: the desktop draws nothing here; the figure ends at the install
  // The desktop's own tool setting Picture alone, as a user would run it.
  std::function<bool(const QString& Picture)> SetPicture;
  QString ToolName;
  int FrameUs = 0;  // the compositor's frame period; 0: it draws a picture as soon as it has it
};

QImage Composed() { return QImage(UserDir + QStringLiteral("tolistbk.bmp")); }

// From Act to the probe showing Colour (or, with no probe, to Act's end), in milliseconds.
std::optional<double> TimeUntilShown(const TDesktopRun& Run, const std::function<bool()>& Act,
                                     QPoint Point, const QColor& Colour) {
  QElapsedTimer Timer;
  Timer.start();
  if (!Act())
    return std::nullopt;
  if (Run.Probe && !WaitFor([&] {
        const std::optional<QColor> Shown = Run.Probe(Point);
        return Shown && Near(*Shown, Colour);
      }))
    return std::nullopt;
  return ElapsedMs(Timer);
}

bool ComposeOrSay(const TDesktopRun& Run) {
  try {
    ToDoList->Save();
    ComposeDesktop();
    return true;
  } catch (const std::exception& Error) {
    std::printf("%-8s failed: %s\n", Run.Name, Error.what());
    return false;
  }
}

// The user's picture set by the desktop's tool, until the desktop shows it and the backend
// reads it, or our own picture that stands for it on bare X11 (a desktop may save its settings
// file a moment later).
bool ShowUsersPicture(const TDesktopRun& Run, const QString& Users) {
  const auto Canonical = [](const QString& Path) { return QFileInfo(Path).canonicalFilePath(); };
  return TimeUntilShown(
             Run, [&] { return Run.SetPicture(Users); }, QPoint(ScreenWidth / 2, ScreenHeight / 2),
             UsersColour) &&
         WaitFor([&] {
           const QString Read = Canonical(ReadWallpaper(false).Path);
           return !Read.isEmpty() && (Read == Canonical(Users) ||
                                      Read == Canonical(UserDir + QStringLiteral("tolistbk.bmp")));
         });
}

// Where in a compositor's frame a timed round starts. A compositor draws a frame when its period
// is up, and a picture that misses one waits for the next; a change the user makes comes at any
// moment of it.
enum class TStart : quint8 {
  AsLastEnded,  // as the round before ended, which the probe saw right after a frame
  WithinFrame,  // right after a frame the probe waited for, later by one of Rounds steps across
                // the period: each step twice for the tool and twice for ours
};

// Untimed: the round's start placed in the frame as Start says.
void StartRound(const TDesktopRun& Run, TStart Start, int Round) {
  if (Start == TStart::AsLastEnded)
    return;
  Run.Probe(QPoint(0, 0));
  // 7 and Rounds have no common divisor: the rounds take the steps in a spread order.
  QThread::usleep(static_cast<unsigned long>(Run.FrameUs) * (Round * 7 % Rounds) / Rounds);
}

// What the rounds look at: the user's picture, the tool's two, our two compositions and a
// point where those differ.
struct TRoundPictures {
  QString Users;
  QString Tool[2];
  QImage Ours[2];
  QPoint Point;
};

// Rounds of the tool alone and of ours in turn, each started as Start says; the figure printed,
// or the failure.
int MeasureRounds(const TDesktopRun& Run, const TRoundPictures& Pictures, TStart Start) {
  const QPoint Middle(ScreenWidth / 2, ScreenHeight / 2);
  std::vector<double> Tool, Ours;
  for (int Round = 0; Round < 2 * Rounds + 2; ++Round) {
    const int Which = Round % 2;
    StartRound(Run, Start, Round);
    const auto ToolTime = TimeUntilShown(
        Run, [&] { return Run.SetPicture(Pictures.Tool[Which]); }, Middle, ToolColours[Which]);
    // The user's picture back, which ours is composed on.
    if (ToolTime && !ShowUsersPicture(Run, Pictures.Users)) {
      std::printf("%-8s failed: the user's picture was not shown again\n", Run.Name);
      return 1;
    }
    StartRound(Run, Start, Round);
    const QColor Panel = Pictures.Ours[Which].pixelColor(Pictures.Point);
    const auto OursTime = TimeUntilShown(
        Run,
        [&] {
          SetList(Which);
          return ComposeOrSay(Run);
        },
        Pictures.Point, Panel);
    if (!ToolTime || !OursTime) {
      const QPoint At = ToolTime ? Pictures.Point : Middle;
      const QColor Wanted = ToolTime ? Panel : ToolColours[Which];
      std::printf(
          "%-8s failed: the new picture was not shown within %d s (%s): (%d, %d) shows "
          "%s, not %s\n",
          Run.Name, ShownTimeoutMs / 1000, ToolTime ? "ours" : qPrintable(Run.ToolName), At.x(),
          At.y(), qPrintable(Run.Probe ? Run.Probe(At).value_or(QColor()).name() : QString()),
          qPrintable(Wanted.name()));
      return 1;
    }
    // The first round of each kind warms caches and is not counted.
    if (Round >= 2) {
      Tool.push_back(*ToolTime);
      Ours.push_back(*OursTime);
    }
  }
  // Spread over the frame, each moment weighs alike: the mean is what a change waits on average.
  const bool Spread = Start == TStart::WithinFrame;
  const double ToolMs = Spread ? Mean(Tool) : Median(Tool);
  const double OursMs = Spread ? Mean(Ours) : Median(Ours);
  std::printf(
      "%-8s changed list to picture %s %7.1f ms; %-34s %7.1f ms; %5.2fx (target <= 1.5x)%s\n",
      Run.Name, Run.Probe ? "shown " : "stored", OursMs,
      qPrintable(Run.ToolName + QStringLiteral(" alone")), ToolMs, OursMs / ToolMs,
      Spread ? "; means, rounds started at moments spread over a frame" : "");
  std::fflush(stdout);
  return 0;
}

// The backend ready, as the program's first tick finds it: until then a composition installs
// nothing. Its answers (mutter's monitors, Plasma's screens) come through the event loop.
bool WaitUntilReady() {
  return WaitFor([] {
    QCoreApplication::processEvents();
    return !DesktopBackend().IsStarting();
  });
}

// The user's picture shown by the tool, then rounds of the tool alone and of ours in turn; on a
// compositor with a frame period, again with the rounds spread over the period.
int Measure(const TDesktopRun& Run) {
  if (!WaitUntilReady()) {
    std::printf("%-8s failed: the backend did not find the desktop ready within %d s\n", Run.Name,
                ShownTimeoutMs / 1000);
    return 1;
  }
  TRoundPictures Pictures{SolidPicture(Run.Folder, QStringLiteral("users.bmp"), UsersColour),
                          {SolidPicture(Run.Folder, QStringLiteral("tool-0.bmp"), ToolColours[0]),
                           SolidPicture(Run.Folder, QStringLiteral("tool-1.bmp"), ToolColours[1])},
                          {},
                          {}};
  if (!ShowUsersPicture(Run, Pictures.Users)) {
    std::printf("%-8s failed: the user's picture set by %s was not shown\n", Run.Name,
                qPrintable(Run.ToolName));
    return 1;
  }
  // Two lists that differ in one item's words; the screen shows the panel at Point only once
  // ours is installed, as the tool put the user's picture back before.
  for (int I = 0; I < 2; ++I) {
    SetList(I);
    if (!ComposeOrSay(Run))
      return 1;
    Pictures.Ours[I] = Composed();
  }
  const std::optional<QPoint> Point = PanelPoint(Pictures.Ours[0], Pictures.Ours[1]);
  if (!Point) {
    std::printf("%-8s failed: no flat part of the panel to look for\n", Run.Name);
    return 1;
  }
  Pictures.Point = *Point;
  if (const int Failed = MeasureRounds(Run, Pictures, TStart::AsLastEnded); Failed || !Run.FrameUs)
    return Failed;
  return MeasureRounds(Run, Pictures, TStart::WithinFrame);
}

// A private X server with the program's screen, the program's data folder and a session bus.
struct TXSession {
  TE2eHarness X;
  TPrivateSessionBus Bus;
  std::unique_ptr<TXProbe> Probe;
  QProcessEnvironment Desktop;  // the desktop's programs': this process's, on X (bus included)

  // False, with the reason printed, when a program is missing or the server or the bus would
  // not start. Current is what XDG_CURRENT_DESKTOP names; empty for a bare X server.
  bool Start(const char* Name, std::initializer_list<const char*> Programs, const char* Current) {
    for (const char* Program : Programs)
      if (!Installed(Program))
        return std::printf("%-8s skipped: %s is not installed\n", Name, Program), false;
    QString Error;
    if (!X.StartX(QSize(ScreenWidth, ScreenHeight), Error))
      return std::printf("%-8s skipped: %s\n", Name, qPrintable(Error)), false;
    X.UseInThisProcess();
    if (!Bus.Start())
      return std::printf("%-8s skipped: no private session bus (dbus-daemon)\n", Name), false;
    if (*Current)
      qputenv("XDG_CURRENT_DESKTOP", Current);
    Desktop = QProcessEnvironment::systemEnvironment();
    Desktop.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    Probe = std::make_unique<TXProbe>(X.Display());
    SetUpProgram(X.Home());
    return true;
  }
  // Services the bus started on demand (Plasma's helpers) outlive it: each is ended by its
  // process id before the bus goes.
  ~TXSession() {
    const QDBusConnection Connection = QDBusConnection::sessionBus();
    if (!Connection.isConnected())
      return;
    std::vector<pid_t> Services;
    for (const QString& Name : Connection.interface()->registeredServiceNames().value()) {
      const auto Pid = static_cast<pid_t>(Connection.interface()->servicePid(Name).value());
      if (Name.startsWith(u':') && Pid > 1 && Pid != getpid() && kill(Pid, SIGTERM) == 0)
        Services.push_back(Pid);
    }
    // The bus reaps the services it started once they have ended.
    for (const pid_t Pid : Services)
      WaitFor([Pid] { return kill(Pid, 0) != 0; }, 5000);
  }
  TXSession() = default;
  TXSession(const TXSession&) = delete;
  TXSession& operator=(const TXSession&) = delete;

  void Start(const QString& Program, const QStringList& Arguments) {
    X.Start(Program, Arguments, Desktop);
  }
  // A desktop window, once shown: a pcmanfm tool run before its desktop is up would become the
  // one instance itself, and set a picture nobody shows. False, said, when it does not come.
  bool WaitForWindow(const char* Name, const char* Class) {
    if (WaitFor(
            [Class] {
              return RunTool(QStringLiteral("xdotool"),
                             {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                              QStringLiteral("--class"), QString::fromLatin1(Class)});
            },
            60000))
      return true;
    std::printf("%-8s failed: the desktop's window was not shown\n", Name);
    return false;
  }
  TDesktopRun Run(const char* Name) {
    return {Name, X.Home(), [this](QPoint Point) { return (*Probe)(Point); }, {}, {}};
  }
};

int BareX11() {
  TXSession Session;
  if (!Session.Start("x11", {"feh"}, ""))
    return 0;
  TDesktopRun Run = Session.Run("x11");
  Run.ToolName = QStringLiteral("feh --bg-fill");
  Run.SetPicture = [](const QString& Picture) {
    return RunTool(QStringLiteral("feh"),
                   {QStringLiteral("--no-fehbg"), QStringLiteral("--bg-fill"), Picture});
  };
  // The user's own mode, named where feh names it.
  QFile FehBg(QDir::homePath() + QStringLiteral("/.fehbg"));
  if (!FehBg.open(QIODevice::WriteOnly))
    return 1;
  FehBg.write("#!/bin/sh\nfeh --no-fehbg --bg-fill '" + QFile::encodeName(Run.Folder) +
              "/users.bmp' \n");
  FehBg.close();
  return Measure(Run);
}

int Xfce() {
  TXSession Session;
  if (!Session.Start("xfce", {"xfdesktop", "xfconf-query", "openbox"}, "XFCE"))
    return 0;
  // xfdesktop draws nothing without a window manager.
  Session.Start(QStringLiteral("openbox"), {});
  Session.Start(QStringLiteral("xfdesktop"), {});
  // Xvfb's one output is "screen"; xfdesktop names its properties after it.
  const QString Property = QStringLiteral("/backdrop/screen0/monitorscreen/workspace0/last-image");
  const auto Xfconf = [](const QStringList& Arguments) {
    return RunTool(QStringLiteral("xfconf-query"),
                   QStringList{QStringLiteral("-c"), QStringLiteral("xfce4-desktop")} + Arguments);
  };
  if (!WaitFor([&] { return Xfconf({QStringLiteral("-p"), Property}); })) {
    std::printf("xfce     failed: xfdesktop did not name its picture\n");
    return 1;
  }
  Xfconf({QStringLiteral("-p"),
          QStringLiteral("/backdrop/screen0/monitorscreen/workspace0/"
                         "image-style"),
          QStringLiteral("-s"), QStringLiteral("5")});
  TDesktopRun Run = Session.Run("xfce");
  Run.ToolName = QStringLiteral("xfconf-query");
  Run.SetPicture = [=](const QString& Picture) {
    return Xfconf({QStringLiteral("-p"), Property, QStringLiteral("-s"), Picture});
  };
  return Measure(Run);
}

int Lxde() {
  TXSession Session;
  if (!Session.Start("lxde", {"pcmanfm", "xdotool"}, "LXDE"))
    return 0;
  Session.Start(QStringLiteral("pcmanfm"),
                {QStringLiteral("--desktop"), QStringLiteral("--profile"), QStringLiteral("LXDE")});
  if (!Session.WaitForWindow("lxde", "pcmanfm"))
    return 1;
  TDesktopRun Run = Session.Run("lxde");
  Run.ToolName = QStringLiteral("pcmanfm --set-wallpaper");
  Run.SetPicture = [](const QString& Picture) {
    return RunTool(QStringLiteral("pcmanfm"), {QStringLiteral("--profile"), QStringLiteral("LXDE"),
                                               QStringLiteral("--set-wallpaper=") + Picture,
                                               QStringLiteral("--wallpaper-mode=crop")});
  };
  return Measure(Run);
}

int Lxqt() {
  TXSession Session;
  if (!Session.Start("lxqt", {"pcmanfm-qt", "xdotool"}, "LXQt"))
    return 0;
  const QProcessEnvironment Desktop = Session.Desktop;
  Session.Start(QStringLiteral("pcmanfm-qt"),
                {QStringLiteral("--desktop"), QStringLiteral("--profile=lxqt")});
  if (!Session.WaitForWindow("lxqt", "pcmanfm-qt"))
    return 1;
  TDesktopRun Run = Session.Run("lxqt");
  Run.ToolName = QStringLiteral("pcmanfm-qt --set-wallpaper");
  Run.SetPicture = [Desktop](const QString& Picture) {
    QProcess Tool;
    Tool.setProcessEnvironment(Desktop);
    Tool.start(QStringLiteral("pcmanfm-qt"),
               {QStringLiteral("--profile=lxqt"), QStringLiteral("--set-wallpaper"), Picture,
                QStringLiteral("--wallpaper-mode=stretch")});
    return Tool.waitForFinished(ShownTimeoutMs) && Tool.exitCode() == 0;
  };
  return Measure(Run);
}

// GSettings through dconf on a private bus; no shell draws here, so both figures end when the
// setting is stored.
int Gnome() {
  if (!QFile::exists(QStringLiteral("/usr/libexec/dconf-service")) || !Installed("gsettings"))
    return std::printf("gnome    skipped: dconf-service or gsettings is not installed\n"), 0;
  QTemporaryDir Home;
  qputenv("HOME", QFile::encodeName(Home.path()));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(Home.filePath(QStringLiteral("config"))));
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(Home.filePath(QStringLiteral("run"))));
  QDir().mkpath(Home.filePath(QStringLiteral("run")));
  qputenv("GSETTINGS_BACKEND", "dconf");
  qputenv("XDG_CURRENT_DESKTOP", "GNOME");
  TPrivateSessionBus Bus;
  if (!Bus.Start())
    return std::printf("gnome    skipped: no private session bus (dbus-daemon)\n"), 0;
  // The private bus ends before this process does, and GLib's connections to it (dconf keeps
  // one of its own) would end the process with SIGTERM as it goes.
  signal(SIGTERM, SIG_IGN);
  SetUpProgram(Home.path());
  TDesktopRun Run{"gnome", Home.path(), {}, {}, QStringLiteral("gsettings set")};
  Run.SetPicture = [](const QString& Picture) {
    return RunTool(QStringLiteral("gsettings"),
                   {QStringLiteral("set"), QStringLiteral("org.gnome.desktop.background"),
                    QStringLiteral("picture-uri"), QUrl::fromLocalFile(Picture).toString()});
  };
  return Measure(Run);
}

// Makes this process the user "nobody", the given paths handed over first, for a desktop that
// will not run as root and must read the pictures this process writes.
bool BecomeNobody(const QStringList& Paths) {
  const passwd* Nobody = getpwnam("nobody");
  if (!Nobody)
    return false;
  for (const QString& Path : Paths)
    if (chown(QFile::encodeName(Path).constData(), Nobody->pw_uid, Nobody->pw_gid) != 0)
      return false;
  return setresgid(Nobody->pw_gid, Nobody->pw_gid, Nobody->pw_gid) == 0 &&
         setresuid(Nobody->pw_uid, Nobody->pw_uid, Nobody->pw_uid) == 0;
}

// sway will not run as root: a root bench becomes the user "nobody" for it.
int Sway() {
  for (const char* Program : {"sway", "swaybg", "swaymsg", "grim"})
    if (!Installed(Program))
      return std::printf("sway     skipped: %s is not installed\n", Program), 0;
  QTemporaryDir Home;
  const QString Run = Home.filePath(QStringLiteral("run"));
  const QString Config = Home.filePath(QStringLiteral("config/sway/config"));
  QDir().mkpath(Run);
  QDir().mkpath(QFileInfo(Config).absolutePath());
  QFile::setPermissions(Run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  SetUpProgram(Home.path());
  QFile File(Config);
  if (!File.open(QIODevice::WriteOnly))
    return 1;
  File.write(QStringLiteral("output HEADLESS-1 resolution %1x%2 position 0 0\n"
                            "output * bg %3/users.bmp fill #000000\n")
                 .arg(ScreenWidth)
                 .arg(ScreenHeight)
                 .arg(Home.path())
                 .toUtf8());
  File.close();
  if (geteuid() == 0 && !BecomeNobody({Home.path(), Run, QFileInfo(Config).absolutePath(),
                                       QFileInfo(QFileInfo(Config).absolutePath()).path()}))
    return std::printf("sway     skipped: run as root, and the user nobody cannot run sway\n"), 0;
  QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
  Environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), Run);
  Environment.insert(QStringLiteral("HOME"), Home.path());
  Environment.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
  Environment.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
  Environment.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
  Environment.insert(QStringLiteral("WLR_HEADLESS_OUTPUTS"), QStringLiteral("1"));
  QProcess Compositor;
  Compositor.setProcessEnvironment(Environment);
  Compositor.setStandardOutputFile(QProcess::nullDevice());
  Compositor.setStandardErrorFile(QProcess::nullDevice());
  Compositor.start(QStringLiteral("sway"), {QStringLiteral("-c"), Config});
  QString Socket;
  const bool Up = WaitFor([&] {
    const QStringList Sockets =
        QDir(Run).entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System);
    Socket = Sockets.isEmpty() ? QString() : QDir(Run).filePath(Sockets.first());
    return !Socket.isEmpty() && QFile::exists(Run + QStringLiteral("/wayland-1"));
  });
  int Result = 0;
  if (!Up) {
    std::printf("sway     failed: sway did not start\n");
    Result = 1;
  } else {
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(Run));
    qputenv("SWAYSOCK", QFile::encodeName(Socket));
    qputenv("WAYLAND_DISPLAY", "wayland-1");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(Home.filePath(QStringLiteral("config"))));
    qputenv("XDG_CURRENT_DESKTOP", "sway");
    // sway's headless output draws at 60 Hz.
    TDesktopRun Desktop{
        "sway", Home.path(), GrimPixel, {}, QStringLiteral("swaymsg output bg"), 1000000 / 60};
    Desktop.SetPicture = [](const QString& Picture) {
      return RunTool(QStringLiteral("swaymsg"),
                     {QStringLiteral("output"), QStringLiteral("*"), QStringLiteral("bg"), Picture,
                      QStringLiteral("fill"), QStringLiteral("#000000")});
    };
    Result = Measure(Desktop);
  }
  Compositor.terminate();
  if (!Compositor.waitForFinished(5000)) {
    Compositor.kill();
    Compositor.waitForFinished();
  }
  return Result;
}

// Plasma's shell on the X server; it needs a system bus for its helpers, a private one here.
int Kde() {
  TXSession Session;
  if (!Session.Start("kde", {"plasmashell", "plasma-apply-wallpaperimage", "dbus-send"}, "KDE"))
    return 0;
  const QString SystemBus = Session.X.Home() + QStringLiteral("/system-bus");
  Session.Start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"),
                 QStringLiteral("--address=unix:path=") + SystemBus});
  Session.Desktop.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
                         QStringLiteral("unix:path=") + SystemBus);
  Session.Start(QStringLiteral("plasmashell"), {});
  const auto Evaluate = [](const QString& Script) {
    return RunTool(
        QStringLiteral("dbus-send"),
        {QStringLiteral("--session"), QStringLiteral("--print-reply"),
         QStringLiteral("--dest=org.kde.plasmashell"), QStringLiteral("/PlasmaShell"),
         QStringLiteral("org.kde.PlasmaShell.evaluateScript"), QStringLiteral("string:") + Script});
  };
  if (!WaitFor([&] { return Evaluate(QStringLiteral("if (!desktops().length) throw 1;")); },
               90000)) {
    std::printf("kde      failed: plasmashell did not show a desktop within 90 s\n");
    return 1;
  }
  TDesktopRun Run = Session.Run("kde");
  Run.ToolName = QStringLiteral("plasma-apply-wallpaperimage");
  Run.SetPicture = [](const QString& Picture) {
    return RunTool(QStringLiteral("plasma-apply-wallpaperimage"), {Picture});
  };
  return Measure(Run);
}

struct TDesktop {
  const char* Name;
  int (*Bench)();
};
constexpr TDesktop Desktops[] = {{"x11", BareX11}, {"xfce", Xfce}, {"lxde", Lxde}, {"lxqt", Lxqt},
                                 {"gnome", Gnome}, {"sway", Sway}, {"kde", Kde}};

// Sizes the offscreen platform's one screen as the desktops' screen, named as Xvfb's output.
QString ScreenConfig(const QTemporaryDir& Dir) {
  const QString Path = Dir.filePath(QStringLiteral("screen.json"));
  QFile File(Path);
  if (File.open(QIODevice::WriteOnly))
    File.write(QStringLiteral(R"({"screens":[{"name":"screen","x":0,"y":0,"width":%1,)"
                              R"("height":%2,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})")
                   .arg(ScreenWidth)
                   .arg(ScreenHeight)
                   .toUtf8());
  return Path;
}

// Each desktop in a child of its own: its bus, its environment and its home stay its own.
int RunChildren(const QStringList& Only) {
  std::printf(
      "%d x %d, median of %d rounds after one warm-up; a list of 4 items, one item's "
      "words changed; the tool puts the user's picture back between rounds, untimed\n",
      ScreenWidth, ScreenHeight, Rounds);
  std::fflush(stdout);
  int Result = 0;
  for (const TDesktop& Desktop : Desktops) {
    if (!Only.isEmpty() && !Only.contains(QString::fromLatin1(Desktop.Name)))
      continue;
    QProcess Child;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QString::fromLatin1(DesktopVariable), QString::fromLatin1(Desktop.Name));
    Child.setProcessEnvironment(Environment);
    Child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Child.start(QCoreApplication::applicationFilePath(), {});
    if (!Child.waitForFinished(600000))
      Child.kill();
    std::printf("%s", Child.readAllStandardOutput().constData());
    std::fflush(stdout);
    Result |= Child.exitCode();
  }
  QByteArray Load;
  RunTool(QStringLiteral("uptime"), {}, &Load);
  std::printf("load: %s", Load.constData());
  return Result;
}

}  // namespace

int main(int argc, char** argv) {
  const QByteArray Child = qgetenv(DesktopVariable);
  // The children take the screen from the environment they are given.
  std::optional<QTemporaryDir> Dir;
  if (Child.isEmpty())
    qputenv("QT_QPA_PLATFORM",
            (QStringLiteral("offscreen:configfile=") + ScreenConfig(Dir.emplace())).toUtf8());
  QGuiApplication App(argc, argv);
  if (Child.isEmpty())
    return RunChildren(App.arguments().mid(1));
  for (const TDesktop& Desktop : Desktops)
    if (Child == Desktop.Name)
      return Desktop.Bench();
  return 1;
}
