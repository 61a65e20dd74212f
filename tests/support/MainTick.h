#pragma once

#include <QTimer>
#include <QtTest>

#include "app/Form_Main.h"
#include "common/CompositionScheduler.h"

// Once every composition asked for so far has reached the desktop, or failed.
inline void WaitForComposition() { QTRY_VERIFY(!CompositionScheduler().IsBusy()); }

// A tick of the main object's refresh timer, and the composition it asked for.
inline void TickAndCompose(TFrmMain& Main) {
  Main.TimerTimer();
  WaitForComposition();
}
