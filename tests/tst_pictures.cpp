#include <QtTest>

#include <QFontMetrics>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>

#include "common/Pictures.h"
#include "forms/TipsFile.h"

Q_DECLARE_METATYPE(TPictureRole)
Q_DECLARE_METATYPE(TToolbarPicture)

namespace {

int VisiblePixels(const QImage& Image) {
  int Count = 0;
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X)
      Count += qAlpha(Image.pixel(X, Y)) > 0 ? 1 : 0;
  return Count;
}

bool HasColour(const QImage& Image) {
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X) {
      const QColor Pixel = Image.pixelColor(X, Y);
      if (Pixel.alpha() > 0 && Pixel.hsvSaturation() > 40)
        return true;
    }
  return false;
}

}  // namespace

class TestPictures : public QObject {
  Q_OBJECT

  QTemporaryDir m_Home;

private slots:
  void initTestCase();
  void rolePicture_data();
  void rolePicture();
  void trayMenuPictures_data();
  void trayMenuPictures();
  void trayMenuPicturesAreDistinct();
  void smallPictures_data();
  void smallPictures();
  void toolbarPictures_data();
  void toolbarPictures();
  void appIcon_data();
  void appIcon();
  void iconsKeepTheirProportions();
  void badRequestsGiveNothing();
  void tipLinesFollowTheReadersRule_data();
  void tipLinesFollowTheReadersRule();
  void tipsFile();
};

void TestPictures::initTestCase() {
  QVERIFY(m_Home.isValid());
  qputenv("HOME", QFile::encodeName(m_Home.path()));
  QStandardPaths::setTestModeEnabled(true);
}

void TestPictures::rolePicture_data() {
  QTest::addColumn<TPictureRole>("Role");
  QTest::addColumn<QSize>("Size");
  QTest::addColumn<qreal>("Ratio");
  const QList<std::pair<const char*, std::pair<TPictureRole, QSize>>> Roles{
      {"bulb", {TPictureRole::Bulb, {12, 14}}},
      {"about banner", {TPictureRole::AboutBanner, {243, 44}}},
      {"logo", {TPictureRole::Logo, {243, 44}}},
      {"tour page", {TPictureRole::TourPage, {32, 32}}},
      {"desktop screen", {TPictureRole::DesktopScreen, {268, 201}}},
  };
  for (const auto& [Name, Role] : Roles)
    for (qreal Ratio : {1.0, 2.0})
      QTest::addRow("%s %gx", Name, Ratio) << Role.first << Role.second << Ratio;
}

void TestPictures::rolePicture() {
  QFETCH(TPictureRole, Role);
  QFETCH(QSize, Size);
  QFETCH(qreal, Ratio);
  QCOMPARE(PictureSize(Role), Size);
  const QPixmap Shown = Picture(Role, Ratio);
  QCOMPARE(Shown.deviceIndependentSize().toSize(), Size);
  QCOMPARE(Shown.size(), Size * Ratio);
  QVERIFY(VisiblePixels(Shown.toImage()) > 0);
}

void TestPictures::trayMenuPictures_data() {
  QTest::addColumn<int>("Index");
  for (int Index = 0; Index < TrayMenuPictureCount; ++Index)
    QTest::addRow("%d", Index) << Index;
}

void TestPictures::trayMenuPictures() {
  QFETCH(int, Index);
  const QIcon Icon = TrayMenuPicture(Index);
  QVERIFY(!Icon.isNull());
  for (qreal Ratio : {1.0, 2.0}) {
    const QImage Image = Icon.pixmap(TrayMenuPictureSize, Ratio).toImage();
    QCOMPARE(Image.size(), TrayMenuPictureSize * Ratio);
    QVERIFY(VisiblePixels(Image) > 0);
  }
}

// A wrong entry in the index table would show one picture for two commands.
void TestPictures::trayMenuPicturesAreDistinct() {
  QSet<QByteArray> Seen;
  for (int Index = 0; Index < TrayMenuPictureCount; ++Index) {
    const QImage Image = TrayMenuPicture(Index).pixmap(TrayMenuPictureSize, 1.0).toImage();
    const QByteArray Pixels(reinterpret_cast<const char*>(Image.constBits()), Image.sizeInBytes());
    QVERIFY2(!Seen.contains(Pixels), qPrintable(QStringLiteral("picture %1 repeats").arg(Index)));
    Seen.insert(Pixels);
  }
}

void TestPictures::smallPictures_data() {
  QTest::addColumn<int>("Index");
  QTest::addColumn<qreal>("Ratio");
  for (int Index = 0; Index < SmallPictureCount; ++Index)
    for (qreal Ratio : {1.0, 2.0})
      QTest::addRow("%d at %gx", Index, Ratio) << Index << Ratio;
}

void TestPictures::smallPictures() {
  QFETCH(int, Index);
  QFETCH(qreal, Ratio);
  const QPixmap Shown = SmallPicture(Index, Ratio);
  QCOMPARE(Shown.size(), SmallPictureSize * Ratio);
  QCOMPARE(Shown.deviceIndependentSize().toSize(), SmallPictureSize);
  QVERIFY(VisiblePixels(Shown.toImage()) > 0);
}

void TestPictures::toolbarPictures_data() {
  QTest::addColumn<TToolbarPicture>("Button");
  const char* const Names[ToolbarPictureCount] = {"Add",    "Edit",     "Delete",  "Empty",
                                                  "Up",     "Down",     "Options", "Import",
                                                  "Export", "Settings", "Apply",   "Help"};
  for (int Index = 0; Index < ToolbarPictureCount; ++Index)
    QTest::newRow(Names[Index]) << static_cast<TToolbarPicture>(Index);
}

// The greyed form is a picture of its own: the same drawing, without any colour.
void TestPictures::toolbarPictures() {
  QFETCH(TToolbarPicture, Button);
  const QIcon Icon = ToolbarPicture(Button);
  for (qreal Ratio : {1.0, 2.0}) {
    const QImage Normal = Icon.pixmap(ToolbarPictureSize, Ratio, QIcon::Normal).toImage();
    const QImage Greyed = Icon.pixmap(ToolbarPictureSize, Ratio, QIcon::Disabled).toImage();
    QCOMPARE(Normal.size(), ToolbarPictureSize * Ratio);
    QCOMPARE(Greyed.size(), ToolbarPictureSize * Ratio);
    QVERIFY(HasColour(Normal));
    QVERIFY(!HasColour(Greyed));
    QCOMPARE(VisiblePixels(Greyed), VisiblePixels(Normal));
  }
}

void TestPictures::appIcon_data() {
  QTest::addColumn<int>("Side");
  for (int Side : {16, 22, 24, 32, 48, 64, 128, 256})
    QTest::addRow("%d", Side) << Side;
}

void TestPictures::appIcon() {
  QFETCH(int, Side);
  const QImage Image = AppIcon().pixmap(QSize(Side, Side), 1.0).toImage();
  QCOMPARE(Image.size(), QSize(Side, Side));
  QVERIFY(VisiblePixels(Image) > Side * Side / 2);
}

// A tray slot of 22 x 16 must get an upright 16 x 16 icon, centred, not a stretched one.
void TestPictures::iconsKeepTheirProportions() {
  QCOMPARE(AppIcon().pixmap(QSize(22, 16), 1.0).size(), QSize(16, 16));
  QCOMPARE(ToolbarPicture(TToolbarPicture::Add).pixmap(QSize(48, 24), 1.0).size(), QSize(24, 24));
  QCOMPARE(AppIcon().pixmap(QSize(20, 20), 1.0).size(), QSize(16, 16));
  QCOMPARE(ToolbarPicture(TToolbarPicture::Add).pixmap(QSize(36, 36), 1.0).size(), QSize(36, 36));

  QImage Slot(22, 16, QImage::Format_ARGB32_Premultiplied);
  Slot.fill(Qt::transparent);
  QPainter Painter(&Slot);
  AppIcon().paint(&Painter, Slot.rect());
  Painter.end();
  QCOMPARE(VisiblePixels(Slot.copy(0, 0, 3, 16)), 0);
  QCOMPARE(VisiblePixels(Slot.copy(19, 0, 3, 16)), 0);
  QVERIFY(VisiblePixels(Slot.copy(3, 0, 16, 16)) > 16 * 16 / 2);
}

void TestPictures::badRequestsGiveNothing() {
  QVERIFY(TrayMenuPicture(-1).isNull());
  QVERIFY(TrayMenuPicture(TrayMenuPictureCount).isNull());
  QVERIFY(SmallPicture(-1).isNull());
  QVERIFY(SmallPicture(SmallPictureCount).isNull());
  QVERIFY(ToolbarPicture(static_cast<TToolbarPicture>(ToolbarPictureCount)).isNull());
  QVERIFY(AppIcon().pixmap(QSize(0, 0)).isNull());
  QVERIFY(Picture(TPictureRole::Bulb, 0).isNull());
}

void TestPictures::tipLinesFollowTheReadersRule_data() {
  QTest::addColumn<QByteArray>("Data");
  QTest::addColumn<int>("Count");
  QTest::newRow("empty file") << QByteArray() << 0;
  QTest::newRow("no final line end") << QByteArray("a\nb") << 2;
  QTest::newRow("final line end") << QByteArray("a\nb\n") << 2;
  QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << 2;
  QTest::newRow("CR alone") << QByteArray("a\rb\r") << 2;
  QTest::newRow("empty last line") << QByteArray("a\nb\n\n") << 3;
  QTest::newRow("one line end only") << QByteArray("\n") << 1;
}

void TestPictures::tipLinesFollowTheReadersRule() {
  QFETCH(QByteArray, Data);
  QFETCH(int, Count);
  QFile File(m_Home.filePath(QStringLiteral("tips.txt")));
  QVERIFY(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QCOMPARE(File.write(Data), Data.size());
  File.close();
  const std::optional<QStringList> Lines = ReadTipLines(File.fileName());
  QVERIFY(Lines);
  QCOMPARE(Lines->size(), Count);
}

// The tips file beside the executable: one tip per line, every line a tip, each short enough
// for the tip's place in the Manage window's status bar.
void TestPictures::tipsFile() {
  QFile File(QCoreApplication::applicationDirPath() + QStringLiteral("/tips.txt"));
  QVERIFY2(File.open(QIODevice::ReadOnly), qPrintable(File.fileName()));
  const QByteArray Data = File.readAll();
  QVERIFY(Data.endsWith('\n'));
  QVERIFY(!Data.endsWith("\n\n"));
  QVERIFY(!Data.contains('\r'));
  const std::optional<QStringList> Lines = ReadTipLines(File.fileName());
  QVERIFY(Lines);
  const QStringList& Tips = *Lines;
  QCOMPARE(Tips.size(), Data.count('\n'));
  QVERIFY(Tips.size() >= 30);

  // Status bar 630 wide: the tip starts right of panel 0 (100) and the bulb, and ends before the
  // "Next Tip" link (44 wide): 630 - 44 - 6 - (100 + 4 + 12 + 4) - 6.
  constexpr int TipWidth = 454;
  QFont TipFont(QStringLiteral("Tahoma"));
  TipFont.setPixelSize(11);
  const QFontMetrics Metrics(TipFont);
  for (const QString& Tip : Tips) {
    QVERIFY2(!Tip.trimmed().isEmpty(), "an empty line would show as an empty tip");
    QVERIFY2(Tip == Tip.trimmed(), qPrintable(Tip));
    for (QChar Character : Tip)
      QVERIFY2(Character.unicode() >= 32 && Character.unicode() < 127, qPrintable(Tip));
    QVERIFY2(Metrics.horizontalAdvance(Tip) <= TipWidth, qPrintable(Tip));
  }
}

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
