#pragma once

#include <QObject>
#include <chrono>
#include <thread>

// Turns SIGTERM and SIGINT (the end of the desktop session, Ctrl+C) into a Qt signal delivered
// on the main thread, so the program ends through its normal path. Should the main thread be
// busy too long to end within Grace of the signal, the process ends as the signal's default
// action would: a session's end waits for nobody.
class TTerminationSignals : public QObject {
  Q_OBJECT
public:
  static constexpr std::chrono::milliseconds DefaultGrace{900};

  explicit TTerminationSignals(QObject* Parent = nullptr,
                               std::chrono::milliseconds Grace = DefaultGrace);
  ~TTerminationSignals() override;

signals:
  void Terminated();

private:
  void Watch();  // on the watcher thread

  std::chrono::milliseconds m_Grace;
  std::thread m_Watcher;
};
