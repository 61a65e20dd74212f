#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

#include "common/Composer.h"
#include "common/Metrics.h"
#include "platform/DesktopBackend.h"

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

// The monitors in device pixels: as the desktop lays them out where it says, else as Qt has them.
std::optional<TDesktopMonitors> KnownMonitors() {
  if (std::optional<TDesktopMonitors> Desktops = DesktopBackend().Monitors())
    return Desktops;
  const QList<QScreen*> Screens = QGuiApplication::screens();
  const qsizetype Primary = Screens.indexOf(QGuiApplication::primaryScreen());
  if (Primary < 0)
    return std::nullopt;
  TDesktopMonitors Monitors{{}, Primary, Screens[Primary]->devicePixelRatio()};
  for (const QScreen* Screen : Screens)
    Monitors.Screens.append(DeviceGeometry(*Screen));
  return Monitors;
}

TDesktopMonitors CurrentMonitors() {
  std::optional<TDesktopMonitors> Monitors = KnownMonitors();
  if (!Monitors || Monitors->Primary < 0 || Monitors->Primary >= Monitors->Screens.size())
    throw std::runtime_error(NoScreen);
  return *std::move(Monitors);
}

}  // namespace

QSize ScreenSize() {
  const TDesktopMonitors Monitors = CurrentMonitors();
  return Monitors.Screens[Monitors.Primary].size();
}

qreal PanelScale() {
  const std::optional<TDesktopMonitors> Monitors = KnownMonitors();
  const qreal Ratio = Monitors ? Monitors->PrimaryScale : 1;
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
  const TDesktopMonitors Monitors = CurrentMonitors();
  return ArrangeMonitors(Monitors.Screens, Monitors.Primary, Layout);
}
