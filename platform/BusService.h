#pragma once

#include <QObject>

#include "platform/CommandAnswer.h"

class TBusObject;

// The program's list commands on the session bus, for scripts, panel widgets and launchers: the
// service and object named after the program, with the interface described in README.
class TBusService : public QObject {
  Q_OBJECT
public:
  static const QString ServiceName;
  static const QString ObjectPath;

  // Handler runs each call as the command-line words it stands for.
  explicit TBusService(TCommandHandler Handler, QObject* Parent = nullptr);
  ~TBusService() override;

  // Claims the name on the session bus; false when there is no bus or another has the name.
  bool Register();
  // Tells the bus that the list changed.
  void NotifyListChanged();

private:
  TBusObject* m_Object;
};
