#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

// Stands in for sway's IPC socket where sway cannot run (it refuses root, as CI runs): answers
// each request in sway's binary protocol with what the test set, and keeps the commands it was
// given; get_outputs may be held unanswered. Its own thread answers, as the backend waits for the
// answer on the test's.
class TSwayIpcStandIn {
public:
  explicit TSwayIpcStandIn(const QString& Path) : m_Listener(socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    const QByteArray Name = QFile::encodeName(Path);
    std::strncpy(Address.sun_path, Name.constData(), sizeof(Address.sun_path) - 1);
    unlink(Name.constData());
    if (bind(m_Listener, reinterpret_cast<const sockaddr*>(&Address), sizeof(Address)) == 0 &&
        listen(m_Listener, 4) == 0)
      m_Thread = std::thread([this] { Serve(); });
  }
  ~TSwayIpcStandIn() {
    AnswerOutputs();
    // Wakes the thread's accept, which then fails and ends the loop.
    shutdown(m_Listener, SHUT_RDWR);
    if (m_Thread.joinable())
      m_Thread.join();
    close(m_Listener);
  }
  TSwayIpcStandIn(const TSwayIpcStandIn&) = delete;
  TSwayIpcStandIn& operator=(const TSwayIpcStandIn&) = delete;

  // The answer to get_outputs, and to every command.
  void SetOutputs(const QByteArray& Json) { Set(m_Outputs, Json); }
  void SetCommandResult(const QByteArray& Json) { Set(m_CommandResult, Json); }
  // From now on get_outputs is answered only once AnswerOutputs is called.
  void HoldOutputs() {
    const std::lock_guard Lock(m_Mutex);
    m_Holding = true;
  }
  void AnswerOutputs() {
    {
      const std::lock_guard Lock(m_Mutex);
      m_Holding = false;
    }
    m_Released.notify_all();
  }
  // The get_outputs requests held now.
  int HeldOutputs() const {
    const std::lock_guard Lock(m_Mutex);
    return m_HeldOutputs;
  }
  // Each command line given, in order.
  QList<QByteArray> Commands() const {
    const std::lock_guard Lock(m_Mutex);
    return m_Commands;
  }
  void ClearCommands() {
    const std::lock_guard Lock(m_Mutex);
    m_Commands.clear();
  }

private:
  static constexpr quint32 RunCommand = 0;
  static constexpr quint32 GetOutputs = 3;
  static constexpr int HeaderSize = 14;  // "i3-ipc", the length, the type

  void Set(QByteArray& Field, const QByteArray& Json) {
    const std::lock_guard Lock(m_Mutex);
    Field = Json;
  }

  void Serve() {
    for (int Client; (Client = accept(m_Listener, nullptr, nullptr)) >= 0; close(Client))
      while (AnswerOne(Client)) {
      }
  }

  static bool ReadAll(int Client, char* Data, size_t Size) {
    for (size_t Done = 0; Done < Size;) {
      const ssize_t Read = read(Client, Data + Done, Size - Done);
      if (Read <= 0)
        return false;
      Done += static_cast<size_t>(Read);
    }
    return true;
  }

  bool AnswerOne(int Client) {
    char Header[HeaderSize];
    if (!ReadAll(Client, Header, sizeof(Header)) || std::memcmp(Header, "i3-ipc", 6) != 0)
      return false;
    quint32 Size = 0, Type = 0;
    std::memcpy(&Size, Header + 6, 4);
    std::memcpy(&Type, Header + 10, 4);
    QByteArray Payload(static_cast<qsizetype>(Size), '\0');
    if (!ReadAll(Client, Payload.data(), Size))
      return false;
    QByteArray Answer;
    {
      std::unique_lock Lock(m_Mutex);
      if (Type == GetOutputs && m_Holding) {
        ++m_HeldOutputs;
        m_Released.wait(Lock, [this] { return !m_Holding; });
        --m_HeldOutputs;
      }
      if (Type == RunCommand)
        m_Commands << Payload;
      Answer = Type == GetOutputs ? m_Outputs : Type == RunCommand ? m_CommandResult : "{}";
    }
    const quint32 Length = static_cast<quint32>(Answer.size());
    const QByteArray Reply = QByteArray("i3-ipc") +
                             QByteArray(reinterpret_cast<const char*>(&Length), 4) +
                             QByteArray(reinterpret_cast<const char*>(&Type), 4) + Answer;
    // A caller that gave up on a held answer has gone: no SIGPIPE for the answer.
    return send(Client, Reply.constData(), static_cast<size_t>(Reply.size()), MSG_NOSIGNAL) ==
           Reply.size();
  }

  int m_Listener;
  std::thread m_Thread;
  mutable std::mutex m_Mutex;
  std::condition_variable m_Released;
  bool m_Holding = false;
  int m_HeldOutputs = 0;
  QByteArray m_Outputs = "[]";
  QByteArray m_CommandResult = R"([{"success":true}])";
  QList<QByteArray> m_Commands;
};
