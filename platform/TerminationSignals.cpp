#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A signal handler may only write to a descriptor; the notifier picks the byte up in the loop.
int SignalSockets[2] = {-1, -1};

void OnSignal(int) {
  const char Byte = 1;
  [[maybe_unused]] const ssize_t Written = ::write(SignalSockets[0], &Byte, 1);
}

void Handle(int Signal, void (*Handler)(int)) {
  struct sigaction Action {};
  Action.sa_handler = Handler;
  sigemptyset(&Action.sa_mask);
  Action.sa_flags = SA_RESTART;
  sigaction(Signal, &Action, nullptr);
}

}  // namespace

TTerminationSignals::TTerminationSignals(QObject* Parent) : QObject(Parent) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, SignalSockets) != 0)
    return;
  m_Notifier = new QSocketNotifier(SignalSockets[1], QSocketNotifier::Read, this);
  connect(m_Notifier, &QSocketNotifier::activated, this, &TTerminationSignals::ReadSignal);
  Handle(SIGTERM, OnSignal);
  Handle(SIGINT, OnSignal);
}

TTerminationSignals::~TTerminationSignals() {
  Handle(SIGTERM, SIG_DFL);
  Handle(SIGINT, SIG_DFL);
  for (int& Socket : SignalSockets) {
    if (Socket >= 0)
      ::close(Socket);
    Socket = -1;
  }
}

void TTerminationSignals::ReadSignal() {
  char Byte = 0;
  [[maybe_unused]] const ssize_t Read = ::read(SignalSockets[1], &Byte, 1);
  emit Terminated();
}
