#include "platform/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include "platform/LoginName.h"
#include "platform/UserOnlyFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QByteArray Announcement = QByteArrayLiteral("second-instance\n");
const QByteArray QuitRequest = QByteArrayLiteral("quit\n");
const QByteArray Handled = QByteArrayLiteral("handled\n");
// A command: this word, then its arguments as a JSON array on the same line; the answer is one
// line of JSON.
const QByteArray CommandRequest = QByteArrayLiteral("command ");
// How long a start waits for an instance that holds the lock but does not answer yet.
constexpr int StartingInstanceWaitMs = 10000;
// How long a start waits for the running instance to handle its announcement.
constexpr int AnswerWaitMs = 10000;
// How long a quit request waits for the running instance to save and end.
constexpr int EndWaitMs = 30000;
// How long a command waits for its answer: commands queue, and each composes the desktop.
constexpr int CommandAnswerWaitMs = 60000;

QByteArray CommandLine(const QStringList& Arguments) {
  return CommandRequest +
         QJsonDocument(QJsonArray::fromStringList(Arguments)).toJson(QJsonDocument::Compact) + '\n';
}

QByteArray AnswerLine(const TCommandAnswer& Answer) {
  const QJsonObject Object{{QStringLiteral("status"), Answer.Status},
                           {QStringLiteral("output"), Answer.Output},
                           {QStringLiteral("error"), Answer.Error}};
  return QJsonDocument(Object).toJson(QJsonDocument::Compact) + '\n';
}

TCommandAnswer AnswerOfLine(const QByteArray& Line) {
  const QJsonObject Object = QJsonDocument::fromJson(Line).object();
  if (!Object.value(QStringLiteral("status")).isDouble())
    return {TCommandAnswer::Refused,
            {},
            QStringLiteral("Tasklume gave an answer that cannot be read.\n")};
  return {Object.value(QStringLiteral("status")).toInt(),
          Object.value(QStringLiteral("output")).toString(),
          Object.value(QStringLiteral("error")).toString()};
}

TCommandAnswer Refusal(const QString& Text) {
  return {TCommandAnswer::Refused, {}, Text + QLatin1Char('\n')};
}

// A folder that only this user can enter keeps other users from squatting on the names: the
// session's runtime folder, else one of the user's own in the shared temporary folder, else (when
// another user took that name first) one in the user's cache.
QString RendezvousFolder() {
  const QString Runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (Runtime.startsWith(QLatin1Char('/')) && TakeRuntimeFolder(Runtime))
    return Runtime + QLatin1Char('/');
  const QString Shared =
      QDir::tempPath() + QStringLiteral("/tasklume-") + QString::number(::geteuid());
  if (TakeRuntimeFolder(Shared))
    return Shared + QLatin1Char('/');
  const QString Cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                        QStringLiteral("/tasklume");
  return MakeUserOnlyFolder(Cache) ? Cache + QLatin1Char('/') : QString();
}

QString UserSuffix() {
  const QString Name = LoginName();
  return QLatin1Char('-') + (Name.isEmpty() ? QStringLiteral("default") : Name);
}

}  // namespace

TSingleInstance::TSingleInstance(const QString& SocketName, const QString& LockName,
                                 QObject* Parent)
    : QObject(Parent) {
  const QString Folder = RendezvousFolder();
  // With no folder to trust there is no rendezvous: this start runs as the only one.
  if (Folder.isEmpty())
    return;
  m_SocketPath = Folder + SocketName + UserSuffix();
  m_LockPath = Folder + LockName + UserSuffix() + QStringLiteral(".lock");
}

TSingleInstance::~TSingleInstance() {
  if (m_LockFile >= 0)
    ::close(m_LockFile);
}

bool TSingleInstance::TryLock() {
  if (m_LockFile < 0)
    m_LockFile =
        ::open(QFile::encodeName(m_LockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // Without a lock file there is nothing to guard the race with: carry on as the only start.
  return m_LockFile < 0 || ::flock(m_LockFile, LOCK_EX | LOCK_NB) == 0;
}

bool TSingleInstance::FindRunningInstance() {
  // Never two instances: a start that waited in vain for one to answer ends quietly.
  return TellOrLock(Announcement, AnswerWaitMs) != TOutcome::Locked;
}

TSingleInstance::TQuitResult TSingleInstance::QuitRunningInstance() {
  const QDeadlineTimer StartDeadline(StartingInstanceWaitMs);
  while (TellRunningInstance(2000, QuitRequest, AnswerWaitMs) == TPartner::Absent) {
    if (TryLock())
      return TQuitResult::NotRunning;
    // Another start holds the lock and does not answer yet: it is starting up.
    if (StartDeadline.hasExpired())
      return TQuitResult::Starting;
    QThread::msleep(50);
  }
  // The instance holds its lock until its process is gone, after it has saved.
  const QDeadlineTimer Deadline(EndWaitMs);
  while (!TryLock() && !Deadline.hasExpired())
    QThread::msleep(50);
  return TQuitResult::Ended;
}

std::optional<TCommandAnswer> TSingleInstance::SendCommand(const QStringList& Arguments) {
  QByteArray Reply;
  switch (TellOrLock(CommandLine(Arguments), CommandAnswerWaitMs, &Reply)) {
    case TOutcome::Told:
      if (Reply.isEmpty())
        return Refusal(QStringLiteral("Tasklume runs but did not answer in time."));
      return AnswerOfLine(Reply);
    case TOutcome::Locked:
      return std::nullopt;
    case TOutcome::TimedOut:
      break;
  }
  return Refusal(QStringLiteral("Tasklume is busy; try again later."));
}

TSingleInstance::TOutcome TSingleInstance::TellOrLock(const QByteArray& Request,
                                                      int AnswerTimeoutMs, QByteArray* Reply) {
  QDeadlineTimer Deadline(StartingInstanceWaitMs);
  for (int ConnectWaitMs = 2000;; ConnectWaitMs = 1000) {
    switch (TellRunningInstance(ConnectWaitMs, Request, AnswerTimeoutMs, Reply)) {
      case TPartner::Told:
        return TOutcome::Told;
      case TPartner::Vanished:
        // It died or ended before it answered: the lock is free again, or about to be taken by
        // another start that needs time to answer; a command may not have run, so it is given
        // again.
        Deadline = QDeadlineTimer(StartingInstanceWaitMs);
        break;
      case TPartner::Absent:
        break;
    }
    if (TryLock())
      return TOutcome::Locked;
    // An instance holds the lock and is still starting up, or a command works on the files.
    if (Deadline.hasExpired())
      return TOutcome::TimedOut;
    QThread::msleep(20);
  }
}

TSingleInstance::TPartner TSingleInstance::TellRunningInstance(int TimeoutMs,
                                                               const QByteArray& Request,
                                                               int AnswerTimeoutMs,
                                                               QByteArray* Reply) const {
  QLocalSocket Socket;
  Socket.connectToServer(m_SocketPath);
  if (!Socket.waitForConnected(TimeoutMs))
    return TPartner::Absent;
  // Someone answers: an instance runs. Wait until it has handled the announcement.
  Socket.write(Request);
  const QDeadlineTimer Deadline(AnswerTimeoutMs);
  while (!Socket.canReadLine() && Socket.state() == QLocalSocket::ConnectedState &&
         !Deadline.hasExpired())
    Socket.waitForReadyRead(int(Deadline.remainingTime()));
  if (Reply && Socket.canReadLine())
    *Reply = Socket.readLine();
  // An instance too busy to answer in time still runs.
  return Socket.canReadLine() || Socket.state() == QLocalSocket::ConnectedState
             ? TPartner::Told
             : TPartner::Vanished;
}

bool TSingleInstance::Listen() {
  m_Server = new QLocalServer(this);
  m_Server->setSocketOptions(QLocalServer::UserAccessOption);
  // Holding the lock proves that a socket left over here belongs to a dead instance.
  QLocalServer::removeServer(m_SocketPath);
  connect(m_Server, &QLocalServer::newConnection, this, &TSingleInstance::Answer);
  return m_Server->listen(m_SocketPath);
}

void TSingleInstance::SetCommandHandler(TCommandHandler Handler) {
  m_CommandHandler = std::move(Handler);
}

void TSingleInstance::Answer() {
  while (QLocalSocket* Socket = m_Server->nextPendingConnection()) {
    connect(Socket, &QLocalSocket::disconnected, Socket, &QObject::deleteLater);
    connect(Socket, &QLocalSocket::readyRead, this, [this, Socket] { Take(Socket); });
  }
}

void TSingleInstance::Take(QLocalSocket* Socket) {
  if (!Socket->canReadLine() || m_Waiting.contains(Socket))
    return;
  m_Waiting.append(Socket);
  HandleWaitingRequests();
}

void TSingleInstance::HandleWaitingRequests() {
  if (m_Handling)
    return;
  m_Handling = true;
  while (!m_Waiting.isEmpty()) {
    const QPointer<QLocalSocket> Socket = m_Waiting.takeFirst();
    if (!Socket)
      continue;
    const QByteArray Line = Socket->readLine();
    const QByteArray Reply = Handle(Line);
    // The requester may have given up meanwhile.
    if (!Socket)
      continue;
    Socket->write(Reply);
    Socket->flush();
    Socket->disconnectFromServer();
    if (Line == QuitRequest)
      emit QuitRequested();
  }
  m_Handling = false;
}

QByteArray TSingleInstance::Handle(const QByteArray& Line) {
  if (Line == Announcement)
    emit SecondInstance();
  if (!Line.startsWith(CommandRequest))
    return Handled;
  const QJsonArray Words = QJsonDocument::fromJson(Line.mid(CommandRequest.size())).array();
  QStringList Arguments;
  for (const QJsonValue& Word : Words)
    Arguments.append(Word.toString());
  if (!m_CommandHandler)
    return AnswerLine(Refusal(QStringLiteral("This Tasklume takes no commands.")));
  return AnswerLine(m_CommandHandler(Arguments));
}

// Its meta-object beside it rather than among the layer's: a command-line process that links
// only this file then loads none of the libraries the other classes need.
#include "moc_SingleInstance.cpp"
