// The real program on a private X server with two monitors, and at a device pixel ratio of 2.
#include <QtTest>

#include "E2eHarness.h"

using namespace Qt::StringLiterals;
using E2e::IsPanelBand;
using E2e::Wallpaper;

namespace {

const QSize Screen(1600, 700);
const QColor Black(0, 0, 0);  // feh's colour where no picture lies
// Two virtual monitors of RandR 1.5 on Xvfb's one output: the primary on the right, shorter than
// the other, so that a gap lies below it.
const QStringList LeftMonitor{u"--setmonitor"_s, u"LEFT"_s, u"800/211x700/185+0+0"_s, u"none"_s};
const QStringList RightMonitor{u"--setmonitor"_s, u"*RIGHT"_s, u"800/211x600/159+800+0"_s,
                               u"screen"_s};
// The panel's top-left corner at the default position (X 0.630597, Y 0.074627): on the right
// monitor, and on the whole screen as one monitor.
const QPoint CornerOnPrimary(800 + 504, 45);
const QPoint CornerOnWhole(1009, 52);

}  // namespace

class TestE2eMonitors : public QObject {
  Q_OBJECT

private slots:
  void init() {
    m_X = std::make_unique<TE2eHarness>();
    // The wallpaper is stretched by feh over each monitor on its own.
    QString Error;
    QVERIFY2(
        m_X->StartProgramWithTray(Screen,
                                  {u"--edge"_s, u"top"_s, u"--align"_s, u"left"_s, u"--widthtype"_s,
                                   u"pixel"_s, u"--width"_s, u"100"_s, u"--height"_s, u"24"_s},
                                  Error),
        qPrintable(Error));
    m_Environment = m_X->ProgramEnvironment();
    m_Program = m_X->Program();
  }

  void cleanup() { m_X.reset(); }

  void panelOnThePrimaryMonitor() {
    SetUpTwoMonitors();
    m_X->Start(m_Program, {}, m_Environment);
    QTRY_VERIFY_WITH_TIMEOUT(IsPanelBand(RootPixel(CornerOnPrimary + QPoint(20, 5))), 20000);
    const QImage Root = m_X->RootPixels();
    Root.save(QDir(QCoreApplication::applicationDirPath()).filePath(u"e2e-two-monitors.png"_s));
    // The wallpaper on each monitor, the desktop's colour in the gap below the primary.
    QCOMPARE(Root.pixelColor(400, 650), Wallpaper);
    QCOMPARE(Root.pixelColor(1000, 400), Wallpaper);
    QCOMPARE(Root.pixelColor(1200, 650), Black);
    QCOMPARE(Root.pixelColor(CornerOnPrimary + QPoint(-10, 10)), Wallpaper);
    // Nowhere else: not where the primary's place would be on the left monitor.
    QCOMPARE(Root.pixelColor(CornerOnPrimary + QPoint(20 - 800, 5)), Wallpaper);
  }

  // At the next X login ~/.fehbg alone draws the root, before the program runs: it shows the
  // picture as it was installed, not scaled onto each monitor.
  void fehbgShowsTheInstalledPicture() {
    SetUpTwoMonitors();
    QProcess* Program = m_X->Start(m_Program, {}, m_Environment);
    QTRY_VERIFY_WITH_TIMEOUT(IsPanelBand(RootPixel(CornerOnPrimary + QPoint(20, 5))), 20000);
    const QImage Installed = m_X->RootPixels();
    Program->kill();
    QVERIFY(Program->waitForFinished());
    QCOMPARE(m_X->Run(u"sh"_s, {m_X->Home() + u"/.fehbg"_s}, m_Environment, 15000, nullptr), 0);
    const QImage Restored = m_X->RootPixels();
    for (const QPoint& Point : {CornerOnPrimary + QPoint(20, 5), QPoint(400, 650),
                                QPoint(1200, 650), CornerOnPrimary + QPoint(20 - 800, 5)})
      QCOMPARE(Restored.pixelColor(Point), Installed.pixelColor(Point));
  }

  // Monitors added, moved and removed while the program runs: the next tick composes for them.
  void recomposedAfterMonitorsChange() {
    m_X->Start(m_Program, {}, m_Environment);
    QTRY_VERIFY_WITH_TIMEOUT(IsPanelBand(RootPixel(CornerOnWhole + QPoint(20, 5))), 20000);
    SetUpTwoMonitors();
    QTRY_VERIFY_WITH_TIMEOUT(IsPanelBand(RootPixel(CornerOnPrimary + QPoint(20, 5))), 15000);
    QCOMPARE(RootPixel(CornerOnWhole + QPoint(20, 5)), Wallpaper);
    // The primary moved 100 pixels down: the panel goes with it. Xvfb's RandR refuses to redefine
    // a monitor in place, so it is taken away and set again.
    QStringList Moved = RightMonitor;
    Moved[2] = u"800/211x600/159+800+100"_s;
    QCOMPARE(m_X->Run(u"xrandr"_s, {u"--delmonitor"_s, u"RIGHT"_s}, m_Environment, 15000, nullptr),
             0);
    QCOMPARE(m_X->Run(u"xrandr"_s, Moved, m_Environment, 15000, nullptr), 0);
    QTRY_VERIFY_WITH_TIMEOUT(IsPanelBand(RootPixel(CornerOnPrimary + QPoint(20, 105))), 15000);
    QCOMPARE(RootPixel(CornerOnPrimary + QPoint(20, 5)), Black);
    QCOMPARE(m_X->Run(u"xrandr"_s, {u"--delmonitor"_s, u"LEFT"_s}, m_Environment, 15000, nullptr),
             0);
    QCOMPARE(m_X->Run(u"xrandr"_s, {u"--delmonitor"_s, u"RIGHT"_s}, m_Environment, 15000, nullptr),
             0);
    QTRY_VERIFY_WITH_TIMEOUT(IsPanelBand(RootPixel(CornerOnWhole + QPoint(20, 5))), 15000);
    QCOMPARE(RootPixel(CornerOnPrimary + QPoint(20, 5)), Wallpaper);
  }

  // At a device pixel ratio of 2 the panel is twice its size in the screen's pixels.
  void panelAtTwiceTheDensity() {
    m_Environment.insert(u"QT_SCALE_FACTOR"_s, u"2"_s);
    m_X->Start(m_Program, {}, m_Environment);
    QTRY_VERIFY_WITH_TIMEOUT(IsPanelBand(RootPixel(CornerOnWhole + QPoint(20, 5))), 20000);
    const QImage Root = m_X->RootPixels();
    Root.save(QDir(QCoreApplication::applicationDirPath()).filePath(u"e2e-density-2.png"_s));
    // The list is 270 pixels wide in pref.cfg: 540 on the screen.
    QVERIFY(IsPanelBand(Root.pixelColor(CornerOnWhole + QPoint(535, 5))));
    QCOMPARE(Root.pixelColor(CornerOnWhole + QPoint(545, 5)), Wallpaper);
    int Band = 0;
    while (IsPanelBand(Root.pixelColor(CornerOnWhole + QPoint(5, Band))))
      ++Band;
    QVERIFY2(Band >= 40, qPrintable(QString::number(Band)));
  }

private:
  void SetUpTwoMonitors() {
    QCOMPARE(m_X->Run(u"xrandr"_s, LeftMonitor, m_Environment, 15000, nullptr), 0);
    QCOMPARE(m_X->Run(u"xrandr"_s, RightMonitor, m_Environment, 15000, nullptr), 0);
  }
  QColor RootPixel(const QPoint& Point) const { return m_X->RootPixels().pixelColor(Point); }

  std::unique_ptr<TE2eHarness> m_X;
  QProcessEnvironment m_Environment;
  QString m_Program;
};

QTEST_GUILESS_MAIN(TestE2eMonitors)
#include "tst_e2e_monitors.moc"
