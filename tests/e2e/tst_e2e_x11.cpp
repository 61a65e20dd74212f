#include <QtTest>

#include "E2eHarness.h"
#include "platform/X11Desktop.h"
#include "support/FileSizeLimit.h"

using namespace Qt::StringLiterals;

class TestE2eX11 : public QObject {
  Q_OBJECT
private slots:
  void init();
  void cleanup();
  void installShowsEachPicture();
  void composedPictureIsSentFromMemory_data();
  void composedPictureIsSentFromMemory();
  void pictureOutlivesInstaller();
  void unreadablePictureIsRefused();
  void reportsOthersNotOwnInstalls();
  void fullDiskKeepsTheFehBg();
  void readsRootPictureNotNamedInFehBg();
  void ownPictureIsNotReadBackAsUsers();
  void laterPictureOverOurRecordIsRead();
  void solidRootColourIsTheDesktopColour_data();
  void solidRootColourIsTheDesktopColour();
  void rootColourLeftUnderOthersPictureIsNotTaken();
  void plainColourGivenBackLeavesNoPictureOfOurs();

private:
  QString MakePicture(const QString& Name, QColor Left, QColor Right);
  std::unique_ptr<TE2eHarness> m_X;
};

namespace {
const QSize Screen(640, 480);
const QColor Red(255, 0, 0), Green(0, 255, 0), Blue(0, 0, 255), Yellow(255, 255, 0);

QColor PixelAt(const QImage& Image, int X, int Y) { return Image.pixelColor(X, Y); }

void WriteFile(const QString& Path, const QByteArray& Content) {
  QFile File(Path);
  QVERIFY(File.open(QIODevice::WriteOnly));
  File.write(Content);
}
}  // namespace

void TestE2eX11::init() {
  QStandardPaths::setTestModeEnabled(true);
  m_X = std::make_unique<TE2eHarness>();
  QString Error;
  QVERIFY2(m_X->StartX(Screen, Error), qPrintable(Error));
  m_X->UseInThisProcess();
}

void TestE2eX11::cleanup() { m_X.reset(); }

// 200x100, left half Left and right half Right.
QString TestE2eX11::MakePicture(const QString& Name, QColor Left, QColor Right) {
  QImage Image(200, 100, QImage::Format_RGB32);
  Image.fill(Left);
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 100; X < Image.width(); ++X)
      Image.setPixelColor(X, Y, Right);
  const QString Path = QDir(m_X->Home()).filePath(Name);
  if (!Image.save(Path))
    return {};
  return Path;
}

void TestE2eX11::installShowsEachPicture() {
  WriteFile(TX11Desktop::FehBgPath(),
            "#!/bin/sh\nfeh --no-fehbg --bg-center --image-bg '#0000ff' '/p/user.png' "
            "'/p/second monitor.png' \nxset s off\n");
  const QString First = MakePicture(u"first picture.png"_s, Red, Green);
  const QString Second = MakePicture(u"zweites Bild ü.png"_s, Blue, Yellow);
  TX11Desktop Desktop;
  QVERIFY(Desktop.IsAvailable());

  Desktop.InstallWallpaper(First, false);
  QImage Root = m_X->RootPixels();
  QCOMPARE(Root.size(), Screen);
  QCOMPARE(PixelAt(Root, 50, 50), Red);
  QCOMPARE(PixelAt(Root, 150, 50), Green);
  // Where the picture does not reach, the desktop colour from --image-bg.
  QCOMPARE(PixelAt(Root, 400, 300), Blue);
  const quint32 FirstPixmap = m_X->RootPixmapId("_XROOTPMAP_ID");
  QVERIFY(FirstPixmap != 0);
  QCOMPARE(m_X->RootPixmapId("ESETROOT_PMAP_ID"), FirstPixmap);

  Desktop.InstallWallpaper(Second, false);
  Root = m_X->RootPixels();
  QCOMPARE(PixelAt(Root, 50, 50), Blue);
  QCOMPARE(PixelAt(Root, 150, 50), Yellow);
  const quint32 SecondPixmap = m_X->RootPixmapId("_XROOTPMAP_ID");
  QVERIFY(SecondPixmap != FirstPixmap);
  QCOMPARE(m_X->RootPixmapId("ESETROOT_PMAP_ID"), SecondPixmap);
  QVERIFY2(!m_X->PixmapExists(FirstPixmap), "the previous root pixmap was not freed");

  // ~/.fehbg now names our picture in the user's mode, as feh would have written it.
  const TWallpaper Read = Desktop.ReadWallpaper(false);
  QCOMPARE(Read.Path, Second);
  QCOMPARE(int(Read.Style), int(wsCenter));
  QCOMPARE(uint(Desktop.BackgroundColor()), 0xFF0000u);
  QVERIFY(QFileInfo(TX11Desktop::FehBgPath()).isExecutable());
  QFile FehBg(TX11Desktop::FehBgPath());
  QVERIFY(FehBg.open(QIODevice::ReadOnly));
  // The second monitor's picture and the user's other command stay.
  QCOMPARE(FehBg.readAll(), "#!/bin/sh\nfeh --no-fehbg --bg-center --image-bg '#0000ff' '" +
                                Second.toUtf8() + "' '/p/second monitor.png' \nxset s off\n");
}

void TestE2eX11::composedPictureIsSentFromMemory_data() {
  QTest::addColumn<QSize>("Size");
  QTest::addColumn<int>("Format");
  QTest::newRow("screen-sized, rows as they are") << Screen << int(QImage::Format_RGB32);
  QTest::newRow("screen-sized, converted") << Screen << int(QImage::Format_BGR888);
  QTest::newRow("smaller, on the desktop colour") << QSize(301, 203) << int(QImage::Format_BGR888);
  QTest::newRow("smaller, rows as they are") << QSize(300, 200) << int(QImage::Format_RGB32);
  QTest::newRow("larger, cut at the edges") << QSize(701, 500) << int(QImage::Format_RGB32);
}

// Every pixel as composed, though no file holds the picture: it goes from memory to the server.
void TestE2eX11::composedPictureIsSentFromMemory() {
  QFETCH(QSize, Size);
  QFETCH(int, Format);
  WriteFile(TX11Desktop::FehBgPath(),
            "#!/bin/sh\nfeh --no-fehbg --bg-center --image-bg '#102030' '/p/user.png' \n");
  QImage Picture(Size, QImage::Format_RGB32);
  QRandomGenerator Random(5);
  for (int Y = 0; Y < Size.height(); ++Y)
    for (int X = 0; X < Size.width(); ++X)
      Picture.setPixel(X, Y, 0xFF000000u | Random.bounded(0x1000000u));
  Picture.convertTo(QImage::Format(Format));
  QImage Expected(Screen, QImage::Format_RGB32);
  Expected.fill(QColor(0x10, 0x20, 0x30));
  for (int Y = 0; Y < qMin(Size.height(), Screen.height()); ++Y)
    for (int X = 0; X < qMin(Size.width(), Screen.width()); ++X)
      Expected.setPixel(X, Y, Picture.pixel(X, Y));
  const QString Unwritten = QDir(m_X->Home()).filePath(u"data/tolistbk.bmp"_s);

  TX11Desktop Desktop;
  Desktop.InstallComposedWallpaper(Unwritten, Picture, QString(), false);
  QCOMPARE(m_X->RootPixels(), Expected);
  QCOMPARE(Desktop.ReadWallpaper(false).Path, Unwritten);
}

void TestE2eX11::pictureOutlivesInstaller() {
  const QString First = MakePicture(u"a.png"_s, Green, Red);
  const QString Second = MakePicture(u"b.png"_s, Yellow, Blue);
  QByteArray Output;
  QCOMPARE(m_X->Run(QStringLiteral(INSTALL_DRIVER), {First}, 15000, &Output), 0);
  const quint32 FirstPixmap = m_X->RootPixmapId("_XROOTPMAP_ID");
  QImage Root = m_X->RootPixels();
  QCOMPARE(PixelAt(Root, 50, 50), Green);
  QCOMPARE(PixelAt(Root, 150, 99), Red);
  QVERIFY(m_X->PixmapExists(FirstPixmap));

  QCOMPARE(m_X->Run(QStringLiteral(INSTALL_DRIVER), {Second}, 15000, &Output), 0);
  Root = m_X->RootPixels();
  QCOMPARE(PixelAt(Root, 0, 0), Yellow);
  QCOMPARE(PixelAt(Root, 199, 0), Blue);
  // Without a .fehbg there is no --image-bg: black around the picture, as feh draws it.
  QCOMPARE(PixelAt(Root, 639, 479), QColor(Qt::black));
  QVERIFY(!m_X->PixmapExists(FirstPixmap));
  QCOMPARE(TX11Desktop().ReadWallpaper(false).Path, Second);
}

void TestE2eX11::unreadablePictureIsRefused() {
  const QString Picture = MakePicture(u"a.png"_s, Red, Red);
  TX11Desktop Desktop;
  Desktop.InstallWallpaper(Picture, false);
  const QString Broken = QDir(m_X->Home()).filePath(u"broken.bmp"_s);
  WriteFile(Broken, "BM this is no bitmap");
  QVERIFY_THROWS_EXCEPTION(std::runtime_error, Desktop.InstallWallpaper(Broken, false));
  QCOMPARE(PixelAt(m_X->RootPixels(), 10, 10), Red);
  QCOMPARE(Desktop.ReadWallpaper(false).Path, Picture);
}

void TestE2eX11::reportsOthersNotOwnInstalls() {
  const QString Own = MakePicture(u"own.png"_s, Red, Green);
  const QString Users = MakePicture(u"users.png"_s, Blue, Blue);
  TX11Desktop Desktop;
  QSignalSpy Spy(&Desktop, &TDesktopBackend::WallpaperChanged);

  Desktop.InstallWallpaper(Own, false);
  Desktop.InstallWallpaper(Own, false);
  // A report that must not come can only be waited for; X and inotify report within milliseconds.
  QVERIFY(!Spy.wait(1000));

  // Another setter that leaves ~/.fehbg alone: only the root property tells.
  QCOMPARE(m_X->Run(u"feh"_s, {u"--no-fehbg"_s, u"--bg-tile"_s, Users}), 0);
  QTRY_COMPARE(Spy.count(), 1);

  // The user's own start-up script edited by hand: only the file tells.
  WriteFile(TX11Desktop::FehBgPath(), "feh --bg-scale '" + Users.toUtf8() + "'\n");
  QTRY_COMPARE(Spy.count(), 2);
  QCOMPARE(Desktop.ReadWallpaper(false).Path, Users);

  // And our next install after those is ours again.
  Desktop.InstallWallpaper(Own, false);
  QVERIFY(!Spy.wait(1000));
  QCOMPARE(Spy.count(), 2);
  QCOMPARE(int(Desktop.ReadWallpaper(false).Style), int(wsStretch));
}

// A full disk shows only when the new script is flushed; the user's script must survive it.
void TestE2eX11::fullDiskKeepsTheFehBg() {
  const QByteArray Script =
      "#!/bin/sh\nfeh --no-fehbg --bg-center --image-bg '#0000ff' '/pictures/the user\'s own.png' "
      "\n";
  WriteFile(TX11Desktop::FehBgPath(), Script);
  const QString Picture = MakePicture(u"picture.png"_s, Red, Green);
  TX11Desktop Desktop;
  QString Error;
  try {
    TFileSizeLimit Limit(32);
    QVERIFY(Limit.Active());
    Desktop.InstallWallpaper(Picture, false);
  } catch (const std::exception& Failure) {
    Error = QString::fromUtf8(Failure.what());
  }
  QVERIFY2(Error.contains(u"File too large"_s), qPrintable(Error));
  QFile File(TX11Desktop::FehBgPath());
  QVERIFY(File.open(QIODevice::ReadOnly));
  QCOMPARE(File.readAll(), Script);
}

void TestE2eX11::readsRootPictureNotNamedInFehBg() {
  TX11Desktop Desktop;
  // Xvfb starts with no root pixmap: a plain colour is no picture.
  TWallpaper Read = Desktop.ReadWallpaper(false);
  QCOMPARE(int(Read.Origin), int(TWallpaperOrigin::Named));
  QCOMPARE(Read.Path, QString());

  // Set as nitrogen, hsetroot or xwallpaper set it: on the root window, named in no file.
  const QString Users = MakePicture(u"users.png"_s, Red, Green);
  QCOMPARE(m_X->Run(u"feh"_s, {u"--no-fehbg"_s, u"--bg-center"_s, Users}), 0);
  QVERIFY(!QFileInfo::exists(TX11Desktop::FehBgPath()));
  Read = Desktop.ReadWallpaper(false);
  QCOMPARE(int(Read.Origin), int(TWallpaperOrigin::Copied));
  QCOMPARE(int(Read.Style), int(wsCenter));
  QCOMPARE(Read.Picture.convertToFormat(QImage::Format_RGB32), m_X->RootPixels());
  QCOMPARE(PixelAt(Read.Picture, 220 + 50, 190 + 50), Red);
  QCOMPARE(PixelAt(Read.Picture, 220 + 150, 190 + 50), Green);

  // A picture on screen whose pixmap cannot be read: reported once, and the desktop untouched.
  const QImage Shown = m_X->RootPixels();
  for (const char* Atom : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"})
    m_X->SetRootPixmapId(Atom, 0x1234567);
  Read = Desktop.ReadWallpaper(false);
  QCOMPARE(int(Read.Origin), int(TWallpaperOrigin::Foreign));
  QVERIFY(Read.FirstNotice);
  QVERIFY(!Desktop.ReadWallpaper(false).FirstNotice);
  QCOMPARE(m_X->RootPixels(), Shown);
}

void TestE2eX11::ownPictureIsNotReadBackAsUsers() {
  // A folder where ~/.fehbg should be: our install paints, but cannot record its picture.
  QVERIFY(QDir().mkpath(TX11Desktop::FehBgPath()));
  const QString Own = MakePicture(u"own.png"_s, Blue, Yellow);
  TX11Desktop Desktop;
  QVERIFY_THROWS_EXCEPTION(std::runtime_error, Desktop.InstallWallpaper(Own, false));
  QCOMPARE(PixelAt(m_X->RootPixels(), 50, 50), Blue);
  // Our own pixels are never the user's wallpaper; what was remembered still holds.
  QCOMPARE(int(Desktop.ReadWallpaper(false).Origin), int(TWallpaperOrigin::Unknown));
}

void TestE2eX11::laterPictureOverOurRecordIsRead() {
  const QString Own = MakePicture(u"own.png"_s, Red, Green);
  const QString Users = MakePicture(u"users.png"_s, Blue, Yellow);
  TX11Desktop Desktop;
  QSignalSpy Spy(&Desktop, &TDesktopBackend::WallpaperChanged);
  Desktop.InstallWallpaper(Own, false);
  QCOMPARE(Desktop.ReadWallpaper(false).Path, Own);

  // The user sets a new picture with a setter that leaves ~/.fehbg naming ours.
  QCOMPARE(m_X->Run(u"feh"_s, {u"--no-fehbg"_s, u"--bg-tile"_s, Users}), 0);
  QTRY_COMPARE(Spy.count(), 1);
  const TWallpaper Read = Desktop.ReadWallpaper(false);
  QCOMPARE(int(Read.Origin), int(TWallpaperOrigin::Copied));
  QCOMPARE(PixelAt(Read.Picture, 50, 50), Blue);
  QCOMPARE(PixelAt(Read.Picture, 250, 50), Blue);

  // Once ours is installed again, ~/.fehbg names it rightly.
  Desktop.InstallWallpaper(Own, false);
  QCOMPARE(Desktop.ReadWallpaper(false).Path, Own);
}

void TestE2eX11::solidRootColourIsTheDesktopColour_data() {
  QTest::addColumn<QList<QRect>>("Windows");
  QTest::newRow("nothing over the root") << QList<QRect>{};
  QTest::newRow("a panel and a window over it")
      << QList<QRect>{{0, 0, 640, 50}, {100, 100, 440, 300}};
}

void TestE2eX11::solidRootColourIsTheDesktopColour() {
  QFETCH(QList<QRect>, Windows);
  QCOMPARE(m_X->Run(u"xsetroot"_s, {u"-solid"_s, u"#336699"_s}), 0);
  for (const QRect& Area : Windows)
    m_X->ShowWindow(Area, Yellow);
  TX11Desktop Desktop;
  QCOMPARE(Desktop.ReadWallpaper(false).Path, QString());
  QCOMPARE(uint(Desktop.BackgroundColor()), 0x996633u);

  const QString Small = MakePicture(u"small.png"_s, Red, Green);
  Desktop.InstallWallpaper(Small, false);
  QCOMPARE(PixelAt(m_X->RootPixels(), 620, 460), QColor(0x33, 0x66, 0x99));
  // Our own picture over the whole root is not read back as the user's colour.
  QImage Whole(Screen, QImage::Format_RGB32);
  Whole.fill(Red);
  Desktop.InstallComposedWallpaper(QDir(m_X->Home()).filePath(u"whole.bmp"_s), Whole, QString(),
                                   false);
  QCOMPARE(uint(Desktop.BackgroundColor()), 0x996633u);
  // Started again over it in the same session, still the colour read before it came.
  QCOMPARE(uint(TX11Desktop().BackgroundColor()), 0x996633u);

  // Another setter's picture, drawn on feh's black, now decides what lies around it.
  QSignalSpy Spy(&Desktop, &TDesktopBackend::WallpaperChanged);
  QCOMPARE(m_X->Run(u"feh"_s, {u"--no-fehbg"_s, u"--bg-center"_s, Small}), 0);
  QTRY_COMPARE(Spy.count(), 1);
  QCOMPARE(uint(Desktop.BackgroundColor()), 0u);
  QCOMPARE(uint(TX11Desktop().BackgroundColor()), 0u);
}

void TestE2eX11::rootColourLeftUnderOthersPictureIsNotTaken() {
  QCOMPARE(m_X->Run(u"xsetroot"_s, {u"-solid"_s, u"#336699"_s}), 0);
  QImage Whole(Screen, QImage::Format_RGB32);
  Whole.fill(Red);
  TX11Desktop().InstallComposedWallpaper(QDir(m_X->Home()).filePath(u"whole.bmp"_s), Whole,
                                         QString(), false);
  // Replaced while no run of ours watched: what was recorded under our picture is no more.
  const QString Users = MakePicture(u"users.png"_s, Blue, Yellow);
  QCOMPARE(m_X->Run(u"feh"_s, {u"--no-fehbg"_s, u"--bg-center"_s, Users}), 0);
  QCOMPARE(uint(TX11Desktop().BackgroundColor()), 0u);
}

// A user who had a plain colour gets it back, and no ~/.fehbg names our picture for the next
// session; the script was ours alone, so it goes.
void TestE2eX11::plainColourGivenBackLeavesNoPictureOfOurs() {
  QCOMPARE(m_X->Run(u"xsetroot"_s, {u"-solid"_s, u"#336699"_s}), 0);
  QImage Whole(Screen, QImage::Format_RGB32);
  Whole.fill(Red);
  TX11Desktop Desktop;
  Desktop.InstallComposedWallpaper(QDir(m_X->Home()).filePath(u"tolistbk.bmp"_s), Whole, QString(),
                                   false);
  QVERIFY(QFileInfo::exists(TX11Desktop::FehBgPath()));
  QImage Colour(Screen, QImage::Format_RGB32);
  Colour.fill(QColor(0x33, 0x66, 0x99));
  Desktop.RestoreWallpaper({QString(), QString(), wsStretch, Colour});
  QCOMPARE(PixelAt(m_X->RootPixels(), 320, 240), QColor(0x33, 0x66, 0x99));
  QVERIFY(!QFileInfo::exists(TX11Desktop::FehBgPath()));
  QCOMPARE(TX11Desktop().ReadWallpaper(false).Path, QString());
}

QTEST_GUILESS_MAIN(TestE2eX11)
#include "tst_e2e_x11.moc"
