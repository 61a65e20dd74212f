#include <QtTest>
#include <optional>

#include "platform/DesktopTool.h"
#include "platform/LxdeDesktop.h"
#include "platform/LxqtDesktop.h"
#include "support/DesktopToolFixture.h"

using namespace Qt::StringLiterals;

// LXQt's and LXDE's desktops (pcmanfm-qt and pcmanfm): their settings files as these programs
// write them, and fake tools in their place, since the real ones need a running desktop.
class TestPcmanfmBackends : public QObject {
  Q_OBJECT
private slots:
  void init();
  void lxqtReads_data();
  void lxqtReads();
  void lxqtInstallsAlternateNames();
  void lxqtPictureUnderUnsavedModeIsNoPlainColour();
  void lxdeReads_data();
  void lxdeReads();
  void lxdeInstallsInUsersMode_data();
  void lxdeInstallsInUsersMode();
  void monitorLayout();
  void failureNamesTheDesktop_data();
  void failureNamesTheDesktop();
  void toolRunLaterReports_data();
  void toolRunLaterReports();
  void laterInstallIsToldWithoutWaiting_data();
  void laterInstallIsToldWithoutWaiting();
  void reportsUserChangesOnly_data();
  void reportsUserChangesOnly();
  void settingsWrittenAfterStartAreWaitedFor_data();
  void settingsWrittenAfterStartAreWaitedFor();

private:
  void WriteLxqt(const QString& Wallpaper, const QString& Mode);
  void WriteLxde(const QString& Wallpaper, const QString& Mode);
  void Write(bool Lxqt, const QString& Wallpaper) {
    if (Lxqt)
      WriteLxqt(Wallpaper, u"fit"_s);
    else
      WriteLxde(Wallpaper, u"fit"_s);
  }
  static std::unique_ptr<TDesktopBackend> Backend(bool Lxqt) {
    if (Lxqt)
      return std::make_unique<TLxqtDesktop>();
    return std::make_unique<TLxdeDesktop>();
  }
  QString Picture() const { return m_Fixture->Path(u"data/tolistbk.bmp"_s); }

  std::unique_ptr<TDesktopToolFixture> m_Fixture;
};

void TestPcmanfmBackends::init() {
  m_Fixture.reset();  // the last one gives PATH back first
  m_Fixture = std::make_unique<TDesktopToolFixture>();
  m_Fixture->AddFakeTool(u"pcmanfm"_s, QStringLiteral(FAKE_TOOL));
  m_Fixture->AddFakeTool(u"pcmanfm-qt"_s, QStringLiteral(FAKE_TOOL));
  m_Fixture->WriteFile(Picture(), "BM");
}

// As pcmanfm-qt's QSettings writes it.
void TestPcmanfmBackends::WriteLxqt(const QString& Wallpaper, const QString& Mode) {
  QSettings File(TLxqtDesktop::SettingsPath(), QSettings::IniFormat);
  File.beginGroup(u"Desktop"_s);
  File.setValue(u"BgColor"_s, u"#102030"_s);
  File.setValue(u"Wallpaper"_s, Wallpaper);
  File.setValue(u"WallpaperMode"_s, Mode);
  File.endGroup();
  File.sync();
  QCOMPARE(File.status(), QSettings::NoError);
}

// As pcmanfm's GKeyFile writes it.
void TestPcmanfmBackends::WriteLxde(const QString& Wallpaper, const QString& Mode) {
  m_Fixture->WriteFile(TLxdeDesktop::SettingsPath(),
                       "[*]\nwallpaper_mode=" + Mode.toUtf8() + "\nwallpaper_common=1\nwallpaper=" +
                           Wallpaper.toUtf8() + "\ndesktop_bg=#102030\ndesktop_fg=#ffffff\n");
}

void TestPcmanfmBackends::lxqtReads_data() {
  QTest::addColumn<QString>("mode");
  QTest::addColumn<QString>("path");
  QTest::addColumn<int>("style");
  QTest::newRow("stretch") << u"stretch"_s << u"/p/a b.png"_s << int(wsStretch);
  QTest::newRow("fit") << u"fit"_s << u"/p/a.png"_s << int(wsFit);
  QTest::newRow("center") << u"center"_s << u"/p/a.png"_s << int(wsCenter);
  QTest::newRow("tile") << u"tile"_s << u"/p/a.png"_s << int(wsTile);
  QTest::newRow("zoom is fill") << u"zoom"_s << u"/p/a.png"_s << int(wsFill);
  QTest::newRow("none without a picture shows the colour")
      << u"none"_s << QString() << int(wsStretch);
}

void TestPcmanfmBackends::lxqtReads() {
  QFETCH(QString, mode);
  QFETCH(QString, path);
  WriteLxqt(path, mode);
  const TLxqtDesktop Desktop;
  const TWallpaper Wallpaper = Desktop.ReadWallpaper(false);
  QCOMPARE(Wallpaper.Path, path);
  QTEST(int(Wallpaper.Style), "style");
  QCOMPARE(Wallpaper.Origin, TWallpaperOrigin::Named);
  QCOMPARE(Desktop.BackgroundColor(), TColor(0x302010));
}

// pcmanfm-qt loads nothing for a path and mode it already shows.
void TestPcmanfmBackends::lxqtInstallsAlternateNames() {
  WriteLxqt(u"/p/user.png"_s, u"fit"_s);
  TLxqtDesktop Desktop;
  Desktop.InstallWallpaper(Picture(), false);
  const QString First = m_Fixture->Path(u"data/tolistbk-a.bmp"_s);
  QCOMPARE(m_Fixture->Calls().value(0), (QStringList{u"--profile=lxqt"_s, u"--set-wallpaper"_s,
                                                     First, u"--wallpaper-mode=fit"_s}));
  QCOMPARE(QFileInfo(First).canonicalFilePath(), QFileInfo(Picture()).canonicalFilePath());
  WriteLxqt(First, u"fit"_s);
  Desktop.InstallWallpaper(Picture(), false);
  QCOMPARE(m_Fixture->Calls().value(1).value(2), m_Fixture->Path(u"data/tolistbk-b.bmp"_s));
}

// pcmanfm-qt 1.2 never stores the mode it is given on its command line: "none" stays, and the
// picture is shown all the same.
void TestPcmanfmBackends::lxqtPictureUnderUnsavedModeIsNoPlainColour() {
  const QString User = m_Fixture->Path(u"user.png"_s);
  m_Fixture->WriteFile(User, "PNG");
  WriteLxqt(User, u"none"_s);
  QCOMPARE(TLxqtDesktop().ReadWallpaper(false).Path, User);
  WriteLxqt(u"/p/missing.png"_s, u"none"_s);
  TLxqtDesktop Desktop;
  Desktop.InstallWallpaper(Picture(), false);
  const QString Link = m_Fixture->Path(u"data/tolistbk-a.bmp"_s);
  QCOMPARE(m_Fixture->Calls().value(0).value(3), u"--wallpaper-mode=stretch"_s);
  WriteLxqt(Link, u"none"_s);
  QCOMPARE(Desktop.ReadWallpaper(false).Path, Link);
}

void TestPcmanfmBackends::lxdeReads_data() {
  QTest::addColumn<QString>("mode");
  QTest::addColumn<bool>("picture");
  QTest::addColumn<int>("style");
  QTest::newRow("stretch") << u"stretch"_s << true << int(wsStretch);
  QTest::newRow("fit") << u"fit"_s << true << int(wsFit);
  QTest::newRow("crop is fill") << u"crop"_s << true << int(wsFill);
  QTest::newRow("center") << u"center"_s << true << int(wsCenter);
  QTest::newRow("tile") << u"tile"_s << true << int(wsTile);
  QTest::newRow("screen spans") << u"screen"_s << true << int(wsSpan);
  QTest::newRow("color shows the colour") << u"color"_s << false << int(wsStretch);
}

void TestPcmanfmBackends::lxdeReads() {
  QFETCH(QString, mode);
  QFETCH(bool, picture);
  WriteLxde(u"/p/a b.png"_s, mode);
  const TLxdeDesktop Desktop;
  const TWallpaper Wallpaper = Desktop.ReadWallpaper(false);
  QCOMPARE(Wallpaper.Path, picture ? u"/p/a b.png"_s : QString());
  QTEST(int(Wallpaper.Style), "style");
  QCOMPARE(Desktop.BackgroundColor(), TColor(0x302010));
}

void TestPcmanfmBackends::lxdeInstallsInUsersMode_data() {
  QTest::addColumn<QString>("mode");
  QTest::addColumn<QString>("given");
  QTest::newRow("crop") << u"crop"_s << u"crop"_s;
  QTest::newRow("center") << u"center"_s << u"center"_s;
  QTest::newRow("the colour alone would hide ours") << u"color"_s << u"stretch"_s;
}

// pcmanfm reloads a picture set again under its own path: no second name is needed.
void TestPcmanfmBackends::lxdeInstallsInUsersMode() {
  QFETCH(QString, mode);
  QFETCH(QString, given);
  WriteLxde(u"/p/user.png"_s, mode);
  TLxdeDesktop Desktop;
  Desktop.InstallWallpaper(Picture(), false);
  Desktop.InstallWallpaper(Picture(), false);
  const QStringList Expected{u"--profile"_s, u"LXDE"_s, u"--set-wallpaper="_s + Picture(),
                             u"--wallpaper-mode="_s + given};
  QCOMPARE(m_Fixture->Calls(), (QList<QStringList>{Expected, Expected}));
}

// With several monitors, pcmanfm spans one picture only in its "screen" mode.
void TestPcmanfmBackends::monitorLayout() {
  const TLxdeDesktop Lxde;
  QCOMPARE(Lxde.MonitorLayout(wsSpan), TMonitorLayout::BoundingBox);
  QCOMPARE(Lxde.MonitorLayout(wsFill), TMonitorLayout::EachMonitor);
  QCOMPARE(TLxqtDesktop().MonitorLayout(wsCenter), TMonitorLayout::EachMonitor);
}

void TestPcmanfmBackends::failureNamesTheDesktop_data() {
  QTest::addColumn<bool>("lxqt");
  QTest::addColumn<bool>("hangs");
  QTest::addColumn<QString>("reason");
  QTest::newRow("LXQt refuses") << true << false << u"pcmanfm-qt: no desktop"_s;
  QTest::newRow("LXDE refuses") << false << false << u"pcmanfm: no desktop"_s;
  QTest::newRow("LXDE hangs") << false << true << u"pcmanfm did not answer"_s;
}

void TestPcmanfmBackends::failureNamesTheDesktop() {
  QFETCH(bool, lxqt);
  QFETCH(bool, hangs);
  QFETCH(QString, reason);
  qputenv("FAKE_TOOL_ERROR", "no desktop");
  qputenv("FAKE_TOOL_EXIT", "1");
  if (hangs)
    qputenv("FAKE_TOOL_HANG", "1");
  std::unique_ptr<TDesktopBackend> Desktop;
  if (lxqt)
    Desktop = std::make_unique<TLxqtDesktop>();
  else
    Desktop = std::make_unique<TLxdeDesktop>();
  try {
    Desktop->InstallWallpaper(Picture(), false);
    QFAIL("a refused install counted as done");
  } catch (const std::runtime_error& Error) {
    const QString Message = QString::fromUtf8(Error.what());
    QVERIFY2(Message.startsWith(u"The wallpaper could not be set on "_s +
                                (lxqt ? u"LXQt"_s : u"LXDE"_s)),
             qPrintable(Message));
    QVERIFY2(Message.contains(reason), qPrintable(Message));
  }
}

namespace {
// Counts the passes of the event loop while it lives: each zero timer that fired.
class TLoopTurns {
public:
  TLoopTurns() {
    QObject::connect(&m_Timer, &QTimer::timeout, [this] { ++Count; });
    m_Timer.start(0);
  }
  int Count = 0;

private:
  QTimer m_Timer;
};
}  // namespace

void TestPcmanfmBackends::toolRunLaterReports_data() {
  QTest::addColumn<QByteArray>("setting");
  QTest::addColumn<QString>("program");
  QTest::addColumn<bool>("ok");
  QTest::addColumn<QString>("told");
  QTest::newRow("answers") << QByteArray("FAKE_TOOL_OUTPUT=done") << u"pcmanfm"_s << true
                           << u"done"_s;
  QTest::newRow("refuses") << QByteArray("FAKE_TOOL_ERROR=no desktop") << u"pcmanfm"_s << false
                           << u"pcmanfm: no desktop"_s;
  QTest::newRow("hangs, killed at its limit")
      << QByteArray("FAKE_TOOL_HANG=1") << u"pcmanfm"_s << false
      << u"pcmanfm did not answer within 1 seconds"_s;
  QTest::newRow("not installed") << QByteArray() << u"no-such-tool"_s << false
                                 << u"no-such-tool is not installed"_s;
}

// The event loop turns while the tool runs, and the outcome comes through the callback.
void TestPcmanfmBackends::toolRunLaterReports() {
  QFETCH(QByteArray, setting);
  QFETCH(QString, program);
  QFETCH(bool, ok);
  QFETCH(QString, told);
  if (!setting.isEmpty())
    qputenv(setting.left(setting.indexOf('=')), setting.mid(setting.indexOf('=') + 1));
  if (setting.startsWith("FAKE_TOOL_ERROR"))
    qputenv("FAKE_TOOL_EXIT", "1");
  std::optional<TToolResult> Result;
  QObject Context;
  const TLoopTurns Turns;
  RunDesktopToolLater(
      program, {u"--x"_s}, &Context, [&Result](const TToolResult& Told) { Result = Told; }, 1000);
  QVERIFY(!Result);
  QTRY_VERIFY_WITH_TIMEOUT(Result, 10000);
  QCOMPARE(Result->Ok, ok);
  QCOMPARE(ok ? Result->Output : Result->Error, told);
  QVERIFY(Turns.Count > 0);
}

void TestPcmanfmBackends::laterInstallIsToldWithoutWaiting_data() {
  QTest::addColumn<bool>("lxqt");
  QTest::addColumn<QByteArray>("setting");
  QTest::addColumn<QString>("told");
  QTest::newRow("LXQt installs") << true << QByteArray() << QString();
  QTest::newRow("LXDE installs") << false << QByteArray() << QString();
  QTest::newRow("LXQt refuses") << true << QByteArray("FAKE_TOOL_EXIT")
                                << u"The wallpaper could not be set on LXQt: pcmanfm-qt failed"_s;
  QTest::newRow("LXDE hangs")
      << false << QByteArray("FAKE_TOOL_HANG")
      << u"The wallpaper could not be set on LXDE: pcmanfm did not answer"_s;
}

// The install returns before the tool ends; what it came to is told later, in the user's words.
void TestPcmanfmBackends::laterInstallIsToldWithoutWaiting() {
  QFETCH(bool, lxqt);
  QFETCH(QByteArray, setting);
  QFETCH(QString, told);
  if (!setting.isEmpty())
    qputenv(setting.constData(), "1");
  Write(lxqt, u"/p/user.png"_s);
  const std::unique_ptr<TDesktopBackend> Desktop = Backend(lxqt);
  std::optional<QString> Failure;
  const TLoopTurns Turns;
  Desktop->InstallComposedWallpaperLater(Picture(), QImage(), u"/p/user.png"_s, false,
                                         [&Failure](const QString& Told) { Failure = Told; });
  QVERIFY(!Failure);
  QTRY_VERIFY_WITH_TIMEOUT(Failure, 2 * DesktopToolTimeoutMs);
  QVERIFY2(told.isEmpty() ? Failure->isEmpty() : Failure->startsWith(told), qPrintable(*Failure));
  QCOMPARE(m_Fixture->Calls().size(), 1);
  QVERIFY(Turns.Count > 0);
}

void TestPcmanfmBackends::reportsUserChangesOnly_data() {
  QTest::addColumn<bool>("lxqt");
  QTest::newRow("LXQt") << true;
  QTest::newRow("LXDE") << false;
}

void TestPcmanfmBackends::reportsUserChangesOnly() {
  QFETCH(bool, lxqt);
  Write(lxqt, u"/p/user.png"_s);
  const std::unique_ptr<TDesktopBackend> Desktop = Backend(lxqt);
  QSignalSpy Changed(Desktop.get(), &TDesktopBackend::WallpaperChanged);
  Desktop->InstallWallpaper(Picture(), false);
  const QString Path = lxqt ? TLxqtDesktop::SettingsPath() : TLxdeDesktop::SettingsPath();
  const QString Own = lxqt ? m_Fixture->Path(u"data/tolistbk-a.bmp"_s) : Picture();
  // The desktop stores our install a moment later: once a watch of our own has seen it, the
  // backend's has too.
  TSettingsFileWatch Seen(Path);
  QSignalSpy SeenSpy(&Seen, &TSettingsFileWatch::Changed);
  Write(lxqt, Own);
  QVERIFY(SeenSpy.wait());
  QCoreApplication::processEvents();
  QCOMPARE(Changed.count(), 0);
  Write(lxqt, u"/p/new.png"_s);
  QVERIFY(Changed.wait());
  QCOMPARE(Desktop->ReadWallpaper(false).Path, u"/p/new.png"_s);
}

void TestPcmanfmBackends::settingsWrittenAfterStartAreWaitedFor_data() {
  reportsUserChangesOnly_data();
}

// At a first login the desktop may save its settings after we start, with no defaults installed:
// nothing is known then, which must not count as a plain colour the user chose.
void TestPcmanfmBackends::settingsWrittenAfterStartAreWaitedFor() {
  QFETCH(bool, lxqt);
  const QByteArray NoDefaults = QFile::encodeName(m_Fixture->Path(u"none"_s));
  const QByteArray SavedData = qgetenv("XDG_DATA_DIRS"), SavedConfig = qgetenv("XDG_CONFIG_DIRS");
  qputenv("XDG_DATA_DIRS", NoDefaults);
  qputenv("XDG_CONFIG_DIRS", NoDefaults);
  const auto Restore = qScopeGuard([&] {
    qputenv("XDG_DATA_DIRS", SavedData);
    qputenv("XDG_CONFIG_DIRS", SavedConfig);
  });
  const std::unique_ptr<TDesktopBackend> Desktop = Backend(lxqt);
  QVERIFY(Desktop->IsStarting());
  QCOMPARE(Desktop->ReadWallpaper(false).Origin, TWallpaperOrigin::Unknown);
  QSignalSpy Changed(Desktop.get(), &TDesktopBackend::WallpaperChanged);
  Write(lxqt, u"/p/user.png"_s);
  QVERIFY(Changed.wait());
  QVERIFY(!Desktop->IsStarting());
  const TWallpaper Wallpaper = Desktop->ReadWallpaper(false);
  QCOMPARE(Wallpaper.Origin, TWallpaperOrigin::Named);
  QCOMPARE(Wallpaper.Path, u"/p/user.png"_s);
}

QTEST_GUILESS_MAIN(TestPcmanfmBackends)
#include "tst_pcmanfm_backends.moc"
