#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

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
  // Asks the running instance to end as its Exit command ends it, and waits until it has ended;
  // false when no instance answers.
  bool QuitRunningInstance();
  // Starts answering later starts; false when the socket cannot be served.
  bool Listen();

signals:
  // A later start announced itself; handled before that start is answered.
  void SecondInstance();
  // A later start asked this instance to end; answered before it ends.
  void QuitRequested();

private:
  // What became of telling the running instance: no one listened, it handled this start (or is
  // alive but busy), or it went away before it answered.
  enum class TPartner { Absent, Told, Vanished };
  TPartner TellRunningInstance(int TimeoutMs, const QByteArray& Request) const;
  bool TryLock();
  void Answer();

  QString m_SocketPath;
  QString m_LockPath;
  int m_LockFile = -1;
  QLocalServer* m_Server = nullptr;
};
