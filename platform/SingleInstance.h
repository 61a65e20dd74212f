#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

#include "platform/CommandAnswer.h"

class QLocalServer;
class QLocalSocket;

// One running instance per user. The running instance holds a lock file and serves a local
// socket; a later start connects, says so, waits until the running instance has handled it, and
// ends. The lock closes the race of two starts at the same moment; the system releases it when
// its holder dies, so a killed instance never blocks the next start, and a start that was
// waiting on it takes its place.
class TSingleInstance : public QObject {
  Q_OBJECT
public:
  // Rendezvous names: the socket's from the main window's caption, the lock's from the mutex.
  TSingleInstance(const QString& SocketName, const QString& LockName, QObject* Parent = nullptr);
  ~TSingleInstance() override;

  // True when another instance runs (and has been told of this start); otherwise this process
  // now holds the lock and should start up.
  bool FindRunningInstance();
  // What became of asking the running instance to end.
  enum class TQuitResult { Ended, NotRunning, Starting };
  // Asks the running instance to end as its Exit command ends it, and waits until it has ended.
  // An instance that is still starting up is waited for a while, until it answers.
  TQuitResult QuitRunningInstance();
  // Has the running instance run a command and returns its answer. Without a running instance
  // the answer is empty and this process holds the lock instead, so that no instance starts and
  // no other command runs until it ends: the caller may then work on the files itself. A command
  // the instance took is never given again, nor left to the caller: when the instance ends
  // before it answers, the answer says so.
  std::optional<TCommandAnswer> SendCommand(const QStringList& Arguments);
  // Starts answering later starts; false when the socket cannot be served.
  bool Listen();
  // Runs the commands that later starts send; without a handler they are refused.
  void SetCommandHandler(TCommandHandler Handler);

signals:
  // A later start announced itself; handled before that start is answered.
  void SecondInstance();
  // A later start asked this instance to end; answered before it ends.
  void QuitRequested();

private:
  // What became of telling the running instance: no one listened, it handled this start (or is
  // alive but busy), it went away before it answered, or it went away after it had taken the
  // command.
  enum class TPartner { Absent, Told, Vanished, Lost };
  // Tells the running instance Request; with none, takes the lock. Waits out an instance that
  // holds the lock but does not answer yet, and one that vanishes before it answers; one that
  // vanishes after it took the request is Lost.
  enum class TOutcome { Told, Locked, TimedOut, Lost };
  TOutcome TellOrLock(const QByteArray& Request, int AnswerTimeoutMs, QByteArray* Reply = nullptr);
  TPartner TellRunningInstance(int TimeoutMs, const QByteArray& Request, int AnswerTimeoutMs,
                               QByteArray* Reply = nullptr) const;
  std::optional<TCommandAnswer> SendUnconfirmedCommand(const QStringList& Arguments);
  bool TryLock();
  void Answer();
  void Take(QLocalSocket* Socket);
  void HandleWaitingRequests();
  QByteArray Handle(const QByteArray& Line);

  // Requests that arrived while one was handled: a command's composition may run the event
  // loop, and commands apply one after the other.
  QList<QPointer<QLocalSocket>> m_Waiting;
  bool m_Handling = false;
  TCommandHandler m_CommandHandler;

  QString m_SocketPath;
  QString m_LockPath;
  int m_LockFile = -1;
  QLocalServer* m_Server = nullptr;
};
