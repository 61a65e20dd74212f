#include <QtTest>

#include "platform/FehBg.h"
#include "platform/X11Desktop.h"

using namespace Qt::StringLiterals;

class TestFehBg : public QObject {
  Q_OBJECT
private slots:
  void initTestCase();
  void parse_data();
  void parse();
  void scriptReadsBack_data();
  void scriptReadsBack();
  void rewriteKeepsAllButOurPicture_data();
  void rewriteKeepsAllButOurPicture();
  void wholeRootOverSeveralHeads_data();
  void wholeRootOverSeveralHeads();
  void givenBack_data();
  void givenBack();
  void readWallpaperFromHome_data();
  void readWallpaperFromHome();

private:
  QTemporaryDir m_Home;
};

void TestFehBg::initTestCase() {
  QStandardPaths::setTestModeEnabled(true);
  QVERIFY(m_Home.isValid());
  qputenv("HOME", QFile::encodeName(m_Home.path()));
  // The reader needs no X server; the backend must come up without one.
  qunsetenv("DISPLAY");
}

void TestFehBg::parse_data() {
  QTest::addColumn<QString>("script");
  QTest::addColumn<QStringList>("files");
  QTest::addColumn<int>("style");
  QTest::addColumn<QString>("imageBg");

  const QString Head = QStringLiteral("#!/bin/sh\n");
  const QStringList A{QStringLiteral("/p/a.png")};
  QTest::newRow("center") << Head + u"feh --no-fehbg --bg-center '/p/a.png' \n"_s << A
                          << int(wsCenter) << QString();
  QTest::newRow("tile") << Head + u"feh --no-fehbg --bg-tile '/p/a.png' \n"_s << A << int(wsTile)
                        << QString();
  QTest::newRow("scale") << Head + u"feh --no-fehbg --bg-scale '/p/a.png' \n"_s << A
                         << int(wsStretch) << QString();
  QTest::newRow("fill") << Head + u"feh --no-fehbg --bg-fill '/p/a.png' \n"_s << A << int(wsFill)
                        << QString();
  QTest::newRow("max with image-bg")
      << Head + u"feh --no-fehbg --bg-max --image-bg '#0000ff' '/p/a.png' \n"_s << A << int(wsFit)
      << QStringLiteral("#0000ff");
  QTest::newRow("feh by path, no --no-fehbg")
      << u"/usr/bin/feh --bg-center /p/a.png\n"_s << A << int(wsCenter) << QString();
  QTest::newRow("quote inside a name")
      << Head + u"feh --no-fehbg --bg-tile '/p/it'\"'\"'s a test.png' \n"_s
      << QStringList{QStringLiteral("/p/it's a test.png")} << int(wsTile) << QString();
  QTest::newRow("double quotes and backslash")
      << u"feh --bg-fill \"/p/$HOME \\\"x\\\".png\" /p/b\\ c.png\n"_s
      << QStringList{QStringLiteral("/p/$HOME \"x\".png"), QStringLiteral("/p/b c.png")}
      << int(wsFill) << QString();
  QTest::newRow("two monitors, options with values")
      << Head +
             u"feh --no-fehbg --bg-fill --xinerama-index 1 --geometry +0+0 '/p/a.png' "_s
             u"'/p/b.png' \n"_s
      << QStringList{QStringLiteral("/p/a.png"), QStringLiteral("/p/b.png")} << int(wsFill)
      << QString();
  QTest::newRow("non-ASCII name") << u"feh --bg-center '/p/Ünïcødé wall.png'\n"_s
                                  << QStringList{QStringLiteral("/p/Ünïcødé wall.png")}
                                  << int(wsCenter) << QString();
  QTest::newRow("no-break space in a bare name")
      << u"feh --bg-center /p/a\u00A0b.png\n"_s << QStringList{u"/p/a\u00A0b.png"_s}
      << int(wsCenter) << QString();
  QTest::newRow("a second command after ;")
      << u"feh --bg-center '/p/a.png' ; rm -rf /tmp/x\n"_s << A << int(wsCenter) << QString();
  QTest::newRow("comment after the command")
      << u"feh --bg-tile /p/a.png # --bg-center /p/b.png\n"_s << A << int(wsTile) << QString();
  QTest::newRow("first feh line with a mode wins")
      << u"feh /p/viewer.png\nfeh --bg-tile /p/a.png\nfeh --bg-center /p/b.png\n"_s << A
      << int(wsTile) << QString();
  QTest::newRow("empty") << QString() << QStringList() << int(wsStretch) << QString();
  QTest::newRow("garbage") << u"\x01\x02 ''' \"unterminated\n"_s << QStringList() << int(wsStretch)
                           << QString();
  QTest::newRow("another program") << u"#!/bin/sh\nhsetroot -center /p/a.png\n"_s << QStringList()
                                   << int(wsStretch) << QString();
  QTest::newRow("unterminated quote")
      << u"feh --bg-center '/p/a.png\n"_s << QStringList() << int(wsStretch) << QString();
  QTest::newRow("mode without a file")
      << u"feh --bg-center --no-fehbg\n"_s << QStringList() << int(wsStretch) << QString();
}

void TestFehBg::parse() {
  QFETCH(QString, script);
  const TFehBg FehBg = ParseFehBg(script);
  QTEST(FehBg.Files, "files");
  QTEST(int(FehBg.Style), "style");
  QTEST(FehBg.ImageBg, "imageBg");
}

void TestFehBg::scriptReadsBack_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<int>("style");
  QTest::addColumn<QString>("imageBg");
  QTest::newRow("plain") << QStringLiteral("/home/a/tolistbk.bmp") << int(wsCenter) << QString();
  QTest::newRow("quotes and spaces") << QStringLiteral("/home/a/it's \"my\" $x `y`.bmp")
                                     << int(wsTile) << QStringLiteral("#112233");
  QTest::newRow("fit") << QStringLiteral("/x.bmp") << int(wsFit) << QString();
  QTest::newRow("fill") << QStringLiteral("/x.bmp") << int(wsFill) << QString();
}

void TestFehBg::scriptReadsBack() {
  QFETCH(QString, file);
  QFETCH(int, style);
  QFETCH(QString, imageBg);
  TFehBg Written;
  Written.Files = QStringList{file};
  Written.Style = quint8(style);
  Written.ImageBg = imageBg;
  const TFehBg Read = ParseFehBg(QString::fromUtf8(FehBgScript(Written)));
  QCOMPARE(Read.Files, Written.Files);
  QCOMPARE(int(Read.Style), style);
  QCOMPARE(Read.ImageBg, imageBg);
}

void TestFehBg::rewriteKeepsAllButOurPicture_data() {
  QTest::addColumn<QString>("script");
  QTest::addColumn<QString>("rewritten");
  const QString Head = QStringLiteral("#!/bin/sh\n");
  QTest::newRow("none yet") << QString() << Head + u"feh --no-fehbg --bg-scale '/d/own.bmp' \n"_s;
  QTest::newRow("feh's own, mode kept") << Head + u"feh --no-fehbg --bg-fill '/p/a.png' \n"_s
                                        << Head + u"feh --no-fehbg --bg-fill '/d/own.bmp' \n"_s;
  QTest::newRow("second monitor's picture kept")
      << Head + u"feh --no-fehbg --bg-fill '/p/a.png' '/p/it'\"'\"'s b.png' \n"_s
      << Head + u"feh --no-fehbg --bg-fill '/d/own.bmp' '/p/it'\"'\"'s b.png' \n"_s;
  QTest::newRow("options with values kept")
      << Head +
             u"feh --no-fehbg --bg-max --image-bg '#0000ff' --xinerama-index 1 "_s
             u"--geometry +0+0 '/p/a.png' \n"_s
      << Head +
             u"feh --no-fehbg --bg-max --image-bg '#0000ff' --xinerama-index 1 "_s
             u"--geometry +0+0 '/d/own.bmp' \n"_s;
  QTest::newRow("other commands kept")
      << Head +
             u"xsetroot -cursor_name left_ptr\nfeh --no-fehbg --bg-center '/p/a.png' \n"_s
             u"xset s off\n"_s
      << Head +
             u"xsetroot -cursor_name left_ptr\nfeh --no-fehbg --bg-center '/d/own.bmp' \n"_s
             u"xset s off\n"_s;
  QTest::newRow("written by hand, feh by path")
      << u"/usr/bin/feh --bg-tile /p/a.png"_s
      << u"/usr/bin/feh --no-fehbg --bg-tile '/d/own.bmp' "_s;
  QTest::newRow("rest of the line kept")
      << u"feh --bg-center \"/p/a b.png\" ; xset s off # screen stays on\n"_s
      << u"feh --no-fehbg --bg-center '/d/own.bmp' ; xset s off # screen stays on\n"_s;
  QTest::newRow("a viewer line is not the wallpaper")
      << u"feh /p/viewer.png\nfeh --bg-scale /p/a.png\n"_s
      << u"feh /p/viewer.png\nfeh --no-fehbg --bg-scale '/d/own.bmp' \n"_s;
  QTest::newRow("another setter: ours added after it")
      << Head + u"hsetroot -center /p/a.png"_s
      << Head + u"hsetroot -center /p/a.png\nfeh --no-fehbg --bg-scale '/d/own.bmp' \n"_s;
}

void TestFehBg::rewriteKeepsAllButOurPicture() {
  QFETCH(QString, script);
  QTEST(QString::fromUtf8(FehBgWithPicture(script, u"/d/own.bmp"_s)), "rewritten");
}

// Our picture of a whole root over several heads: feh lays it over them as one screen, in the
// user's mode, which the next read still finds.
void TestFehBg::wholeRootOverSeveralHeads_data() {
  QTest::addColumn<QString>("script");
  QTest::addColumn<QString>("rewritten");
  QTest::addColumn<int>("style");
  const QString Head = QStringLiteral("#!/bin/sh\n");
  QTest::newRow("none yet") << QString()
                            << Head + u"feh --no-fehbg --bg-scale --no-xinerama '/d/own.bmp' \n"_s
                            << int(wsStretch);
  QTest::newRow("feh's own, mode and options kept")
      << Head + u"feh --no-fehbg --bg-max --image-bg '#0000ff' '/p/a.png' '/p/b.png' \n"_s
      << Head +
             u"feh --no-fehbg --bg-max --image-bg '#0000ff' --no-xinerama '/d/own.bmp' "_s
             u"'/p/b.png' \n"_s
      << int(wsFit);
  QTest::newRow("already one screen")
      << u"feh --bg-fill --no-xinerama /p/a.png ; xset s off\n"_s
      << u"feh --no-fehbg --bg-fill --no-xinerama '/d/own.bmp' ; xset s off\n"_s << int(wsFill);
  QTest::newRow("another setter: ours added after it")
      << Head + u"hsetroot -center /p/a.png\n"_s
      << Head +
             u"hsetroot -center /p/a.png\nfeh --no-fehbg --bg-scale --no-xinerama "_s
             u"'/d/own.bmp' \n"_s
      << int(wsStretch);
}

void TestFehBg::wholeRootOverSeveralHeads() {
  QFETCH(QString, script);
  const QByteArray Rewritten = FehBgWithPicture(script, u"/d/own.bmp"_s, true);
  QTEST(QString::fromUtf8(Rewritten), "rewritten");
  const TFehBg Read = ParseFehBg(QString::fromUtf8(Rewritten));
  QCOMPARE(Read.Files.value(0), u"/d/own.bmp"_s);
  QTEST(int(Read.Style), "style");
  QVERIFY(Read.WholeScreen);
}

// The script as it goes back to the user: their picture per head again, or no line of ours for a
// plain colour, and nothing left where the script was ours alone.
void TestFehBg::givenBack_data() {
  QTest::addColumn<QString>("script");
  QTest::addColumn<QString>("picture");
  QTest::addColumn<QString>("givenBack");
  const QString Head = QStringLiteral("#!/bin/sh\n");
  QTest::newRow("one head") << Head + u"feh --no-fehbg --bg-fill '/d/own.bmp' \n"_s << u"/p/a.png"_s
                            << Head + u"feh --no-fehbg --bg-fill '/p/a.png' \n"_s;
  QTest::newRow("several heads: per head again, the second's picture kept")
      << Head +
             u"feh --no-fehbg --bg-max --image-bg '#0000ff' --no-xinerama '/d/own.bmp' "_s
             u"'/p/b.png' \n"_s
      << u"/p/a.png"_s
      << Head + u"feh --no-fehbg --bg-max --image-bg '#0000ff' '/p/a.png' '/p/b.png' \n"_s;
  QTest::newRow("plain colour: the script was ours alone")
      << Head + u"feh --no-fehbg --bg-scale --no-xinerama '/d/own.bmp' \n"_s << QString()
      << QString();
  QTest::newRow("plain colour: the user's other lines stay")
      << Head + u"hsetroot -solid '#336699'\nfeh --no-fehbg --bg-scale '/d/own.bmp' \n"_s
      << QString() << Head + u"hsetroot -solid '#336699'\n"_s;
  QTest::newRow("no feh line: left as it is")
      << Head + u"hsetroot -center /p/a.png\n"_s << u"/p/a.png"_s
      << Head + u"hsetroot -center /p/a.png\n"_s;
}

void TestFehBg::givenBack() {
  QFETCH(QString, script);
  QFETCH(QString, picture);
  QTEST(QString::fromUtf8(FehBgGivenBack(script, picture)), "givenBack");
}

void TestFehBg::readWallpaperFromHome_data() {
  QTest::addColumn<QByteArray>("content");  // empty: no file
  QTest::addColumn<QString>("path");
  QTest::addColumn<int>("style");
  QTest::addColumn<uint>("color");
  QTest::newRow("missing") << QByteArray() << QString() << int(wsStretch) << 0u;
  QTest::newRow("binary garbage") << QByteArray("\xff\xfe\x00\x01garbage", 11) << QString()
                                  << int(wsStretch) << 0u;
  QTest::newRow("feh's own") << QByteArray(
                                    "#!/bin/sh\nfeh --no-fehbg --bg-max --image-bg "
                                    "'#0000ff' '/p/a.png' \n")
                             << QStringLiteral("/p/a.png") << int(wsFit) << 0xFF0000u;
}

void TestFehBg::readWallpaperFromHome() {
  QFETCH(QByteArray, content);
  QFile::remove(TX11Desktop::FehBgPath());
  if (!content.isEmpty()) {
    QFile File(TX11Desktop::FehBgPath());
    QVERIFY(File.open(QIODevice::WriteOnly));
    File.write(content);
  }
  const TX11Desktop Desktop;
  QVERIFY(!Desktop.IsAvailable());
  const TWallpaper Wallpaper = Desktop.ReadWallpaper(false);
  QTEST(Wallpaper.Path, "path");
  QTEST(int(Wallpaper.Style), "style");
  QTEST(uint(Desktop.BackgroundColor()), "color");
}

QTEST_GUILESS_MAIN(TestFehBg)
#include "tst_fehbg.moc"
