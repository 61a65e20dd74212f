#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QtTest>
#include <optional>

#include "PictureFixture.h"
#include "common/Composer.h"
#include "common/DesktopPicture.h"
#include "common/Globals.h"
#include "platform/DesktopTool.h"
#include "platform/KdeDesktop.h"
#include "support/DesktopToolFixture.h"
#include "support/SessionBackend.h"

using namespace Qt::StringLiterals;

// The shell's scripting interface as plasmashell offers it on D-Bus; it keeps the scripts it
// was given. It runs in a thread of its own, as the real shell runs in a process of its own:
// the backend's call waits for the answer.
class TFakePlasmaShell : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.PlasmaShell")
public:
  QStringList Scripts() const {
    QMutexLocker Lock(&m_Mutex);
    return m_Scripts;
  }
  void Refuse(const QString& Reason) {
    QMutexLocker Lock(&m_Mutex);
    m_Refusal = Reason;
  }

  // What the shell answers when asked for its screens.
  void SetScreens(const QString& Answer) {
    QMutexLocker Lock(&m_Mutex);
    m_Screens = Answer;
  }

public slots:
  QString evaluateScript(const QString& Script) {
    QMutexLocker Lock(&m_Mutex);
    if (Script == KdeScreensScript())
      return m_Screens;
    m_Scripts << Script;
    if (!m_Refusal.isEmpty())
      sendErrorReply(QDBusError::Failed, m_Refusal);
    return {};
  }

private:
  mutable QMutex m_Mutex;
  QStringList m_Scripts;
  QString m_Refusal;
  QString m_Screens;
};

// KDE Plasma: its applet configuration file as plasmashell writes it, and a stand-in for the
// shell on a private session bus (the real shell needs a whole Plasma session).
class TestKdeBackend : public QObject {
  Q_OBJECT
private slots:
  void initTestCase();
  void init();
  void cleanupTestCase();
  void reads_data();
  void reads();
  void readsPackagePicture();
  void backgroundColor_data();
  void backgroundColor();
  void installsAlternateNames_data();
  void installsAlternateNames();
  void installsOursOnThePrimaryScreenOnly();
  void refusalNamesTheDesktop_data();
  void refusalNamesTheDesktop();
  void reportsUserChangesOnly_data();
  void reportsUserChangesOnly();
  void shellThatComesAfterStartIsWaitedFor();
  void secondDataFolderComposesOnTheUsersPicture();
  void composesAtTheShellsScreens();

private:
  void WriteConfig(const QByteArray& Text) {
    m_Fixture->WriteFile(TKdeDesktop::ConfigPath(), Text);
  }
  QString Picture() const { return m_Fixture->Path(u"data/tolistbk.bmp"_s); }

  QThread m_ShellThread;
  TFakePlasmaShell* m_Shell = nullptr;
  std::unique_ptr<TDesktopToolFixture> m_Fixture;
};

namespace {
// One containment group and its wallpaper group.
QByteArray Containment(int Number, const QByteArray& Settings, const QByteArray& Wallpaper,
                       const QByteArray& Plugin = "org.kde.image") {
  const QByteArray Group = "[Containments][" + QByteArray::number(Number) + "]";
  return Group + "\n" + Settings + "\nwallpaperplugin=" + Plugin + "\n\n" + Group + "[Wallpaper][" +
         Plugin + "][General]\n" + Wallpaper + "\n\n";
}

QByteArray Desktop(int Number, const QByteArray& Wallpaper, const QByteArray& Screen = "0",
                   const QByteArray& Plugin = "org.kde.image", const QByteArray& Activity = "A") {
  return Containment(Number,
                     "activityId=" + Activity + "\nformfactor=0\nlastScreen=" + Screen +
                         "\nplugin=org.kde.plasma.folder",
                     Wallpaper, Plugin);
}

QByteArray Panel(int Number) {
  return Containment(Number, "formfactor=2\nlastScreen=0\nlocation=4\nplugin=org.kde.panel",
                     "Image=/p/panel.png");
}
}  // namespace

void TestKdeBackend::initTestCase() {
  // CTest runs this on a session bus of its own.
  if (!QDBusConnection::sessionBus().isConnected())
    QSKIP("no session bus: run this test through ctest");
  m_Shell = new TFakePlasmaShell;
  m_Shell->moveToThread(&m_ShellThread);
  connect(&m_ShellThread, &QThread::finished, m_Shell, &QObject::deleteLater);
  m_ShellThread.start();
  QDBusConnection Shell = QDBusConnection::connectToBus(
      QString::fromUtf8(qgetenv("DBUS_SESSION_BUS_ADDRESS")), u"plasmashell"_s);
  QVERIFY(Shell.registerObject(u"/PlasmaShell"_s, m_Shell, QDBusConnection::ExportAllSlots));
  QVERIFY(Shell.registerService(u"org.kde.plasmashell"_s));
}

void TestKdeBackend::init() {
  m_Fixture.reset();
  m_Fixture = std::make_unique<TDesktopToolFixture>();
  m_Fixture->WriteFile(Picture(), "BM");
  m_Shell->Refuse(QString());
}

void TestKdeBackend::cleanupTestCase() {
  QDBusConnection::disconnectFromBus(u"plasmashell"_s);
  m_ShellThread.quit();
  m_ShellThread.wait();
}

void TestKdeBackend::reads_data() {
  QTest::addColumn<QByteArray>("config");
  QTest::addColumn<QByteArray>("activities");
  QTest::addColumn<QString>("path");
  QTest::addColumn<int>("style");
  QTest::addColumn<TWallpaperOrigin>("origin");
  const auto Named = TWallpaperOrigin::Named;
  QTest::newRow("centred, a file URL") << Desktop(1, "FillMode=6\nImage=file:///p/a%20b.png")
                                       << QByteArray() << u"/p/a b.png"_s << int(wsCenter) << Named;
  QTest::newRow("a plain path, no mode: cropped")
      << Desktop(1, "Image=/p/a.png") << QByteArray() << u"/p/a.png"_s << int(wsFill) << Named;
  QTest::newRow("stretched") << Desktop(1, "FillMode=0\nImage=/p/a.png") << QByteArray()
                             << u"/p/a.png"_s << int(wsStretch) << Named;
  QTest::newRow("fit") << Desktop(1, "FillMode=1\nImage=/p/a.png") << QByteArray() << u"/p/a.png"_s
                       << int(wsFit) << Named;
  QTest::newRow("tiled") << Desktop(1, "FillMode=3\nImage=/p/a.png") << QByteArray()
                         << u"/p/a.png"_s << int(wsTile) << Named;
  QTest::newRow("a marked key") << Desktop(1, "Image[$e]=/p/a\\sb.png") << QByteArray()
                                << u"/p/a b.png"_s << int(wsFill) << Named;
  QTest::newRow("the panel has a wallpaper too")
      << Panel(1) + Desktop(2, "Image=/p/desk.png") << QByteArray() << u"/p/desk.png"_s
      << int(wsFill) << Named;
  QTest::newRow("the first screen")
      << Desktop(1, "Image=/p/second.png", "1") + Desktop(2, "Image=/p/first.png", "0")
      << QByteArray() << u"/p/first.png"_s << int(wsFill) << Named;
  QTest::newRow("the current activity")
      << Desktop(1, "Image=/p/a.png", "0", "org.kde.image", "A") +
             Desktop(2, "Image=/p/b.png", "0", "org.kde.image", "B")
      << QByteArray("[main]\ncurrentActivity=B\n") << u"/p/b.png"_s << int(wsFill) << Named;
  QTest::newRow("a plain colour") << Desktop(1, "Color=#102030", "0", "org.kde.color")
                                  << QByteArray() << QString() << int(wsStretch) << Named;
  QTest::newRow("a slide show is left alone")
      << Desktop(1, "SlidePaths=/p/", "0", "org.kde.slideshow") << QByteArray() << QString()
      << int(wsStretch) << TWallpaperOrigin::Foreign;
}

void TestKdeBackend::reads() {
  QFETCH(QByteArray, config);
  QFETCH(QByteArray, activities);
  WriteConfig(config);
  if (!activities.isEmpty())
    m_Fixture->WriteFile(m_Fixture->ConfigHome() + u"/kactivitymanagerdrc"_s, activities);
  const TKdeDesktop Kde;
  QVERIFY(Kde.IsAvailable());
  const TWallpaper Wallpaper = Kde.ReadWallpaper(false);
  QTEST(Wallpaper.Path, "path");
  QTEST(int(Wallpaper.Style), "style");
  QTEST(Wallpaper.Origin, "origin");
}

// A wallpaper package holds the picture in several sizes; the largest serves best.
void TestKdeBackend::readsPackagePicture() {
  const QString Package = m_Fixture->Path(u"Next"_s);
  for (const char* Name : {"640x480.png", "1920x1080.png", "1280x1024.png"})
    m_Fixture->WriteFile(Package + u"/contents/images/"_s + QLatin1String(Name), "PNG");
  WriteConfig(Desktop(1, "Image=" + QFile::encodeName(Package) + "/"));
  QCOMPARE(TKdeDesktop().ReadWallpaper(false).Path, Package + u"/contents/images/1920x1080.png"_s);
}

void TestKdeBackend::backgroundColor_data() {
  QTest::addColumn<QByteArray>("color");
  QTest::newRow("hex") << QByteArray("#102030");
  QTest::newRow("red, green, blue") << QByteArray("16,32,48");
}

void TestKdeBackend::backgroundColor() {
  QFETCH(QByteArray, color);
  WriteConfig(Desktop(1, "FillMode=6\nImage=/p/a.png\nColor=" + color));
  QCOMPARE(TKdeDesktop().BackgroundColor(), TColor(0x302010));
}

// Plasma loads nothing for the path it shows; the script names every desktop.
// The picture the shell's file names between two installs; %1 is the first install's name.
void TestKdeBackend::installsAlternateNames_data() {
  QTest::addColumn<QString>("SavedBetween");
  QTest::newRow("the shell saved the first before the second") << u"Image=file://%1"_s;
  // Plasma saves its configuration seconds later: the second install may come sooner, or after
  // a save of something else that still names the picture before.
  QTest::newRow("the second before the shell saved the first") << QString();
  QTest::newRow("the shell saved the one before after the first") << u"Image=/p/a.png"_s;
}

void TestKdeBackend::installsAlternateNames() {
  QFETCH(QString, SavedBetween);
  WriteConfig(Desktop(1, "Image=/p/a.png"));
  TKdeDesktop Kde;
  Kde.InstallWallpaper(Picture(), false);
  const QString First = m_Fixture->Path(u"data/tolistbk-a.bmp"_s);
  const QString Script = m_Shell->Scripts().constLast();
  QVERIFY2(Script.contains(u"for (const d of desktops())"_s), qPrintable(Script));
  QVERIFY2(Script.contains(u"d.writeConfig('Image', \""_s +
                           QUrl::fromLocalFile(First).toString(QUrl::FullyEncoded) + u"\")"_s),
           qPrintable(Script));
  QCOMPARE(QFileInfo(First).canonicalFilePath(), QFileInfo(Picture()).canonicalFilePath());
  if (!SavedBetween.isEmpty()) {
    // Once a watch of our own has seen the save, the backend's has too.
    TSettingsFileWatch Seen(TKdeDesktop::ConfigPath());
    QSignalSpy SeenSpy(&Seen, &TSettingsFileWatch::Changed);
    WriteConfig(Desktop(1, QFile::encodeName(SavedBetween.arg(First))));
    QVERIFY(SeenSpy.wait());
    QCoreApplication::processEvents();
  }
  Kde.InstallWallpaper(Picture(), false);
  QVERIFY(m_Shell->Scripts().constLast().contains(u"tolistbk-b.bmp"_s));
}

// Our picture with the panel on the primary screen's desktops; a desktop on another screen
// that shows one of our names gets the user's picture back.
void TestKdeBackend::installsOursOnThePrimaryScreenOnly() {
  WriteConfig(Desktop(1, "Image=/p/a.png"));
  TKdeDesktop Kde;
  Kde.InstallComposedWallpaper(Picture(), QImage(), u"/p/user's.png"_s, false);
  const QString Script = m_Shell->Scripts().constLast();
  const auto Url = [](const QString& Path) {
    return QUrl::fromLocalFile(Path).toString(QUrl::FullyEncoded);
  };
  for (const QString& Part :
       {u"if (d.screen > 0) {"_s, u"d.writeConfig('Image', \"%1\")"_s.arg(Url(u"/p/user's.png"_s)),
        u"\"%1\""_s.arg(Url(m_Fixture->Path(u"data/tolistbk-b.bmp"_s))),
        u"\"%1\""_s.arg(m_Fixture->Path(u"data/tolistbk.bmp"_s)),
        u"d.writeConfig('Image', \"%1\")"_s.arg(Url(m_Fixture->Path(u"data/tolistbk-a.bmp"_s)))})
    QVERIFY2(Script.contains(Part), qPrintable(Part + u" is not in "_s + Script));
}

void TestKdeBackend::refusalNamesTheDesktop_data() {
  QTest::addColumn<bool>("ShellOnTheBus");
  QTest::addColumn<bool>("Later");
  QTest::addColumn<QString>("Message");
  for (const bool Later : {false, true}) {
    const char* Way = Later ? ", told later" : "";
    QTest::addRow("the shell's own reason%s", Way)
        << true << Later << u"The wallpaper could not be set on KDE Plasma: Widgets are locked."_s;
    QTest::addRow("no shell on the bus%s", Way)
        << false << Later
        << u"The wallpaper could not be set on KDE Plasma: the Plasma shell is not running."_s;
  }
}

void TestKdeBackend::refusalNamesTheDesktop() {
  QFETCH(bool, ShellOnTheBus);
  WriteConfig(Desktop(1, "Image=/p/a.png"));
  m_Shell->Refuse(u"Widgets are locked"_s);
  QDBusConnection Shell(u"plasmashell"_s);
  if (!ShellOnTheBus)
    QVERIFY(Shell.unregisterService(u"org.kde.plasmashell"_s));
  const auto Reregister = qScopeGuard([&] {
    if (!ShellOnTheBus)
      Shell.registerService(u"org.kde.plasmashell"_s);
  });
  TKdeDesktop Kde;
  QFETCH(bool, Later);
  if (Later) {
    std::optional<QString> Told;
    Kde.InstallComposedWallpaperLater(Picture(), QImage(), u"/p/a.png"_s, false,
                                      [&Told](const QString& Failure) { Told = Failure; });
    QVERIFY(!Told);
    QTRY_VERIFY(Told);
    QTEST(*Told, "Message");
    return;
  }
  try {
    Kde.InstallWallpaper(Picture(), false);
    QFAIL("a refused install counted as done");
  } catch (const std::runtime_error& Error) {
    QTEST(QString::fromUtf8(Error.what()), "Message");
  }
}

void TestKdeBackend::reportsUserChangesOnly_data() {
  QTest::addColumn<bool>("Later");
  QTest::newRow("installed waiting") << false;
  QTest::newRow("installed without waiting") << true;
}

void TestKdeBackend::reportsUserChangesOnly() {
  QFETCH(bool, Later);
  WriteConfig(Panel(1) + Desktop(2, "FillMode=6\nImage=/p/a.png"));
  TKdeDesktop Kde;
  QSignalSpy Changed(&Kde, &TDesktopBackend::WallpaperChanged);
  if (Later) {
    std::optional<QString> Told;
    Kde.InstallComposedWallpaperLater(Picture(), QImage(), u"/p/a.png"_s, false,
                                      [&Told](const QString& Failure) { Told = Failure; });
    QTRY_VERIFY(Told);
    QCOMPARE(*Told, QString());
  } else {
    Kde.InstallWallpaper(Picture(), false);
  }
  // The shell saves our picture a moment later, with a panel moved: once a watch of our own has
  // seen it, the backend's has too.
  TSettingsFileWatch Seen(TKdeDesktop::ConfigPath());
  QSignalSpy SeenSpy(&Seen, &TSettingsFileWatch::Changed);
  WriteConfig(Panel(3) + Desktop(2, "FillMode=6\nImage=file://" + QFile::encodeName(m_Fixture->Path(
                                                                      u"data/tolistbk-a.bmp"_s))));
  QVERIFY(SeenSpy.wait());
  QCoreApplication::processEvents();
  QCOMPARE(Changed.count(), 0);
  WriteConfig(Panel(3) + Desktop(2, "FillMode=6\nImage=/p/new.png"));
  QVERIFY(Changed.wait());
  QCOMPARE(Kde.ReadWallpaper(false).Path, u"/p/new.png"_s);
}

// At a first login the program may start before plasmashell is on the bus and has saved its
// desktops: the Plasma backend is kept and waits for it, knowing nothing of the wallpaper yet.
void TestKdeBackend::shellThatComesAfterStartIsWaitedFor() {
  QDBusConnection Shell(u"plasmashell"_s);
  QVERIFY(Shell.unregisterService(u"org.kde.plasmashell"_s));
  const auto Reregister = qScopeGuard([&] { Shell.registerService(u"org.kde.plasmashell"_s); });
  const std::unique_ptr<TDesktopBackend> Backend = SessionBackend("KDE");
  QVERIFY(qobject_cast<TKdeDesktop*>(Backend.get()));
  QVERIFY(Backend->IsStarting());
  QCOMPARE(Backend->ReadWallpaper(false).Origin, TWallpaperOrigin::Unknown);
  QSignalSpy Changed(Backend.get(), &TDesktopBackend::WallpaperChanged);
  WriteConfig(Desktop(1, "Image=/p/a.png"));
  QVERIFY(Changed.wait());
  QVERIFY(Backend->IsStarting());  // saved, but the shell is not on the bus yet
  QVERIFY(Shell.registerService(u"org.kde.plasmashell"_s));
  QVERIFY(!Backend->IsStarting());
  QCOMPARE(Backend->ReadWallpaper(false).Path, u"/p/a.png"_s);
  Backend->InstallWallpaper(Picture(), false);
  QVERIFY(m_Shell->Scripts().constLast().contains(u"tolistbk-a.bmp"_s));
}

QTEST_MAIN(TestKdeBackend)
// Two copies of the program with data folders of their own take turns: the shell shows the
// other copy's picture, and each composes on the user's, in the mode the user set.
void TestKdeBackend::secondDataFolderComposesOnTheUsersPicture() {
  const TPictureFixture Fixture;
  QImage Users(40, 30, QImage::Format_RGB32);
  Users.fill(Qt::red);
  const QString UsersPath = m_Fixture->Path(u"users.png"_s);
  QVERIFY(Users.save(UsersPath));
  WriteConfig(
      Desktop(1, "Color=#00ff00\nFillMode=6\nImage=file://" + QFile::encodeName(UsersPath)));
  SetDesktopBackend(std::make_unique<TKdeDesktop>());
  static const QRegularExpression Installed(u"d.writeConfig\\('Image', \"([^\"]*)\"\\); }$"_s);
  for (const QString& Folder : {u"first"_s, u"second"_s, u"third"_s}) {
    // A data folder that never saw the user's picture, after the first.
    if (Folder != u"first") {
      UserDir = m_Fixture->Path(Folder) + u'/';
      QVERIFY(QDir().mkpath(UserDir));
      Settings = std::make_unique<TSettings>(UserDir + u"pref.cfg"_s);
    }
    ComposeDesktop();
    QCOMPARE(Settings->WindowsBk(), UsersPath);
    const QImage Composed(UserDir + u"tolistbk.bmp"_s);
    QCOMPARE(Composed.pixelColor(Composed.width() / 2, Composed.height() / 2), QColor(Qt::red));
    QCOMPARE(Composed.pixelColor(0, 0), QColor(Qt::green));
    // The shell saves the name it was given, in the mode the user set.
    const QRegularExpressionMatch Name = Installed.match(m_Shell->Scripts().constLast());
    QVERIFY(Name.hasMatch());
    WriteConfig(Desktop(1, "Color=#00ff00\nFillMode=6\nImage=" + Name.captured(1).toUtf8()));
  }
  SetDesktopBackend(nullptr);
}

// On X11 Qt takes the RandR monitors, which may split or join Plasma's outputs; Plasma draws a
// desktop per output. The picture is composed at the shell's primary screen, asked without
// waiting, and asked again as the shell's screens change.
void TestKdeBackend::composesAtTheShellsScreens() {
  const TPictureFixture Fixture;
  WriteConfig(Desktop(1, "FillMode=6\nImage=/p/a.png"));
  m_Shell->SetScreens(u"[[0,0,2048,768]]"_s);
  QVERIFY(!TKdeDesktop(TKdeScreens::Qts).Monitors());
  auto Kde = std::make_unique<TKdeDesktop>(TKdeScreens::Shells);
  QSignalSpy Changed(Kde.get(), &TDesktopBackend::WallpaperChanged);
  QVERIFY(!Kde->IsReady());
  QVERIFY(Changed.wait());
  QVERIFY(Kde->IsReady());
  SetDesktopBackend(std::move(Kde));
  ComposeDesktop();
  QCOMPARE(QImage(UserDir + u"tolistbk.bmp"_s).size(), QSize(2048, 768));

  // A screen that comes gets a desktop of its own, which the shell saves.
  m_Shell->SetScreens(u"[[0,0,1024,768],[1024,0,1024,768]]"_s);
  WriteConfig(Desktop(1, "FillMode=6\nImage=/p/a.png") + Desktop(2, "Image=/p/a.png", "1"));
  const QList<QRect> Screens{QRect(0, 0, 1024, 768), QRect(1024, 0, 1024, 768)};
  QTRY_COMPARE(DesktopBackend().Monitors().value_or(TDesktopMonitors{}).Screens, Screens);
  SetDesktopBackend(nullptr);
}

#include "tst_kde_backend.moc"
