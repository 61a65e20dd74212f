#include <spawn.h>
#include <sys/wait.h>

#include <QtTest>

#include "platform/DesktopTool.h"
#include "platform/SwayDesktop.h"
#include "support/DesktopToolFixture.h"

using namespace Qt::StringLiterals;

// sway: what swaybg is started with and what the configuration says, and a fake swaymsg that
// records how it is called (sway itself refuses to run as root, as CI runs).
class TestSwayBackend : public QObject {
  Q_OBJECT
private slots:
  void init();
  void swaybgArguments_data();
  void swaybgArguments();
  void config_data();
  void config();
  void readsConfiguredBackground();
  void installsThroughSwaymsg();
  void refusesPathsSwayWouldExpand_data();
  void refusesPathsSwayWouldExpand();
  void failureNamesTheDesktop();
  void reportsConfigurationChanges();
  void readsTheSwaybgOfThisSway();
  void reportsBackgroundsSetWithSwaymsg();
  void backgroundShownAfterStartIsWaitedFor();
  void cleanup();

private:
  // A stand-in swaybg, running until the test ends, started by this sway or by another one.
  QProcess* StartSwaybg(const QStringList& Arguments, const QByteArray& Socket);
  QByteArray OwnSocket() const { return QFile::encodeName(m_Fixture->Path(u"sway.sock"_s)); }

  std::unique_ptr<TDesktopToolFixture> m_Fixture;
  std::vector<std::unique_ptr<QProcess>> m_Swaybgs;
  pid_t m_Zombie = 0;
};

Q_DECLARE_METATYPE(TSwayBackground)

void TestSwayBackend::init() {
  m_Fixture.reset();  // the last one gives PATH back first
  m_Fixture = std::make_unique<TDesktopToolFixture>();
  m_Fixture->AddFakeTool(u"swaymsg"_s, QStringLiteral(FAKE_TOOL));
  qputenv("SWAYSOCK", OwnSocket());
  m_Fixture->AddFakeTool(u"swaybg"_s, QStringLiteral(FAKE_TOOL));
}

void TestSwayBackend::cleanup() {
  for (auto& Swaybg : m_Swaybgs) {
    Swaybg->kill();
    Swaybg->waitForFinished();
  }
  m_Swaybgs.clear();
  if (m_Zombie)
    waitpid(std::exchange(m_Zombie, 0), nullptr, 0);
}

QProcess* TestSwayBackend::StartSwaybg(const QStringList& Arguments, const QByteArray& Socket) {
  auto Process = std::make_unique<QProcess>();
  QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
  Environment.insert(u"SWAYSOCK"_s, QFile::decodeName(Socket));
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

void TestSwayBackend::swaybgArguments_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("mode");
  QTest::addColumn<QString>("color");
  QTest::newRow("as sway 1.7 starts it")
      << QStringList{u"-o"_s, u"HEADLESS-1"_s, u"-i"_s, u"/a.png"_s, u"-m"_s, u"fill"_s,
                     u"-c"_s, u"#00ff00"_s,    u"-o"_s, u"*"_s,      u"-i"_s, u"/b.png"_s,
                     u"-m"_s, u"center"_s,     u"-c"_s, u"#102030"_s}
      << u"/b.png"_s << u"center"_s << u"#102030"_s;
  QTest::newRow("one output only")
      << QStringList{u"--output"_s, u"DP-1"_s, u"--image"_s, u"/a b.png"_s, u"--mode"_s, u"tile"_s}
      << u"/a b.png"_s << u"tile"_s << QString();
  QTest::newRow("a plain colour") << QStringList{u"-o"_s,          u"*"_s,  u"-m"_s,
                                                 u"solid_color"_s, u"-c"_s, u"#123456"_s}
                                  << QString() << u"solid_color"_s << u"#123456"_s;
}

void TestSwayBackend::swaybgArguments() {
  QFETCH(QStringList, arguments);
  const TSwayBackground Background = ParseSwaybgArguments(arguments);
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
  QTest::newRow("other output settings")
      << u"output HEADLESS-1 resolution 1024x768 position 0 0\n"_s << QString() << QString()
      << QString();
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

// The user's mode and colour stay; the quotes keep a blank in the path one word.
void TestSwayBackend::installsThroughSwaymsg() {
  m_Fixture->WriteFile(TSwayDesktop::ConfigPath(), "output * bg /w/a.png tile #102030\n");
  TSwayDesktop Desktop;
  const QString Picture = m_Fixture->Path(u"my data/tolistbk.bmp"_s);
  Desktop.InstallWallpaper(Picture, false);
  QCOMPARE(
      m_Fixture->Calls().value(0),
      (QStringList{u"output"_s, u"*"_s, u"bg"_s, u'"' + Picture + u'"', u"tile"_s, u"#102030"_s}));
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

void TestSwayBackend::failureNamesTheDesktop() {
  qputenv("FAKE_TOOL_ERROR", "Error: Invalid output");
  qputenv("FAKE_TOOL_EXIT", "2");
  TSwayDesktop Desktop;
  try {
    Desktop.InstallWallpaper(m_Fixture->Path(u"tolistbk.bmp"_s), false);
    QFAIL("a refused install counted as done");
  } catch (const std::runtime_error& Error) {
    QCOMPARE(QString::fromUtf8(Error.what()),
             u"The wallpaper could not be set on sway: swaymsg: Error: Invalid output."_s);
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

QTEST_GUILESS_MAIN(TestSwayBackend)
#include "tst_sway_backend.moc"
