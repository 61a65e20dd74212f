#pragma once

#include <QColor>
#include <QFont>

#include "model/Class_Settings.h"

// A stored colour as a drawable colour: $00BBGGRR as it stands, a system colour value from the
// current palette.
QColor ResolveColor(TColor Color);

// A stored font as a drawable font (face, pixel size, style); its colour goes through ResolveColor.
QFont ResolveFont(const TFont& Font);
