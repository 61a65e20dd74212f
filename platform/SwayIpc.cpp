#include "platform/SwayIpc.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QTimer>
#include <cstring>
#include <optional>

#include "platform/DesktopTool.h"

namespace {
// Every message, either way: the magic, the payload's length and the message's type, both in
// the machine's own byte order.
constexpr char Magic[] = {'i', '3', '-', 'i', 'p', 'c'};
constexpr qsizetype HeaderSize = sizeof(Magic) + 2 * sizeof(quint32);
// sway answers with its outputs or a command's results; an answer beyond this is no sway's.
constexpr quint32 MaxPayload = 16 * 1024 * 1024;

QByteArray Message(TSwayRequest Request, const QByteArray& Payload) {
  const quint32 Fields[] = {static_cast<quint32>(Payload.size()), static_cast<quint32>(Request)};
  QByteArray Data(Magic, sizeof(Magic));
  Data.append(reinterpret_cast<const char*>(Fields), sizeof(Fields));
  return Data + Payload;
}

quint32 FieldAt(const QByteArray& Header, qsizetype Index) {
  quint32 Value = 0;
  std::memcpy(&Value, Header.constData() + sizeof(Magic) + Index * sizeof(quint32), sizeof(Value));
  return Value;
}

// Reads until Data holds Size bytes; false when the socket ends or the time is up first.
bool ReadUpTo(QLocalSocket& Socket, QByteArray& Data, qsizetype Size, const QDeadlineTimer& Until) {
  while (Data.size() < Size) {
    if (Socket.bytesAvailable() == 0 &&
        !Socket.waitForReadyRead(static_cast<int>(Until.remainingTime())))
      return false;
    Data += Socket.read(Size - Data.size());
  }
  return true;
}

// A command's answer lists each part's result; the first refused part says why.
QString RefusedPart(const QByteArray& Payload) {
  const QJsonDocument Results = QJsonDocument::fromJson(Payload);
  if (!Results.isArray())
    return QStringLiteral("sway gave no result for the command");
  for (const QJsonValue Result : Results.array())
    if (!Result.toObject().value(u"success").toBool()) {
      const QString Said = Result.toObject().value(u"error").toString();
      return Said.isEmpty() ? QStringLiteral("sway refused the command")
                            : QStringLiteral("sway: ") + Said;
    }
  return {};
}

QString NoAnswerAt(const QString& Path) {
  return QStringLiteral("no sway answers at %1").arg(Path);
}

QString NoAnswerInTime() {
  return QStringLiteral("sway did not answer within %1 seconds").arg(DesktopToolTimeoutMs / 1000);
}

QString ClosedEarly() { return QStringLiteral("sway closed its socket before it answered"); }

QString NotSways() { return QStringLiteral("its socket gave an answer that is not sway's"); }

TSwayReply ReplyOf(TSwayRequest Request, const QByteArray& Payload, const QString& Error) {
  TSwayReply Reply{false, Payload, Error};
  if (Reply.Error.isEmpty() && Request == TSwayRequest::RunCommand)
    Reply.Error = RefusedPart(Reply.Payload);
  Reply.Ok = Reply.Error.isEmpty();
  return Reply;
}

// The payload once Received holds a whole answer; none while it is still coming, or with Error
// set where what came is no answer of sway's.
std::optional<QByteArray> WholeAnswer(const QByteArray& Received, QString& Error) {
  if (Received.size() < HeaderSize)
    return std::nullopt;
  if (!Received.startsWith(QByteArrayView(Magic, sizeof(Magic))) ||
      FieldAt(Received, 0) > MaxPayload) {
    Error = NotSways();
    return std::nullopt;
  }
  if (Received.size() < HeaderSize + qsizetype(FieldAt(Received, 0)))
    return std::nullopt;
  return Received.mid(HeaderSize, FieldAt(Received, 0));
}

// One request followed through its socket's signals; it deletes itself once it reported.
class TSwayExchange : public QObject {
public:
  TSwayExchange(TSwayRequest Request, QObject* Context, std::function<void(const TSwayReply&)> Done)
      : QObject(Context), m_Request(Request), m_Done(std::move(Done)) {
    connect(&m_Socket, &QLocalSocket::readyRead, this, &TSwayExchange::Received);
    connect(&m_Socket, &QLocalSocket::disconnected, this, [this] { Report({}, ClosedEarly()); });
    connect(&m_Socket, &QLocalSocket::errorOccurred, this, [this] {
      if (m_Socket.state() != QLocalSocket::ConnectedState)
        Report({}, m_Connected ? ClosedEarly() : NoAnswerAt(m_Path));
    });
    connect(&m_Socket, &QLocalSocket::connected, this, [this] {
      m_Connected = true;
      m_Socket.write(m_Message);
    });
    m_Limit.setSingleShot(true);
    connect(&m_Limit, &QTimer::timeout, this, [this] { Report({}, NoAnswerInTime()); });
  }

  // Ended with its context before sway answered: the socket, which closes after this body,
  // reports to no one.
  ~TSwayExchange() override { m_Socket.disconnect(this); }
  TSwayExchange(const TSwayExchange&) = delete;
  TSwayExchange& operator=(const TSwayExchange&) = delete;

  void Start(const QString& Path, const QByteArray& Message) {
    m_Path = Path;
    m_Message = Message;
    m_Limit.start(DesktopToolTimeoutMs);
    m_Socket.connectToServer(Path);
  }

private:
  void Received() {
    m_Answer += m_Socket.readAll();
    QString Error;
    const std::optional<QByteArray> Payload = WholeAnswer(m_Answer, Error);
    if (Payload || !Error.isEmpty())
      Report(Payload.value_or(QByteArray()), Error);
  }
  void Report(const QByteArray& Payload, const QString& Error) {
    if (m_Reported)
      return;
    m_Reported = true;
    m_Limit.stop();
    m_Socket.disconnect(this);
    deleteLater();
    // The callback may end Context, and this exchange with it.
    const auto Done = std::move(m_Done);
    Done(ReplyOf(m_Request, Payload, Error));
  }

  TSwayRequest m_Request;
  std::function<void(const TSwayReply&)> m_Done;
  QLocalSocket m_Socket;
  QTimer m_Limit;
  QString m_Path;
  QByteArray m_Message;
  QByteArray m_Answer;
  bool m_Connected = false;
  bool m_Reported = false;
};

// The answer's payload, after its header; empty with Error set when none came.
QByteArray Exchange(const QString& Path, const QByteArray& Request, QString& Error) {
  const QDeadlineTimer Until(DesktopToolTimeoutMs);
  QLocalSocket Socket;
  Socket.connectToServer(Path);
  const auto Left = [&Until] { return static_cast<int>(Until.remainingTime()); };
  if (!Socket.waitForConnected(Left())) {
    Error = NoAnswerAt(Path);
    return {};
  }
  QByteArray Header, Payload;
  Socket.write(Request);
  const bool Answered =
      Socket.waitForBytesWritten(Left()) && ReadUpTo(Socket, Header, HeaderSize, Until) &&
      Header.startsWith(QByteArrayView(Magic, sizeof(Magic))) && FieldAt(Header, 0) <= MaxPayload &&
      ReadUpTo(Socket, Payload, FieldAt(Header, 0), Until);
  if (Answered)
    return Payload;
  if (Until.hasExpired())
    Error = NoAnswerInTime();
  else if (Socket.state() != QLocalSocket::ConnectedState)
    Error = ClosedEarly();
  else
    Error = NotSways();
  return {};
}

QString NoSocket() { return QStringLiteral("SWAYSOCK names no socket of sway's"); }
}  // namespace

TSwayReply AskSway(TSwayRequest Request, const QByteArray& Payload) {
  const QString Path = qEnvironmentVariable("SWAYSOCK");
  if (Path.isEmpty())
    return ReplyOf(Request, {}, NoSocket());
  QString Error;
  const QByteArray Answer = Exchange(Path, Message(Request, Payload), Error);
  return ReplyOf(Request, Answer, Error);
}

void AskSwayLater(TSwayRequest Request, const QByteArray& Payload, QObject* Context,
                  std::function<void(const TSwayReply&)> Done) {
  const QString Path = qEnvironmentVariable("SWAYSOCK");
  if (Path.isEmpty()) {
    // Told from the event loop, as every other outcome is.
    QTimer::singleShot(
        0, Context, [Request, Done = std::move(Done)] { Done(ReplyOf(Request, {}, NoSocket())); });
    return;
  }
  auto* Exchange = new TSwayExchange(Request, Context, std::move(Done));
  Exchange->Start(Path, Message(Request, Payload));
}
