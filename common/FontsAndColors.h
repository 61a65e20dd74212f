#pragma once

#include <QColor>
#include <QFont>

#include "model/Class_Settings.h"

// A stored colour as a drawable colour: $00BBGGRR as it stands, a system colour value from the
// current palette.
QColor ResolveColor(TColor Color);

// A stored font as a drawable font (face, pixel size, style); its colour goes through ResolveColor.
QFont ResolveFont(const TFont& Font);

// Sizes from pref.cfg may be anything a hand or an older copy wrote. Drawing uses them bounded,
// far beyond what the settings window offers, so that no stored value can exhaust memory or
// overflow; the stored values themselves stay as they are.
int BoundedListWidth(int Width);  // 0 to 8192, the width of an 8K screen
int BoundedSpacing(int Pixels);   // 0 to 500: border width, item and line spacing
