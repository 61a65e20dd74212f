#include "platform/BusService.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>

#include "BusAdaptor.h"
#include "platform/BusObject.h"

const QString TBusService::ServiceName = QStringLiteral("org.tasklume.Tasklume");
const QString TBusService::ObjectPath = QStringLiteral("/org/tasklume/Tasklume");

TBusService::TBusService(TCommandHandler Handler, QObject* Parent)
    : QObject(Parent), m_Object(new TBusObject(std::move(Handler), this)) {
  new TBusAdaptor(m_Object);  // the object owns it; the bus finds it among the object's children
}

TBusService::~TBusService() = default;

TBusService::TClaim TBusService::Register() {
  QDBusConnection Bus = QDBusConnection::sessionBus();
  if (!Bus.isConnected())
    return TClaim::NoBus;
  if (!Bus.registerObject(ObjectPath, m_Object, QDBusConnection::ExportAdaptors)) {
    m_RefusalText = QStringLiteral("the object %1 is taken on this connection").arg(ObjectPath);
    return TClaim::Refused;
  }
  connect(Bus.interface(), &QDBusConnectionInterface::serviceRegistered, this,
          [this](const QString& Name) {
            if (Name == ServiceName)
              emit NameAcquired();
          });
  const auto Reply =
      Bus.interface()->registerService(ServiceName, QDBusConnectionInterface::QueueService,
                                       QDBusConnectionInterface::DontAllowReplacement);
  if (!Reply.isValid()) {
    m_RefusalText = Reply.error().message();
    return TClaim::Refused;
  }
  return Reply.value() == QDBusConnectionInterface::ServiceRegistered ? TClaim::Owned
                                                                      : TClaim::Waiting;
}

void TBusService::NotifyListChanged(const QStringList& Added, const QStringList& Changed,
                                    const QStringList& Removed) {
  emit m_Object->ListChanged(Added, Changed, Removed);
}
