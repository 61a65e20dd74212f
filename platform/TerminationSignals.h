#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT (the end of the desktop session, Ctrl+C) into a Qt signal delivered
// on the main thread, so the program ends through its normal path.
class TTerminationSignals : public QObject {
  Q_OBJECT
public:
  explicit TTerminationSignals(QObject* Parent = nullptr);
  ~TTerminationSignals() override;

signals:
  void Terminated();

private:
  void ReadSignal();
  QSocketNotifier* m_Notifier = nullptr;
};
