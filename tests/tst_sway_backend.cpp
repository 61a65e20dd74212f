#include <spawn.h>
#include <sys/wait.h>

#include <QtTest>
#include <optional>

#include "PictureFixture.h"
#include "common/CompositionScheduler.h"
#include "platform/DesktopTool.h"
#include "platform/SwayDesktop.h"
#include "support/DesktopToolFixture.h"
#include "support/SwayIpcStandIn.h"

using namespace Qt::StringLiterals;

// sway: what swaybg is started with and what the configuration says, and a stand-in for sway's
// socket that keeps the commands it is given (sway itself refuses to run as root, as CI runs).
class TestSwayBackend : public QObject {
  Q_OBJECT
private slots:
  void init();
  void swaybgArguments_data();
  void swaybgArguments();
  void config_data();
  void config();
  void readsConfiguredBackground();
  void primaryOutput_data();
  void primaryOutput();
  void installsThroughSwaysSocket();
  void panelGoesToThePrimaryOutputAlone_data();
  void panelGoesToThePrimaryOutputAlone();
  void outputsOwnBackgroundsOutliveTheProgram();
  void replacesTheSessionsSwaybg();
  void refusesPathsSwayWouldExpand_data();
  void refusesPathsSwayWouldExpand();
  void failureNamesTheDesktop_data();
  void failureNamesTheDesktop();
  void reportsConfigurationChanges();
  void readsTheSwaybgOfThisSway();
  void endedSwaybgIsNoLongerRead();
  void reportsBackgroundsSetWithSwaymsg();
  void backgroundShownAfterStartIsWaitedFor();
  void aSilentSwayHoldsUpNoOne_data();
  void aSilentSwayHoldsUpNoOne();
  void cleanup();

private:
  // A stand-in swaybg, running until the test ends, started by this sway or by another one (or,
  // with Variable WAYLAND_DISPLAY, by another compositor's session).
  QProcess* StartSwaybg(const QStringList& Arguments, const QByteArray& Socket,
                        const QString& Variable = u"SWAYSOCK"_s);
  // The background commands given to sway, in words (quotes kept), each split at its ";".
  QList<QStringList> BackgroundCalls() const;
  static QString InstallComposed(TSwayDesktop& Desktop, const QString& Picture, bool Later);
  QByteArray OwnSocket() const { return QFile::encodeName(m_Fixture->Path(u"sway.sock"_s)); }

  std::unique_ptr<TDesktopToolFixture> m_Fixture;
  std::unique_ptr<TSwayIpcStandIn> m_Sway;
  std::vector<std::unique_ptr<QProcess>> m_Swaybgs;
  pid_t m_Zombie = 0;
};

Q_DECLARE_METATYPE(TSwayBackground)

namespace {
// get_outputs as sway 1.7 answers it, cut to what counts: HDMI-A-1 first.
const QByteArray TwoOutputs =
    R"([{"name":"HDMI-A-1","active":true,"rect":{"x":0,"y":0,"width":1024,"height":768}},)"
    R"({"name":"DP-1","active":true,"rect":{"x":1024,"y":0,"width":1024,"height":768}}])";
const QString Ours = u"%ours"_s;  // in the tables: where our picture's path goes
}  // namespace

void TestSwayBackend::init() {
  m_Fixture.reset();  // the last one gives PATH back first
  m_Fixture = std::make_unique<TDesktopToolFixture>();
  m_Sway = std::make_unique<TSwayIpcStandIn>(QFile::decodeName(OwnSocket()));
  qputenv("SWAYSOCK", OwnSocket());
  m_Fixture->AddFakeTool(u"swaybg"_s, QStringLiteral(FAKE_TOOL));
}

void TestSwayBackend::cleanup() {
  qunsetenv("WAYLAND_DISPLAY");
  m_Sway.reset();
  for (auto& Swaybg : m_Swaybgs) {
    Swaybg->kill();
    Swaybg->waitForFinished();
  }
  m_Swaybgs.clear();
  if (m_Zombie)
    waitpid(std::exchange(m_Zombie, 0), nullptr, 0);
}

QProcess* TestSwayBackend::StartSwaybg(const QStringList& Arguments, const QByteArray& Socket,
                                       const QString& Variable) {
  auto Process = std::make_unique<QProcess>();
  QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
  Environment.insert(Variable, QFile::decodeName(Socket));
  Environment.insert(u"FAKE_TOOL_HANG"_s, u"1"_s);
  Process->setProcessEnvironment(Environment);
  // Its command line is swaybg's once it runs: the fake writes its log then.
  const qsizetype Calls = m_Fixture->Calls().size();
  Process->start(m_Fixture->Path(u"bin/swaybg"_s), Arguments);
  if (!QTest::qWaitFor([&] { return m_Fixture->Calls().size() > Calls; }, 5000))
    return nullptr;
  m_Swaybgs.push_back(std::move(Process));
  return m_Swaybgs.back().get();
}

QList<QStringList> TestSwayBackend::BackgroundCalls() const {
  QList<QStringList> Commands;
  for (const QByteArray& Line : m_Sway->Commands()) {
    QStringList Command;
    QString Word;
    bool Quoted = false;
    for (const QChar C : QString::fromUtf8(Line) + u' ') {
      if (C == u'"')
        Quoted = !Quoted;
      if (Quoted || C != u' ') {
        Word += C;
        continue;
      }
      if (Word == u";")
        Commands << std::exchange(Command, {});
      else if (!Word.isEmpty())
        Command << Word;
      Word.clear();
    }
    Commands << Command;
  }
  return Commands;
}

void TestSwayBackend::swaybgArguments_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QString>("output");
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("mode");
  QTest::addColumn<QString>("color");
  const QStringList AsSway{u"-o"_s, u"HDMI-A-1"_s, u"-i"_s, u"/a.png"_s, u"-m"_s, u"fill"_s,
                           u"-c"_s, u"#00ff00"_s,  u"-o"_s, u"*"_s,      u"-i"_s, u"/b.png"_s,
                           u"-m"_s, u"center"_s,   u"-c"_s, u"#102030"_s};
  QTest::newRow("as sway 1.7 starts it, every output")
      << AsSway << QString() << u"/b.png"_s << u"center"_s << u"#102030"_s;
  QTest::newRow("as sway 1.7 starts it, an output's own")
      << AsSway << u"HDMI-A-1"_s << u"/a.png"_s << u"fill"_s << u"#00ff00"_s;
  QTest::newRow("as sway 1.7 starts it, an output of no line")
      << AsSway << u"DP-1"_s << u"/b.png"_s << u"center"_s << u"#102030"_s;
  QTest::newRow("one output only")
      << QStringList{u"--output"_s, u"DP-1"_s, u"--image"_s, u"/a b.png"_s, u"--mode"_s, u"tile"_s}
      << QString() << u"/a b.png"_s << u"tile"_s << QString();
  QTest::newRow("another output only")
      << QStringList{u"-o"_s, u"DP-1"_s, u"-i"_s, u"/a.png"_s, u"-m"_s, u"tile"_s} << u"DP-2"_s
      << QString() << QString() << QString();
  QTest::newRow("a plain colour") << QStringList{u"-o"_s,          u"*"_s,  u"-m"_s,
                                                 u"solid_color"_s, u"-c"_s, u"#123456"_s}
                                  << QString() << QString() << u"solid_color"_s << u"#123456"_s;
  QTest::newRow("no output named: every output")
      << QStringList{u"-i"_s, u"/a.png"_s, u"-m"_s, u"fit"_s} << u"eDP-1"_s << u"/a.png"_s
      << u"fit"_s << QString();
}

void TestSwayBackend::swaybgArguments() {
  QFETCH(QStringList, arguments);
  QFETCH(QString, output);
  const TSwayBackground Background = BackgroundOf(ParseSwaybgOutputs(arguments), output);
  QTEST(Background.Path, "path");
  QTEST(Background.Mode, "mode");
  QTEST(Background.Color, "color");
}

void TestSwayBackend::config_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("mode");
  QTest::addColumn<QString>("color");
  QTest::newRow("plain") << u"output * bg /w/a.png fit #000000\n"_s << u"/w/a.png"_s << u"fit"_s
                         << u"#000000"_s;
  QTest::newRow("quoted, long keyword") << u"  output HDMI-A-1 background \"/w/a b.png\" center\n"_s
                                        << u"/w/a b.png"_s << u"center"_s << QString();
  QTest::newRow("home") << u"output * bg ~/a.png fill"_s << QDir::homePath() + u"/a.png"_s
                        << u"fill"_s << QString();
  QTest::newRow("the last line wins")
      << u"output * bg /w/a.png fit\nset $x 1\noutput * bg /w/b.png tile\n"_s << u"/w/b.png"_s
      << u"tile"_s << QString();
  QTest::newRow("solid colour") << u"output * bg #123456 solid_color\n"_s << QString()
                                << u"solid_color"_s << u"#123456"_s;
  QTest::newRow("other output settings") << u"output HDMI-A-1 resolution 1024x768 position 0 0\n"_s
                                         << QString() << QString() << QString();
}

void TestSwayBackend::config() {
  QFETCH(QString, text);
  const TSwayBackground Background = ParseSwayConfig(text);
  QTEST(Background.Path, "path");
  QTEST(Background.Mode, "mode");
  QTEST(Background.Color, "color");
}

void TestSwayBackend::readsConfiguredBackground() {
  m_Fixture->WriteFile(TSwayDesktop::ConfigPath(), "output * bg /w/a.png center #102030\n");
  const TSwayDesktop Desktop;
  QVERIFY(Desktop.IsAvailable());
  const TWallpaper Wallpaper = Desktop.ReadWallpaper(false);
  QCOMPARE(Wallpaper.Path, u"/w/a.png"_s);
  QCOMPARE(Wallpaper.Style, quint8(wsCenter));
  QCOMPARE(Desktop.BackgroundColor(), TColor(0x302010));
}

// The screen Qt calls primary is DP-1 here (tests/data/two_sway_outputs.json).
void TestSwayBackend::primaryOutput_data() {
  QTest::addColumn<QByteArray>("outputs");
  QTest::addColumn<QString>("screen");
  QTest::addColumn<QPoint>("origin");
  QTest::addColumn<QString>("output");
  QTest::newRow("Qt's primary by name, second in sway's order")
      << TwoOutputs << u"DP-1"_s << QPoint(1024, 0) << u"DP-1"_s;
  QTest::newRow("through Xwayland, by position")
      << TwoOutputs << u"XWAYLAND1"_s << QPoint(1024, 0) << u"DP-1"_s;
  QTest::newRow("a screen sway does not know: its first output")
      << TwoOutputs << u"screen"_s << QPoint(5, 5) << u"HDMI-A-1"_s;
  QTest::newRow("an output that is off is passed over")
      << QByteArray(R"([{"name":"DP-1","active":false,"rect":{"x":0,"y":0}},)"
                    R"({"name":"DP-2","active":true,"rect":{"x":0,"y":0}}])")
      << u"DP-1"_s << QPoint(0, 0) << u"DP-2"_s;
  QTest::newRow("no answer") << QByteArray() << u"HDMI-A-1"_s << QPoint(0, 0) << QString();
}

void TestSwayBackend::primaryOutput() {
  QFETCH(QByteArray, outputs);
  QFETCH(QString, screen);
  QFETCH(QPoint, origin);
  QTEST(ChooseSwayOutput(outputs, screen, origin), "output");
}

// The user's mode and colour stay; the quotes keep a blank in the path one word.
void TestSwayBackend::installsThroughSwaysSocket() {
  m_Fixture->WriteFile(TSwayDesktop::ConfigPath(), "output * bg /w/a.png tile #102030\n");
  TSwayDesktop Desktop;
  const QString Picture = m_Fixture->Path(u"my data/tolistbk.bmp"_s);
  Desktop.InstallWallpaper(Picture, false);
  QCOMPARE(BackgroundCalls(),
           (QList<QStringList>{
               {u"output"_s, u"*"_s, u"bg"_s, u'"' + Picture + u'"', u"tile"_s, u"#102030"_s}}));
}

// Ours on the output Qt calls primary, whose size it is composed at; every other output, and
// one plugged in later ("*"), keeps the user's own. One that shows ours gets the user's back.
void TestSwayBackend::panelGoesToThePrimaryOutputAlone_data() {
  QTest::addColumn<QStringList>("shown");  // the running swaybg's arguments
  QTest::addColumn<QList<QStringList>>("commands");
  QTest::addColumn<bool>("later");  // installed without waiting for sway's answer
  const auto Words = [](const QString& Line) { return Line.split(u' '); };
  for (const bool Later : {false, true}) {
    const char* Way = Later ? ", told later" : "";
    QTest::addRow("a picture per output%s", Way)
        << Words(
               u"-o HDMI-A-1 -i /w/a.png -m fill -c #000000 -o DP-1 -i /w/b.png -m center "
               "-c #102030 -o * -i /w/a.png -m fill -c #000000"_s)
        << QList<QStringList>{Words(u"output DP-1 bg \"%ours\" center #102030"_s)} << Later;
    QTest::addRow("one picture for every output%s", Way)
        << Words(u"-o * -i /w/a.png -m fit -c #102030"_s)
        << QList<QStringList>{Words(u"output DP-1 bg \"%ours\" fit #102030"_s)} << Later;
    QTest::addRow("ours on every output, left by an older copy%s", Way)
        << Words(u"-o HDMI-A-1 -i %ours -m fill -c #000000 -o * -i %ours -m fill -c #000000"_s)
        << QList<QStringList>{Words(u"output * bg \"/w/users.png\" fill #000000"_s),
                              Words(u"output HDMI-A-1 bg \"/w/users.png\" fill #000000"_s),
                              Words(u"output DP-1 bg \"%ours\" fill #000000"_s)}
        << Later;
  }
}

// Installs a composed picture as the composition does, waiting for sway or told later; the
// failure's message, empty when sway took it.
QString TestSwayBackend::InstallComposed(TSwayDesktop& Desktop, const QString& Picture,
                                         bool Later) {
  if (!Later) {
    try {
      Desktop.InstallComposedWallpaper(Picture, QImage(), u"/w/users.png"_s, false);
    } catch (const std::runtime_error& Error) {
      return QString::fromUtf8(Error.what());
    }
    return {};
  }
  std::optional<QString> Told;
  Desktop.InstallComposedWallpaperLater(Picture, QImage(), u"/w/users.png"_s, false,
                                        [&Told](const QString& Failure) { Told = Failure; });
  if (!QTest::qWaitFor([&Told] { return Told.has_value(); }, 2 * DesktopToolTimeoutMs))
    return u"never told"_s;
  return *Told;
}

void TestSwayBackend::panelGoesToThePrimaryOutputAlone() {
  QFETCH(QStringList, shown);
  QFETCH(QList<QStringList>, commands);
  m_Sway->SetOutputs(TwoOutputs);
  const QString Picture = m_Fixture->Path(u"tolistbk.bmp"_s);
  QVERIFY(StartSwaybg(shown.replaceInStrings(Ours, Picture), OwnSocket()));
  TSwayDesktop Desktop;
  QCOMPARE(Desktop.ReadWallpaper(false).Path,
           BackgroundOf(ParseSwaybgOutputs(shown), u"DP-1"_s).Path);
  QFETCH(bool, later);
  QCOMPARE(InstallComposed(Desktop, Picture, later), QString());
  for (QStringList& Command : commands)
    Command.replaceInStrings(Ours, Picture);
  QCOMPARE(BackgroundCalls(), commands);
}

// Once the panel has moved to another output, the one that had it gets its own picture back,
// also in a later run: each output's own is kept beside our picture.
void TestSwayBackend::outputsOwnBackgroundsOutliveTheProgram() {
  m_Sway->SetOutputs(TwoOutputs);
  const QString Picture = m_Fixture->Path(u"tolistbk.bmp"_s);
  QProcess* Before =
      StartSwaybg({u"-o"_s, u"HDMI-A-1"_s, u"-i"_s, u"/w/own.png"_s, u"-m"_s, u"tile"_s, u"-c"_s,
                   u"#405060"_s, u"-o"_s, u"*"_s, u"-i"_s, u"/w/b.png"_s, u"-m"_s, u"fill"_s},
                  OwnSocket());
  QVERIFY(Before);
  TSwayDesktop(TSwaybgOwner::Sway)
      .InstallComposedWallpaper(Picture, QImage(), u"/w/b.png"_s, false);
  Before->kill();
  Before->waitForFinished();
  // Then HDMI-A-1 showed ours, as it had the panel while it was primary.
  QVERIFY(StartSwaybg({u"-o"_s, u"HDMI-A-1"_s, u"-i"_s, Picture, u"-m"_s, u"tile"_s, u"-c"_s,
                       u"#405060"_s, u"-o"_s, u"*"_s, u"-i"_s, u"/w/b.png"_s, u"-m"_s, u"fill"_s},
                      OwnSocket()));
  m_Sway->ClearCommands();
  TSwayDesktop Later;
  Later.ReadWallpaper(false);
  Later.InstallComposedWallpaper(Picture, QImage(), u"/w/b.png"_s, false);
  QCOMPARE(BackgroundCalls(),
           (QList<QStringList>{
               {u"output"_s, u"HDMI-A-1"_s, u"bg"_s, u"\"/w/own.png\""_s, u"tile"_s, u"#405060"_s},
               {u"output"_s, u"DP-1"_s, u"bg"_s, u'"' + Picture + u'"', u"fill"_s, u"#000000"_s}}));
}

// Another compositor's swaybg (no sway to ask) is replaced by ours with the primary output's
// group changed, and ends once ours has had time to draw.
void TestSwayBackend::replacesTheSessionsSwaybg() {
  qputenv("WAYLAND_DISPLAY", "wayland-test");
  QVERIFY(!IsSessionSwaybgRunning());
  QProcess* Sessions =
      StartSwaybg({u"-o"_s, u"HDMI-A-1"_s, u"-i"_s, u"/w/a.png"_s, u"-m"_s, u"fill"_s, u"-o"_s,
                   u"*"_s, u"-i"_s, u"/w/b.png"_s, u"-m"_s, u"fit"_s, u"-c"_s, u"#102030"_s},
                  "wayland-test", u"WAYLAND_DISPLAY"_s);
  QVERIFY(Sessions);
  QVERIFY(IsSessionSwaybgRunning());
  TSwayDesktop Desktop(TSwaybgOwner::Session);
  QVERIFY(Desktop.IsAvailable());
  QCOMPARE(Desktop.ReadWallpaper(false).Path, u"/w/b.png"_s);
  const QString Picture = m_Fixture->Path(u"tolistbk.bmp"_s);
  const qsizetype Calls = m_Fixture->Calls().size();
  Desktop.InstallComposedWallpaper(Picture, QImage(), u"/w/b.png"_s, false);
  QTRY_COMPARE(m_Fixture->Calls().size(), Calls + 1);
  QCOMPARE(m_Fixture->Calls().last(),
           (QStringList{u"-o"_s, u"HDMI-A-1"_s, u"-i"_s, u"/w/a.png"_s, u"-m"_s, u"fill"_s,
                        u"-c"_s, u"#000000"_s,  u"-o"_s, u"*"_s,        u"-i"_s, u"/w/b.png"_s,
                        u"-m"_s, u"fit"_s,      u"-c"_s, u"#102030"_s,  u"-o"_s, u"DP-1"_s,
                        u"-i"_s, Picture,       u"-m"_s, u"fit"_s,      u"-c"_s, u"#102030"_s}));
  QTRY_COMPARE(Sessions->state(), QProcess::NotRunning);
  qunsetenv("WAYLAND_DISPLAY");
}

void TestSwayBackend::refusesPathsSwayWouldExpand_data() {
  QTest::addColumn<QString>("folder");
  QTest::newRow("command substitution") << u"$(touch x)"_s;
  QTest::newRow("back quotes") << u"`id`"_s;
  QTest::newRow("a quote") << u"a\"b"_s;
  QTest::newRow("a pattern") << u"a*"_s;
}

void TestSwayBackend::refusesPathsSwayWouldExpand() {
  QFETCH(QString, folder);
  TSwayDesktop Desktop;
  QVERIFY_THROWS_EXCEPTION(
      std::runtime_error,
      Desktop.InstallWallpaper(m_Fixture->Path(folder + u"/tolistbk.bmp"_s), false));
  QVERIFY(m_Fixture->Calls().isEmpty());
}

// What sway said, or that it could not be asked.
void TestSwayBackend::failureNamesTheDesktop_data() {
  QTest::addColumn<QByteArray>("result");  // empty: no sway at the socket
  QTest::addColumn<QString>("message");
  QTest::addColumn<bool>("later");  // a composed picture, without waiting for sway's answer
  for (const bool Later : {false, true}) {
    const char* Way = Later ? ", told later" : "";
    QTest::addRow("refused%s", Way)
        << QByteArray(R"([{"success":false,"parse_error":false,)"
                      R"("error":"Invalid output"}])")
        << u"The wallpaper could not be set on sway: sway: Invalid output."_s << Later;
    QTest::addRow("no sway at the socket%s", Way)
        << QByteArray() << u"The wallpaper could not be set on sway: no sway answers at %socket."_s
        << Later;
  }
}

void TestSwayBackend::failureNamesTheDesktop() {
  QFETCH(QByteArray, result);
  if (result.isEmpty())
    m_Sway.reset();
  else
    m_Sway->SetCommandResult(result);
  TSwayDesktop Desktop;
  QFETCH(QString, message);
  message.replace(u"%socket"_s, QFile::decodeName(OwnSocket()));
  QFETCH(bool, later);
  if (later) {
    QCOMPARE(InstallComposed(Desktop, m_Fixture->Path(u"tolistbk.bmp"_s), true), message);
    return;
  }
  try {
    Desktop.InstallWallpaper(m_Fixture->Path(u"tolistbk.bmp"_s), false);
    QFAIL("a refused install counted as done");
  } catch (const std::runtime_error& Error) {
    QCOMPARE(QString::fromUtf8(Error.what()), message);
  }
}

void TestSwayBackend::reportsConfigurationChanges() {
  m_Fixture->WriteFile(TSwayDesktop::ConfigPath(), "output * bg /w/a.png fit\n");
  TSwayDesktop Desktop;
  QSignalSpy Changed(&Desktop, &TDesktopBackend::WallpaperChanged);
  // Our install leaves the configuration alone, and other lines are no change of the picture.
  TSettingsFileWatch Seen(TSwayDesktop::ConfigPath());
  QSignalSpy SeenSpy(&Seen, &TSettingsFileWatch::Changed);
  Desktop.InstallWallpaper(m_Fixture->Path(u"tolistbk.bmp"_s), false);
  m_Fixture->WriteFile(TSwayDesktop::ConfigPath(), "bar {}\noutput * bg /w/a.png fit\n");
  QVERIFY(SeenSpy.wait());
  QCoreApplication::processEvents();
  QCOMPARE(Changed.count(), 0);
  m_Fixture->WriteFile(TSwayDesktop::ConfigPath(), "output * bg /w/b.png fit\n");
  QVERIFY(Changed.wait());
}

// What is on screen is what the newest swaybg of this sway draws: not one that has ended and
// waits to be reaped, one of another sway of the user's, or the one sway is replacing.
void TestSwayBackend::readsTheSwaybgOfThisSway() {
  m_Fixture->WriteFile(TSwayDesktop::ConfigPath(), "output * bg #123456 solid_color\n");
  // Ended, but never waited for: the zombie a session without a reaper keeps.
  const QByteArray Tool = QFile::encodeName(m_Fixture->Path(u"bin/swaybg"_s));
  char* const Arguments[] = {const_cast<char*>(Tool.constData()), nullptr};
  QCOMPARE(posix_spawn(&m_Zombie, Tool.constData(), nullptr, nullptr, Arguments, environ), 0);
  QVERIFY(QTest::qWaitFor([&] {
    siginfo_t Info{};
    return waitid(P_PID, m_Zombie, &Info, WEXITED | WNOHANG | WNOWAIT) == 0 && Info.si_pid;
  }));
  QVERIFY(StartSwaybg({u"-o"_s, u"*"_s, u"-i"_s, u"/other/sway.png"_s, u"-m"_s, u"tile"_s},
                      "/run/other-sway.sock"));
  QVERIFY(
      StartSwaybg({u"-o"_s, u"*"_s, u"-i"_s, u"/w/old.png"_s, u"-m"_s, u"fill"_s}, OwnSocket()));
  QVERIFY(StartSwaybg(
      {u"-o"_s, u"*"_s, u"-i"_s, u"/w/new.png"_s, u"-m"_s, u"center"_s, u"-c"_s, u"#102030"_s},
      OwnSocket()));
  const TSwayDesktop Desktop;
  const TWallpaper Wallpaper = Desktop.ReadWallpaper(false);
  QCOMPARE(Wallpaper.Path, u"/w/new.png"_s);
  QCOMPARE(Wallpaper.Style, quint8(wsCenter));
  QCOMPARE(Desktop.BackgroundColor(), TColor(0x302010));
}

// A swaybg that ends with no other started (the user ended it) is no longer what is shown, and
// one started later is read at once.
void TestSwayBackend::endedSwaybgIsNoLongerRead() {
  m_Fixture->WriteFile(TSwayDesktop::ConfigPath(), "output * bg /w/config.png fit\n");
  QProcess* Shown =
      StartSwaybg({u"-o"_s, u"*"_s, u"-i"_s, u"/w/a.png"_s, u"-m"_s, u"fill"_s}, OwnSocket());
  QVERIFY(Shown);
  const TSwayDesktop Desktop;
  QCOMPARE(Desktop.ReadWallpaper(false).Path, u"/w/a.png"_s);
  Shown->kill();
  QVERIFY(Shown->waitForFinished());
  QCOMPARE(Desktop.ReadWallpaper(false).Path, u"/w/config.png"_s);
  QVERIFY(StartSwaybg({u"-o"_s, u"*"_s, u"-i"_s, u"/w/b.png"_s, u"-m"_s, u"tile"_s}, OwnSocket()));
  QCOMPARE(Desktop.ReadWallpaper(false).Path, u"/w/b.png"_s);
}

// The user's swaymsg shows only in the swaybg sway starts for it; ours is no change of theirs.
void TestSwayBackend::reportsBackgroundsSetWithSwaymsg() {
  QProcess* Users = StartSwaybg(
      {u"-o"_s, u"*"_s, u"-i"_s, u"/w/a.png"_s, u"-m"_s, u"fit"_s, u"-c"_s, u"#102030"_s},
      OwnSocket());
  QVERIFY(Users);
  TSwayDesktop Desktop;
  QSignalSpy Changed(&Desktop, &TDesktopBackend::WallpaperChanged);
  const QString Picture = m_Fixture->Path(u"tolistbk.bmp"_s);
  Desktop.InstallWallpaper(Picture, false);
  Users->kill();
  Users->waitForFinished();
  QVERIFY(StartSwaybg({u"-o"_s, u"*"_s, u"-i"_s, Picture, u"-m"_s, u"fit"_s, u"-c"_s, u"#102030"_s},
                      OwnSocket()));
  QVERIFY(!Changed.wait(3000));
  QVERIFY(StartSwaybg({u"-o"_s, u"*"_s, u"-i"_s, u"/w/b.png"_s, u"-m"_s, u"fill"_s}, OwnSocket()));
  QVERIFY(Changed.wait());
  QCOMPARE(Desktop.ReadWallpaper(false).Path, u"/w/b.png"_s);
}

// Without a configuration of the user's, the background is known only once sway has started
// its swaybg: until then nothing is read as the user's.
void TestSwayBackend::backgroundShownAfterStartIsWaitedFor() {
  const TSwayDesktop Desktop;
  QVERIFY(Desktop.IsStarting());
  QVERIFY(StartSwaybg({u"-o"_s, u"*"_s, u"-i"_s, u"/w/a.png"_s, u"-m"_s, u"fit"_s}, OwnSocket()));
  QVERIFY(!Desktop.IsStarting());
  QCOMPARE(Desktop.ReadWallpaper(false).Path, u"/w/a.png"_s);
}

// A sway that is slow to answer over its socket, or never answers, holds nothing up: the event
// loop turns while a composition waits for its outputs, and the composition is installed once
// it answers, or told as not set once its time is up.
void TestSwayBackend::aSilentSwayHoldsUpNoOne_data() {
  QTest::addColumn<bool>("Answers");
  QTest::newRow("answers late") << true;
  QTest::newRow("never answers") << false;
}

void TestSwayBackend::aSilentSwayHoldsUpNoOne() {
  QFETCH(bool, Answers);
  TPictureFixture Fixture;
  TPictureFixture::AddItem(u"Water the plants"_s);
  const QString Users = Fixture.FilePath(u"users.png"_s);
  QImage Picture(16, 16, QImage::Format_RGB32);
  Picture.fill(Qt::darkCyan);
  QVERIFY(Picture.save(Users));
  m_Sway->SetOutputs(TwoOutputs);
  SetDesktopBackend(std::make_unique<TSwayDesktop>());
  m_Sway->HoldOutputs();
  QVERIFY(StartSwaybg({u"-o"_s, u"*"_s, u"-i"_s, Users, u"-m"_s, u"fill"_s}, OwnSocket()));
  std::optional<TCompositionScheduler> Scheduler(std::in_place);
  std::optional<QString> Outcome;
  Scheduler->Request([&Outcome](const QString& Failure) { Outcome = Failure; });
  QTRY_COMPARE(m_Sway->HeldOutputs(), 1);
  int Turns = 0;
  QTimer Turn;
  connect(&Turn, &QTimer::timeout, this, [&Turns] { ++Turns; });
  Turn.start(0);
  QTRY_VERIFY(Turns >= 3);
  QVERIFY(!Outcome);
  if (Answers)
    m_Sway->AnswerOutputs();
  QTRY_VERIFY_WITH_TIMEOUT(Outcome, 3 * DesktopToolTimeoutMs);
  if (Answers)
    QCOMPARE(*Outcome, QString());
  else
    QVERIFY2(Outcome->contains(u"sway"_s), qPrintable(*Outcome));
  QCOMPARE(m_Sway->Commands().size(), Answers ? 1 : 0);
  Scheduler.reset();
  SetDesktopBackend(nullptr);
}

QTEST_MAIN(TestSwayBackend)
#include "tst_sway_backend.moc"
