#include "platform/TerminationSignals.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>

namespace {

// A signal handler may only write to a descriptor: it writes the signal's number, and the
// object's end writes StopByte. The watcher thread reads them from the other end.
int SignalSockets[2] = {-1, -1};
constexpr char StopByte = 0;

void OnSignal(int Signal) {
  const int SavedErrno = errno;
  const char Byte = static_cast<char>(Signal);
  [[maybe_unused]] const ssize_t Written = ::write(SignalSockets[0], &Byte, 1);
  errno = SavedErrno;
}

void Handle(int Signal, void (*Handler)(int)) {
  struct sigaction Action {};
  Action.sa_handler = Handler;
  sigemptyset(&Action.sa_mask);
  Action.sa_flags = SA_RESTART;
  sigaction(Signal, &Action, nullptr);
}

// The next byte from the signal socket; false when none came within Timeout (-1: no limit).
bool ReadByte(char& Byte, int TimeoutMs) {
  pollfd Socket{SignalSockets[1], POLLIN, 0};
  int Ready = 0;
  do
    Ready = ::poll(&Socket, 1, TimeoutMs);
  while (Ready < 0 && errno == EINTR);
  return Ready > 0 && ::read(SignalSockets[1], &Byte, 1) == 1;
}

// The end the signal would have brought had nobody handled it.
[[noreturn]] void EndBySignal(int Signal) {
  Handle(Signal, SIG_DFL);
  ::kill(::getpid(), Signal);
  ::_exit(128 + Signal);
}

}  // namespace

TTerminationSignals::TTerminationSignals(QObject* Parent, std::chrono::milliseconds Grace)
    : QObject(Parent), m_Grace(Grace) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, SignalSockets) != 0)
    return;
  m_Watcher = std::thread([this] { Watch(); });
  Handle(SIGTERM, OnSignal);
  Handle(SIGINT, OnSignal);
}

TTerminationSignals::~TTerminationSignals() {
  Handle(SIGTERM, SIG_DFL);
  Handle(SIGINT, SIG_DFL);
  if (m_Watcher.joinable()) {
    [[maybe_unused]] const ssize_t Written = ::write(SignalSockets[0], &StopByte, 1);
    m_Watcher.join();
  }
  for (int& Socket : SignalSockets) {
    if (Socket >= 0)
      ::close(Socket);
    Socket = -1;
  }
}

void TTerminationSignals::Watch() {
  char Byte = StopByte;
  if (!ReadByte(Byte, -1) || Byte == StopByte)
    return;
  const int Signal = static_cast<unsigned char>(Byte);
  QMetaObject::invokeMethod(this, &TTerminationSignals::Terminated, Qt::QueuedConnection);
  // Later signals ask for the same end; the grace runs from the first.
  const auto Deadline = std::chrono::steady_clock::now() + m_Grace;
  for (;;) {
    const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(
        Deadline - std::chrono::steady_clock::now());
    if (Left.count() <= 0 || !ReadByte(Byte, static_cast<int>(Left.count())))
      EndBySignal(Signal);
    if (Byte == StopByte)
      return;
    QMetaObject::invokeMethod(this, &TTerminationSignals::Terminated, Qt::QueuedConnection);
  }
}
