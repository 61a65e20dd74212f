#pragma once

#include <QElapsedTimer>
#include <QTimer>

// How the user-interface thread answers: a zero timer fires on every pass of the event loop,
// and the longest gap between two passes is the longest the user would have waited.
class TInterfaceAnswers {
public:
  TInterfaceAnswers() {
    QObject::connect(&m_Pass, &QTimer::timeout, [this] {
      Longest = qMax(Longest, m_SincePass.restart());
      ++Passes;
    });
    m_SincePass.start();
    m_Pass.start(0);
  }

  int Passes = 0;
  qint64 Longest = 0;  // milliseconds

private:
  QTimer m_Pass;
  QElapsedTimer m_SincePass;
};
