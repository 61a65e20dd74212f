// Ends through the event loop on SIGTERM, as the main program does: termination_driver WORKMS.
// It says "ready", then keeps its main thread busy for WORKMS milliseconds without returning
// to the event loop, then runs the loop; a normal end exits with 0.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>

#include "platform/TerminationSignals.h"

int main(int argc, char** argv) {
  QCoreApplication App(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s WORKMS\n", argv[0]);
    return 2;
  }
  TTerminationSignals Signals;
  QObject::connect(&Signals, &TTerminationSignals::Terminated, &App, &QCoreApplication::quit);
  std::printf("ready\n");
  std::fflush(stdout);
  QElapsedTimer Work;
  Work.start();
  volatile qint64 Spin = 0;
  while (Work.elapsed() < std::atoll(argv[1]))
    Spin = Spin + 1;
  return App.exec();
}
