#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QScreen>
#include <QtTest>
#include <optional>
#include <stdexcept>

#include "PictureFixture.h"
#include "common/BitmapFile.h"
#include "common/Composer.h"
#include "common/DesktopPicture.h"
#include "common/Globals.h"
#include "common/ListRenderer.h"
#include "platform/NoDesktop.h"
#include "support/OddFiles.h"
#include "support/WindowsValuesDesktop.h"

namespace {

const QColor Teal(0, 128, 128);  // the test desktop's colour, $808000

bool IsNear(const QColor& A, const QColor& B) {
  // JPEG's loss stays well inside this.
  return qAbs(A.red() - B.red()) < 40 && qAbs(A.green() - B.green()) < 40 &&
         qAbs(A.blue() - B.blue()) < 40;
}

// Left half red, right half blue: enough to tell every way of drawing a wallpaper apart.
QImage TwoColourPicture(int Width = 100, int Height = 60) {
  QImage Picture(Width, Height, QImage::Format_RGB32);
  Picture.fill(Qt::blue);
  QPainter(&Picture).fillRect(0, 0, Width / 2, Height, Qt::red);
  return Picture;
}

// A wide picture, 100 x 40: a green band (x < 10), red to the middle, blue beyond. Filling a
// screen crops its sides and with them the band; stretching keeps the band at the left edge.
QImage BandedPicture() {
  QImage Picture = TwoColourPicture(100, 40);
  QPainter(&Picture).fillRect(0, 0, 10, 40, Qt::green);
  return Picture;
}

// Each pixel (X * 10, Y * 10, 0): a pixel names its own source position.
QImage NumberedPicture(int Width, int Height) {
  QImage Picture(Width, Height, QImage::Format_RGB32);
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X)
      Picture.setPixel(X, Y, qRgb(X * 10, Y * 10, 0));
  return Picture;
}

// A bitmap file as other programs write it: no marker of ours between headers and pixels.
QByteArray UsersBitmapFile(const QImage& Picture, int BitCount) {
  QByteArray Bytes = EncodeBitmapFile(Picture, BitCount);
  Bytes.replace(54, 10, QByteArray(10, '\0'));
  return Bytes;
}

// How a composed screen shows the banded picture.
QString Look(const QImage& Screen) {
  const int W = Screen.width();
  const int H = Screen.height();
  const auto Is = [&Screen](int X, int Y, const QColor& Color) {
    return IsNear(QColor(Screen.pixel(X, Y)), Color);
  };
  if (Is(0, 0, Teal) && Is(W / 2, H / 2, Teal) && Is(W - 1, H - 1, Teal))
    return QStringLiteral("desktop");
  if (Is(0, 0, Qt::white) && Is(W - 1, H - 1, Qt::white))
    return QStringLiteral("white");
  if (Is(0, 0, Teal) && Is(W / 2 - 10, H / 2, Qt::red) && Is(W / 2 + 10, H / 2, Qt::blue))
    return Is(0, H / 2, Qt::green) ? QStringLiteral("fit") : QStringLiteral("centre");
  if (Is(0, 0, Qt::green) && Is(75, 0, Qt::blue) && Is(125, 0, Qt::red))
    return QStringLiteral("tile");
  if (Is(W / 2 - 10, H / 2, Qt::red) && Is(W - 1, H - 1, Qt::blue)) {
    if (Is(W / 20, 0, Qt::green) && Is(W / 20, H - 1, Qt::green))
      return QStringLiteral("stretch");
    if (Is(0, 0, Qt::red) && Is(0, H - 1, Qt::red))
      return QStringLiteral("cover");
  }
  return QStringLiteral("other");
}

}  // namespace

class TestComposer : public QObject {
  Q_OBJECT

private slots:
  void init();
  void cleanup();

  void composeBranches_data();
  void composeBranches();
  void rememberedPictureLeavesAnotherProgramsChange();
  void ownFileSpeltOtherwise_data();
  void ownFileSpeltOtherwise();
  void panelIsBlendedWhereTheSettingsPutIt();
  void panelTallerThanTheScreenFitsIt_data();
  void panelTallerThanTheScreenFitsIt();
  void unwritableUserDirInstallsNothing();
  void noUsableBackendWritesThenFails();
  void unreadableDesktopKeepsRememberedPicture();
  void desktopStillStartingIsComposedOnceReady();
  void giveBackHoldsForTheNextStart_data();
  void giveBackHoldsForTheNextStart();
  void pictureNamedNowhereIsCopied();
  void pictureThatCannotBeCopiedIsLeftAlone();
  void composedPictureIsNeverTheUsers_data();
  void composedPictureIsNeverTheUsers();
  void secondDataFolderComposesOnTheUsersPicture_data();
  void secondDataFolderComposesOnTheUsersPicture();
  void olderCopysPictureLeavesTheRememberedOne();
  void noUsableBackendSaysSoOnceAndPaintsNoBlack();
  void outputBitCount_data();
  void outputBitCount();
  void loadPicture_data();
  void loadPicture();
  void wallpaperThatIsNoFileIsRefused_data();
  void wallpaperThatIsNoFileIsRefused();
  void largeWallpapersDecode_data();
  void largeWallpapersDecode();
  void decodesAtTheSizeTheScreenNeeds_data();
  void decodesAtTheSizeTheScreenNeeds();
  void decodesAsTheReaderDoes_data();
  void decodesAsTheReaderDoes();

  void blendChannel_data();
  void blendChannel();
  void alphaFromTransparency_data();
  void alphaFromTransparency();
  void blendListKeepsThePanelWhole_data();
  void blendListKeepsThePanelWhole();
  void centrePicture_data();
  void centrePicture();
  void stretchAveragesWhatItShrinks();
  void tilePictureClipsAtTheEdges();
  void tilingAnEmptyPictureEnds();

  void bitmapFileBytes_data();
  void bitmapFileBytes();
  void replaceFileLeavesNothingBeside();

private:
  QString Own() const { return UserDir + QStringLiteral("tolistbk.bmp"); }
  QString Expand(QString Text) const;
  QString Save(const QString& Name, const QImage& Picture, const char* Format = nullptr) const;
  QImage Composed() const { return QImage(Own()); }

  std::optional<TPictureFixture> Fixture;
  TWindowsValuesDesktop* Desktop = nullptr;
};

void TestComposer::init() {
  Fixture.emplace();
  auto Backend = std::make_unique<TWindowsValuesDesktop>();
  Desktop = Backend.get();
  SetDesktopBackend(std::move(Backend));
  Save(QStringLiteral("red.bmp"), BandedPicture());
  Save(QStringLiteral("photo.jpg"), BandedPicture());
  Settings->SetDisplayList(false);
}

void TestComposer::cleanup() {
  SetDesktopBackend(nullptr);
  Desktop = nullptr;
  Fixture.reset();
}

// $red, $jpg, $own (the own file) and $OWN (the own file in capitals) stand for paths.
QString TestComposer::Expand(QString Text) const {
  return Text.replace(QStringLiteral("$red"), Fixture->FilePath(QStringLiteral("red.bmp")))
      .replace(QStringLiteral("$jpg"), Fixture->FilePath(QStringLiteral("photo.jpg")))
      .replace(QStringLiteral("$own"), Own())
      .replace(QStringLiteral("$OWN"), Own().toUpper());
}

QString TestComposer::Save(const QString& Name, const QImage& Picture, const char* Format) const {
  const QString Path = Fixture->FilePath(Name);
  if (!Picture.save(Path, Format))
    qFatal("Cannot write the test picture %s", qPrintable(Path));
  return Path;
}

void TestComposer::composeBranches_data() {
  QTest::addColumn<bool>("Active");
  QTest::addColumn<QStringList>("Values");  // "Name=Value"; a value not listed is absent
  QTest::addColumn<QString>("ActivePath");
  QTest::addColumn<int>("ActiveStyle");
  QTest::addColumn<QString>("WindowsBk");
  QTest::addColumn<QString>("ActiveBk");
  QTest::addColumn<QString>("Look");
  QTest::addColumn<QString>("NewWindowsBk");
  QTest::addColumn<QString>("NewActiveBk");

  const QString Red = QStringLiteral("$red");
  const QString Old = QStringLiteral("/old/windows.bmp");
  const QString OldActive = QStringLiteral("/old/active.bmp");
  const auto Registry = [](const char* Wallpaper, const char* Style, const char* Tile) {
    QStringList Values;
    if (Wallpaper)
      Values << QStringLiteral("Wallpaper=") + QString::fromUtf8(Wallpaper);
    if (Style)
      Values << QStringLiteral("WallpaperStyle=") + QString::fromUtf8(Style);
    if (Tile)
      Values << QStringLiteral("TileWallpaper=") + QString::fromUtf8(Tile);
    return Values;
  };
  const auto Off = [&](const char* Name, const QStringList& Values, const char* Look,
                       const QString& NewWindowsBk) {
    QTest::newRow(Name) << false << Values << QString() << 2 << Old << OldActive
                        << QString::fromUtf8(Look) << NewWindowsBk << OldActive;
  };

  QTest::newRow("own file in capitals: remembered picture")
      << false << Registry("$OWN", "0", "1") << QString() << 2 << Red << OldActive
      << QStringLiteral("tile") << Red << OldActive;
  QTest::newRow("active desktop, own file: remembered active picture")
      << true << QStringList() << QStringLiteral("$OWN") << 0 << Old << Red
      << QStringLiteral("centre") << Old << Red;
  QTest::newRow("active desktop, own picture remembered empty")
      << true << QStringList() << QStringLiteral("$own") << 2 << Red << QString()
      << QStringLiteral("desktop") << Red << QString();
  QTest::newRow("active desktop, new wallpaper goes to ActiveBk")
      << true << QStringList() << Red << 1 << Old << OldActive << QStringLiteral("tile") << Old
      << Red;
  QTest::newRow("active desktop, blanks trimmed")
      << true << QStringList() << QStringLiteral(" \t$red ") << 0 << Old << OldActive
      << QStringLiteral("centre") << Old << Red;
  Off("new wallpaper goes to WindowsBk", Registry("$red", "2", "0"), "stretch", Red);
  Off("styles absent: stretch", Registry("$red", nullptr, nullptr), "stretch", Red);
  Off("centre", Registry("$red", "0", "0"), "centre", Red);
  Off("tile", Registry("$red", "0", "1"), "tile", Red);
  Off("style absent, tile 1: fit", Registry("$red", nullptr, "1"), "fit", Red);
  Off("fill", Registry("$red", "4", "0"), "cover", Red);
  Off("span on one screen", Registry("$red", "5", "0"), "cover", Red);
  Off("unknown style: white", Registry("$red", "7", "0"), "white", Red);
  Off("style not a number", Registry("$red", "abc", "1"), "stretch", Red);
  Off("tile not a number", Registry("$red", "0", "1x"), "stretch", Red);
  Off("empty style", Registry("$red", "", "0"), "stretch", Red);
  Off("sum held in a byte", Registry("$red", "256", "1"), "tile", Red);
  Off("negative sum wraps to centre", Registry("$red", "-1", "1"), "centre", Red);
  Off("blanks around the path", Registry("  $red\t ", "0", "0"), "centre", Red);
  Off("no wallpaper", Registry("", "0", "0"), "desktop", QString());
  Off("wallpaper value absent", Registry(nullptr, nullptr, nullptr), "desktop", QString());
  Off("JPEG wallpaper", Registry("$jpg", "2", "0"), "stretch", QStringLiteral("$jpg"));
  Off("missing file", Registry("/no/such/picture.bmp", "2", "0"), "desktop",
      QStringLiteral("/no/such/picture.bmp"));
}

void TestComposer::composeBranches() {
  QFETCH(bool, Active);
  QFETCH(QStringList, Values);
  QFETCH(QString, ActivePath);
  QFETCH(int, ActiveStyle);
  QFETCH(QString, WindowsBk);
  QFETCH(QString, ActiveBk);
  QFETCH(QString, Look);
  QFETCH(QString, NewWindowsBk);
  QFETCH(QString, NewActiveBk);
  Desktop->ActiveDesktopOn = Active;
  for (const QString& Value : Values)
    Desktop->Values.insert(Value.section(QLatin1Char('='), 0, 0),
                           Expand(Value.section(QLatin1Char('='), 1)));
  Desktop->ActiveWallpaper = {Expand(ActivePath), static_cast<quint8>(ActiveStyle)};
  Settings->SetWindowsBk(Expand(WindowsBk));
  Settings->SetActiveBk(Expand(ActiveBk));

  ComposeDesktop();

  const QImage Screen = Composed();
  QCOMPARE(Screen.size(), QGuiApplication::primaryScreen()->size());
  QCOMPARE(::Look(Screen), Look);
  QCOMPARE(Settings->WindowsBk(), Expand(NewWindowsBk));
  QCOMPARE(Settings->ActiveBk(), Expand(NewActiveBk));
  // A newly remembered picture is on disk at once: a program that ends without its last save
  // still knows it, though the desktop now names ours.
  TSettings Stored(Settings->FileName());
  Stored.Load();
  if (NewWindowsBk != WindowsBk || NewActiveBk != ActiveBk) {
    QCOMPARE(Stored.WindowsBk(), Expand(NewWindowsBk));
    QCOMPARE(Stored.ActiveBk(), Expand(NewActiveBk));
  } else {
    QVERIFY(!QFile::exists(Settings->FileName()));
  }
  QCOMPARE(Desktop->Installs, (QList<TWindowsValuesDesktop::TInstall>{{Own(), Active}}));
  // Installing records the own file, so the next read sees it and uses the remembered path.
  QCOMPARE(Desktop->ReadWallpaper(Active).Path, Own());
}

// The file another program changed since it was read is not written over with the remembered
// picture: the reload takes that change first.
void TestComposer::rememberedPictureLeavesAnotherProgramsChange() {
  Settings->Load();
  const QByteArray Theirs = "object TSettings\r\n  BorderWidth = 7\r\nend\r\n";
  QFile File(Settings->FileName());
  QVERIFY(File.open(QIODevice::WriteOnly));
  File.write(Theirs);
  File.close();
  Desktop->Values.insert(QStringLiteral("Wallpaper"), Expand(QStringLiteral("$red")));
  ComposeDesktop();
  QCOMPARE(Settings->WindowsBk(), Expand(QStringLiteral("$red")));
  QVERIFY(File.open(QIODevice::ReadOnly));
  QCOMPARE(File.readAll(), Theirs);
}

void TestComposer::ownFileSpeltOtherwise_data() {
  QTest::addColumn<QString>("Spelling");
  QTest::newRow("doubled slash") << QStringLiteral("$dir/tolistbk.bmp");
  QTest::newRow("folder through a link") << QStringLiteral("$link/tolistbk.bmp");
  QTest::newRow("dot segment") << QStringLiteral("$dir./tolistbk.bmp");
}

void TestComposer::ownFileSpeltOtherwise() {
  QFETCH(QString, Spelling);
  const QString Link = Fixture->FilePath(QStringLiteral("link"));
  QVERIFY(QFile::link(Fixture->Dir.path(), Link));
  ReplaceFile(Own(), EncodeBitmapFile(TwoColourPicture(), 24));  // an earlier composition
  Desktop->Values.insert(
      QStringLiteral("Wallpaper"),
      Spelling.replace(QStringLiteral("$dir"), UserDir).replace(QStringLiteral("$link"), Link));
  Desktop->Values.insert(QStringLiteral("WallpaperStyle"), QStringLiteral("0"));
  Settings->SetWindowsBk(QString());
  ComposeDesktop();
  // The remembered picture (none) is used, and the own file is not taken for the user's.
  QCOMPARE(Settings->WindowsBk(), QString());
  QCOMPARE(::Look(Composed()), QStringLiteral("desktop"));
}

void TestComposer::panelIsBlendedWhereTheSettingsPutIt() {
  Desktop->Values.insert(QStringLiteral("Wallpaper"), Expand(QStringLiteral("$red")));
  TPictureFixture::AddItem(QStringLiteral("Buy milk"));
  Settings->SetTransparency(70);
  ComposeDesktop();
  const QImage Plain = Composed();
  Settings->SetDisplayList(true);
  ComposeDesktop();
  const QImage Blended = Composed();
  QImage List;
  RenderList(List);

  const QPoint Origin(qRound(Plain.width() * Settings->X()),
                      qRound(Plain.height() * Settings->Y()));
  const QRect Panel(Origin, List.size());
  QVERIFY(Plain.rect().contains(Panel));
  // With the list off, the panel's place shows the wallpaper alone (its blue half).
  QCOMPARE(QColor(Plain.pixel(Panel.center())), QColor(Qt::blue));
  for (int Y = 0; Y < Plain.height(); Y += 3)
    for (int X = 0; X < Plain.width(); X += 3) {
      const QRgb Under = Plain.pixel(X, Y);
      if (!Panel.contains(X, Y)) {
        QCOMPARE(Blended.pixel(X, Y), Under);
        continue;
      }
      const QRgb Over = List.pixel(X - Origin.x(), Y - Origin.y());
      const QRgb Expected = qRgb(BlendChannel(qRed(Over), qRed(Under), 178),
                                 BlendChannel(qGreen(Over), qGreen(Under), 178),
                                 BlendChannel(qBlue(Over), qBlue(Under), 178));
      QCOMPARE(Blended.pixel(X, Y), Expected);
    }
}

void TestComposer::panelTallerThanTheScreenFitsIt_data() {
  QTest::addColumn<double>("Y");
  QTest::newRow("running off the bottom") << 0.5;
  QTest::newRow("starting above the top") << -0.7;
  QTest::newRow("wholly above the top") << -1000.0;
  QTest::newRow("wholly below the bottom") << 1.0;
}

// A list taller than the screen shows as the panel that fits the screen, its last line counting
// the items left out, from the screen's top wherever Y puts it.
void TestComposer::panelTallerThanTheScreenFitsIt() {
  QFETCH(double, Y);
  Desktop->Values.insert(QStringLiteral("Wallpaper"), Expand(QStringLiteral("$red")));
  Settings->SetDisplayExtraInfo(true);
  for (int I = 0; I < 100; ++I)
    TPictureFixture::AddItem(QStringLiteral("Item %1").arg(I));
  Settings->SetY(Y);
  ComposeDesktop();
  QImage Expected = Composed();
  Settings->SetDisplayList(true);
  ComposeDesktop();
  QImage Whole;
  RenderList(Whole);
  QVERIFY(Whole.height() > 2 * Expected.height());
  QImage Fitted;
  RenderList(Fitted, Expected.size(), 1);
  QVERIFY(Fitted.height() <= Expected.height());
  QVERIFY(Fitted.height() > Expected.height() / 2);
  BlendList(Fitted, Expected);
  QCOMPARE(Composed(), Expected);
  QCOMPARE(Settings->Y(), Y);
}

void TestComposer::unwritableUserDirInstallsNothing() {
  // A regular file where the folder should be: not even root can write below it.
  QFile Blocker(Fixture->FilePath(QStringLiteral("blocker")));
  QVERIFY(Blocker.open(QIODevice::WriteOnly));
  Blocker.close();
  UserDir = Blocker.fileName() + QLatin1Char('/');
  Desktop->Values.insert(QStringLiteral("Wallpaper"), Expand(QStringLiteral("$red")));
  Settings->SetDisplayList(true);
  try {
    ComposeDesktop();
    QFAIL("ComposeDesktop succeeded without a folder to write to");
  } catch (const std::runtime_error& Error) {
    QVERIFY2(QString::fromUtf8(Error.what()).contains(Own()), Error.what());
  }
  QVERIFY(Desktop->Installs.isEmpty());
}

void TestComposer::noUsableBackendWritesThenFails() {
  SetDesktopBackend(std::make_unique<TNoDesktop>());
  Desktop = nullptr;
  Settings->SetDisplayList(true);
  TPictureFixture::AddItem(QStringLiteral("Buy milk"));
  try {
    ComposeDesktop();
    QFAIL("ComposeDesktop reported success without a desktop to install on");
  } catch (const std::runtime_error& Error) {
    QVERIFY2(QString::fromUtf8(Error.what()).contains(QLatin1String("could not be set")),
             Error.what());
  }
  QCOMPARE(Composed().size(), QGuiApplication::primaryScreen()->size());
}

void TestComposer::unreadableDesktopKeepsRememberedPicture() {
  // A start on a desktop this program cannot ask (the same home in another session).
  SetDesktopBackend(std::make_unique<TNoDesktop>());
  Desktop = nullptr;
  const QString Red = Expand(QStringLiteral("$red"));
  Settings->SetWindowsBk(Red);
  QVERIFY_THROWS_EXCEPTION(std::runtime_error, ComposeDesktop());
  QCOMPARE(Settings->WindowsBk(), Red);
  QCOMPARE(::Look(Composed()), QStringLiteral("stretch"));
}

// A desktop still starting reads as no picture and may refuse ours: nothing is composed, and the
// remembered picture keeps, until it is ready.
void TestComposer::desktopStillStartingIsComposedOnceReady() {
  const QString Red = Expand(QStringLiteral("$red"));
  Settings->SetWindowsBk(Red);
  Desktop->Ready = false;
  ComposeDesktop();
  QVERIFY(Desktop->Installs.isEmpty());
  QCOMPARE(Settings->WindowsBk(), Red);
  Desktop->Ready = true;
  Desktop->Values[QStringLiteral("Wallpaper")] = Red;
  ComposeDesktop();
  QCOMPARE(Desktop->Installs.size(), 1);
  QCOMPARE(::Look(Composed()), QStringLiteral("stretch"));
}

void TestComposer::giveBackHoldsForTheNextStart_data() {
  QTest::addColumn<bool>("OursShown");
  QTest::newRow("ours on the desktop") << true;
  QTest::newRow("the user's own on the desktop already") << false;
}

// "Restore my wallpaper" in a process that then ends: the next start, the list still hidden,
// leaves the user's own picture named; once the list is displayed, ours goes up again, and a
// hidden list after it is composed as ever.
void TestComposer::giveBackHoldsForTheNextStart() {
  QFETCH(bool, OursShown);
  const QString Red = Expand(QStringLiteral("$red"));
  Desktop->Values[QStringLiteral("Wallpaper")] = Red;
  if (OursShown)
    ComposeDesktop();
  RestoreMyWallpaper();
  QCOMPARE(Desktop->Values.value(QStringLiteral("Wallpaper")), Red);
  const auto NextStart = [this] {
    auto Backend = std::make_unique<TWindowsValuesDesktop>();
    Backend->Values = Desktop->Values;
    Desktop = Backend.get();
    SetDesktopBackend(std::move(Backend));
  };
  NextStart();
  ComposeDesktop();
  QVERIFY(Desktop->Installs.isEmpty());
  Settings->SetDisplayList(true);
  ComposeDesktop();
  QCOMPARE(Desktop->Installs.size(), 1);
  Desktop->Values[QStringLiteral("Wallpaper")] = Red;
  Settings->SetDisplayList(false);
  NextStart();
  ComposeDesktop();
  QCOMPARE(Desktop->Installs.size(), 1);
  QCOMPARE(Desktop->Installs.constFirst().Path, Own());
}

void TestComposer::pictureNamedNowhereIsCopied() {
  TWallpaper Shown;
  Shown.Origin = TWallpaperOrigin::Copied;
  Shown.Style = wsCenter;
  Shown.Picture = TwoColourPicture();
  Desktop->Shown = Shown;
  Settings->SetWindowsBk(Expand(QStringLiteral("$jpg")));
  ComposeDesktop();
  const QString Copy = UserDir + QStringLiteral("userbk.png");
  QCOMPARE(Settings->WindowsBk(), Copy);
  QCOMPARE(QImage(Copy).convertToFormat(QImage::Format_RGB32), TwoColourPicture());
  QCOMPARE(::Look(Composed()), QStringLiteral("centre"));
  QCOMPARE(Desktop->Installs.size(), 1);
}

void TestComposer::pictureThatCannotBeCopiedIsLeftAlone() {
  TWallpaper Shown;
  Shown.Origin = TWallpaperOrigin::Foreign;
  Shown.FirstNotice = true;
  Desktop->Shown = Shown;
  const QString Red = Expand(QStringLiteral("$red"));
  Settings->SetWindowsBk(Red);
  QVERIFY_THROWS_EXCEPTION(std::runtime_error, ComposeDesktop());
  Desktop->Shown->FirstNotice = false;
  ComposeDesktop();  // told once: later compositions leave the desktop alone without a word
  QVERIFY(Desktop->Installs.isEmpty());
  QVERIFY(!QFileInfo::exists(Own()));
  QCOMPARE(Settings->WindowsBk(), Red);
}

void TestComposer::composedPictureIsNeverTheUsers_data() {
  QTest::addColumn<QString>("Shown");  // the wallpaper the desktop names
  QTest::addColumn<QString>("WindowsBk");
  QTest::addColumn<QString>("Look");
  QTest::addColumn<QString>("NewWindowsBk");
  const QString Other = QStringLiteral("$other");
  const QString Red = QStringLiteral("$red");
  QTest::newRow("another copy's picture, user's remembered")
      << Other << Red << QStringLiteral("stretch") << Red;
  QTest::newRow("another copy's picture, nothing remembered")
      << Other << QString() << QStringLiteral("desktop") << QString();
  QTest::newRow("another copy's picture renamed")
      << QStringLiteral("$renamed") << Red << QStringLiteral("stretch") << Red;
  QTest::newRow("another copy's picture remembered")
      << QStringLiteral("$own") << Other << QStringLiteral("desktop") << Other;
}

void TestComposer::composedPictureIsNeverTheUsers() {
  QFETCH(QString, Shown);
  QFETCH(QString, WindowsBk);
  QFETCH(QString, NewWindowsBk);
  // What a second data folder's copy composed: the panel burnt into the user's picture.
  const QString OtherDir = Fixture->FilePath(QStringLiteral("installed"));
  QVERIFY(QDir().mkpath(OtherDir));
  SaveBitmapFile(TwoColourPicture(), 24, OtherDir + QStringLiteral("/tolistbk.bmp"));
  SaveBitmapFile(TwoColourPicture(), 24, Fixture->FilePath(QStringLiteral("renamed.bmp")));
  const auto ExpandAll = [&](const QString& Text) {
    return Expand(Text)
        .replace(QStringLiteral("$other"), OtherDir + QStringLiteral("/tolistbk.bmp"))
        .replace(QStringLiteral("$renamed"), Fixture->FilePath(QStringLiteral("renamed.bmp")));
  };
  Desktop->Values.insert(QStringLiteral("Wallpaper"), ExpandAll(Shown));
  Settings->SetWindowsBk(ExpandAll(WindowsBk));
  ComposeDesktop();
  QTEST(::Look(Composed()), "Look");
  QCOMPARE(Settings->WindowsBk(), ExpandAll(NewWindowsBk));
  QVERIFY(IsComposedBitmapFile(Own()));
  QVERIFY(!IsComposedBitmapFile(Expand(QStringLiteral("$red"))));
}

void TestComposer::secondDataFolderComposesOnTheUsersPicture_data() {
  QTest::addColumn<bool>("Named");  // false: only the desktop's pixels show the user's picture
  QTest::newRow("named picture") << true;
  QTest::newRow("pixels copied") << false;
}

// Two copies of the program, each with a data folder of its own (an installed one and one built
// from source), take turns on one desktop: each composes on the user's picture, though only the
// first ever saw it, and each then remembers it.
void TestComposer::secondDataFolderComposesOnTheUsersPicture() {
  QFETCH(bool, Named);
  const QString Red = Expand(QStringLiteral("$red"));
  if (Named) {
    Desktop->Values.insert(QStringLiteral("Wallpaper"), Red);
  } else {
    TWallpaper Shown;
    Shown.Origin = TWallpaperOrigin::Copied;
    Shown.Style = wsCenter;
    Shown.Picture = BandedPicture();
    Desktop->Shown = Shown;
  }
  ComposeDesktop();
  const QString Look = ::Look(Composed());
  const QString Users = Named ? Red : UserDir + QStringLiteral("userbk.png");
  QCOMPARE(Look, Named ? QStringLiteral("stretch") : QStringLiteral("centre"));
  // From now on the desktop names the picture installed last, in the mode it showed.
  if (!Named)
    Desktop->Values.insert(QStringLiteral("WallpaperStyle"), QStringLiteral("0"));
  Desktop->Shown.reset();
  Desktop->Values.insert(QStringLiteral("Wallpaper"), Own());

  const QStringList Folders = {QStringLiteral("second"), QStringLiteral("first again")};
  for (const QString& Folder : Folders) {
    UserDir = Fixture->FilePath(Folder) + QLatin1Char('/');
    QVERIFY(QDir().mkpath(UserDir));
    Settings = std::make_unique<TSettings>(UserDir + QStringLiteral("pref.cfg"));
    ComposeDesktop();
    QCOMPARE(::Look(Composed()), Look);
    QCOMPARE(Settings->WindowsBk(), Users);
    TSettings Saved(UserDir + QStringLiteral("pref.cfg"));
    Saved.Load();
    QCOMPARE(Saved.WindowsBk(), Users);
    QCOMPARE(Desktop->Installs.constLast().Path, Own());
    Desktop->Values.insert(QStringLiteral("Wallpaper"), Own());
  }
}

// A copy of an older version keeps nothing of the user's in its picture: the remembered
// picture stands in for it, and nothing is remembered over it.
void TestComposer::olderCopysPictureLeavesTheRememberedOne() {
  const QString Older = Fixture->FilePath(QStringLiteral("older.bmp"));
  SaveBitmapFile(TwoColourPicture(), 24, Older);
  QVERIFY(IsComposedBitmapFile(Older));
  QVERIFY(!RecordedUsersWallpaper(Older));
  Desktop->Values.insert(QStringLiteral("Wallpaper"), Older);
  const QString Red = Expand(QStringLiteral("$red"));
  Settings->SetWindowsBk(Red);
  ComposeDesktop();
  QCOMPARE(::Look(Composed()), QStringLiteral("stretch"));
  QCOMPARE(Settings->WindowsBk(), Red);
  QCOMPARE(RecordedUsersWallpaper(Own()), (TUsersWallpaper{Red, false, {}, quint8(wsStretch)}));
}

// Every later composition (each change, each day) writes the picture again without a word,
// on the system's desktop colour rather than on a black the desktop never showed.
void TestComposer::noUsableBackendSaysSoOnceAndPaintsNoBlack() {
  SetDesktopBackend(std::make_unique<TNoDesktop>());
  Desktop = nullptr;
  Settings->SetDisplayList(true);
  QVERIFY_THROWS_EXCEPTION(std::runtime_error, ComposeDesktop());
  QVERIFY(QFile::remove(Own()));
  ComposeDesktop();
  const QImage Screen = Composed();
  QCOMPARE(Screen.size(), QGuiApplication::primaryScreen()->size());
  const QPoint FarCorner(Screen.width() - 1, Screen.height() - 1);
  QCOMPARE(Screen.pixelColor(FarCorner).rgb(),
           QGuiApplication::palette().color(QPalette::Dark).rgb());
  QVERIFY(Screen.pixelColor(FarCorner).rgb() != QColor(Qt::black).rgb());
}

void TestComposer::outputBitCount_data() {
  QTest::addColumn<QString>("Name");
  QTest::addColumn<int>("BitCount");
  QTest::newRow("32-bit bitmap") << QStringLiteral("deep.bmp") << 32;
  QTest::newRow("24-bit bitmap") << QStringLiteral("plain.bmp") << 24;
  QTest::newRow("JPEG") << QStringLiteral("photo.jpg") << 24;
  QTest::newRow("no picture") << QString() << 24;
}

void TestComposer::outputBitCount() {
  QFETCH(QString, Name);
  QFETCH(int, BitCount);
  ReplaceFile(Fixture->FilePath(QStringLiteral("deep.bmp")), UsersBitmapFile(BandedPicture(), 32));
  ReplaceFile(Fixture->FilePath(QStringLiteral("plain.bmp")), UsersBitmapFile(BandedPicture(), 24));
  if (!Name.isEmpty())
    Desktop->Values.insert(QStringLiteral("Wallpaper"), Fixture->FilePath(Name));
  Settings->SetDisplayList(true);
  ComposeDesktop();
  QCOMPARE(BitmapFileBitCount(Own()), BitCount);
  QCOMPARE(::Look(Composed()),
           Name.isEmpty() ? QStringLiteral("desktop") : QStringLiteral("stretch"));
}

void TestComposer::loadPicture_data() {
  QTest::addColumn<QString>("Name");
  QTest::addColumn<QByteArray>("Format");
  QTest::addColumn<bool>("Loaded");
  QTest::newRow("bitmap") << QStringLiteral("a.bmp") << QByteArray("BMP") << true;
  QTest::newRow("bitmap, capital extension")
      << QStringLiteral("a.BMP") << QByteArray("BMP") << true;
  QTest::newRow("PNG") << QStringLiteral("a.png") << QByteArray("PNG") << true;
  QTest::newRow("JPEG") << QStringLiteral("a.jpg") << QByteArray("JPEG") << true;
  QTest::newRow("WebP") << QStringLiteral("a.webp") << QByteArray("WEBP") << true;
  QTest::newRow("empty path") << QString() << QByteArray() << false;
  QTest::newRow("missing file") << QStringLiteral("missing.bmp") << QByteArray() << false;
  QTest::newRow("damaged bitmap") << QStringLiteral("broken.bmp") << QByteArray("broken") << false;
  QTest::newRow("too large to decode") << QStringLiteral("huge.bmp") << QByteArray("huge") << false;
  QTest::newRow("text") << QStringLiteral("notes.bmp") << QByteArray("text") << false;
}

void TestComposer::loadPicture() {
  QFETCH(QString, Name);
  QFETCH(QByteArray, Format);
  QFETCH(bool, Loaded);
  const QString Path = Name.isEmpty() ? QString() : Fixture->FilePath(Name);
  QByteArray Bytes;
  if (Format == "broken") {
    // A header that claims 7 bits per pixel.
    Bytes = EncodeBitmapFile(TwoColourPicture(), 24);
    Bytes[28] = 7;
  } else if (Format == "huge") {
    // A real header for 20000 x 20000 pixels (1.6 GB decoded), with no pixels behind it.
    QImage Small(1, 1, QImage::Format_RGB32);
    Bytes = EncodeBitmapFile(Small, 24);
    const qint32 Side = 20000;
    std::memcpy(Bytes.data() + 18, &Side, 4);
    std::memcpy(Bytes.data() + 22, &Side, 4);
  } else if (Format == "text") {
    Bytes = "Not a picture at all.\n";
  } else if (!Format.isEmpty()) {
    if (!QImageReader::supportedImageFormats().contains(Format.toLower()))
      QSKIP("No image plug-in for this format");
    Save(Name, TwoColourPicture(), Format.constData());
  }
  if (!Bytes.isEmpty())
    ReplaceFile(Path, Bytes);
  QImage Picture;
  QCOMPARE(LoadPicture(Path, Picture), Loaded);
  if (Loaded) {
    QCOMPARE(Picture.size(), QSize(100, 60));
    QVERIFY(IsNear(QColor(Picture.pixel(10, 10)), Qt::red));
  }
}

void TestComposer::wallpaperThatIsNoFileIsRefused_data() {
  QTest::addColumn<TOddFile>("kind");
  QTest::newRow("a FIFO") << TOddFile::Fifo;
  QTest::newRow("a device") << TOddFile::Device;
  QTest::newRow("a folder") << TOddFile::Folder;
}

// A wallpaper name that leads to a FIFO (whose open would wait for a writer for good), a device
// or a folder is no picture: every reading of it gives up at once, and the desktop is composed
// on its colour.
void TestComposer::wallpaperThatIsNoFileIsRefused() {
  QFETCH(TOddFile, kind);
  const QString Path = Fixture->FilePath(QStringLiteral("odd.png"));
  MakeOddFile(kind, Path);
  QImage Picture;
  QVERIFY(!LoadPicture(Path, Picture));
  QVERIFY(!IsComposedBitmapFile(Path));
  QCOMPARE(BitmapFileBitCount(Path), 0);
  Desktop->Values.insert(QStringLiteral("Wallpaper"), Path);
  Desktop->Values.insert(QStringLiteral("WallpaperStyle"), QStringLiteral("0"));
  ComposeDesktop();
  QCOMPARE(::Look(Composed()), QStringLiteral("desktop"));
}

void TestComposer::largeWallpapersDecode_data() {
  QTest::addColumn<QSize>("Size");
  QTest::addColumn<int>("Format");
  QTest::newRow("8K, 16 bits a channel") << QSize(7680, 4320) << int(QImage::Format_RGBX64);
  QTest::newRow("63 megapixels") << QSize(10240, 6160) << int(QImage::Format_RGB888);
}

void TestComposer::largeWallpapersDecode() {
  QFETCH(QSize, Size);
  QFETCH(int, Format);
  const QString Path =
      Save(QStringLiteral("large.png"), TwoColourPicture(Size.width(), Size.height())
                                            .convertToFormat(static_cast<QImage::Format>(Format)));
  Desktop->Values.insert(QStringLiteral("Wallpaper"), Path);
  ComposeDesktop();
  QCOMPARE(::Look(Composed()), QStringLiteral("cover"));
  QImage Picture;
  QVERIFY(LoadPicture(Path, Picture));
  QCOMPARE(Picture.size(), Size);
}

void TestComposer::decodesAtTheSizeTheScreenNeeds_data() {
  QTest::addColumn<int>("Mode");  // -1: no screen given
  QTest::addColumn<QSize>("Decoded");
  QTest::newRow("stretch") << int(Qt::IgnoreAspectRatio) << QSize(400, 300);
  QTest::newRow("fit") << int(Qt::KeepAspectRatio) << QSize(400, 240);
  QTest::newRow("fill") << int(Qt::KeepAspectRatioByExpanding) << QSize(500, 300);
  QTest::newRow("1:1") << -1 << QSize(4000, 2400);
}

void TestComposer::decodesAtTheSizeTheScreenNeeds() {
  QFETCH(int, Mode);
  const QString Path = Save(QStringLiteral("big.jpg"), TwoColourPicture(4000, 2400));
  QImage Picture;
  QVERIFY(Mode < 0 ? LoadPicture(Path, Picture)
                   : LoadPicture(Path, Picture, QSize(400, 300),
                                 static_cast<Qt::AspectRatioMode>(Mode)));
  QTEST(Picture.size(), "Decoded");
  QVERIFY(IsNear(QColor(Picture.pixel(10, 10)), Qt::red));
  QVERIFY(IsNear(QColor(Picture.pixel(Picture.width() - 10, 10)), Qt::blue));
}

void TestComposer::decodesAsTheReaderDoes_data() {
  QTest::addColumn<QString>("Name");
  QTest::addColumn<int>("Format");  // of the picture saved
  QTest::newRow("JPEG") << "photo.jpg" << int(QImage::Format_RGB32);
  QTest::newRow("grey JPEG") << "grey.jpg" << int(QImage::Format_Grayscale8);
  QTest::newRow("24-bit BMP") << "plain.bmp" << int(QImage::Format_RGB888);
  QTest::newRow("PNG with alpha") << "alpha.png" << int(QImage::Format_ARGB32);
  QTest::newRow("PNG with a palette") << "palette.png" << int(QImage::Format_Indexed8);
  QTest::newRow("BMP with a palette") << "palette.bmp" << int(QImage::Format_Indexed8);
  QTest::newRow("16-bit PNG") << "deep.png" << int(QImage::Format_RGBX64);
}

void TestComposer::decodesAsTheReaderDoes() {
  QFETCH(QString, Name);
  QFETCH(int, Format);
  QImage Saved = NumberedPicture(21, 13).convertToFormat(static_cast<QImage::Format>(Format));
  if (Saved.hasAlphaChannel())
    Saved.setPixel(3, 4, qRgba(10, 20, 30, 40));
  const QString Path = Save(Name, Saved);
  QImage Picture;
  QVERIFY(LoadPicture(Path, Picture));
  QCOMPARE(Picture, QImageReader(Path).read());
}

void TestComposer::blendChannel_data() {
  QTest::addColumn<int>("List");
  QTest::addColumn<int>("Background");
  QTest::addColumn<int>("Alpha");
  QTest::addColumn<int>("Result");
  QTest::newRow("opaque white is one step short") << 255 << 0 << 255 << 254;
  QTest::newRow("opaque over white") << 255 << 255 << 255 << 254;
  QTest::newRow("invisible still darkens") << 0 << 200 << 0 << 199;
  QTest::newRow("invisible over 1") << 255 << 1 << 0 << 0;
  QTest::newRow("black on black") << 0 << 0 << 128 << 0;
  QTest::newRow("half") << 128 << 64 << 128 << 95;
  QTest::newRow("white on white, half") << 255 << 255 << 128 << 254;
}

void TestComposer::blendChannel() {
  QFETCH(int, List);
  QFETCH(int, Background);
  QFETCH(int, Alpha);
  QFETCH(int, Result);
  QCOMPARE(BlendChannel(List, Background, Alpha), Result);
}

void TestComposer::alphaFromTransparency_data() {
  QTest::addColumn<int>("Transparency");
  QTest::addColumn<int>("Alpha");
  QTest::newRow("10") << 10 << 26;
  QTest::newRow("30") << 30 << 76;
  QTest::newRow("50") << 50 << 128;
  QTest::newRow("70") << 70 << 178;
  QTest::newRow("90") << 90 << 230;
  QTest::newRow("0") << 0 << 0;
  QTest::newRow("100") << 100 << 255;
  QTest::newRow("above 100 is limited") << 150 << 255;
  QTest::newRow("below 0 is limited") << -20 << 0;
}

void TestComposer::alphaFromTransparency() {
  QFETCH(int, Transparency);
  QFETCH(int, Alpha);
  // Red over black gives alpha - 1 (and 0 for 0) in the red channel alone: the alpha can be read
  // back, and a target with red first (RGB888) keeps its channels in place.
  QImage List(1, 1, QImage::Format_RGB888);
  List.fill(Qt::red);
  QImage Target(1, 1, QImage::Format_RGB888);
  Target.fill(Qt::black);
  Settings->SetX(0);
  Settings->SetY(0);
  Settings->SetTransparency(Transparency);
  BlendList(List, Target);
  QCOMPARE(QColor(Target.pixel(0, 0)), QColor(qMax(0, Alpha - 1), 0, 0));
}

void TestComposer::blendListKeepsThePanelWhole_data() {
  QTest::addColumn<double>("X");
  QTest::addColumn<double>("Y");
  QTest::addColumn<QRect>("Covered");
  QTest::newRow("inside") << 0.3 << 0.3 << QRect(3, 3, 4, 4);
  QTest::newRow("at the right and bottom edges") << 0.6 << 0.6 << QRect(6, 6, 4, 4);
  QTest::newRow("moved left and up from past the edges") << 0.8 << 0.9 << QRect(6, 6, 4, 4);
  QTest::newRow("moved right and down from before the edges") << -0.2 << -0.3 << QRect(0, 0, 4, 4);
  QTest::newRow("from wholly left") << -0.4 << 0.0 << QRect(0, 0, 4, 4);
  QTest::newRow("from wholly below") << 0.0 << 1.0 << QRect(0, 6, 4, 4);
  QTest::newRow("from far away") << 1e12 << -1e12 << QRect(6, 0, 4, 4);
  QTest::newRow("half pixel rounds down to even") << 0.25 << 0.0 << QRect(2, 0, 4, 4);
  QTest::newRow("half pixel rounds up to even") << 0.35 << 0.0 << QRect(4, 0, 4, 4);
}

void TestComposer::blendListKeepsThePanelWhole() {
  QFETCH(double, X);
  QFETCH(double, Y);
  QFETCH(QRect, Covered);
  QImage List(4, 4, QImage::Format_RGB888);
  List.fill(Qt::white);
  QImage Target(10, 10, QImage::Format_RGB32);
  Target.fill(Qt::black);
  Settings->SetX(X);
  Settings->SetY(Y);
  Settings->SetTransparency(100);
  BlendList(List, Target);
  for (int PY = 0; PY < 10; ++PY)
    for (int PX = 0; PX < 10; ++PX)
      QCOMPARE(Target.pixel(PX, PY),
               Covered.contains(PX, PY) ? qRgb(254, 254, 254) : qRgb(0, 0, 0));
}

void TestComposer::centrePicture_data() {
  QTest::addColumn<QSize>("Source");
  QTest::addColumn<QPoint>("Offset");  // where the source's top-left corner lands
  QTest::newRow("smaller, odd difference") << QSize(5, 3) << QPoint(1, 1);
  QTest::newRow("larger by odd amounts") << QSize(11, 9) << QPoint(-1, -1);
  QTest::newRow("larger by even amounts") << QSize(12, 10) << QPoint(-2, -2);
  QTest::newRow("same size") << QSize(8, 6) << QPoint(0, 0);
}

void TestComposer::centrePicture() {
  QFETCH(QSize, Source);
  QFETCH(QPoint, Offset);
  const QImage Picture = NumberedPicture(Source.width(), Source.height());
  QImage Target(8, 6, QImage::Format_BGR888);
  CenterPicture(Picture, Target);
  const QRect Placed(Offset, Source);
  for (int Y = 0; Y < 6; ++Y)
    for (int X = 0; X < 8; ++X)
      QCOMPARE(
          QColor(Target.pixel(X, Y)),
          Placed.contains(X, Y) ? QColor(Picture.pixel(X - Offset.x(), Y - Offset.y())) : Teal);
}

void TestComposer::stretchAveragesWhatItShrinks() {
  // One white column in nine: halftone stretching to three columns gives its third to the middle
  // pixel and nothing to its neighbours (sampling would give 255 or 0).
  QImage Picture(9, 9, QImage::Format_RGB32);
  Picture.fill(Qt::black);
  for (int Y = 0; Y < 9; ++Y)
    Picture.setPixel(4, Y, qRgb(255, 255, 255));
  QImage Target(3, 3, QImage::Format_BGR888);
  StretchPicture(Picture, Target);
  QCOMPARE(Target.size(), QSize(3, 3));
  QCOMPARE(QColor(Target.pixel(0, 1)), QColor(0, 0, 0));
  QCOMPARE(QColor(Target.pixel(1, 1)), QColor(85, 85, 85));
  QCOMPARE(QColor(Target.pixel(2, 1)), QColor(0, 0, 0));
}

void TestComposer::tilePictureClipsAtTheEdges() {
  const QImage Picture = NumberedPicture(3, 2);
  QImage Target(8, 5, QImage::Format_RGB32);
  TilePicture(Picture, Target);
  for (int Y = 0; Y < 5; ++Y)
    for (int X = 0; X < 8; ++X)
      QCOMPARE(Target.pixel(X, Y), Picture.pixel(X % 3, Y % 2));
}

void TestComposer::tilingAnEmptyPictureEnds() {
  QImage Target(8, 5, QImage::Format_BGR888);
  TilePicture(QImage(), Target);
  QCOMPARE(QColor(Target.pixel(7, 4)), Teal);
}

void TestComposer::bitmapFileBytes_data() {
  QTest::addColumn<int>("BitCount");
  QTest::addColumn<int>("Format");
  QTest::addColumn<int>("Stride");
  QTest::newRow("24 bits from RGB32") << 24 << int(QImage::Format_RGB32) << 16;
  QTest::newRow("24 bits from BGR888") << 24 << int(QImage::Format_BGR888) << 16;
  QTest::newRow("24 bits from RGB888") << 24 << int(QImage::Format_RGB888) << 16;
  QTest::newRow("32 bits from RGB32") << 32 << int(QImage::Format_RGB32) << 20;
  QTest::newRow("32 bits from BGR888") << 32 << int(QImage::Format_BGR888) << 20;
}

void TestComposer::bitmapFileBytes() {
  QFETCH(int, BitCount);
  QFETCH(int, Format);
  QFETCH(int, Stride);
  // Five pixels a row: 15 or 20 bytes, so 24-bit rows carry one byte of padding.
  const QImage Picture = NumberedPicture(5, 3).convertToFormat(static_cast<QImage::Format>(Format));
  const QByteArray Data = EncodeBitmapFile(Picture, BitCount);
  const auto U16 = [&Data](int At) { return qFromLittleEndian<quint16>(Data.constData() + At); };
  const auto U32 = [&Data](int At) { return qFromLittleEndian<quint32>(Data.constData() + At); };
  QCOMPARE(Data.left(2), QByteArray("BM"));
  // The pixels follow the headers and our ten-byte marker, on a four-byte boundary.
  constexpr int Pixels = 64;
  QCOMPARE(U32(2), quint32(Pixels + 3 * Stride));
  QCOMPARE(Data.size(), Pixels + 3 * Stride);
  QCOMPARE(U32(10), quint32(Pixels));
  QCOMPARE(Data.mid(54, 10), QByteArray("Tasklume\0\0", 10));
  QCOMPARE(U32(14), 40u);
  QCOMPARE(U32(18), 5u);
  QCOMPARE(U32(22), 3u);  // positive: bottom-up
  QCOMPARE(U16(26), quint16(1));
  QCOMPARE(U16(28), quint16(BitCount));
  QCOMPARE(U32(30), 0u);
  QCOMPARE(U32(34), quint32(3 * Stride));
  // The first stored row is the bottom one: its first pixel is (0, 20, 40) as B, G, R.
  QCOMPARE(Data.mid(Pixels, 3), QByteArray("\x00\x14\x00", 3));
  if (BitCount == 24)
    QCOMPARE(Data.at(Pixels + 15), '\0');
  const QImage Back = QImage::fromData(Data, "BMP");
  QCOMPARE(Back.size(), QSize(5, 3));
  for (int Y = 0; Y < 3; ++Y)
    for (int X = 0; X < 5; ++X)
      QCOMPARE(Back.pixel(X, Y), Picture.pixel(X, Y));
}

void TestComposer::replaceFileLeavesNothingBeside() {
  const QString Path = Fixture->FilePath(QStringLiteral("out/picture.bmp"));
  QVERIFY(QDir().mkpath(Fixture->FilePath(QStringLiteral("out"))));
  ReplaceFile(Path, "old");
  ReplaceFile(Path, "new content");
  QFile File(Path);
  QVERIFY(File.open(QIODevice::ReadOnly));
  QCOMPARE(File.readAll(), QByteArray("new content"));
  QCOMPARE(QDir(Fixture->FilePath(QStringLiteral("out"))).entryList(QDir::Files),
           QStringList{QStringLiteral("picture.bmp")});
}

QTEST_MAIN(TestComposer)
#include "tst_composer.moc"
