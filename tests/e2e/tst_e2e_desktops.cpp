// The real program in real desktops under Xvfb, or sway headless: the user's wallpaper set with
// the desktop's own tool, the panel read back from the screen, a changed list shown on it, then
// the user's next wallpaper taken up. The desktops are large; scripts/desktop-tests.sh installs
// them, and a desktop that is missing is skipped, saying so.
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <QtTest>

#include "E2eHarness.h"

using namespace Qt::StringLiterals;

namespace {
const QSize Screen(1024, 768);
// The user's first picture has the colour the panel check assumes, the next one another.
const QColor Red = E2e::Wallpaper, Green(30, 160, 30);
// The panel's default position, as fractions of the primary monitor, and its width at 1x.
constexpr double PanelX = 0.630597, PanelY = 0.074627;
constexpr int PanelWidth = 270;
// A desktop with its helpers takes a while to come up on a loaded machine.
constexpr int DesktopStartMs = 60000;
constexpr int ShownMs = 30000;
constexpr int StopMs = 5000;
constexpr int SettingDrawnMs = 5000;

// How one desktop is started and how its user sets a wallpaper.
struct TDesktopRecipe {
  QString Name;                   // XDG_CURRENT_DESKTOP
  QStringList Programs;           // all must be installed
  QStringList WindowManager;      // started first and waited for; none under Wayland
  QList<QStringList> StartLines;  // then started in order, beside the test
  QString WindowClass;            // of the desktop's X window: it is up once that is shown
  QStringList Session;            // more of the session's environment, NAME=value
  // The command lines that set Picture stretched, with "%1" for the picture's path.
  QList<QStringList> SetLines;
  bool Wayland = false;      // a compositor of its own instead of Xvfb: sway
  bool RefusesRoot = false;  // runs only as an ordinary user
  // Prints the name of the picture the desktop shows, where it ignores a name it shows already.
  QStringList NameLine = {};
  // sway: a second output to the right, with a picture of its own that must stay.
  bool SecondOutput = false;
  // GNOME Shell's own compositor, headless: its virtual monitors and the scale it draws at.
  bool Mutter = false;
  QList<QSize> Monitors = {};
  double Scale = 1;
  // Where the screen shows the primary monitor, and a point on another one that keeps the user's
  // own picture, when there is one.
  QRect Primary = QRect(QPoint(0, 0), Screen);
  QPoint OtherMonitor = {};
  // X11: the server's screen, and the RandR monitors set on it (xrandr --setmonitor lines),
  // which Qt takes for its screens where the desktop may keep to the outputs.
  QSize XScreen = Screen;
  QList<QStringList> RandrMonitors = {};
};

// The panel's top-left corner, and the rows where the items go.
QPoint PanelCorner(const TDesktopRecipe& Recipe) {
  return Recipe.Primary.topLeft() +
         QPoint(qRound(Recipe.Primary.width() * PanelX), qRound(Recipe.Primary.height() * PanelY));
}

QRect PanelRows(const TDesktopRecipe& Recipe) {
  const double Scale = Recipe.Scale;
  return QRect(PanelCorner(Recipe) + QPoint(0, qRound(23 * Scale)),
               QSize(qRound(PanelWidth * Scale), qRound(120 * Scale)));
}

// A point of the title band, and one of the user's picture just above the panel's corner.
QPoint OnPanel(const TDesktopRecipe& Recipe) {
  return PanelCorner(Recipe) + QPoint(qRound(20 * Recipe.Scale), qRound(5 * Recipe.Scale));
}

// The title band's other end: a panel drawn at another scale ends elsewhere.
QPoint OnPanelsEnd(const TDesktopRecipe& Recipe) {
  return PanelCorner(Recipe) +
         QPoint(qRound((PanelWidth - 20) * Recipe.Scale), qRound(5 * Recipe.Scale));
}

// Just past the panel's right end: a panel drawn larger, or blurred over, reaches it.
QPoint BeyondPanel(const TDesktopRecipe& Recipe) {
  return PanelCorner(Recipe) +
         QPoint(qRound((PanelWidth + 8) * Recipe.Scale), qRound(5 * Recipe.Scale));
}

QPoint BesidePanel(const TDesktopRecipe& Recipe) {
  return PanelCorner(Recipe) - QPoint(qRound(10 * Recipe.Scale), qRound(10 * Recipe.Scale));
}

// How the test's user sets a wallpaper in GNOME.
QList<QStringList> GnomeSetLines() {
  const QString Schema = u"org.gnome.desktop.background"_s;
  return {{u"gsettings"_s, u"set"_s, Schema, u"picture-options"_s, u"stretched"_s},
          {u"gsettings"_s, u"set"_s, Schema, u"picture-uri"_s, u"file://%1"_s},
          {u"gsettings"_s, u"set"_s, Schema, u"picture-uri-dark"_s, u"file://%1"_s}};
}

// GNOME Shell on Wayland, as the test's user sets a wallpaper in it.
TDesktopRecipe GnomeWayland(const QString& Name, const QList<QSize>& Monitors, double Scale,
                            const QRect& Primary, const QPoint& OtherMonitor) {
  QStringList Start{u"gnome-shell"_s, u"--headless"_s,        u"--wayland"_s,
                    u"--no-x11"_s,    u"--wayland-display"_s, u"tasklume-wl"_s};
  for (const QSize& Monitor : Monitors)
    Start << u"--virtual-monitor"_s << u"%1x%2"_s.arg(Monitor.width()).arg(Monitor.height());
  TDesktopRecipe Recipe{
      Name,
      {u"gnome-shell"_s, u"gnome-screenshot"_s, u"gsettings"_s, u"gdbus"_s},
      {},
      {Start},
      {},
      {u"XDG_CURRENT_DESKTOP=GNOME"_s, u"XDG_SESSION_TYPE=wayland"_s, u"QT_QPA_PLATFORM=wayland"_s},
      GnomeSetLines(),
      true,
      true};
  Recipe.Mutter = true;
  Recipe.Monitors = Monitors;
  Recipe.Scale = Scale;
  Recipe.Primary = Primary;
  Recipe.OtherMonitor = OtherMonitor;
  return Recipe;
}

// One 2048 x 768 output that xrandr --setmonitor splits in two for Qt, the left one primary;
// the desktop keeps to the output and draws one monitor over both.
const QSize WideScreen(2048, 768);
const QList<QStringList> SplitMonitors{
    {u"--setmonitor"_s, u"*LEFT"_s, u"1024/271x768/203+0+0"_s, u"screen"_s},
    {u"--setmonitor"_s, u"RIGHT"_s, u"1024/271x768/203+1024+0"_s, u"none"_s}};

TDesktopRecipe SplitOutput(TDesktopRecipe Recipe) {
  Recipe.XScreen = WideScreen;
  Recipe.Primary = QRect(QPoint(0, 0), WideScreen);
  Recipe.RandrMonitors = SplitMonitors;
  Recipe.Programs << u"xrandr"_s;
  return Recipe;
}

// GNOME Shell on X11: mutter keeps to the outputs.
TDesktopRecipe GnomeX11() {
  TDesktopRecipe Recipe{u"GNOME"_s,
                        {u"gnome-shell"_s, u"gsettings"_s, u"gdbus"_s},
                        {},
                        {{u"gnome-shell"_s, u"--x11"_s, u"--sm-disable"_s}},
                        {},
                        {},
                        GnomeSetLines(),
                        false,
                        true};
  Recipe.Mutter = true;
  return SplitOutput(Recipe);
}

const QString XfcePicture = u"/backdrop/screen0/monitorscreen/workspace0/last-image"_s;
const QStringList Openbox{u"openbox"_s};

// The picture has the screen's proportions: Plasma's default cropping shows it whole.
TDesktopRecipe Kde() {
  return {u"KDE"_s,
          {u"plasmashell"_s, u"kwin_x11"_s, u"plasma-apply-wallpaperimage"_s},
          {u"kwin_x11"_s},
          {{u"plasmashell"_s}},
          u"plasmashell"_s,
          {u"DESKTOP_SESSION=plasma"_s, u"KDE_FULL_SESSION=true"_s, u"KDE_SESSION_VERSION=5"_s},
          {{u"plasma-apply-wallpaperimage"_s, u"%1"_s}},
          false,
          true,
          {u"qdbus"_s, u"org.kde.plasmashell"_s, u"/PlasmaShell"_s,
           u"org.kde.PlasmaShell.evaluateScript"_s,
           u"for (const d of desktops()) { d.currentConfigGroup = ['Wallpaper', 'org.kde.image', "
           "'General']; print(d.readConfig('Image') + '\\n'); }"_s}};
}

QList<TDesktopRecipe> Recipes() {
  return {
      // A bare window manager: feh sets the picture on the root window and names it in ~/.fehbg.
      {u"openbox"_s,
       {u"openbox"_s, u"feh"_s},
       Openbox,
       {},
       {},
       {},
       {{u"feh"_s, u"--bg-scale"_s, u"%1"_s}}},
      {u"XFCE"_s,
       {u"xfdesktop"_s, u"xfconf-query"_s, u"openbox"_s},
       Openbox,
       {{u"xfdesktop"_s}},
       u"xfdesktop"_s,
       {},
       {{u"xfconf-query"_s, u"-c"_s, u"xfce4-desktop"_s, u"-p"_s,
         u"/backdrop/screen0/monitorscreen/workspace0/image-style"_s, u"-n"_s, u"-t"_s, u"int"_s,
         u"-s"_s, u"3"_s},
        {u"xfconf-query"_s, u"-c"_s, u"xfce4-desktop"_s, u"-p"_s, XfcePicture, u"-n"_s, u"-t"_s,
         u"string"_s, u"-s"_s, u"%1"_s}},
       false,
       false,
       {u"xfconf-query"_s, u"-c"_s, u"xfce4-desktop"_s, u"-p"_s, XfcePicture}},
      {u"LXDE"_s,
       {u"pcmanfm"_s, u"openbox"_s},
       Openbox,
       {{u"pcmanfm"_s, u"--desktop"_s, u"--profile"_s, u"LXDE"_s}},
       u"pcmanfm"_s,
       {},
       {{u"pcmanfm"_s, u"--profile"_s, u"LXDE"_s, u"--set-wallpaper=%1"_s,
         u"--wallpaper-mode=stretch"_s}}},
      {u"LXQt"_s,
       {u"pcmanfm-qt"_s, u"openbox"_s},
       Openbox,
       {{u"pcmanfm-qt"_s, u"--desktop"_s, u"--profile=lxqt"_s}},
       u"pcmanfm-qt"_s,
       {},
       {{u"pcmanfm-qt"_s, u"--profile=lxqt"_s, u"--set-wallpaper"_s, u"%1"_s,
         u"--wallpaper-mode=stretch"_s}}},
      Kde(),
      SplitOutput(Kde()),
      GnomeX11(),
      {u"sway"_s,
       {u"sway"_s, u"swaybg"_s, u"swaymsg"_s, u"grim"_s},
       {},
       {{u"sway"_s}},
       {},
       {u"XDG_SESSION_TYPE=wayland"_s, u"WLR_BACKENDS=headless"_s, u"WLR_RENDERER=pixman"_s,
        u"WLR_LIBINPUT_NO_DEVICES=1"_s, u"WLR_HEADLESS_OUTPUTS=1"_s, u"QT_QPA_PLATFORM=wayland"_s},
       {{u"swaymsg"_s, u"output * bg %1 stretch"_s}},
       true,
       true},
      {u"sway"_s,
       {u"sway"_s, u"swaybg"_s, u"swaymsg"_s, u"grim"_s},
       {},
       {{u"sway"_s}},
       {},
       {u"XDG_SESSION_TYPE=wayland"_s, u"WLR_BACKENDS=headless"_s, u"WLR_RENDERER=pixman"_s,
        u"WLR_LIBINPUT_NO_DEVICES=1"_s, u"WLR_HEADLESS_OUTPUTS=1"_s, u"QT_QPA_PLATFORM=wayland"_s},
       {{u"swaymsg"_s, u"output HEADLESS-1 bg %1 stretch"_s}},
       true,
       true,
       {},
       true},
      // Debian's default layout mode: positions and sizes in device pixels, drawn at 2x.
      GnomeWayland(u"GNOME Wayland, 2x"_s, {QSize(2048, 1536)}, 2, QRect(0, 0, 2048, 1536), {}),
      // mutter makes the larger monitor primary and puts it first; Qt names the other one.
      GnomeWayland(u"GNOME Wayland, two monitors"_s, {QSize(1024, 768), QSize(1920, 1080)}, 1,
                   QRect(0, 0, 1920, 1080), QPoint(1920, 0) + QPoint(646, 57) + QPoint(20, 5)),
  };
}

// The second output's own picture, and where to look at it on a screenshot of both.
const QColor SecondOutputsColor(40, 60, 200);
const QPoint SecondOutput(1024, 0);

// A bar for the tray, no X server of its own, and one output of the test's size.
const QByteArray SwayConfig =
    "xwayland disable\n"
    "output HEADLESS-1 resolution 1024x768 position 0 0\n"
    "output * bg #123456 solid_color\n"
    "bar {\n  position bottom\n}\n";

bool IsNear(const QColor& Shown, const QColor& Wanted) {
  return qAbs(Shown.red() - Wanted.red()) < 12 && qAbs(Shown.green() - Wanted.green()) < 12 &&
         qAbs(Shown.blue() - Wanted.blue()) < 12;
}

QString RowName(const TDesktopRecipe& Recipe) {
  return Recipe.Name + (Recipe.SecondOutput ? u", two outputs"_s : QString()) +
         (Recipe.RandrMonitors.isEmpty() ? QString() : u", one output split in two monitors"_s);
}

// The panel on the primary monitor over the user's picture, and only the picture elsewhere.
bool PanelOver(const TDesktopRecipe& Recipe, const QImage& Screen, const QColor& Color) {
  return E2e::IsPanelBand(Screen.pixelColor(OnPanel(Recipe))) &&
         E2e::IsPanelBand(Screen.pixelColor(OnPanelsEnd(Recipe))) &&
         IsNear(Screen.pixelColor(BeyondPanel(Recipe)), Color) &&
         IsNear(Screen.pixelColor(BesidePanel(Recipe)), Color) &&
         (Recipe.OtherMonitor.isNull() || IsNear(Screen.pixelColor(Recipe.OtherMonitor), Color));
}

// The user's own picture all over the panel's place, and every other monitor's own picture.
bool UsersOwnShown(const TDesktopRecipe& Recipe, const QImage& Screen, const QColor& Color) {
  const bool OthersKept =
      (Recipe.OtherMonitor.isNull() || IsNear(Screen.pixelColor(Recipe.OtherMonitor), Color)) &&
      (!Recipe.SecondOutput ||
       IsNear(Screen.pixelColor(SecondOutput + OnPanel(Recipe)), SecondOutputsColor));
  return IsNear(Screen.pixelColor(OnPanel(Recipe)), Color) &&
         IsNear(Screen.pixelColor(OnPanelsEnd(Recipe)), Color) &&
         IsNear(Screen.pixelColor(BesidePanel(Recipe)), Color) && OthersKept;
}

// The processes whose environment names Home: all that the desktop started, those its session
// bus started on demand included, which outlive the programs that asked for them.
QList<pid_t> ProcessesOfHome(const QString& Home) {
  const QByteArray Entry = "HOME=" + Home.toLocal8Bit();
  QList<pid_t> Found;
  for (const QString& Name : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
    bool IsNumber = false;
    const pid_t Pid = Name.toInt(&IsNumber);
    if (!IsNumber || Pid == getpid())
      continue;
    QFile Environ(u"/proc/%1/environ"_s.arg(Name));
    if (Environ.open(QIODevice::ReadOnly) && Environ.readAll().split('\0').contains(Entry))
      Found << Pid;
  }
  return Found;
}

// Ends every process of the desktop session by its id, once the test is done with it.
class TSessionSweep {
public:
  explicit TSessionSweep(const QString& Home) : m_Home(Home) {}
  ~TSessionSweep() {
    for (const int Signal : {SIGTERM, SIGKILL}) {
      for (const pid_t Pid : ProcessesOfHome(m_Home))
        kill(Pid, Signal);
      QDeadlineTimer Deadline(StopMs);
      while (!ProcessesOfHome(m_Home).isEmpty() && !Deadline.hasExpired())
        QTest::qWait(20);
    }
  }
  TSessionSweep(const TSessionSweep&) = delete;
  TSessionSweep& operator=(const TSessionSweep&) = delete;

private:
  QString m_Home;
};
}  // namespace

Q_DECLARE_METATYPE(TDesktopRecipe)

class TestE2eDesktops : public QObject {
  Q_OBJECT

private slots:
  void panelOnTheDesktop_data() {
    QTest::addColumn<TDesktopRecipe>("recipe");
    QTest::addColumn<bool>("programFirst");  // started before the desktop, as autostart may
    for (const TDesktopRecipe& Recipe : Recipes()) {
      QTest::newRow(qPrintable(RowName(Recipe))) << Recipe << false;
      // A first login: the shell comes on the bus and saves its desktops, or xfdesktop names
      // its pictures, after the program.
      if ((Recipe.Name == u"KDE" || Recipe.Name == u"XFCE") && Recipe.RandrMonitors.isEmpty())
        QTest::newRow(qPrintable(Recipe.Name + u", the program first"_s)) << Recipe << true;
    }
  }

  void panelOnTheDesktop() {
    QFETCH(TDesktopRecipe, recipe);
    QFETCH(bool, programFirst);
    // A whole desktop takes half a minute and its own moods; the ordinary test run leaves them
    // to their script even where the desktops happen to be installed.
    if (qEnvironmentVariableIsEmpty("TASKLUME_WHOLE_DESKTOPS"))
      QSKIP("Whole desktops run from scripts/desktop-tests.sh");
    for (const QString& Program : recipe.Programs)
      if (QStandardPaths::findExecutable(Program).isEmpty())
        QSKIP(qPrintable(Program + u" is not installed: scripts/desktop-tests.sh installs the "
                                   "desktops and runs this test"_s));
    // As root, the desktop runs as the ordinary user the script made for it.
    m_User = getuid() == 0 ? qEnvironmentVariable("TASKLUME_DESKTOP_USER") : QString();
    if (getuid() == 0 && m_User.isEmpty() && recipe.RefusesRoot)
      QSKIP(qPrintable(recipe.Name + u" runs only as an ordinary user, named in "
                                     "TASKLUME_DESKTOP_USER by scripts/desktop-tests.sh"_s));
    m_Recipe = recipe;
    TE2eHarness X;
    m_X = &X;
    QString Error;
    if (!recipe.Wayland)
      QVERIFY2(X.StartX(recipe.XScreen, Error), qPrintable(Error));
    const TSessionSweep Sweep(X.Home());
    QVERIFY(PrepareHome());
    StartSession();
    for (const QStringList& Monitor : recipe.RandrMonitors)
      QCOMPARE(Run(u"xrandr"_s, Monitor), 0);
    if (programFirst && !QTest::currentTestFailed())
      Start(X.Home() + u"/app/tasklume"_s, {});
    if (!QTest::currentTestFailed())
      StartDesktop();
    if (!QTest::currentTestFailed())
      WaitForDesktop();
    if (QTest::currentTestFailed())
      return;
    if (programFirst) {
      // On the desktop's own first picture, whatever that is.
      QVERIFY2(ScreenShows(
                   [this](const QImage& Screen) {
                     return E2e::IsPanelBand(Screen.pixelColor(OnPanel(m_Recipe)));
                   },
                   u"first"_s),
               "no panel once the desktop had come up");
      Shown().save(ShotPath(u"first"_s));
      return;
    }

    if (recipe.SecondOutput)
      AddSecondOutput();
    QVERIFY2(SetUntilShown(Red), "the desktop did not show the user's picture");

    Start(X.Home() + u"/app/tasklume"_s, {});
    QVERIFY2(ScreenShows([this](const QImage& Screen) { return PanelOver(m_Recipe, Screen, Red); },
                         u"panel"_s),
             "no panel on the user's picture");
    // The panel on the primary output alone: the other keeps its own picture, without a panel.
    if (recipe.SecondOutput)
      QVERIFY2(ScreenShows(
                   [this](const QImage& Screen) {
                     return IsNear(Screen.pixelColor(SecondOutput + OnPanel(m_Recipe)),
                                   SecondOutputsColor) &&
                            IsNear(Screen.pixelColor(SecondOutput + QPoint(512, 384)),
                                   SecondOutputsColor);
                   },
                   u"second-output"_s),
               "the second output lost its own picture");
    const QImage EmptyRows = Shown().copy(PanelRows(m_Recipe));
    Shown().save(ShotPath(u"panel"_s));
    const QByteArray FirstName = ShownName();
    // The next picture of ours reaches the screen too, also where the desktop ignores a path
    // it shows already.
    QCOMPARE(Run(X.Home() + u"/app/tasklume"_s, {u"add"_s, u"Water the plants"_s}), 0);
    // The command answers once the list is stored; the picture follows, and the desktop is
    // handed the other name for it. Until then a look at the screen may still catch the fade
    // into the first picture.
    if (!m_Recipe.NameLine.isEmpty()) {
      QVERIFY2(FirstName.contains("tolistbk"), FirstName.constData());
      QByteArray SecondName;
      const bool Renamed = QTest::qWaitFor(
          [&] {
            SecondName = ShownName();
            return SecondName.contains("tolistbk") && SecondName != FirstName;
          },
          ShownMs);
      QVERIFY2(Renamed, (FirstName + " then " + SecondName).constData());
    }
    const auto ListOver = [&](const QColor& Color) {
      return [&, Color](const QImage& Screen) {
        return Screen.copy(PanelRows(m_Recipe)) != EmptyRows && PanelOver(m_Recipe, Screen, Color);
      };
    };
    QVERIFY2(ScreenShows(ListOver(Red), u"changed"_s), "the changed list did not reach the screen");
    // The user's next wallpaper is theirs, and the list goes onto it.
    QVERIFY(SetWallpaper(Green));
    QVERIFY2(ScreenShows(ListOver(Green), u"next"_s), "the list did not go onto the next picture");
    // Restored, the user's own picture is back without the panel, named by the desktop again,
    // and the program keeps running.
    QCOMPARE(Run(X.Home() + u"/app/tasklume"_s, {u"restore-wallpaper"_s}), 0);
    QVERIFY2(
        ScreenShows([this](const QImage& Screen) { return UsersOwnShown(m_Recipe, Screen, Green); },
                    u"restored"_s),
        "the user's own picture did not come back");
    Shown().save(ShotPath(u"restored"_s));
    if (!m_Recipe.NameLine.isEmpty())
      QVERIFY2(!ShownName().contains("tolistbk"), ShownName().constData());
    QCOMPARE(Run(X.Home() + u"/app/tasklume"_s, {u"list"_s}), 0);
  }

private:
  // The program's copy, the desktop's configuration, and all of it the desktop user's own.
  bool PrepareHome() {
    const QString Home = m_X->Home();
    // The program module goes beside the copy: the desktop's user may not read the build folder.
    const QString Module = QFileInfo(QStringLiteral(TASKLUME_PROGRAM_MODULE)).fileName();
    if (!QDir().mkpath(Home + u"/app/lib"_s) ||
        !QFile::copy(QStringLiteral(TASKLUME_EXECUTABLE), Home + u"/app/tasklume"_s) ||
        !QFile::copy(QStringLiteral(TASKLUME_PROGRAM_MODULE), Home + u"/app/lib/"_s + Module))
      return false;
    // GNOME Shell has no tray of its own: the notice that says so is taken as read.
    if (m_Recipe.Mutter && !TouchFile(Home + u"/app/"_s + DesktopLogin() + u"/notray.flag"_s))
      return false;
    if (m_Recipe.Wayland && !m_Recipe.Mutter) {
      QDir().mkpath(Home + u"/.config/sway"_s);
      QFile Config(Home + u"/.config/sway/config"_s);
      if (!Config.open(QIODevice::WriteOnly) || Config.write(SwayConfig) != SwayConfig.size())
        return false;
    }
    return m_User.isEmpty() || m_X->Run(u"chown"_s, {u"-R"_s, m_User, Home}, 10000, nullptr) == 0;
  }

  // The session's environment: the buses and, under Wayland, no X display.
  void StartSession() {
    m_Environment = m_X->Environment();
    m_Environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    m_Environment.insert(u"XDG_SESSION_TYPE"_s, u"x11"_s);
    if (m_Recipe.Wayland)
      m_Environment.remove(u"DISPLAY"_s);
    m_Environment.insert(u"XDG_CURRENT_DESKTOP"_s, m_Recipe.Name);
    for (const QString& Variable : m_Recipe.Session)
      m_Environment.insert(Variable.section(u'=', 0, 0), Variable.section(u'=', 1));
    if (!m_User.isEmpty()) {
      m_Environment.insert(u"USER"_s, m_User);
      m_Environment.insert(u"LOGNAME"_s, m_User);
    }
    // A session bus of the desktop's own, where its parts and their tools meet, and a second
    // one standing in for the system bus that Plasma's helpers look for.
    for (const auto& [Variable, Name] : {std::pair{"DBUS_SESSION_BUS_ADDRESS", "bus"},
                                         std::pair{"DBUS_SYSTEM_BUS_ADDRESS", "sysbus"}}) {
      const QString Socket = m_X->Home() + u"/run/"_s + QLatin1String(Name);
      Start(u"dbus-daemon"_s,
            {u"--session"_s, u"--nofork"_s, u"--nopidfile"_s, u"--address=unix:path="_s + Socket});
      m_Environment.insert(QLatin1String(Variable), u"unix:path="_s + Socket);
      QTRY_VERIFY(QFileInfo::exists(Socket));
    }
    if (!m_Recipe.WindowManager.isEmpty()) {
      Start(m_Recipe.WindowManager.first(), m_Recipe.WindowManager.mid(1));
      // A desktop window mapped while the window manager is still taking over the screen can
      // stay unmapped for good (seen with pcmanfm under openbox).
      QVERIFY2(QTest::qWaitFor([this] { return HasWindowManager(); }, DesktopStartMs),
               "the window manager did not come up");
    }
    if (!m_Recipe.Wayland)
      Start(u"trayer"_s, {u"--edge"_s, u"bottom"_s, u"--align"_s, u"right"_s, u"--widthtype"_s,
                          u"pixel"_s, u"--width"_s, u"100"_s, u"--height"_s, u"24"_s});
  }

  static bool TouchFile(const QString& Path) {
    QFile File(Path);
    return QDir().mkpath(QFileInfo(Path).path()) && File.open(QIODevice::WriteOnly);
  }

  // The login name the desktop runs under, which names the program's data folder.
  QString DesktopLogin() const {
    if (!m_User.isEmpty())
      return m_User;
    const passwd* Entry = getpwuid(getuid());
    return Entry ? QString::fromLocal8Bit(Entry->pw_name) : QString();
  }

  void StartDesktop() {
    // GNOME Shell keeps a banner on screen while its user is idle, as a test's is, and its
    // first one ("Screen Lock disabled") covers the primary monitor's top, where the panel goes.
    if (m_Recipe.Mutter)
      QCOMPARE(Run(u"gsettings"_s,
                   {u"set"_s, u"org.gnome.desktop.notifications"_s, u"show-banners"_s, u"false"_s}),
               0);
    for (const QStringList& Line : m_Recipe.StartLines)
      Start(Line.first(), Line.mid(1));
  }

  bool HasWindowManager() {
    QByteArray Output;
    return Run(u"xprop"_s, {u"-root"_s, u"_NET_SUPPORTING_WM_CHECK"_s}, &Output) == 0 &&
           Output.contains("window id");
  }

  // pcmanfm's tools run before their desktop is up would become the one instance themselves;
  // swaymsg needs the compositor's socket, which names its process.
  void WaitForDesktop() {
    if (m_Recipe.Mutter) {
      WaitForShell();
      return;
    }
    if (!m_Recipe.Wayland && m_Recipe.WindowClass.isEmpty())
      return;
    if (!m_Recipe.Wayland) {
      const QStringList Search{u"search"_s, u"--onlyvisible"_s, u"--class"_s, m_Recipe.WindowClass};
      QVERIFY2(QTest::qWaitFor([&] { return Run(u"xdotool"_s, Search) == 0; }, DesktopStartMs),
               "the desktop's window was not shown");
      return;
    }
    const QDir Runtime(m_X->Home() + u"/run"_s);
    QTRY_VERIFY_WITH_TIMEOUT(
        !Runtime.entryList({u"sway-ipc.*.sock"_s}, QDir::Files | QDir::System).isEmpty() &&
            !Runtime.entryList({u"wayland-*.lock"_s}).isEmpty(),
        DesktopStartMs);
    m_Environment.insert(
        u"SWAYSOCK"_s,
        Runtime.filePath(
            Runtime.entryList({u"sway-ipc.*.sock"_s}, QDir::Files | QDir::System).first()));
    m_Environment.insert(u"WAYLAND_DISPLAY"_s,
                         Runtime.entryList({u"wayland-*.lock"_s}).first().chopped(5));
    QVERIFY2(QTest::qWaitFor(
                 [this] {
                   return Run(u"swaymsg"_s, {u"-t"_s, u"get_outputs"_s}) == 0;
                 },
                 DesktopStartMs),
             "sway does not answer");
  }

  // GNOME Shell is up once it answers on the bus; it starts at a scale of 1.
  void WaitForShell() {
    if (m_Recipe.Wayland)
      m_Environment.insert(u"WAYLAND_DISPLAY"_s, u"tasklume-wl"_s);
    QVERIFY2(QTest::qWaitFor([this] { return CloseOverview(); }, DesktopStartMs),
             "GNOME Shell does not answer");
    if (m_Recipe.Scale != 1)
      QVERIFY2(ScaleMonitor(), "the monitor's scale could not be set");
  }

  // The shell opens its overview, which hides the wallpaper, as its start-up ends; that may come
  // after it first answers.
  bool CloseOverview() {
    return Run(u"gdbus"_s,
               {u"call"_s, u"--session"_s, u"--dest"_s, u"org.gnome.Shell"_s, u"--object-path"_s,
                u"/org/gnome/Shell"_s, u"--method"_s, u"org.freedesktop.DBus.Properties.Set"_s,
                u"org.gnome.Shell"_s, u"OverviewActive"_s, u"<false>"_s}) == 0;
  }

  // The one monitor drawn at the recipe's scale, as GNOME's display settings set it.
  bool ScaleMonitor() {
    const QStringList DisplayConfig{u"call"_s,          u"--session"_s,
                                    u"--dest"_s,        u"org.gnome.Mutter.DisplayConfig"_s,
                                    u"--object-path"_s, u"/org/gnome/Mutter/DisplayConfig"_s,
                                    u"--method"_s};
    QByteArray State;
    if (Run(u"gdbus"_s,
            DisplayConfig + QStringList{u"org.gnome.Mutter.DisplayConfig.GetCurrentState"_s},
            &State) != 0)
      return false;
    const QByteArray Serial = State.mid(State.indexOf("uint32 ") + 7).split(',').first();
    const QSize Size = m_Recipe.Monitors.first();
    const QString Monitors =
        u"[(0, 0, %1, uint32 0, true, [('Meta-0', '%2x%3@60.000', @a{sv} {})])]"_s
            .arg(m_Recipe.Scale)
            .arg(Size.width())
            .arg(Size.height());
    return Run(u"gdbus"_s,
               DisplayConfig + QStringList{u"org.gnome.Mutter.DisplayConfig.ApplyMonitorsConfig"_s,
                                           QString::fromLatin1(Serial), u"1"_s, Monitors,
                                           u"@a{sv} {}"_s}) == 0;
  }

  // sway's second output, 1024 x 768 to the right of the first, with its own picture.
  void AddSecondOutput() {
    QCOMPARE(Run(u"swaymsg"_s, {u"create_output"_s}), 0);
    QCOMPARE(Run(u"swaymsg"_s, {u"output HEADLESS-2 resolution 1024x768 position 1024 0"_s}), 0);
    const QString Path = WallpaperFile(SecondOutputsColor);
    QCOMPARE(Run(u"swaymsg"_s, {u"output HEADLESS-2 bg %1 stretch"_s.arg(Path)}), 0);
  }

  QString WallpaperFile(const QColor& Color) {
    const QString Path = m_X->Home() + u"/wall-%1.png"_s.arg(Color.name().mid(1));
    QImage Picture(64, 48, QImage::Format_RGB32);
    Picture.fill(Color);
    return Picture.save(Path) ? Path : QString();
  }

  // The user's picture, set with the desktop's own tool; true when every tool ended well.
  bool SetWallpaper(const QColor& Color) {
    const QString Path = WallpaperFile(Color);
    bool Done = !Path.isEmpty();
    for (QStringList Line : m_Recipe.SetLines) {
      Line.replaceInStrings(u"%1"_s, Path);
      Done = Run(Line.first(), Line.mid(1)) == 0 && Done;
    }
    return Done;
  }

  // The desktop may still be starting: set again until it shows. Each setting has its time to
  // draw, as sway starts its painter anew for every one.
  bool SetUntilShown(const QColor& Color) {
    const QDeadlineTimer Deadline(ShownMs);
    while (!Deadline.hasExpired()) {
      if (m_Recipe.Mutter)
        CloseOverview();
      const bool Set = SetWallpaper(Color);
      const bool Drawn = QTest::qWaitFor(
          [&] { return IsNear(Shown().pixelColor(BesidePanel(m_Recipe)), Color); }, SettingDrawnMs);
      if (Set && Drawn)
        return true;
    }
    Shown().save(ShotPath(u"set-failed"_s));
    return false;
  }

  QByteArray ShownName() {
    QByteArray Output;
    if (m_Recipe.NameLine.isEmpty() ||
        Run(m_Recipe.NameLine.first(), m_Recipe.NameLine.mid(1), &Output) != 0)
      return {};
    return Output.trimmed();
  }

  // What the screen shows: the X root window, or the compositor's output as grim, or GNOME's
  // own screenshot tool (the shell lets no other caller take one), saves it.
  QImage Shown() {
    if (!m_Recipe.Wayland)
      return m_X->RootPixels();
    const QString Path = m_X->Home() + u"/shown.png"_s;
    QFile::remove(Path);
    const int Status =
        m_Recipe.Mutter ? Run(u"gnome-screenshot"_s, {u"-f"_s, Path}) : Run(u"grim"_s, {Path});
    return Status == 0 ? QImage(Path).convertToFormat(QImage::Format_RGB32) : QImage();
  }

  QString ShotPath(const QString& Step) const {
    return QCoreApplication::applicationDirPath() +
           u"/e2e-desktop-%1-%2.png"_s.arg(RowName(m_Recipe), Step);
  }

  // Waits in real time, as each look at the screen takes a while of its own, until the screen
  // passes Test; when it does not, what it showed is kept beside the test for a look.
  bool ScreenShows(const std::function<bool(const QImage&)>& Test, const QString& Step) {
    QImage Last;
    if (QTest::qWaitFor([&] { return Test(Last = Shown()); }, ShownMs))
      return true;
    Last.save(ShotPath(Step + u"-failed"_s));
    return false;
  }

  // As the desktop user, with the session's environment alone.
  QStringList AsDesktopUser(const QString& Program, const QStringList& Arguments) const {
    if (m_User.isEmpty())
      return QStringList{Program} + Arguments;
    return QStringList{u"runuser"_s, u"-u"_s, m_User, u"--"_s, u"env"_s, u"-i"_s} +
           m_Environment.toStringList() + QStringList{Program} + Arguments;
  }

  void Start(const QString& Program, const QStringList& Arguments) {
    const QStringList Line = AsDesktopUser(Program, Arguments);
    m_X->Start(Line.first(), Line.mid(1), m_Environment);
  }

  int Run(const QString& Program, const QStringList& Arguments, QByteArray* Output = nullptr) {
    const QStringList Line = AsDesktopUser(Program, Arguments);
    return m_X->Run(Line.first(), Line.mid(1), m_Environment, 10000, Output);
  }

  TDesktopRecipe m_Recipe;
  TE2eHarness* m_X = nullptr;
  QString m_User;
  QProcessEnvironment m_Environment;
};

QTEST_GUILESS_MAIN(TestE2eDesktops)
#include "tst_e2e_desktops.moc"
