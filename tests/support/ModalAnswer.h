#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <utility>

// How long a dialog may take to show before its answer gives up; dialogs show within
// milliseconds, a sanitizer build included.
constexpr int ModalAnswerTimeoutMs = 10000;

// The test function and data row that is running now.
inline QByteArray RunningTest() {
  return QByteArray(QTest::currentTestFunction()) + '(' + QTest::currentDataTag() + ')';
}

// Answers the next modal dialog once it is up: Answer receives the dialog and clicks one of its
// real buttons (or presses a key on it). The wait polls from the event loop the dialog runs.
// It belongs to the test that set it up: it fails that test when no dialog shows in time, and
// it never answers (or touches the captures of) a later test's dialog.
inline void WhenModalShows(const std::function<void(QWidget*)>& Answer,
                           int TimeoutMs = ModalAnswerTimeoutMs) {
  auto* Poll = new QTimer(qApp);
  Poll->setInterval(10);
  const auto Check = [Poll, Answer, Test = RunningTest(), Deadline = QDeadlineTimer(TimeoutMs)] {
    const auto Stop = [Poll] {
      Poll->stop();
      Poll->deleteLater();
    };
    if (RunningTest() != Test) {
      qWarning("%s ended before the dialog it was to answer showed", Test.constData());
      return Stop();
    }
    QWidget* Modal = QApplication::activeModalWidget();
    if (Modal && Modal->isVisible()) {
      Stop();
      return Answer(Modal);
    }
    if (Deadline.hasExpired()) {
      Stop();
      QTest::qFail("No dialog showed to be answered", __FILE__, __LINE__);
    }
  };
  QObject::connect(Poll, &QTimer::timeout, qApp, Check);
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

// A modal dialog that no test answers would hold its test in the dialog's event loop until
// CTest's limit: once it has stayed up as long as an answer may take to come, the watch fails
// the running test, naming the dialog, and closes it so that the test goes on.
class TUnansweredModalWatch : public QObject {
public:
  explicit TUnansweredModalWatch(QObject* Parent) : QObject(Parent) {
    m_Poll.setInterval(100);
    connect(&m_Poll, &QTimer::timeout, this, &TUnansweredModalWatch::Check);
    m_Poll.start();
  }

private:
  static QString Description(QWidget* Modal) {
    const auto* Box = qobject_cast<QMessageBox*>(Modal);
    const QString Text = Box ? Box->text() : Modal->windowTitle();
    return QString::fromLatin1(Modal->metaObject()->className()) + QStringLiteral(" \"") + Text +
           QLatin1Char('"');
  }

  void Check() {
    QWidget* Modal = qobject_cast<QApplication*>(QCoreApplication::instance())
                         ? QApplication::activeModalWidget()
                         : nullptr;
    if (!Modal || !Modal->isVisible()) {
      m_Modal = nullptr;
      return;
    }
    if (Modal != m_Modal) {
      m_Modal = Modal;
      m_Since.start();
      return;
    }
    if (m_Since.elapsed() < ModalAnswerTimeoutMs)
      return;
    m_Modal = nullptr;
    const QByteArray What = Description(Modal).toUtf8();
    if (auto* Dialog = qobject_cast<QDialog*>(Modal))
      Dialog->reject();
    else
      Modal->close();
    QTest::qFail(("A dialog no test answered stayed open: " + What).constData(), __FILE__,
                 __LINE__);
  }

  QPointer<QWidget> m_Modal;
  QElapsedTimer m_Since;
  QTimer m_Poll;
};

// Every test that answers dialogs has the watch, from its application's start.
inline void StartUnansweredModalWatch() {
  static bool Started = false;
  if (!std::exchange(Started, true))
    new TUnansweredModalWatch(QCoreApplication::instance());
}
Q_COREAPP_STARTUP_FUNCTION(StartUnansweredModalWatch)
