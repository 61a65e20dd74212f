#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>
#include <functional>

// Answers the next modal dialog once it is up: Answer receives the dialog and clicks one of its
// real buttons (or presses a key on it). The wait polls from the event loop the dialog runs.
inline void WhenModalShows(std::function<void(QWidget*)> Answer) {
  auto* Poll = new QTimer(qApp);
  Poll->setInterval(10);
  QObject::connect(Poll, &QTimer::timeout, qApp, [Poll, Answer] {
    QWidget* Modal = QApplication::activeModalWidget();
    if (!Modal || !Modal->isVisible())
      return;
    Poll->stop();
    Poll->deleteLater();
    Answer(Modal);
  });
  Poll->start();
}

// Clicks the message box button with the given role.
inline void ClickMessageBoxButton(QMessageBox::StandardButton Which) {
  WhenModalShows([Which](QWidget* Modal) {
    auto* Box = qobject_cast<QMessageBox*>(Modal);
    QVERIFY(Box);
    QAbstractButton* Button = Box->button(Which);
    QVERIFY(Button);
    QTest::mouseClick(Button, Qt::LeftButton);
  });
}

// Runs a real event loop (one that blocks when idle, unlike QTest::qWait) until Condition holds.
inline bool RunLoopUntil(const std::function<bool()>& Condition, int TimeoutMs = 5000) {
  QEventLoop Loop;
  QTimer Check;
  QObject::connect(&Check, &QTimer::timeout, &Loop, [&] {
    if (Condition())
      Loop.quit();
  });
  QTimer::singleShot(TimeoutMs, &Loop, &QEventLoop::quit);
  Check.start(10);
  Loop.exec();
  return Condition();
}
