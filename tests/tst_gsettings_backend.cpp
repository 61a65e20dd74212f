#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QtTest>
#include <map>

#include "PictureFixture.h"
#include "common/BitmapFile.h"
#include "common/DesktopPicture.h"
#include "common/Globals.h"
#include "platform/DesktopBackendChoice.h"
#include "platform/GnomeDesktop.h"

// GLib names struct members "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>
#pragma pop_macro("signals")

using namespace Qt::StringLiterals;

struct TUnref {
  void operator()(gpointer Object) const { g_object_unref(Object); }
};
using TSettingsPtr = std::unique_ptr<GSettings, TUnref>;

// A home of its own for the whole run, and for dconf a session bus of its own. GLib reads the
// folders once per process, and the application object already asks, so this comes first.
class TPrivateSession {
public:
  TPrivateSession() {
    const QByteArray Home = QFile::encodeName(Dir.path());
    QDir(Dir.path()).mkpath(QStringLiteral("run"));
    QFile::setPermissions(Dir.filePath(QStringLiteral("run")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_CONFIG_HOME", Home + "/config");
    qputenv("XDG_RUNTIME_DIR", Home + "/run");
    if (qgetenv("GSETTINGS_BACKEND") == "dconf") {
      // dconf-service starts on demand on this bus, with the private folders above.
      Bus = g_test_dbus_new(G_TEST_DBUS_NONE);
      g_test_dbus_add_service_dir(Bus, "/usr/share/dbus-1/services");
      g_test_dbus_up(Bus);
      // Bringing the bus up unsets XDG_RUNTIME_DIR; dconf's clients find its change marks there.
      qputenv("XDG_RUNTIME_DIR", Home + "/run");
    }
  }
  ~TPrivateSession() {
    if (!Bus)
      return;
    g_test_dbus_down(Bus);
    g_object_unref(Bus);
  }
  TPrivateSession(const TPrivateSession&) = delete;
  TPrivateSession& operator=(const TPrivateSession&) = delete;

  QTemporaryDir Dir;
  GTestDBus* Bus = nullptr;
};

// Runs against the GSettings backend that GSETTINGS_BACKEND names: "keyfile" (one file, no bus)
// or "dconf" (dconf-service on a private session bus, as on a real desktop).
class TestGsettingsBackend : public QObject {
  Q_OBJECT
public:
  explicit TestGsettingsBackend(const TPrivateSession& Session) : m_Home(Session.Dir) {}

private slots:
  void initTestCase();
  void init();
  void cleanup();
  void eventLoopRunsGlib();
  void readsStyle_data();
  void readsStyle();
  void readsPathsAsWritten_data();
  void readsPathsAsWritten();
  void noPicture_data();
  void noPicture();
  void darkSchemeReadsDarkPicture();
  void install_data();
  void install();
  void installOverNoneShowsPicture();
  void severalMonitorsSpanned_data();
  void severalMonitorsSpanned();
  void backgroundColor_data();
  void backgroundColor();
  void reportsOutsideChangesOnly();
  void installKeepsTheUsersUnreportedChange_data();
  void installKeepsTheUsersUnreportedChange();
  void composingStartsNoProcess();
  void lightAndDarkPicturesBothKeptAndGivenBack();
  void secondDataFolderComposesOnTheUsersPicture_data();
  void secondDataFolderComposesOnTheUsersPicture();

private:
  GSettings* SettingsOf(const QString& Schema);
  void Set(const QString& Schema, const QString& Key, const QString& Value);
  void Set(const TBackgroundSchema& Schema, const QString& Key, const QString& Value);
  void ResetAll(const QString& Schema);
  // Another process's write, and what other processes read.
  void SetOutside(const QString& Schema, const QString& Key, const QString& Value);
  QString Stored(const QString& Schema, const QString& Key);
  void WaitUntilWatched(QSignalSpy& Changed);

  QString m_Gsettings;  // the real tool, found before any test changes PATH
  const QTemporaryDir& m_Home;
  QByteArray m_Path;
  // Kept for the whole run: dconf can lose a watch that is dropped and set up again at once,
  // and with it the next change of a desktop watching the same keys.
  std::map<QString, TSettingsPtr> m_Settings;
};

namespace {
const QString InterfaceSchema = u"org.gnome.desktop.interface"_s;
// Another process's write reaches us through the settings service; on a loaded machine that
// takes longer than QtTest's usual five seconds.
constexpr int OutsideChangeWait = 20000;

const TBackgroundSchema* SchemaNamed(const QString& Name) {
  if (Name == u"gnome")
    return &GnomeSchema();
  if (Name == u"cinnamon")
    return &CinnamonSchema();
  return &MateSchema();
}

QString GVariantText(const QString& Value) {
  GVariant* Variant = g_variant_ref_sink(g_variant_new_string(Value.toUtf8().constData()));
  gchar* Text = g_variant_print(Variant, FALSE);
  const QString Result = QString::fromUtf8(Text);
  g_free(Text);
  g_variant_unref(Variant);
  return Result;
}

QString GVariantString(const QString& Text) {
  GVariant* Variant =
      g_variant_parse(G_VARIANT_TYPE_STRING, Text.toUtf8().constData(), nullptr, nullptr, nullptr);
  if (!Variant)
    return u"(not a string: %1)"_s.arg(Text);
  const QString Result = QString::fromUtf8(g_variant_get_string(Variant, nullptr));
  g_variant_unref(Variant);
  return Result;
}

// What the picture key holds for a local file, in the schema's own form.
QString PictureValue(const TBackgroundSchema& Schema, const QString& Path) {
  return Schema.PictureIsUri
             ? u"file://"_s + QString::fromLatin1(QUrl::toPercentEncoding(Path, "/"))
             : Path;
}

void AddSchemaRows(const char* Case) {
  for (const char* Name : {"gnome", "cinnamon", "mate"})
    QTest::addRow("%s, %s", Name, Case) << QString::fromLatin1(Name);
}
}  // namespace

GSettings* TestGsettingsBackend::SettingsOf(const QString& Schema) {
  TSettingsPtr& Settings = m_Settings[Schema];
  if (!Settings) {
    Settings.reset(g_settings_new(Schema.toUtf8().constData()));
    // Changes reach the store on apply, so that a reset of all keys is one write, not one each.
    g_settings_delay(Settings.get());
  }
  return Settings.get();
}

// Sets a key in this process, as the desktop's own settings window would.
void TestGsettingsBackend::Set(const QString& Schema, const QString& Key, const QString& Value) {
  GSettings* Settings = SettingsOf(Schema);
  g_settings_set_value(Settings, Key.toUtf8().constData(),
                       g_variant_new_string(Value.toUtf8().constData()));
  g_settings_apply(Settings);
}

void TestGsettingsBackend::Set(const TBackgroundSchema& Schema, const QString& Key,
                               const QString& Value) {
  Set(Schema.Id, Key, Value);
}

void TestGsettingsBackend::ResetAll(const QString& Schema) {
  GSettings* Settings = SettingsOf(Schema);
  GSettingsSchema* Source = nullptr;
  g_object_get(Settings, "settings-schema", &Source, nullptr);
  gchar** Keys = g_settings_schema_list_keys(Source);
  for (gchar** Key = Keys; *Key; ++Key)
    g_settings_reset(Settings, *Key);
  g_settings_apply(Settings);
  g_strfreev(Keys);
  g_settings_schema_unref(Source);
}

void TestGsettingsBackend::SetOutside(const QString& Schema, const QString& Key,
                                      const QString& Value) {
  QCOMPARE(QProcess::execute(m_Gsettings, {u"set"_s, Schema, Key, GVariantText(Value)}), 0);
}

QString TestGsettingsBackend::Stored(const QString& Schema, const QString& Key) {
  QProcess Gsettings;
  Gsettings.start(m_Gsettings, {u"get"_s, Schema, Key});
  if (!Gsettings.waitForFinished(10000) || Gsettings.exitCode() != 0)
    qWarning() << "gsettings get" << Key << Gsettings.readAllStandardError();
  return GVariantString(QString::fromUtf8(Gsettings.readAllStandardOutput()).trimmed());
}

// dconf sets up its watch over the bus after the backend asked for it; a write that comes
// before that is never announced, so a first change is made until it is seen.
void TestGsettingsBackend::WaitUntilWatched(QSignalSpy& Changed) {
  for (int Attempt = 0; Attempt < 10 && Changed.isEmpty(); ++Attempt) {
    SetOutside(GnomeSchema().Id, u"primary-color"_s, Attempt % 2 ? u"#000022"_s : u"#000011"_s);
    Changed.wait(2000);
  }
  QVERIFY(!Changed.isEmpty());
  Changed.clear();
}

void TestGsettingsBackend::initTestCase() {
  QStandardPaths::setTestModeEnabled(true);
  m_Gsettings = QStandardPaths::findExecutable(u"gsettings"_s);
  QVERIFY2(!m_Gsettings.isEmpty(), "the gsettings tool is not installed");
  QVERIFY(m_Home.isValid());
  const QByteArray Backend = qgetenv("GSETTINGS_BACKEND");
  // GLib falls back to a memory backend, quietly but for a warning, when the one asked for is
  // not installed; that would test nothing other programs see.
  const QByteArray Expected =
      Backend == "dconf" ? "DConfSettingsBackend" : "GKeyfileSettingsBackend";
  GSettingsBackend* InUse = g_settings_backend_get_default();
  QCOMPARE(QByteArray(G_OBJECT_TYPE_NAME(InUse)), Expected);
  g_object_unref(InUse);
  m_Path = qgetenv("PATH");
}

void TestGsettingsBackend::init() {
  for (const TBackgroundSchema* Schema : {&GnomeSchema(), &CinnamonSchema(), &MateSchema()})
    ResetAll(Schema->Id);
  ResetAll(InterfaceSchema);
}

void TestGsettingsBackend::cleanup() {
  SetDesktopBackend(nullptr);
  qputenv("PATH", m_Path);
}

// Changes arrive on GLib's main context: only GLib's event dispatcher delivers them.
void TestGsettingsBackend::eventLoopRunsGlib() {
  QVERIFY(QAbstractEventDispatcher::instance()->inherits("QEventDispatcherGlib"));
}

void TestGsettingsBackend::readsStyle_data() {
  QTest::addColumn<QString>("schema");
  QTest::addColumn<QString>("options");
  QTest::addColumn<int>("style");
  const QList<std::pair<QString, int>> Modes{{u"centered"_s, wsCenter},   {u"wallpaper"_s, wsTile},
                                             {u"stretched"_s, wsStretch}, {u"scaled"_s, wsFit},
                                             {u"zoom"_s, wsFill},         {u"spanned"_s, wsSpan}};
  for (const char* Name : {"gnome", "cinnamon", "mate"})
    for (const auto& [Options, Style] : Modes)
      QTest::addRow("%s %s", Name, qPrintable(Options))
          << QString::fromLatin1(Name) << Options << Style;
}

void TestGsettingsBackend::readsStyle() {
  QFETCH(QString, schema);
  QFETCH(QString, options);
  const TBackgroundSchema& Schema = *SchemaNamed(schema);
  const QString Path = u"/pictures/my wall.png"_s;
  Set(Schema, Schema.PictureKey, PictureValue(Schema, Path));
  Set(Schema, u"picture-options"_s, options);
  const TGnomeDesktop Desktop(Schema);
  QVERIFY(Desktop.IsAvailable());
  const TWallpaper Wallpaper = Desktop.ReadWallpaper(false);
  QCOMPARE(Wallpaper.Path, Path);
  QTEST(int(Wallpaper.Style), "style");
}

void TestGsettingsBackend::readsPathsAsWritten_data() {
  QTest::addColumn<QString>("path");
  QTest::newRow("plain") << u"/p/a.png"_s;
  QTest::newRow("single quote") << u"/p/it's.png"_s;
  QTest::newRow("both quotes and backslash") << u"/p/\"it's\" a\\b.png"_s;
  QTest::newRow("newline and tab") << u"/p/a\nb\tc.png"_s;
  QTest::newRow("beyond ASCII") << u"/p/ü 東 😀.png"_s;
}

// MATE keeps a plain path: whatever another program stored is read back unchanged.
void TestGsettingsBackend::readsPathsAsWritten() {
  QFETCH(QString, path);
  Set(MateSchema(), u"picture-filename"_s, path);
  QCOMPARE(TGnomeDesktop(MateSchema()).ReadWallpaper(false).Path, path);
}

void TestGsettingsBackend::noPicture_data() {
  QTest::addColumn<QString>("schema");
  QTest::addColumn<QString>("picture");
  QTest::addColumn<QString>("options");
  for (const char* Name : {"gnome", "cinnamon", "mate"})
    QTest::addRow("%s, empty picture", Name) << QString::fromLatin1(Name) << QString() << u"zoom"_s;
  QTest::newRow("gnome, options none") << u"gnome"_s << u"file:///p/a.png"_s << u"none"_s;
  QTest::newRow("cinnamon, options none") << u"cinnamon"_s << u"file:///p/a.png"_s << u"none"_s;
  QTest::newRow("gnome, a remote URI") << u"gnome"_s << u"http://example.org/a.png"_s << u"zoom"_s;
}

void TestGsettingsBackend::noPicture() {
  QFETCH(QString, schema);
  QFETCH(QString, picture);
  QFETCH(QString, options);
  const TBackgroundSchema& Schema = *SchemaNamed(schema);
  Set(Schema, Schema.PictureKey, picture);
  Set(Schema, u"picture-options"_s, options);
  const TWallpaper Wallpaper = TGnomeDesktop(Schema).ReadWallpaper(false);
  QCOMPARE(Wallpaper.Path, QString());
  QCOMPARE(int(Wallpaper.Style), int(wsStretch));
}

void TestGsettingsBackend::darkSchemeReadsDarkPicture() {
  const TBackgroundSchema& Schema = GnomeSchema();
  Set(Schema, u"picture-uri"_s, u"file:///p/light.png"_s);
  Set(Schema, u"picture-uri-dark"_s, u"file:///p/dark.png"_s);
  TGnomeDesktop Desktop(Schema);
  QCOMPARE(Desktop.ReadWallpaper(false).Path, u"/p/light.png"_s);
  Set(InterfaceSchema, u"color-scheme"_s, u"prefer-dark"_s);
  QCOMPARE(Desktop.ReadWallpaper(false).Path, u"/p/dark.png"_s);
}

void TestGsettingsBackend::install_data() {
  QTest::addColumn<QString>("schema");
  AddSchemaRows("spaces, quotes and letters beyond ASCII");
}

void TestGsettingsBackend::install() {
  QFETCH(QString, schema);
  const TBackgroundSchema& Schema = *SchemaNamed(schema);
  Set(Schema, u"picture-options"_s, u"centered"_s);
  const QString Path = m_Home.filePath(u"Ann's Bilder/tolistbk ü 東.bmp"_s);
  TGnomeDesktop Desktop(Schema);
  Desktop.InstallWallpaper(Path, false);

  // What other programs see, once the writes have reached the store.
  g_settings_sync();
  const QString Picture = Stored(Schema.Id, Schema.PictureKey);
  if (Schema.PictureIsUri) {
    // Percent-encoded as GLib's own file URIs are: no raw blanks or bytes beyond ASCII.
    QVERIFY2(Picture.startsWith(u"file:///"_s) && Picture.contains(u"%20%C3%BC%20%E6%9D%B1"_s),
             qPrintable(Picture));
    QCOMPARE(QUrl(Picture).toLocalFile(), Path);
  } else {
    QCOMPARE(Picture, Path);
  }
  if (!Schema.DarkPictureKey.isEmpty())
    QCOMPARE(Stored(Schema.Id, Schema.DarkPictureKey), Picture);
  QCOMPARE(Stored(Schema.Id, u"picture-options"_s), u"centered"_s);
  const TWallpaper Wallpaper = Desktop.ReadWallpaper(false);
  QCOMPARE(Wallpaper.Path, Path);
  QCOMPARE(int(Wallpaper.Style), int(wsCenter));
}

void TestGsettingsBackend::installOverNoneShowsPicture() {
  Set(GnomeSchema(), u"picture-options"_s, u"none"_s);
  TGnomeDesktop Desktop(GnomeSchema());
  Desktop.InstallWallpaper(m_Home.filePath(u"tolistbk.bmp"_s), false);
  const TWallpaper Wallpaper = Desktop.ReadWallpaper(false);
  QCOMPARE(int(Wallpaper.Style), int(wsFill));
  QCOMPARE(Wallpaper.Path, m_Home.filePath(u"tolistbk.bmp"_s));
}

void TestGsettingsBackend::severalMonitorsSpanned_data() {
  QTest::addColumn<QString>("schema");
  AddSchemaRows("the user's style kept");
}

// The desktop draws its one picture on every monitor: with several, ours holds them all, the
// panel on the primary alone, and spans them. The user's style stays theirs to read and to change.
// gsettings_backend_two_monitors runs this on two monitors, gsettings_backend on one.
void TestGsettingsBackend::severalMonitorsSpanned() {
  QFETCH(QString, schema);
  const TBackgroundSchema& Schema = *SchemaNamed(schema);
  const bool Several = QGuiApplication::screens().size() > 1;
  const auto Options = [this, &Schema] {
    gchar* Value = g_settings_get_string(SettingsOf(Schema.Id), "picture-options");
    const QString Text = QString::fromUtf8(Value);
    g_free(Value);
    return Text;
  };
  const QString Own = m_Home.filePath(u"tolistbk.bmp"_s);
  Set(Schema, u"picture-options"_s, u"centered"_s);
  TGnomeDesktop Desktop(Schema);
  QCOMPARE(Desktop.MonitorLayout(wsCenter),
           Several ? TMonitorLayout::BoundingBox : TMonitorLayout::EachMonitor);
  Desktop.InstallWallpaper(Own, false);
  QCOMPARE(Options(), Several ? u"spanned"_s : u"centered"_s);
  QCOMPARE(int(Desktop.ReadWallpaper(false).Style), int(wsCenter));
  // Chosen in the desktop's settings window over the span of ours.
  Set(Schema, u"picture-options"_s, u"scaled"_s);
  QTRY_COMPARE(int(Desktop.ReadWallpaper(false).Style), int(wsFit));
  Desktop.InstallWallpaper(Own, false);
  QCOMPARE(Options(), Several ? u"spanned"_s : u"scaled"_s);
  QCOMPARE(int(Desktop.ReadWallpaper(false).Style), int(wsFit));
}

void TestGsettingsBackend::backgroundColor_data() {
  QTest::addColumn<QString>("schema");
  QTest::addColumn<QString>("primary");
  QTest::addColumn<uint>("color");
  QTest::newRow("gnome") << u"gnome"_s << u"#112233"_s << 0x332211u;
  QTest::newRow("mate, upper case") << u"mate"_s << u"#5891BC"_s << 0xBC9158u;
  QTest::newRow("cinnamon") << u"cinnamon"_s << u"#000000"_s << 0u;
  QTest::newRow("not a colour") << u"gnome"_s << u"tomato soup"_s << 0u;
}

void TestGsettingsBackend::backgroundColor() {
  QFETCH(QString, schema);
  QFETCH(QString, primary);
  const TBackgroundSchema& Schema = *SchemaNamed(schema);
  Set(Schema, u"primary-color"_s, primary);
  QTEST(uint(TGnomeDesktop(Schema).BackgroundColor()), "color");
}

// Changes come from another program, the gsettings tool, as from the desktop's settings window.
void TestGsettingsBackend::reportsOutsideChangesOnly() {
  TGnomeDesktop Desktop(GnomeSchema());
  QSignalSpy Spy(&Desktop, &TDesktopBackend::WallpaperChanged);
  WaitUntilWatched(Spy);
  if (QTest::currentTestFailed())
    return;
  Desktop.InstallWallpaper(m_Home.filePath(u"tolistbk.bmp"_s), false);
  // A report that must not come can only be waited for; a change is reported within milliseconds.
  QVERIFY(!Spy.wait(1500));
  SetOutside(GnomeSchema().Id, u"picture-uri"_s, u"file:///p/users-own.png"_s);
  QTRY_COMPARE_WITH_TIMEOUT(Spy.count(), 1, OutsideChangeWait);
  QCOMPARE(Desktop.ReadWallpaper(false).Path, u"/p/users-own.png"_s);

  SetOutside(InterfaceSchema, u"color-scheme"_s, u"prefer-dark"_s);
  QTRY_COMPARE_WITH_TIMEOUT(Spy.count(), 2, OutsideChangeWait);
}

void TestGsettingsBackend::installKeepsTheUsersUnreportedChange_data() {
  QTest::addColumn<bool>("oursShown");
  QTest::newRow("the user's picture shown") << false;
  QTest::newRow("ours shown already") << true;
}

// The user's next picture reached the settings store while ours was being made, and its report
// is still to come: installing ours then must not undo the user's choice.
void TestGsettingsBackend::installKeepsTheUsersUnreportedChange() {
  // The keyfile backend reads from its memory until its file monitor reports; real desktops
  // keep their settings in dconf.
  if (qgetenv("GSETTINGS_BACKEND") != "dconf")
    QSKIP("the race needs dconf's store, read by every process as it is");
  QFETCH(bool, oursShown);
  const QString Schema = GnomeSchema().Id;
  const QString Ours = m_Home.filePath(u"tolistbk.bmp"_s);
  Set(GnomeSchema(), u"picture-uri"_s, u"file:///p/first.png"_s);
  TGnomeDesktop Desktop(GnomeSchema());
  QSignalSpy Spy(&Desktop, &TDesktopBackend::WallpaperChanged);
  WaitUntilWatched(Spy);
  if (QTest::currentTestFailed())
    return;
  if (oursShown) {
    Desktop.InstallWallpaper(Ours, false);
    g_settings_sync();
  }
  // The tool has ended, its value stored; this process hears of it only in its event loop.
  SetOutside(Schema, u"picture-uri"_s, u"file:///p/next.png"_s);
  Desktop.InstallWallpaper(Ours, false);
  g_settings_sync();
  QTRY_COMPARE_WITH_TIMEOUT(Spy.count(), 1, OutsideChangeWait);
  QCOMPARE(Stored(Schema, u"picture-uri"_s), u"file:///p/next.png"_s);
  QCOMPARE(Desktop.ReadWallpaper(false).Path, u"/p/next.png"_s);
}

// Child processes on the user-interface thread froze the program while the desktop's settings
// store was slow; choosing the backend and a whole composition now run in this process.
void TestGsettingsBackend::composingStartsNoProcess() {
  const QTemporaryDir Tools;
  const QString Calls = Tools.filePath(u"calls"_s);
  QFile Fake(Tools.filePath(u"gsettings"_s));
  QVERIFY(Fake.open(QIODevice::WriteOnly));
  Fake.write("#!/bin/sh\necho \"$@\" >> '" + QFile::encodeName(Calls) + "'\n");
  Fake.close();
  QVERIFY(Fake.setPermissions(Fake.permissions() | QFile::ExeOwner));
  qputenv("PATH", QFile::encodeName(Tools.path()) + ':' + m_Path);
  // The fake does count what reaches it.
  QCOMPARE(QProcess::execute(u"gsettings"_s, {u"list-schemas"_s}), 0);
  QVERIFY(QFile::remove(Calls));

  const TPictureFixture Fixture;
  QImage Picture(40, 30, QImage::Format_RGB32);
  Picture.fill(Qt::red);
  const QString Users = Fixture.FilePath(u"users.png"_s);
  QVERIFY(Picture.save(Users));
  Set(GnomeSchema(), u"picture-uri"_s, PictureValue(GnomeSchema(), Users));
  qputenv("XDG_CURRENT_DESKTOP", "GNOME");
  SetDesktopBackend(CreateDesktopBackend());
  qunsetenv("XDG_CURRENT_DESKTOP");
  QVERIFY(qobject_cast<TGnomeDesktop*>(&DesktopBackend()));
  // As the first tick does, once the shell's monitors are known or found missing.
  QTRY_VERIFY(!DesktopBackend().IsStarting());
  ComposeDesktop();
  QCOMPARE(DesktopBackend().ReadWallpaper(false).Path, UserDir + u"tolistbk.bmp"_s);
  QCOMPARE(Settings->WindowsBk(), Users);
  QVERIFY2(!QFile::exists(Calls), qPrintable(u"gsettings was started"_s));
}

void TestGsettingsBackend::secondDataFolderComposesOnTheUsersPicture_data() {
  QTest::addColumn<QString>("schema");
  AddSchemaRows("centred picture");
}

// Two copies of the program with data folders of their own take turns: the desktop names the
// other copy's picture, and each composes on the user's, in the mode the user set.
void TestGsettingsBackend::secondDataFolderComposesOnTheUsersPicture() {
  QFETCH(QString, schema);
  const TBackgroundSchema& Schema = *SchemaNamed(schema);
  const TPictureFixture Fixture;
  const QTemporaryDir Pictures;
  const QTemporaryDir Others;
  QImage Picture(40, 30, QImage::Format_RGB32);
  Picture.fill(Qt::red);
  const QString Users = Pictures.filePath(u"users.png"_s);
  QVERIFY(Picture.save(Users));
  Set(Schema, Schema.PictureKey, PictureValue(Schema, Users));
  Set(Schema, u"picture-options"_s, u"centered"_s);
  Set(Schema, u"primary-color"_s, u"#00ff00"_s);
  SetDesktopBackend(std::make_unique<TGnomeDesktop>(Schema));
  QTRY_VERIFY(!DesktopBackend().IsStarting());
  for (const QString& Folder : {u"first"_s, u"second"_s, u"third"_s}) {
    // A data folder that never saw the user's picture, after the first.
    if (Folder != u"first") {
      UserDir = Others.filePath(Folder) + u'/';
      QVERIFY(QDir().mkpath(UserDir));
      Settings = std::make_unique<TSettings>(UserDir + u"pref.cfg"_s);
    }
    ComposeDesktop();
    QCOMPARE(DesktopBackend().ReadWallpaper(false).Path, UserDir + u"tolistbk.bmp"_s);
    QCOMPARE(Settings->WindowsBk(), Users);
    const QImage Composed(UserDir + u"tolistbk.bmp"_s);
    QCOMPARE(Composed.pixelColor(Composed.width() / 2, Composed.height() / 2), QColor(Qt::red));
    QCOMPARE(Composed.pixelColor(0, 0), QColor(Qt::green));
  }
}

// GNOME keeps a picture for each colour style: ours names both, the one for the style shown is
// composed, a switch of the style is followed, and both go back as the user had them.
void TestGsettingsBackend::lightAndDarkPicturesBothKeptAndGivenBack() {
  const TBackgroundSchema& Schema = GnomeSchema();
  const TPictureFixture Fixture;
  const QTemporaryDir Pictures;
  const auto Save = [&Pictures](const QString& Name, Qt::GlobalColor Color) {
    QImage Picture(40, 30, QImage::Format_RGB32);
    Picture.fill(Color);
    const QString Path = Pictures.filePath(Name);
    Picture.save(Path);
    return Path;
  };
  const QString Light = Save(u"light.png"_s, Qt::red);
  const QString Dark = Save(u"dark.png"_s, Qt::blue);
  Set(Schema, u"picture-uri"_s, PictureValue(Schema, Light));
  Set(Schema, u"picture-uri-dark"_s, PictureValue(Schema, Dark));
  Set(Schema, u"picture-options"_s, u"centered"_s);
  Set(InterfaceSchema, u"color-scheme"_s, u"prefer-dark"_s);
  SetDesktopBackend(std::make_unique<TGnomeDesktop>(Schema));
  QTRY_VERIFY(!DesktopBackend().IsStarting());
  const QString Own = UserDir + u"tolistbk.bmp"_s;
  const auto Centre = [&Own] {
    const QImage Composed(Own);
    return Composed.pixelColor(Composed.width() / 2, Composed.height() / 2);
  };
  ComposeDesktop();
  QCOMPARE(Centre(), QColor(Qt::blue));
  QSignalSpy Changed(&DesktopBackend(), &TDesktopBackend::WallpaperChanged);
  Set(InterfaceSchema, u"color-scheme"_s, u"default"_s);
  QTRY_VERIFY(Changed.size() > 0);
  ComposeDesktop();
  QCOMPARE(Centre(), QColor(Qt::red));
  const std::optional<TUsersWallpaper> Kept = RecordedUsersWallpaper(Own);
  QVERIFY(Kept);
  QCOMPARE(Kept->Path, Light);
  QCOMPARE(Kept->DarkPath, Dark);
  RestoreUsersWallpaper();
  const auto Key = [this, &Schema](const char* Name) {
    gchar* Value = g_settings_get_string(SettingsOf(Schema.Id), Name);
    const QString Text = QString::fromUtf8(Value);
    g_free(Value);
    return Text;
  };
  QTRY_COMPARE(Key("picture-uri"), PictureValue(Schema, Light));
  QTRY_COMPARE(Key("picture-uri-dark"), PictureValue(Schema, Dark));
  QCOMPARE(Key("picture-options"), u"centered"_s);
}

int main(int argc, char** argv) {
  const TPrivateSession Session;
  QApplication App(argc, argv);
  TestGsettingsBackend Test(Session);
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&Test, argc, argv);
}
#include "tst_gsettings_backend.moc"
