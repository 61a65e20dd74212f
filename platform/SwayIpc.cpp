#include "platform/SwayIpc.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <cstring>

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

// The answer's payload, after its header; empty with Error set when none came.
QByteArray Exchange(const QString& Path, const QByteArray& Request, QString& Error) {
  const QDeadlineTimer Until(DesktopToolTimeoutMs);
  QLocalSocket Socket;
  Socket.connectToServer(Path);
  const auto Left = [&Until] { return static_cast<int>(Until.remainingTime()); };
  if (!Socket.waitForConnected(Left())) {
    Error = QStringLiteral("no sway answers at %1").arg(Path);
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
    Error =
        QStringLiteral("sway did not answer within %1 seconds").arg(DesktopToolTimeoutMs / 1000);
  else if (Socket.state() != QLocalSocket::ConnectedState)
    Error = QStringLiteral("sway closed its socket before it answered");
  else
    Error = QStringLiteral("its socket gave an answer that is not sway's");
  return {};
}
}  // namespace

TSwayReply AskSway(TSwayRequest Request, const QByteArray& Payload) {
  TSwayReply Reply;
  const QString Path = qEnvironmentVariable("SWAYSOCK");
  if (Path.isEmpty()) {
    Reply.Error = QStringLiteral("SWAYSOCK names no socket of sway's");
    return Reply;
  }
  Reply.Payload = Exchange(Path, Message(Request, Payload), Reply.Error);
  if (Reply.Error.isEmpty() && Request == TSwayRequest::RunCommand)
    Reply.Error = RefusedPart(Reply.Payload);
  Reply.Ok = Reply.Error.isEmpty();
  return Reply;
}
