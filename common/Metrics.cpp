#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "common/Common.h"
#include "common/Composer.h"

int RoundHalfEven(double Value) {
  if (std::isnan(Value))
    return 0;
  const double Rounded = std::nearbyint(Value);
  if (Rounded <= std::numeric_limits<int>::min())
    return std::numeric_limits<int>::min();
  if (Rounded >= std::numeric_limits<int>::max())
    return std::numeric_limits<int>::max();
  return static_cast<int>(Rounded);
}

namespace {

const char* const NoScreen = "There is no screen to put the to-do list on.";

// Qt 6 scales a screen's size to device-independent pixels but keeps its top-left corner in
// device pixels, so that screens of different ratios do not overlap.
QRect DeviceGeometry(const QScreen& Screen) {
  const QRect Geometry = Screen.geometry();
  return QRect(Geometry.topLeft(), Geometry.size() * Screen.devicePixelRatio());
}

}  // namespace

QSize ScreenSize() {
  const QScreen* Screen = QGuiApplication::primaryScreen();
  if (!Screen)
    throw std::runtime_error(NoScreen);
  return DeviceGeometry(*Screen).size();
}

qreal PanelScale() {
  const QScreen* Screen = QGuiApplication::primaryScreen();
  const qreal Ratio = Screen ? Screen->devicePixelRatio() : 1;
  // Beyond any screen made; a wild ratio from the environment must not blow the panel up.
  return std::isfinite(Ratio) && Ratio > 0 ? std::min<qreal>(Ratio, 8) : 1;
}

TMonitorArea ArrangeMonitors(const QList<QRect>& Screens, qsizetype Primary,
                             TMonitorLayout Layout) {
  if (Primary < 0 || Primary >= Screens.size())
    throw std::runtime_error(NoScreen);
  const QRect Main = Screens[Primary];
  if (Layout == TMonitorLayout::EachMonitor || Screens.size() == 1) {
    const QRect Whole(QPoint(0, 0), Main.size());
    return {Main.size(), {Whole}, Whole};
  }
  QRect Box = Main;
  for (const QRect& Screen : Screens)
    Box = Box.united(Screen);
  const QPoint Origin(std::min(0, Box.left()), std::min(0, Box.top()));
  TMonitorArea Area{QSize(Box.right() + 1 - Origin.x(), Box.bottom() + 1 - Origin.y()),
                    {},
                    Main.translated(-Origin)};
  for (const QRect& Screen : Screens)
    Area.Monitors.append(Screen.translated(-Origin));
  return Area;
}

TMonitorArea ScreenMonitors(TMonitorLayout Layout) {
  QList<QRect> Screens;
  for (const QScreen* Screen : QGuiApplication::screens())
    Screens.append(DeviceGeometry(*Screen));
  return ArrangeMonitors(
      Screens, QGuiApplication::screens().indexOf(QGuiApplication::primaryScreen()), Layout);
}
