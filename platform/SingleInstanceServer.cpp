#include <QJsonArray>
#include <QLocalServer>
#include <QLocalSocket>

#include "platform/SingleInstance.h"
#include "platform/SingleInstanceProtocol.h"

// The running instance's side of the rendezvous, apart from the side of a start, so that a
// command-line process never loads the network library it needs.

using namespace Rendezvous;

namespace {

// Where a command's words begin on its line, or -1 when the line is no command.
qsizetype CommandWordsStart(const QByteArray& Line) {
  if (Line.startsWith(ConfirmedCommandRequest))
    return ConfirmedCommandRequest.size();
  return Line.startsWith(CommandRequest) ? CommandRequest.size() : -1;
}

// The confirmation must have left this process before the command applies: a start that sees the
// connection end without it gives the command again. A requester that is gone gets no command
// applied for it.
bool ConfirmTaken(QLocalSocket& Socket) {
  Socket.write(Taken);
  Socket.flush();
  return Socket.state() == QLocalSocket::ConnectedState && Socket.bytesToWrite() == 0;
}

}  // namespace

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
    if (Line.startsWith(ConfirmedCommandRequest) && !ConfirmTaken(*Socket)) {
      Socket->abort();
      continue;
    }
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
  const qsizetype WordsStart = CommandWordsStart(Line);
  if (WordsStart < 0)
    return Handled;
  const QJsonArray Words = QJsonDocument::fromJson(Line.mid(WordsStart)).array();
  QStringList Arguments;
  for (const QJsonValue Word : Words)
    Arguments.append(Word.toString());
  if (!m_CommandHandler)
    return AnswerLine(Refusal(QStringLiteral("This Tasklume takes no commands.")));
  return AnswerLine(m_CommandHandler(Arguments));
}
