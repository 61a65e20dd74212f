#pragma once

#include <QObject>
#include <QStringList>

#include "platform/CommandAnswer.h"

class TBusObject;

// The program's list commands on the session bus, for scripts, panel widgets and launchers: the
// service and object named after the program, with the interface of
// platform/dbus/org.tasklume.Tasklume.xml.
class TBusService : public QObject {
  Q_OBJECT
public:
  static const QString ServiceName;
  static const QString ObjectPath;

  // Handler runs each call as the command-line words it stands for.
  explicit TBusService(TCommandHandler Handler, QObject* Parent = nullptr);
  ~TBusService() override;

  enum class TClaim { Owned, Waiting, NoBus, Refused };
  // Claims the name on the session bus. While another program holds it, the claim waits in the
  // bus's queue (Waiting) and the name comes to us, with NameAcquired, once it is given up.
  // NoBus: the session has no bus; Refused: the bus would take neither object nor name, for
  // the reason RefusalText gives.
  TClaim Register();
  QString RefusalText() const { return m_RefusalText; }
  // Tells the bus that the list changed, with the ids of the items added, changed and removed.
  void NotifyListChanged(const QStringList& Added, const QStringList& Changed,
                         const QStringList& Removed);

signals:
  void NameAcquired();

private:
  TBusObject* m_Object;
  QString m_RefusalText;
};
