#pragma once

#include <QColor>

#include "model/Class_Settings.h"

// Desktop colours are $00BBGGRR values, as the rest of the program keeps them.
inline TColor ToDesktopColor(const QColor& Color) {
  return TColor(Color.red() | (Color.green() << 8) | (Color.blue() << 16));
}

inline QColor FromDesktopColor(TColor Color) {
  return QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}
