#pragma once

#include <QTimer>
#include <QtTest>

#include "app/Form_Main.h"

// Once the composition the main object was asked for has run, if any.
inline void WaitForComposition(TFrmMain& Main) {
  const auto* Composition = Main.findChild<QTimer*>(QStringLiteral("CompositionTimer"));
  QVERIFY(Composition);
  QTRY_VERIFY(!Composition->isActive());
}

// A tick of the main object's refresh timer, and the composition it asked for.
inline void TickAndCompose(TFrmMain& Main) {
  Main.TimerTimer();
  WaitForComposition(Main);
}
