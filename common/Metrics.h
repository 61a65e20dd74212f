#pragma once

#include <QSize>
#include <QtGlobal>

// Pixels from fractions, and the screen the list goes on (Metrics.cpp).

// Nearest integer, exact halves to the even neighbour (the default floating-point rounding
// mode); values outside int, NaN included, are held at the nearest end.
int RoundHalfEven(double Value);
QSize ScreenSize();  // the primary monitor in device pixels; throws when there is none
// The primary monitor's scale, by which the panel's sizes grow on the screen; 1
// without a screen.
qreal PanelScale();
