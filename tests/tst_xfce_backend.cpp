#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QtTest>
#include <optional>

#include "PictureFixture.h"
#include "common/CompositionScheduler.h"
#include "platform/DesktopTool.h"
#include "platform/XfceDesktop.h"
#include "support/SessionBackend.h"
#include "support/XfconfdStandIn.h"

using namespace Qt::StringLiterals;

// Xfce's desktop through the real xfconfd on a private session bus, as xfdesktop leaves the
// xfce4-desktop channel. The test starts xfconfd itself, as the bus would activate it, so that a
// case can start it after the backend.
class TestXfceBackend : public QObject {
  Q_OBJECT
private slots:
  void initTestCase();
  void init();
  void readsStyle_data();
  void readsStyle();
  void readsThePrimaryMonitorsWorkspace_data();
  void readsThePrimaryMonitorsWorkspace();
  void noPictureNamedIsLeftAlone();
  void picturesNamedAfterStartAreWaitedFor();
  void xfconfdThatComesAfterStartIsWaitedFor();
  void installsEveryPicture();
  void installsOursOnThePrimaryMonitorOnly_data();
  void installsOursOnThePrimaryMonitorOnly();
  void backgroundColor();
  void reportsUserChangesOnly();
  void aSilentXfconfdHoldsUpNoOne_data();
  void aSilentXfconfdHoldsUpNoOne();
  void cleanupTestCase();

private:
  void StartXfconfd();
  void StopXfconfd();

  QTemporaryDir m_Folder;
  QString m_XfconfdProgram;
  QProcess m_Xfconfd;
};

namespace {
QString Xfconf(const QStringList& Arguments) {
  QProcess Process;
  Process.start(u"xfconf-query"_s, QStringList{u"-c"_s, u"xfce4-desktop"_s} + Arguments);
  if (!Process.waitForFinished(10000) || Process.exitCode() != 0)
    qWarning() << "xfconf-query" << Arguments << Process.readAllStandardError();
  return QString::fromUtf8(Process.readAllStandardOutput()).trimmed();
}

void Set(const QString& Property, const QString& Type, const QString& Value) {
  Xfconf({u"-p"_s, Property, u"-n"_s, u"-t"_s, Type, u"-s"_s, Value});
}

QString Get(const QString& Property) { return Xfconf({u"-p"_s, Property}); }

const QString XfconfService = u"org.xfce.Xfconf"_s;

bool XfconfdIsOnTheBus() {
  return QDBusConnection::sessionBus().interface()->isServiceRegistered(XfconfService);
}

// xfconfd as the bus starts it: the program its activation file names.
QString XfconfdProgram() {
  QFile File(QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                    u"dbus-1/services/%1.service"_s.arg(XfconfService)));
  if (!File.open(QIODevice::ReadOnly | QIODevice::Text))
    return {};
  for (const QByteArray& Line : File.readAll().split('\n'))
    if (Line.startsWith("Exec="))
      return QString::fromUtf8(Line.mid(5)).trimmed();
  return {};
}

QString EmptyPicture(const QTemporaryDir& Folder) {
  const QString Picture = Folder.filePath(u"data/tolistbk.bmp"_s);
  QDir().mkpath(Folder.filePath(u"data"_s));
  QFile File(Picture);
  if (!File.open(QIODevice::WriteOnly))
    qWarning() << "cannot write" << Picture;
  return Picture;
}

// What xfdesktop calls the monitor Qt calls primary.
QString Primary() {
  return u"/backdrop/screen0/monitor"_s +
         QGuiApplication::primaryScreen()->name().remove(QRegularExpression(u"\\s"_s));
}

// What xfdesktop calls the monitor Qt does not call primary.
QString OtherMonitor() {
  for (const QScreen* Screen : QGuiApplication::screens())
    if (Screen != QGuiApplication::primaryScreen())
      return u"/backdrop/screen0/monitor"_s + Screen->name().remove(QRegularExpression(u"\\s"_s));
  return {};
}

void SetPicture(const QString& Prefix, const QString& Path, int Style) {
  Set(Prefix + u"/last-image"_s, u"string"_s, Path);
  if (Style >= 0)
    Set(Prefix + u"/image-style"_s, u"int"_s, QString::number(Style));
}
}  // namespace

void TestXfceBackend::initTestCase() {
  // CTest runs this on a session bus of its own.
  if (!QDBusConnection::sessionBus().isConnected())
    QSKIP("no session bus: run this test through ctest");
  m_XfconfdProgram = XfconfdProgram();
  if (QStandardPaths::findExecutable(u"xfconf-query"_s).isEmpty() || m_XfconfdProgram.isEmpty())
    QSKIP("xfconf is not installed (scripts/deps.sh installs it)");
  // xfconfd keeps the channel under its XDG_CONFIG_HOME.
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_Folder.filePath(u"config"_s)));
}

void TestXfceBackend::init() {
  // A case that stopped xfconfd and failed before starting it again leaves it to the next.
  if (m_Xfconfd.state() == QProcess::NotRunning)
    StartXfconfd();
  Xfconf({u"-p"_s, u"/backdrop"_s, u"-r"_s, u"-R"_s});
}

void TestXfceBackend::cleanupTestCase() { StopXfconfd(); }

void TestXfceBackend::StartXfconfd() {
  m_Xfconfd.start(m_XfconfdProgram, {});
  QVERIFY(m_Xfconfd.waitForStarted());
  QTRY_VERIFY(XfconfdIsOnTheBus());
}

// xfconfd saves its channels as it leaves.
void TestXfceBackend::StopXfconfd() {
  if (m_Xfconfd.state() == QProcess::NotRunning)
    return;
  m_Xfconfd.terminate();
  QVERIFY(m_Xfconfd.waitForFinished());
  QTRY_VERIFY(!XfconfdIsOnTheBus());
}

void TestXfceBackend::readsStyle_data() {
  QTest::addColumn<int>("imageStyle");
  QTest::addColumn<bool>("picture");
  QTest::addColumn<int>("style");
  QTest::newRow("centred") << 1 << true << int(wsCenter);
  QTest::newRow("tiled") << 2 << true << int(wsTile);
  QTest::newRow("stretched") << 3 << true << int(wsStretch);
  QTest::newRow("scaled") << 4 << true << int(wsFit);
  QTest::newRow("zoomed") << 5 << true << int(wsFill);
  QTest::newRow("spanning screens") << 6 << true << int(wsSpan);
  QTest::newRow("not yet written: zoomed") << -1 << true << int(wsFill);
  QTest::newRow("none shows the colour") << 0 << false << int(wsStretch);
}

void TestXfceBackend::readsStyle() {
  QFETCH(int, imageStyle);
  QFETCH(bool, picture);
  SetPicture(Primary() + u"/workspace0"_s, u"/p/a b.png"_s, imageStyle);
  const TXfceDesktop Desktop;
  QVERIFY(Desktop.IsAvailable());
  const TWallpaper Wallpaper = Desktop.ReadWallpaper(false);
  QCOMPARE(Wallpaper.Origin, TWallpaperOrigin::Named);
  QCOMPARE(Wallpaper.Path, picture ? u"/p/a b.png"_s : QString());
  QTEST(int(Wallpaper.Style), "style");
}

void TestXfceBackend::readsThePrimaryMonitorsWorkspace_data() {
  QTest::addColumn<bool>("single");
  QTest::addColumn<QString>("expected");
  QTest::newRow("one workspace for all") << true << u"/p/primary-1.png"_s;
  QTest::newRow("each workspace its own") << false << u"/p/primary-0.png"_s;
}

void TestXfceBackend::readsThePrimaryMonitorsWorkspace() {
  QFETCH(bool, single);
  SetPicture(u"/backdrop/screen0/monitorOTHER-1/workspace0"_s, u"/p/other.png"_s, 5);
  for (int Workspace : {0, 1})
    SetPicture(Primary() + u"/workspace%1"_s.arg(Workspace), u"/p/primary-%1.png"_s.arg(Workspace),
               5);
  Set(u"/backdrop/single-workspace-mode"_s, u"bool"_s, single ? u"true"_s : u"false"_s);
  Set(u"/backdrop/single-workspace-number"_s, u"int"_s, u"1"_s);
  QTEST(TXfceDesktop().ReadWallpaper(false).Path, "expected");
}

// Before xfdesktop has named a picture, it shows one of its own that we cannot know.
void TestXfceBackend::noPictureNamedIsLeftAlone() {
  const TXfceDesktop Desktop;
  TWallpaper Wallpaper = Desktop.ReadWallpaper(false);
  QCOMPARE(Wallpaper.Origin, TWallpaperOrigin::Foreign);
  QVERIFY(Wallpaper.FirstNotice);
  Wallpaper = Desktop.ReadWallpaper(false);
  QCOMPARE(Wallpaper.Origin, TWallpaperOrigin::Foreign);
  QVERIFY(!Wallpaper.FirstNotice);
}

// Every monitor and workspace, each in its own style; a hidden picture is shown.
void TestXfceBackend::installsEveryPicture() {
  const QStringList Prefixes{Primary() + u"/workspace0"_s, Primary() + u"/workspace1"_s,
                             u"/backdrop/screen0/monitorOTHER-1/workspace0"_s};
  SetPicture(Prefixes[0], u"/p/a.png"_s, 1);
  SetPicture(Prefixes[1], u"/p/b.png"_s, 0);
  SetPicture(Prefixes[2], u"/p/c.png"_s, 4);
  const QString Picture = EmptyPicture(m_Folder);
  TXfceDesktop Desktop;
  Desktop.InstallWallpaper(Picture, false);
  const QString First = m_Folder.filePath(u"data/tolistbk-a.bmp"_s);
  for (const QString& Prefix : Prefixes)
    QCOMPARE(Get(Prefix + u"/last-image"_s), First);
  QCOMPARE(QFileInfo(First).canonicalFilePath(), QFileInfo(Picture).canonicalFilePath());
  QCOMPARE(Get(Prefixes[0] + u"/image-style"_s), u"1"_s);
  QCOMPARE(Get(Prefixes[1] + u"/image-style"_s), u"5"_s);
  QCOMPARE(Get(Prefixes[2] + u"/image-style"_s), u"4"_s);
  // xfconfd drops a write of the value it holds: the next install names the other link.
  Desktop.InstallWallpaper(Picture, false);
  QCOMPARE(Get(Prefixes[2] + u"/last-image"_s), m_Folder.filePath(u"data/tolistbk-b.bmp"_s));
}

// Our picture with the panel on the primary monitor alone: another monitor that shows ours gets
// the user's picture back, one that shows a picture of the user's keeps it.
void TestXfceBackend::installsOursOnThePrimaryMonitorOnly_data() {
  QTest::addColumn<bool>("Later");
  QTest::newRow("waiting for xfconfd") << false;
  QTest::newRow("told later") << true;
}

void TestXfceBackend::installsOursOnThePrimaryMonitorOnly() {
  QFETCH(bool, Later);
  const auto InstallComposed = [Later](TXfceDesktop& Desktop, const QString& Picture) {
    if (!Later) {
      Desktop.InstallComposedWallpaper(Picture, QImage(), u"/p/user.png"_s, false);
      return;
    }
    std::optional<QString> Told;
    Desktop.InstallComposedWallpaperLater(Picture, QImage(), u"/p/user.png"_s, false,
                                          [&Told](const QString& Failure) { Told = Failure; });
    QTRY_VERIFY(Told);
    QCOMPARE(*Told, QString());
  };
  const QString Other = OtherMonitor();
  const QString Picture = EmptyPicture(m_Folder);
  const QString Earlier = m_Folder.filePath(u"data/tolistbk-b.bmp"_s);
  QFile::remove(Earlier);
  QVERIFY(QFile::link(u"tolistbk.bmp"_s, Earlier));
  SetPicture(Primary() + u"/workspace0"_s, Earlier, 1);
  SetPicture(Primary() + u"/workspace1"_s, Earlier, 1);
  SetPicture(Other + u"/workspace0"_s, Earlier, 4);
  SetPicture(Other + u"/workspace1"_s, u"/p/side.png"_s, 4);
  TXfceDesktop Desktop;
  InstallComposed(Desktop, Picture);
  const QString Ours = m_Folder.filePath(u"data/tolistbk-a.bmp"_s);
  QCOMPARE(Get(Primary() + u"/workspace0/last-image"_s), Ours);
  QCOMPARE(Get(Primary() + u"/workspace1/last-image"_s), Ours);
  QCOMPARE(Get(Other + u"/workspace0/last-image"_s), u"/p/user.png"_s);
  QCOMPARE(Get(Other + u"/workspace1/last-image"_s), u"/p/side.png"_s);
  QCOMPARE(Get(Other + u"/workspace0/image-style"_s), u"4"_s);
  // Spanning screens: the one picture lies over every monitor, panel and all.
  Set(Primary() + u"/workspace0/image-style"_s, u"int"_s, u"6"_s);
  InstallComposed(Desktop, Picture);
  QCOMPARE(Get(Other + u"/workspace1/last-image"_s), m_Folder.filePath(u"data/tolistbk-b.bmp"_s));
}

void TestXfceBackend::backgroundColor() {
  SetPicture(Primary() + u"/workspace0"_s, u"/p/a.png"_s, 1);
  Xfconf({u"-p"_s, Primary() + u"/workspace0/rgba1"_s, u"-n"_s, u"-t"_s, u"double"_s, u"-s"_s,
          u"1"_s, u"-t"_s, u"double"_s, u"-s"_s, u"0.5"_s, u"-t"_s, u"double"_s, u"-s"_s, u"0"_s,
          u"-t"_s, u"double"_s, u"-s"_s, u"1"_s});
  QCOMPARE(TXfceDesktop().BackgroundColor(), TColor(0x0080FF));
}

void TestXfceBackend::reportsUserChangesOnly() {
  const QString Prefix = Primary() + u"/workspace0"_s;
  SetPicture(Prefix, u"/p/a.png"_s, 0);
  TXfceDesktop Desktop;
  QSignalSpy Changed(&Desktop, &TDesktopBackend::WallpaperChanged);
  // A monitor of our own: once it has seen our writes, the backend's has had them too.
  QProcess Monitor;
  Monitor.start(u"xfconf-query"_s, {u"-c"_s, u"xfce4-desktop"_s, u"-m"_s, u"-v"_s});
  QVERIFY(Monitor.waitForStarted());
  // xfconf-query -m subscribes a moment after it starts; a write it prints says it listens.
  int Probe = 0;
  QByteArray Seen;
  const auto Probed = [&] {
    Set(u"/desktop-icons/probe"_s, u"int"_s, QString::number(++Probe));
    return (Seen += Monitor.readAll()).contains("probe");
  };
  QTRY_VERIFY(Probed());
  Desktop.InstallWallpaper(m_Folder.filePath(u"tolistbk.bmp"_s), false);
  QTRY_VERIFY((Seen += Monitor.readAll()).contains("last-image"));
  QCoreApplication::processEvents();
  QCOMPARE(Changed.count(), 0);
  Set(Prefix + u"/last-image"_s, u"string"_s, u"/p/new.png"_s);
  QVERIFY(Changed.wait());
  QCOMPARE(Desktop.ReadWallpaper(false).Path, u"/p/new.png"_s);
  Monitor.kill();
  Monitor.waitForFinished();
}

// At a first login xfdesktop names its pictures a moment after we start: until then it is waited
// for rather than taken for a desktop whose picture cannot be read.
void TestXfceBackend::picturesNamedAfterStartAreWaitedFor() {
  const TXfceDesktop Desktop;
  QVERIFY(Desktop.IsAvailable());
  QVERIFY(Desktop.IsStarting());
  SetPicture(Primary() + u"/workspace0"_s, u"/p/a.png"_s, 5);
  QVERIFY(!Desktop.IsStarting());
  QCOMPARE(Desktop.ReadWallpaper(false).Path, u"/p/a.png"_s);
}

// At a login xfconfd may come after us, or be too busy to answer: an Xfce session keeps its
// backend, which waits for xfconfd without holding anyone up, then reads, sets and watches.
void TestXfceBackend::xfconfdThatComesAfterStartIsWaitedFor() {
  StopXfconfd();
  const std::unique_ptr<TDesktopBackend> Backend = SessionBackend("XFCE");
  QVERIFY(qobject_cast<TXfceDesktop*>(Backend.get()));
  QVERIFY(Backend->IsStarting());
  QCOMPARE(Backend->ReadWallpaper(false).Origin, TWallpaperOrigin::Unknown);
  const QString Picture = EmptyPicture(m_Folder);
  try {
    Backend->InstallWallpaper(Picture, false);
    QFAIL("installed without xfconfd");
  } catch (const std::runtime_error& Error) {
    QVERIFY2(QString::fromUtf8(Error.what()).contains(u"xfconf cannot be reached"_s), Error.what());
  }
  QSignalSpy Changed(Backend.get(), &TDesktopBackend::WallpaperChanged);
  StartXfconfd();
  // Once xfconfd answers, a composition put off meanwhile is due.
  QTRY_VERIFY_WITH_TIMEOUT(!Changed.isEmpty(), 20000);
  QVERIFY(Backend->IsStarting());  // xfconfd answers, but xfdesktop has named no picture yet
  // The channel's monitor, started before xfconfd, hears xfdesktop's writes now; it may still be
  // subscribing, so each round names another picture.
  Changed.clear();
  int Round = 0;
  QTRY_VERIFY((SetPicture(Primary() + u"/workspace0"_s, u"/p/a%1.png"_s.arg(++Round), 5),
               !Changed.isEmpty()));
  QVERIFY(!Backend->IsStarting());
  QCOMPARE(Backend->ReadWallpaper(false).Path, u"/p/a%1.png"_s.arg(Round));
  Backend->InstallWallpaper(Picture, false);
  QCOMPARE(Get(Primary() + u"/workspace0/last-image"_s),
           m_Folder.filePath(u"data/tolistbk-a.bmp"_s));
}

// An xfconfd that is slow to answer, or never answers, holds nothing up: the event loop turns
// while a composition waits for it, and the composition comes once it answers, or ends with
// nothing installed once its time is up.
void TestXfceBackend::aSilentXfconfdHoldsUpNoOne_data() {
  QTest::addColumn<bool>("Answers");
  QTest::newRow("answers late") << true;
  QTest::newRow("never answers") << false;
}

void TestXfceBackend::aSilentXfconfdHoldsUpNoOne() {
  QFETCH(bool, Answers);
  StopXfconfd();
  const QByteArray Home = qgetenv("HOME");
  std::optional<TPictureFixture> Fixture(std::in_place);
  TPictureFixture::AddItem(u"Water the plants"_s);
  const QString Users = Fixture->FilePath(u"users.png"_s);
  QImage Picture(16, 16, QImage::Format_RGB32);
  Picture.fill(Qt::darkCyan);
  QVERIFY(Picture.save(Users));
  const QString Shown = Primary() + u"/workspace0"_s;
  TXfconfdStandIn StandIn({{Shown + u"/last-image"_s, Users}, {Shown + u"/image-style"_s, 5}});
  SetDesktopBackend(std::make_unique<TXfceDesktop>());
  QVERIFY(!DesktopBackend().IsStarting());
  StandIn.Hold();
  std::optional<TCompositionScheduler> Scheduler(std::in_place);
  std::optional<QString> Outcome;
  Scheduler->Request([&Outcome](const QString& Failure) { Outcome = Failure; });
  QTRY_COMPARE(StandIn.HeldReadsOf(QDBusConnection::sessionBus().baseService()), 1);
  int Turns = 0;
  QTimer Turn;
  connect(&Turn, &QTimer::timeout, this, [&Turns] { ++Turns; });
  Turn.start(0);
  QTRY_VERIFY(Turns >= 3);
  QVERIFY(!Outcome);
  if (Answers)
    StandIn.Answer();
  QTRY_VERIFY_WITH_TIMEOUT(Outcome, 3 * DesktopToolTimeoutMs);
  QCOMPARE(*Outcome, QString());
  QCOMPARE(StandIn.SetProperties().contains(Shown + u"/last-image"_s), Answers);
  Scheduler.reset();
  SetDesktopBackend(nullptr);
  Fixture.reset();
  qputenv("HOME", Home);
}

QTEST_MAIN(TestXfceBackend)
#include "tst_xfce_backend.moc"
