#include "common/SyncRunner.h"

#include <QCoreApplication>

#include "common/Globals.h"

TSyncRunner::TSyncRunner(const QString& Folder, const TSyncAccount& Account,
                         const TSyncTimes& Times, QObject* Parent)
    : QObject(Parent), m_Side(Folder), m_Engine(new TSyncEngine(m_OnThisThread, Folder)) {
  m_Engine->SetAccount(Account);
  m_Engine->moveToThread(&m_Thread);
  connect(&m_Thread, &QThread::finished, m_Engine, &QObject::deleteLater);
  connect(m_Engine, &TSyncEngine::CycleFinished, this, &TSyncRunner::Ended);
  m_AfterChange.setSingleShot(true);
  m_AfterChange.setInterval(Times.AfterChange);
  m_Interval.setInterval(Times.Interval);
  connect(&m_AfterChange, &QTimer::timeout, this, &TSyncRunner::RunNow);
  connect(&m_Interval, &QTimer::timeout, this, &TSyncRunner::RunNow);
  // Every change restarts the wait, so that a burst of edits is one cycle.
  connect(ToDoList.get(), &TToDoList::Changed, &m_AfterChange, qOverload<>(&QTimer::start));
  m_Thread.setObjectName(QStringLiteral("sync"));
  m_Thread.start();
}

// A cycle cut off here only repeats work at the next start. While the engine's thread ends, its
// calls on the list are served, so that neither thread waits for the other.
TSyncRunner::~TSyncRunner() {
  m_Thread.quit();
  while (!m_Thread.wait(QDeadlineTimer(20)))
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void TSyncRunner::Start() {
  m_Interval.start();
  FollowNetwork();
  RunNow();
}

void TSyncRunner::RunNow() {
  if (m_Running) {
    m_Pending = true;
    return;
  }
  m_Running = true;
  m_AfterChange.stop();
  emit CycleStarted();
  QMetaObject::invokeMethod(m_Engine, [Engine = m_Engine] { Engine->RunCycle(); });
}

void TSyncRunner::Ended(const TCycleResult& Result) {
  m_Running = false;
  emit CycleFinished(Result);
  if (std::exchange(m_Pending, false))
    RunNow();
}

void TSyncRunner::FollowNetwork() {
  if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
    return;
  connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
          [this](QNetworkInformation::Reachability Now) {
            if (Now == QNetworkInformation::Reachability::Online)
              RunNow();
          });
}
