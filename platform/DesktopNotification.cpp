#include "platform/DesktopNotification.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString ObjectPath = QStringLiteral("/org/freedesktop/Notifications");
// A service started on demand may take a moment; one that never answers must not hold the notice.
constexpr int ReplyWaitMs = 10000;
constexpr int ServerDefaultTimeout = -1;

}  // namespace

void TDesktopNotification::Send(const QString& Summary, const QString& Body) {
  Send(Summary, Body, {});
}

void TDesktopNotification::Send(const QString& Summary, const QString& Body,
                                const QStringList& Actions) {
  QDBusConnection Bus = QDBusConnection::sessionBus();
  if (!Bus.isConnected()) {
    QMetaObject::invokeMethod(this, &TDesktopNotification::Failed, Qt::QueuedConnection);
    return;
  }
  QDBusMessage Notify =
      QDBusMessage::createMethodCall(Service, ObjectPath, Service, QStringLiteral("Notify"));
  // The desktop entry's name lets the desktop group the notice with the program and its icon.
  const QVariantMap Hints{{QStringLiteral("desktop-entry"), QStringLiteral("tasklume")}};
  Notify << QStringLiteral("Tasklume") << 0u << QStringLiteral("tasklume") << Summary << Body
         << Actions << Hints << ServerDefaultTimeout;
  if (!Actions.isEmpty()) {
    // Listened to before asking, so that no answer can come between.
    Bus.connect(Service, ObjectPath, Service, QStringLiteral("ActionInvoked"), this,
                SLOT(ServiceActionInvoked(uint, QString)));
    Bus.connect(Service, ObjectPath, Service, QStringLiteral("NotificationClosed"), this,
                SLOT(ServiceNotificationClosed(uint, uint)));
  }
  auto* Reply = new QDBusPendingCallWatcher(Bus.asyncCall(Notify, ReplyWaitMs), this);
  connect(Reply, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* Call) {
    Call->deleteLater();
    const QDBusPendingReply<uint> Answer = *Call;
    if (Answer.isError()) {
      emit Failed();
      return;
    }
    m_Id = Answer.value();
    emit Shown();
  });
}

void TDesktopNotification::ServiceActionInvoked(uint Id, const QString& Key) {
  if (m_Id != 0 && Id == m_Id)
    emit ActionInvoked(Key);
}

void TDesktopNotification::ServiceNotificationClosed(uint Id, uint) {
  if (m_Id != 0 && Id == m_Id)
    emit Closed();
}

void TDesktopNotification::Close() {
  QDBusConnection Bus = QDBusConnection::sessionBus();
  if (m_Id == 0 || !Bus.isConnected())
    return;
  QDBusMessage Request = QDBusMessage::createMethodCall(Service, ObjectPath, Service,
                                                        QStringLiteral("CloseNotification"));
  Request << m_Id;
  Bus.send(Request);
}
