#include "platform/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include "platform/LoginName.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QByteArray Announcement = QByteArrayLiteral("second-instance\n");
const QByteArray Handled = QByteArrayLiteral("handled\n");
// How long a start waits for an instance that holds the lock but does not answer yet.
constexpr int StartingInstanceWaitMs = 10000;
// How long a start waits for the running instance to handle its announcement.
constexpr int AnswerWaitMs = 10000;

// The user's private runtime folder keeps other users from squatting on the names.
QString RendezvousFolder() {
  QString Folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (Folder.isEmpty())
    Folder = QDir::tempPath();
  QDir().mkpath(Folder);
  return Folder + QLatin1Char('/');
}

QString UserSuffix() {
  const QString Name = LoginName();
  return QLatin1Char('-') + (Name.isEmpty() ? QStringLiteral("default") : Name);
}

}  // namespace

TSingleInstance::TSingleInstance(const QString& SocketName, const QString& LockName, QObject* Parent)
    : QObject(Parent),
      m_SocketPath(RendezvousFolder() + SocketName + UserSuffix()),
      m_LockPath(RendezvousFolder() + LockName + UserSuffix() + QStringLiteral(".lock")) {}

TSingleInstance::~TSingleInstance() {
  if (m_LockFile >= 0)
    ::close(m_LockFile);
}

bool TSingleInstance::TryLock() {
  if (m_LockFile < 0)
    m_LockFile = ::open(QFile::encodeName(m_LockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // Without a lock file there is nothing to guard the race with: carry on as the only start.
  return m_LockFile < 0 || ::flock(m_LockFile, LOCK_EX | LOCK_NB) == 0;
}

bool TSingleInstance::FindRunningInstance() {
  if (TellRunningInstance(2000))
    return true;
  if (TryLock())
    return false;
  // Another start holds the lock and is still starting up: tell it once it answers.
  const QDeadlineTimer Deadline(StartingInstanceWaitMs);
  while (!Deadline.hasExpired()) {
    if (TellRunningInstance(1000))
      return true;
    if (TryLock())
      return false;  // it gave up or died before answering
    QThread::msleep(50);
  }
  return true;  // never two instances: this start ends quietly
}

bool TSingleInstance::TellRunningInstance(int TimeoutMs) const {
  QLocalSocket Socket;
  Socket.connectToServer(m_SocketPath);
  if (!Socket.waitForConnected(TimeoutMs))
    return false;
  // Someone answers: an instance runs. Wait until it has handled the announcement.
  Socket.write(Announcement);
  const QDeadlineTimer Deadline(AnswerWaitMs);
  while (!Socket.canReadLine() && Socket.state() == QLocalSocket::ConnectedState &&
         !Deadline.hasExpired())
    Socket.waitForReadyRead(int(Deadline.remainingTime()));
  return true;
}

bool TSingleInstance::Listen() {
  m_Server = new QLocalServer(this);
  m_Server->setSocketOptions(QLocalServer::UserAccessOption);
  // Holding the lock proves that a socket left over here belongs to a dead instance.
  QLocalServer::removeServer(m_SocketPath);
  connect(m_Server, &QLocalServer::newConnection, this, &TSingleInstance::Answer);
  return m_Server->listen(m_SocketPath);
}

void TSingleInstance::Answer() {
  while (QLocalSocket* Socket = m_Server->nextPendingConnection()) {
    connect(Socket, &QLocalSocket::disconnected, Socket, &QObject::deleteLater);
    connect(Socket, &QLocalSocket::readyRead, this, [this, Socket] {
      if (!Socket->canReadLine())
        return;
      const QByteArray Line = Socket->readLine();
      if (Line == Announcement)
        emit SecondInstance();
      Socket->write(Handled);
      Socket->flush();
      Socket->disconnectFromServer();
    });
  }
}
