#include <QtTest>

#include "platform/GnomeDesktop.h"

using namespace Qt::StringLiterals;

class TestGsettingsBackend : public QObject {
  Q_OBJECT
private slots:
  void initTestCase();
  void init();
  void readsStyle_data();
  void readsStyle();
  void noPicture_data();
  void noPicture();
  void darkSchemeReadsDarkPicture();
  void install_data();
  void install();
  void installOverNoneShowsPicture();
  void backgroundColor_data();
  void backgroundColor();
  void quoting_data();
  void quoting();
  void reportsOutsideChangesOnly();

private:
  std::unique_ptr<QTemporaryDir> m_Config;
};

namespace {
const TBackgroundSchema* SchemaNamed(const QString& Name) {
  if (Name == u"gnome")
    return &GnomeSchema();
  if (Name == u"cinnamon")
    return &CinnamonSchema();
  return &MateSchema();
}

QString Gsettings(const QStringList& Arguments) {
  QProcess Process;
  Process.start(u"gsettings"_s, Arguments);
  if (!Process.waitForFinished(5000) || Process.exitCode() != 0)
    qWarning() << "gsettings" << Arguments << Process.readAllStandardError();
  return QString::fromUtf8(Process.readAllStandardOutput()).trimmed();
}

void Set(const TBackgroundSchema& Schema, const QString& Key, const QString& Value) {
  Gsettings({u"set"_s, Schema.Id, Key, QuoteGVariantString(Value)});
}

QString Get(const TBackgroundSchema& Schema, const QString& Key) {
  return UnquoteGVariantString(Gsettings({u"get"_s, Schema.Id, Key}));
}

// What the picture key holds for a local file, in the schema's own form.
QString PictureValue(const TBackgroundSchema& Schema, const QString& Path) {
  return Schema.PictureIsUri ? u"file://"_s + QString::fromLatin1(QUrl::toPercentEncoding(Path, "/"))
                             : Path;
}

void AddSchemaRows(const char* Case) {
  for (const char* Name : {"gnome", "cinnamon", "mate"})
    QTest::addRow("%s, %s", Name, Case) << QString::fromLatin1(Name);
}
}  // namespace

void TestGsettingsBackend::initTestCase() {
  QStandardPaths::setTestModeEnabled(true);
  if (QStandardPaths::findExecutable(u"gsettings"_s).isEmpty())
    QSKIP("the gsettings tool is not installed");
  // The keyfile backend keeps everything in one file under XDG_CONFIG_HOME: no D-Bus, no dconf.
  qputenv("GSETTINGS_BACKEND", "keyfile");
}

void TestGsettingsBackend::init() {
  m_Config = std::make_unique<QTemporaryDir>();
  QVERIFY(m_Config->isValid());
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_Config->path()));
}

void TestGsettingsBackend::readsStyle_data() {
  QTest::addColumn<QString>("schema");
  QTest::addColumn<QString>("options");
  QTest::addColumn<int>("style");
  const QList<std::pair<QString, int>> Modes{{u"centered"_s, wsCenter}, {u"wallpaper"_s, wsTile},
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

void TestGsettingsBackend::noPicture_data() {
  QTest::addColumn<QString>("schema");
  QTest::addColumn<QString>("picture");
  QTest::addColumn<QString>("options");
  for (const char* Name : {"gnome", "cinnamon", "mate"})
    QTest::addRow("%s, empty picture", Name)
        << QString::fromLatin1(Name) << QString() << u"zoom"_s;
  QTest::newRow("gnome, options none") << u"gnome"_s << u"file:///p/a.png"_s << u"none"_s;
  QTest::newRow("cinnamon, options none") << u"cinnamon"_s << u"file:///p/a.png"_s << u"none"_s;
  QTest::newRow("gnome, a remote URI") << u"gnome"_s << u"http://example.org/a.png"_s
                                       << u"zoom"_s;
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
  Gsettings({u"set"_s, u"org.gnome.desktop.interface"_s, u"color-scheme"_s, u"prefer-dark"_s});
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
  const QString Path = m_Config->filePath(u"Ann's Bilder/tolistbk ü 東.bmp"_s);
  TGnomeDesktop Desktop(Schema);
  Desktop.InstallWallpaper(Path, false);

  const QString Picture = Get(Schema, Schema.PictureKey);
  if (Schema.PictureIsUri) {
    // Percent-encoded as GLib's own file URIs are: no raw blanks or bytes beyond ASCII.
    QVERIFY2(Picture.startsWith(u"file:///"_s) && Picture.contains(u"%20%C3%BC%20%E6%9D%B1"_s),
             qPrintable(Picture));
    QCOMPARE(QUrl(Picture).toLocalFile(), Path);
  } else {
    QCOMPARE(Picture, Path);
  }
  if (!Schema.DarkPictureKey.isEmpty())
    QCOMPARE(Get(Schema, Schema.DarkPictureKey), Picture);
  QCOMPARE(Get(Schema, u"picture-options"_s), u"centered"_s);
  const TWallpaper Wallpaper = Desktop.ReadWallpaper(false);
  QCOMPARE(Wallpaper.Path, Path);
  QCOMPARE(int(Wallpaper.Style), int(wsCenter));
}

void TestGsettingsBackend::installOverNoneShowsPicture() {
  Set(GnomeSchema(), u"picture-options"_s, u"none"_s);
  TGnomeDesktop Desktop(GnomeSchema());
  Desktop.InstallWallpaper(m_Config->filePath(u"tolistbk.bmp"_s), false);
  QCOMPARE(Get(GnomeSchema(), u"picture-options"_s), u"zoom"_s);
  QCOMPARE(Desktop.ReadWallpaper(false).Path, m_Config->filePath(u"tolistbk.bmp"_s));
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

void TestGsettingsBackend::quoting_data() {
  QTest::addColumn<QString>("value");
  QTest::newRow("plain") << u"/p/a.png"_s;
  QTest::newRow("single quote") << u"/p/it's.png"_s;
  QTest::newRow("both quotes and backslash") << u"/p/\"it's\" a\\b.png"_s;
  QTest::newRow("newline and tab") << u"/p/a\nb\tc.png"_s;
  QTest::newRow("beyond ASCII") << u"/p/ü 東 😀.png"_s;
}

// What gsettings prints must read back as what was written, whichever quotes it chose.
void TestGsettingsBackend::quoting() {
  QFETCH(QString, value);
  Set(MateSchema(), u"picture-filename"_s, value);
  QCOMPARE(Get(MateSchema(), u"picture-filename"_s), value);
}

void TestGsettingsBackend::reportsOutsideChangesOnly() {
  TGnomeDesktop Desktop(GnomeSchema());
  QSignalSpy Spy(&Desktop, &TDesktopBackend::WallpaperChanged);
  // The monitor child needs a moment to start watching; change until it reports.
  for (int Try = 0; Try < 50 && Spy.isEmpty(); ++Try) {
    Set(GnomeSchema(), u"primary-color"_s, u"#0000%1"_s.arg(Try, 2, 10, QChar(u'0')));
    Spy.wait(200);
  }
  QVERIFY(!Spy.isEmpty());

  Spy.clear();
  Desktop.InstallWallpaper(m_Config->filePath(u"tolistbk.bmp"_s), false);
  // A report that must not come can only be waited for; the monitor reports within milliseconds.
  QVERIFY(!Spy.wait(1500));
  Set(GnomeSchema(), u"picture-uri"_s, u"file:///p/users-own.png"_s);
  QTRY_COMPARE(Spy.count(), 1);
  QCOMPARE(Desktop.ReadWallpaper(false).Path, u"/p/users-own.png"_s);

  Gsettings({u"set"_s, u"org.gnome.desktop.interface"_s, u"color-scheme"_s, u"prefer-dark"_s});
  QTRY_COMPARE(Spy.count(), 2);
}

QTEST_GUILESS_MAIN(TestGsettingsBackend)
#include "tst_gsettings_backend.moc"
