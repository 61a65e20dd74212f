#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "common/Common.h"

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

QSize ScreenSize() {
  const QScreen* Screen = QGuiApplication::primaryScreen();
  if (!Screen)
    throw std::runtime_error("There is no screen to put the to-do list on.");
  return Screen->size() * Screen->devicePixelRatio();
}
