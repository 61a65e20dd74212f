#include "platform/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QThread>

#include "platform/LoginName.h"
#include "platform/SingleInstanceProtocol.h"
#include "platform/UserOnlyFolder.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstring>

using namespace Rendezvous;

namespace {

// How long a start waits for an instance that holds the lock but does not answer yet.
constexpr int StartingInstanceWaitMs = 10000;
// How long a start waits for the running instance to handle its announcement.
constexpr int AnswerWaitMs = 10000;
// How long a quit request waits for the running instance to save and end.
constexpr int EndWaitMs = 30000;
// How long a start waits to connect to an instance that listens.
constexpr int ConnectWaitMs = 1000;
// How long a command waits for its answer: commands queue, and each composes the desktop.
constexpr int CommandAnswerWaitMs = 60000;

QByteArray CommandLine(const QByteArray& Request, const QStringList& Arguments) {
  return Request +
         QJsonDocument(QJsonArray::fromStringList(Arguments)).toJson(QJsonDocument::Compact) + '\n';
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

TCommandAnswer EndedWhileApplying() {
  return Refusal(
      QStringLiteral("Tasklume ended while applying the command; check with `tasklume list`"));
}

// A command's answer from its reply: the instance's own, or what the instance's silence means.
TCommandAnswer AnswerOfReply(const QByteArray& Reply) {
  if (Reply.isEmpty())
    return Refusal(QStringLiteral("Tasklume runs but did not answer in time."));
  if (Reply == Taken)
    return Refusal(
        QStringLiteral("Tasklume did not finish the command in time; check with `tasklume list`."));
  return AnswerOfLine(Reply);
}

// A start's connection to the running instance's socket, made with the system's own calls: a
// command-line process then needs no network library. Every wait ends at its deadline.
class TRendezvousSocket {
public:
  enum class TRead { Line, Closed, TimedOut };

  TRendezvousSocket()
      : m_Handle(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {}
  ~TRendezvousSocket() {
    if (m_Handle >= 0)
      ::close(m_Handle);
  }
  TRendezvousSocket(const TRendezvousSocket&) = delete;
  TRendezvousSocket& operator=(const TRendezvousSocket&) = delete;

  // False when no one listens at Path. A listener whose queue is full is waited for inside the
  // system's connect: on a blocking socket Linux waits for room in the queue as long as the send
  // time limit allows, and then fails with EAGAIN.
  bool Connect(const QString& Path, const QDeadlineTimer& Deadline) {
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    const QByteArray Native = QFile::encodeName(Path);
    if (m_Handle < 0 || Native.size() >= qsizetype(sizeof Address.sun_path))
      return false;
    std::memcpy(Address.sun_path, Native.constData(), size_t(Native.size()));
    const int Flags = ::fcntl(m_Handle, F_GETFL);
    if (Flags < 0 || ::fcntl(m_Handle, F_SETFL, Flags & ~O_NONBLOCK) < 0)
      return false;
    bool Connected = false;
    while (!Deadline.hasExpired() && LimitSending(Deadline)) {
      if (::connect(m_Handle, reinterpret_cast<const sockaddr*>(&Address), sizeof Address) == 0) {
        Connected = true;
        break;
      }
      if (errno != EINTR)
        break;
    }
    // The reads and writes after it wait in poll, on a socket that never blocks.
    return ::fcntl(m_Handle, F_SETFL, Flags) == 0 && Connected;
  }

  // A blocking send, and connect with it, gives up once the deadline has passed; none: never.
  bool LimitSending(const QDeadlineTimer& Deadline) {
    timeval Limit{};
    if (!Deadline.isForever()) {
      const qint64 LeftMs = qMax<qint64>(1, Deadline.remainingTime());
      Limit.tv_sec = static_cast<time_t>(LeftMs / 1000);
      Limit.tv_usec = static_cast<suseconds_t>(LeftMs % 1000 * 1000);
    }
    return ::setsockopt(m_Handle, SOL_SOCKET, SO_SNDTIMEO, &Limit, sizeof Limit) == 0;
  }

  bool Write(QByteArrayView Data, const QDeadlineTimer& Deadline) {
    while (!Data.isEmpty()) {
      const ssize_t Sent = ::send(m_Handle, Data.data(), size_t(Data.size()), MSG_NOSIGNAL);
      if (Sent > 0)
        Data = Data.sliced(Sent);
      else if ((errno != EAGAIN && errno != EINTR) || !Wait(POLLOUT, Deadline))
        return false;
    }
    return true;
  }

  // One line, its line break included; what came after it waits for the next line.
  TRead ReadLine(QByteArray& Line, const QDeadlineTimer& Deadline) {
    char Buffer[4096];
    for (;;) {
      if (const qsizetype End = m_Received.indexOf('\n'); End >= 0) {
        Line = m_Received.first(End + 1);
        m_Received.remove(0, End + 1);
        return TRead::Line;
      }
      const ssize_t Got = ::recv(m_Handle, Buffer, sizeof Buffer, 0);
      if (Got > 0)
        m_Received.append(Buffer, Got);
      else if (Got == 0 || (errno != EAGAIN && errno != EINTR))
        return TRead::Closed;
      else if (!Wait(POLLIN, Deadline))
        return TRead::TimedOut;
    }
  }

private:
  bool Wait(short Events, const QDeadlineTimer& Deadline) {
    pollfd Poll{m_Handle, Events, 0};
    for (;;) {
      const int Ready = ::poll(&Poll, 1, int(std::min<qint64>(Deadline.remainingTime(), INT_MAX)));
      if (Ready > 0)
        return true;
      if (Ready == 0 || errno != EINTR)
        return false;
    }
  }

  int m_Handle;
  QByteArray m_Received;
};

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
  switch (TellOrLock(QuitRequest, AnswerWaitMs)) {
    case TOutcome::Locked:
      return TQuitResult::NotRunning;
    case TOutcome::TimedOut:
      return TQuitResult::Starting;  // it holds the lock and does not answer yet
    case TOutcome::Told:
    case TOutcome::Lost:
      break;
  }
  // The instance holds its lock until its process is gone, after it has saved.
  const QDeadlineTimer Deadline(EndWaitMs);
  while (!TryLock() && !Deadline.hasExpired())
    QThread::msleep(50);
  return TQuitResult::Ended;
}

std::optional<TCommandAnswer> TSingleInstance::SendCommand(const QStringList& Arguments) {
  QByteArray Reply;
  switch (
      TellOrLock(CommandLine(ConfirmedCommandRequest, Arguments), CommandAnswerWaitMs, &Reply)) {
    case TOutcome::Told:
      // An instance from before the confirmation ran nothing.
      if (Reply == Handled)
        return SendUnconfirmedCommand(Arguments);
      return AnswerOfReply(Reply);
    case TOutcome::Lost:
      return EndedWhileApplying();
    case TOutcome::Locked:
      return std::nullopt;
    case TOutcome::TimedOut:
      break;
  }
  return Refusal(QStringLiteral("Tasklume is busy; try again later."));
}

// Such an instance never confirms, so once the command is sent it may have been applied, and
// it is never given again.
std::optional<TCommandAnswer> TSingleInstance::SendUnconfirmedCommand(
    const QStringList& Arguments) {
  QByteArray Reply;
  switch (TellRunningInstance(ConnectWaitMs, CommandLine(CommandRequest, Arguments),
                              CommandAnswerWaitMs, &Reply)) {
    case TPartner::Told:
      return AnswerOfReply(Reply);
    case TPartner::Absent:
      return SendCommand(Arguments);  // it ended before this command reached it
    case TPartner::Vanished:
    case TPartner::Lost:
      break;
  }
  return EndedWhileApplying();
}

TSingleInstance::TOutcome TSingleInstance::TellOrLock(const QByteArray& Request,
                                                      int AnswerTimeoutMs, QByteArray* Reply) {
  QDeadlineTimer Deadline(StartingInstanceWaitMs);
  for (int FirstWaitMs = 2 * ConnectWaitMs;; FirstWaitMs = ConnectWaitMs) {
    switch (TellRunningInstance(FirstWaitMs, Request, AnswerTimeoutMs, Reply)) {
      case TPartner::Told:
        return TOutcome::Told;
      case TPartner::Lost:
        return TOutcome::Lost;
      case TPartner::Vanished:
        // It died or ended before it answered: the lock is free again, or about to be taken by
        // another start that needs time to answer; a command it did not take is given again.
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
  TRendezvousSocket Socket;
  if (!Socket.Connect(m_SocketPath, QDeadlineTimer(TimeoutMs)))
    return TPartner::Absent;
  // Someone answers: an instance runs. Wait until it has handled the announcement.
  const QDeadlineTimer Deadline(AnswerTimeoutMs);
  QByteArray Line;
  if (!Socket.Write(Request, Deadline))
    return TPartner::Vanished;
  TRendezvousSocket::TRead Read = Socket.ReadLine(Line, Deadline);
  const bool IsTaken = Read == TRendezvousSocket::TRead::Line && Line == Taken;
  if (IsTaken) {
    if (Reply)
      *Reply = Line;  // stands until the answer comes
    Read = Socket.ReadLine(Line, Deadline);
  }
  switch (Read) {
    case TRendezvousSocket::TRead::Line:
      if (Reply)
        *Reply = Line;
      return TPartner::Told;
    case TRendezvousSocket::TRead::TimedOut:
      return TPartner::Told;  // an instance too busy to answer in time still runs
    case TRendezvousSocket::TRead::Closed:
      break;
  }
  return IsTaken ? TPartner::Lost : TPartner::Vanished;
}

// Its meta-object beside it rather than among the layer's: a command-line process that links
// only this file then loads none of the libraries the other classes need.
#include "moc_SingleInstance.cpp"
