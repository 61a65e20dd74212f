// The desktop picture on several monitors, and on a screen with a device pixel ratio above 1.
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QtTest>
#include <optional>

using namespace Qt::StringLiterals;

#include "PictureFixture.h"
#include "common/Composer.h"
#include "common/DesktopPicture.h"
#include "common/Globals.h"
#include "common/ListRenderer.h"
#include "common/Metrics.h"
#include "platform/KdeDesktop.h"
#include "platform/MutterDisplayConfig.h"
#include "support/WindowsValuesDesktop.h"

namespace {

const QColor Teal(0, 128, 128);  // the test desktop's colour, $808000
// As two_monitors.json has them: the primary on the right, away from the desktop's origin; the
// other one taller, so that a gap lies below the primary.
const QRect MainMonitor(800, 0, 800, 600);
const QRect SideMonitor(0, 0, 800, 700);

// Left half red, right half blue.
QImage TwoColourPicture() {
  QImage Picture(100, 60, QImage::Format_RGB32);
  Picture.fill(Qt::blue);
  QPainter(&Picture).fillRect(0, 0, 50, 60, Qt::red);
  return Picture;
}

// The picture centred on a monitor: red left of its centre, blue right of it.
bool ShowsCentredPicture(const QImage& Screen, const QRect& Monitor) {
  const QPoint Centre = Monitor.center() + QPoint(1, 1);
  return PixelColor(Screen, Centre.x() - 10, Centre.y()) == QColor(Qt::red) &&
         PixelColor(Screen, Centre.x() + 10, Centre.y()) == QColor(Qt::blue) &&
         PixelColor(Screen, Monitor.left() + 5, Monitor.top() + 5) == Teal;
}

// The pixels two pictures of one size differ in.
QRegion Differences(const QImage& A, const QImage& B) {
  QRegion Region;
  for (int Y = 0; Y < A.height(); ++Y)
    for (int X = 0; X < A.width(); ++X)
      if (A.pixel(X, Y) != B.pixel(X, Y))
        Region += QRect(X, Y, 1, 1);
  return Region;
}

// Sets each monitor on its own, and keeps what the monitors without the panel were handed.
class TEachMonitorDesktop : public TWindowsValuesDesktop {
public:
  QStringList OthersPictures;

  TMonitorLayout MonitorLayout(quint8) const override { return TMonitorLayout::EachMonitor; }
  void InstallComposedWallpaper(const QString& Path, const QImage& Picture,
                                const QString& UsersPicture, bool ActiveDesktop) override {
    OthersPictures << UsersPicture;
    TWindowsValuesDesktop::InstallComposedWallpaper(Path, Picture, UsersPicture, ActiveDesktop);
  }
};

// mutter's answer to GetCurrentState as gdbus printed it, from a headless gnome-shell.
QString MutterState(const QString& Name) {
  QFile File(QStringLiteral(TEST_DATA_DIR "/mutter_%1.txt").arg(Name));
  return File.open(QIODevice::ReadOnly) ? QString::fromUtf8(File.readAll()) : QString();
}

// Lays out its monitors itself, as GNOME's mutter does, whatever Qt's screens are.
class TOwnMonitorsDesktop : public TWindowsValuesDesktop {
public:
  std::optional<TDesktopMonitors> Shown;
  TMonitorLayout Layout = TMonitorLayout::EachMonitor;

  TMonitorLayout MonitorLayout(quint8) const override { return Layout; }
  std::optional<TDesktopMonitors> Monitors() const override { return Shown; }
};

}  // namespace

class TestMonitors : public QObject {
  Q_OBJECT

private slots:
  void init();
  void cleanup();

  void arrangeMonitors_data();
  void arrangeMonitors();
  void wallpaperOnEachMonitor();
  void panelStaysOnThePrimaryMonitor_data();
  void panelStaysOnThePrimaryMonitor();
  void eachMonitorLayoutComposesThePrimaryAlone();
  void otherMonitorsGetTheUsersPicture();
  void mutterMonitors_data();
  void mutterMonitors();
  void kdeMonitors_data();
  void kdeMonitors();
  void composedAtTheDesktopsMonitors_data();
  void composedAtTheDesktopsMonitors();

  void panelAtDevicePixels();
  void panelAtDevicePixelsStaysWhole_data();
  void panelAtDevicePixelsStaysWhole();

private:
  QImage ComposeWithAndWithoutList();
  TEachMonitorDesktop& UseEachMonitorDesktop();
  static QImage Composed() { return QImage(UserDir + QStringLiteral("tolistbk.bmp")); }

  std::optional<TPictureFixture> Fixture;
  TWindowsValuesDesktop* Desktop = nullptr;
  QImage Plain;  // the last composition without the list
};

void TestMonitors::init() {
  Fixture.emplace();
  auto Backend = std::make_unique<TWindowsValuesDesktop>();
  Desktop = Backend.get();
  SetDesktopBackend(std::move(Backend));
  const QString Path = Fixture->FilePath(QStringLiteral("red.png"));
  QVERIFY(TwoColourPicture().save(Path));
  Desktop->Values.insert(QStringLiteral("Wallpaper"), Path);
  Desktop->Values.insert(QStringLiteral("WallpaperStyle"), QStringLiteral("0"));
  Desktop->Values.insert(QStringLiteral("TileWallpaper"), QStringLiteral("0"));
  Settings->SetTransparency(100);
  Settings->SetDisplayList(false);
}

void TestMonitors::cleanup() {
  SetDesktopBackend(nullptr);
  Desktop = nullptr;
  Fixture.reset();
}

// A desktop that sets each monitor on its own, with the test desktop's values so far.
TEachMonitorDesktop& TestMonitors::UseEachMonitorDesktop() {
  auto Backend = std::make_unique<TEachMonitorDesktop>();
  Backend->Values = Desktop->Values;
  TEachMonitorDesktop& EachMonitor = *Backend;
  Desktop = Backend.get();
  SetDesktopBackend(std::move(Backend));
  return EachMonitor;
}

// Composes without the list, then with it; gives the one with it.
QImage TestMonitors::ComposeWithAndWithoutList() {
  Settings->SetDisplayList(false);
  ComposeDesktop();
  Plain = Composed();
  Settings->SetDisplayList(true);
  ComposeDesktop();
  return Composed();
}

void TestMonitors::arrangeMonitors_data() {
  QTest::addColumn<QList<QRect>>("Screens");
  QTest::addColumn<int>("Primary");
  QTest::addColumn<bool>("EachMonitor");
  QTest::addColumn<QSize>("Picture");
  QTest::addColumn<QList<QRect>>("Monitors");
  QTest::addColumn<QRect>("PrimaryArea");
  const QRect Left(0, 0, 800, 600), Right(800, 0, 1024, 768);
  QTest::newRow("one") << QList<QRect>{Left} << 0 << false << QSize(800, 600) << QList<QRect>{Left}
                       << Left;
  QTest::newRow("side by side, the second primary")
      << QList<QRect>{Left, Right} << 1 << false << QSize(1824, 768) << QList<QRect>{Left, Right}
      << Right;
  QTest::newRow("each monitor on its own")
      << QList<QRect>{Left, Right} << 1 << true << QSize(1024, 768)
      << QList<QRect>{QRect(0, 0, 1024, 768)} << QRect(0, 0, 1024, 768);
  // The root window starts at the desktop's origin, whether a monitor does or not.
  QTest::newRow("beside a gap") << QList<QRect>{QRect(100, 50, 640, 480)} << 0 << false
                                << QSize(640, 480) << QList<QRect>{QRect(0, 0, 640, 480)}
                                << QRect(0, 0, 640, 480);
  QTest::newRow("stacked, away from the origin")
      << QList<QRect>{QRect(100, 0, 640, 480), QRect(0, 480, 800, 600)} << 0 << false
      << QSize(800, 1080) << QList<QRect>{QRect(100, 0, 640, 480), QRect(0, 480, 800, 600)}
      << QRect(100, 0, 640, 480);
  QTest::newRow("left of the origin")
      << QList<QRect>{QRect(0, 0, 800, 600), QRect(-800, 0, 800, 600)} << 0 << false
      << QSize(1600, 600) << QList<QRect>{QRect(800, 0, 800, 600), QRect(0, 0, 800, 600)}
      << QRect(800, 0, 800, 600);
}

void TestMonitors::arrangeMonitors() {
  QFETCH(QList<QRect>, Screens);
  QFETCH(int, Primary);
  QFETCH(bool, EachMonitor);
  const TMonitorArea Area = ArrangeMonitors(
      Screens, Primary, EachMonitor ? TMonitorLayout::EachMonitor : TMonitorLayout::BoundingBox);
  QTEST(Area.Picture, "Picture");
  QTEST(Area.Monitors, "Monitors");
  QTEST(Area.Primary, "PrimaryArea");
  QVERIFY_THROWS_EXCEPTION(std::runtime_error, ArrangeMonitors({}, 0, TMonitorLayout::BoundingBox));
}

// As feh draws a centred picture on each head, with the desktop colour in the gap below the
// shorter monitor.
void TestMonitors::wallpaperOnEachMonitor() {
  QCOMPARE(QGuiApplication::screens().size(), 2);
  ComposeDesktop();
  const QImage Screen = Composed();
  QCOMPARE(Screen.size(), QSize(1600, 700));
  QVERIFY(ShowsCentredPicture(Screen, MainMonitor));
  QVERIFY(ShowsCentredPicture(Screen, SideMonitor));
  QCOMPARE(PixelColor(Screen, 1200, 650), Teal);
}

void TestMonitors::panelStaysOnThePrimaryMonitor_data() {
  QTest::addColumn<double>("X");
  QTest::addColumn<double>("Y");
  QTest::newRow("inside") << 0.25 << 0.25;
  QTest::newRow("past the edge towards the other monitor") << -0.1 << 0.1;
  QTest::newRow("down into the gap below") << 0.5 << 0.9;
}

// Placed by X and Y on the primary monitor and kept whole within it: never on the other monitor,
// never in the gap below the shorter one; a list taller than it fits its height.
void TestMonitors::panelStaysOnThePrimaryMonitor() {
  QFETCH(double, X);
  QFETCH(double, Y);
  for (int I = 0; I < 40; ++I)
    TPictureFixture::AddItem(QStringLiteral("Item %1").arg(I));
  Settings->SetX(X);
  Settings->SetY(Y);
  const QImage Shown = ComposeWithAndWithoutList();
  const QRect Panel = Differences(Plain, Shown).boundingRect();
  QImage Fitted;
  RenderList(Fitted, MainMonitor.size(), 1);
  QVERIFY(Fitted.height() <= 600);
  const int Left = qBound(0, RoundHalfEven(800 * X), 800 - Fitted.width());
  const int Top = qBound(0, RoundHalfEven(600 * Y), 600 - Fitted.height());
  QCOMPARE(Panel, QRect(MainMonitor.topLeft() + QPoint(Left, Top), Fitted.size()));
}

// A desktop that fits one picture to each monitor gets the primary's alone, panel and all.
void TestMonitors::eachMonitorLayoutComposesThePrimaryAlone() {
  UseEachMonitorDesktop();
  TPictureFixture::AddItem(QStringLiteral("Buy milk"));
  Settings->SetX(0.9);
  const QImage Shown = ComposeWithAndWithoutList();
  QCOMPARE(Shown.size(), MainMonitor.size());
  QVERIFY(ShowsCentredPicture(Plain, QRect(QPoint(0, 0), MainMonitor.size())));
  // 0.9 of the width would put the panel past the right edge: it ends there instead.
  QCOMPARE(Differences(Plain, Shown).boundingRect().right(), MainMonitor.width() - 1);
}

// The panel goes on the primary monitor alone: the desktop hands the others the user's own
// picture, also once it shows ours, whose first read took the user's for it.
void TestMonitors::otherMonitorsGetTheUsersPicture() {
  TEachMonitorDesktop& EachMonitor = UseEachMonitorDesktop();
  TPictureFixture::AddItem(QStringLiteral("Buy milk"));
  const QString Users = Desktop->Values.value(QStringLiteral("Wallpaper"));
  for (int Composition = 0; Composition < 2; ++Composition) {
    ComposeDesktop();
    QCOMPARE(Desktop->Installs.size(), Composition + 1);
    QCOMPARE(Desktop->Installs.constLast().Path, UserDir + QStringLiteral("tolistbk.bmp"));
    QCOMPARE(EachMonitor.OthersPictures, QStringList(Composition + 1, Users));
    Desktop->Values.insert(QStringLiteral("Wallpaper"), Desktop->Installs.constLast().Path);
  }
}

void TestMonitors::mutterMonitors_data() {
  QTest::addColumn<QString>("State");
  QTest::addColumn<QList<QRect>>("Screens");
  QTest::addColumn<int>("Primary");
  QTest::addColumn<double>("Scale");
  const QString Physical = MutterState(QStringLiteral("physical_2x"));
  QVERIFY(!Physical.isEmpty());
  // Qt on Wayland took 2048x1536 at a ratio of 2 here: a picture of four times the pixels.
  QTest::newRow("physical layout at 2x")
      << Physical << QList<QRect>{QRect(0, 0, 2048, 1536)} << 0 << 2.0;
  QTest::newRow("turned a quarter") << QString(Physical).replace(QStringLiteral("uint32 0, true"),
                                                                 QStringLiteral("uint32 1, true"))
                                    << QList<QRect>{QRect(0, 0, 1536, 2048)} << 0 << 2.0;
  // Qt named the smaller one primary; mutter's top bar is on the larger.
  QTest::newRow("two monitors, the larger primary")
      << MutterState(QStringLiteral("two_monitors"))
      << QList<QRect>{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1024, 768)} << 0 << 1.0;
  QTest::newRow("the second one primary")
      << MutterState(QStringLiteral("two_monitors"))
             .replace(QStringLiteral("uint32 0, true"), QStringLiteral("uint32 0, false"))
             .replace(QStringLiteral("0, false, [('Meta-0'"), QStringLiteral("0, true, [('Meta-0'"))
      << QList<QRect>{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1024, 768)} << 1 << 1.0;
  // Logical positions, each monitor at its own scale: all at the largest one.
  QTest::newRow("logical layout, 2x beside 1x")
      << MutterState(QStringLiteral("logical_mixed"))
      << QList<QRect>{QRect(0, 0, 2048, 1536), QRect(2048, 0, 2048, 1536)} << 0 << 2.0;
  QTest::newRow("not a state") << QStringLiteral("(uint32 2, [], [], @a{sv} {})") << QList<QRect>{}
                               << -1 << 0.0;
  QTest::newRow("damaged") << Physical.left(Physical.size() / 2) << QList<QRect>{} << -1 << 0.0;
}

void TestMonitors::mutterMonitors() {
  QFETCH(QString, State);
  QFETCH(QList<QRect>, Screens);
  QFETCH(int, Primary);
  QFETCH(double, Scale);
  const std::optional<TDesktopMonitors> Monitors = MutterMonitors(State);
  QCOMPARE(Monitors.has_value(), !Screens.isEmpty());
  if (!Monitors)
    return;
  QCOMPARE(Monitors->Screens, Screens);
  QCOMPARE(Monitors->Primary, Primary);
  QCOMPARE(Monitors->PrimaryScale, Scale);
}

void TestMonitors::kdeMonitors_data() {
  QTest::addColumn<QString>("Answer");
  QTest::addColumn<double>("Scale");
  QTest::addColumn<QList<QRect>>("Screens");
  // xrandr --setmonitor split the output in two for Qt; Plasma drew one desktop over both.
  QTest::newRow("one wide output")
      << u"[[0,0,2048,768]]"_s << 1.0 << QList<QRect>{QRect(0, 0, 2048, 768)};
  QTest::newRow("the primary on the right")
      << u"[[1024,0,1920,1080],[0,0,1024,768]]"_s << 1.0
      << QList<QRect>{QRect(1024, 0, 1920, 1080), QRect(0, 0, 1024, 768)};
  QTest::newRow("scaled by the session")
      << u"[[0,0,1024,768],[1024,0,512,384]]"_s << 2.0
      << QList<QRect>{QRect(0, 0, 2048, 1536), QRect(2048, 0, 1024, 768)};
  QTest::newRow("a shell that prints nothing") << QString() << 1.0 << QList<QRect>{};
  QTest::newRow("no screen") << u"[]"_s << 1.0 << QList<QRect>{};
  QTest::newRow("a screen of no size") << u"[[0,0,0,0]]"_s << 1.0 << QList<QRect>{};
  QTest::newRow("a refusal") << u"Widgets are locked"_s << 1.0 << QList<QRect>{};
}

void TestMonitors::kdeMonitors() {
  QFETCH(QString, Answer);
  QFETCH(double, Scale);
  QFETCH(QList<QRect>, Screens);
  const std::optional<TDesktopMonitors> Monitors = KdeMonitors(Answer, Scale);
  QCOMPARE(Monitors.has_value(), !Screens.isEmpty());
  if (!Monitors)
    return;
  QCOMPARE(Monitors->Screens, Screens);
  // Plasma numbers its primary screen 0.
  QCOMPARE(Monitors->Primary, 0);
  QCOMPARE(Monitors->PrimaryScale, Scale);
}

void TestMonitors::composedAtTheDesktopsMonitors_data() {
  QTest::addColumn<QString>("State");
  QTest::addColumn<bool>("Spanned");
  QTest::addColumn<QSize>("Picture");
  QTest::addColumn<QRect>("Primary");
  QTest::addColumn<double>("Scale");
  QTest::newRow("one monitor at 2x")
      << u"physical_2x"_s << false << QSize(2048, 1536) << QRect(0, 0, 2048, 1536) << 2.0;
  QTest::newRow("two monitors spanned")
      << u"two_monitors"_s << true << QSize(2944, 1080) << QRect(0, 0, 1920, 1080) << 1.0;
}

// Qt's screens here are two 800-pixel monitors at 1x; the desktop's own are what counts: the
// picture, the panel's place and its scale follow them.
void TestMonitors::composedAtTheDesktopsMonitors() {
  QFETCH(QString, State);
  QFETCH(bool, Spanned);
  QFETCH(QRect, Primary);
  QFETCH(double, Scale);
  auto Backend = std::make_unique<TOwnMonitorsDesktop>();
  Backend->Values = Desktop->Values;
  Backend->Shown = MutterMonitors(MutterState(State));
  Backend->Layout = Spanned ? TMonitorLayout::BoundingBox : TMonitorLayout::EachMonitor;
  Desktop = Backend.get();
  SetDesktopBackend(std::move(Backend));
  QCOMPARE(ScreenSize(), Primary.size());
  QCOMPARE(PanelScale(), Scale);
  TPictureFixture::AddItem(QStringLiteral("Buy milk"));
  Settings->SetX(0.5);
  Settings->SetY(0.25);
  const QImage Shown = ComposeWithAndWithoutList();
  QTEST(Shown.size(), "Picture");
  const QRect Panel = Differences(Plain, Shown).boundingRect();
  QCOMPARE(Panel.topLeft(), Primary.topLeft() + QPoint(Primary.width() / 2, Primary.height() / 4));
  QCOMPARE(Panel.width(), RoundHalfEven(Settings->ListWidth() * Scale));
}

// At a device pixel ratio of 2 the panel is drawn at device pixels, twice as large as pref.cfg
// says, and pref.cfg keeps what it held.
void TestMonitors::panelAtDevicePixels() {
  if (PanelScale() != 2.0)
    QSKIP("Needs QT_SCALE_FACTOR=2, as the test monitors_hidpi runs it.");
  QCOMPARE(ScreenSize(), QSize(1024, 768));
  TPictureFixture::AddItem(QStringLiteral("Buy milk"));
  Settings->SetX(0.25);
  Settings->SetY(0.25);
  const int Width = Settings->ListWidth();
  const QImage Shown = ComposeWithAndWithoutList();
  QCOMPARE(Shown.size(), QSize(1024, 768));
  QImage Single;
  RenderList(Single);
  const QRect Panel = Differences(Plain, Shown).boundingRect();
  QCOMPARE(Panel.topLeft(), QPoint(256, 192));
  QCOMPARE(Panel.width(), 2 * Width);
  QVERIFY2(
      qAbs(Panel.height() - 2 * Single.height()) <= 4,
      qPrintable(QStringLiteral("%1 at 2x, %2 at 1x").arg(Panel.height()).arg(Single.height())));
  Settings->Save();
  TSettings Stored(Settings->FileName());
  Stored.Load();
  QCOMPARE(Stored.ListWidth(), Width);
  QCOMPARE(Stored.BorderWidth(), Settings->BorderWidth());
  QCOMPARE(Stored.ItemFont().Height, Settings->ItemFont().Height);
}

void TestMonitors::panelAtDevicePixelsStaysWhole_data() {
  QTest::addColumn<double>("X");
  QTest::addColumn<double>("Y");
  QTest::newRow("near the bottom edge") << 0.25 << 0.9;
  QTest::newRow("near the right edge") << 0.9 << 0.25;
  QTest::newRow("near the bottom right corner") << 0.99 << 0.99;
}

// At 2x the panel grows to twice its size and is moved up and left as far as it must to stay
// whole on the screen; pref.cfg's fractions stay as they were.
void TestMonitors::panelAtDevicePixelsStaysWhole() {
  if (PanelScale() != 2.0)
    QSKIP("Needs QT_SCALE_FACTOR=2, as the test monitors_hidpi runs it.");
  QFETCH(double, X);
  QFETCH(double, Y);
  for (int I = 0; I < 6; ++I)
    TPictureFixture::AddItem(QStringLiteral("Item %1").arg(I)).Deadline = LastDay - I;
  Settings->SetX(X);
  Settings->SetY(Y);
  const QImage Shown = ComposeWithAndWithoutList();
  QImage Drawn;
  RenderList(Drawn, Shown.size(), 2);
  const QRect Panel = Differences(Plain, Shown).boundingRect();
  QCOMPARE(Panel.size(), Drawn.size());
  QVERIFY(Shown.rect().contains(Panel));
  QCOMPARE(Panel.bottomRight(), QPoint(qMin(RoundHalfEven(1024 * X) + Drawn.width(), 1024) - 1,
                                       qMin(RoundHalfEven(768 * Y) + Drawn.height(), 768) - 1));
  QCOMPARE(Settings->X(), X);
  QCOMPARE(Settings->Y(), Y);
}

QTEST_MAIN(TestMonitors)
#include "tst_monitors.moc"
