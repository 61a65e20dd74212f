#pragma once

#include <QNetworkInformation>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <chrono>

#include "common/ListSyncSide.h"
#include "sync/SyncEngine.h"
#include "sync/ThreadedLocalSide.h"

// When the runner starts a cycle besides at its start and on demand.
struct TSyncTimes {
  std::chrono::milliseconds AfterChange = std::chrono::seconds(5);  // quiet after a local change
  std::chrono::milliseconds Interval = std::chrono::minutes(5);
};

// Keeps the program's list in step with a task list: the engine works on a thread of its own and
// changes the list on this one, through the list commands' saving. A cycle runs at Start, on
// RunNow, a while after the list last changed, every interval and when the network comes back;
// never two at once: one asked for meanwhile follows the one that runs. Lives on the thread of
// ToDoList, and no longer than it.
class TSyncRunner : public QObject {
  Q_OBJECT
public:
  TSyncRunner(const QString& Folder, const TSyncAccount& Account, const TSyncTimes& Times,
              QObject* Parent = nullptr);
  ~TSyncRunner() override;

  void Start();
  void RunNow();
  bool IsRunning() const { return m_Running; }

signals:
  void CycleStarted();
  void CycleFinished(const TCycleResult& Result);

private:
  void Ended(const TCycleResult& Result);
  void FollowNetwork();

  TListSyncSide m_Side;
  TThreadedLocalSide m_OnThisThread{m_Side, this};
  QThread m_Thread;
  TSyncEngine* m_Engine;  // on m_Thread, freed as it ends
  QTimer m_AfterChange;
  QTimer m_Interval;
  bool m_Running = false;
  bool m_Pending = false;
};
