#include "platform/DesktopNotification.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QVariantMap>

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString ObjectPath = QStringLiteral("/org/freedesktop/Notifications");
// A service started on demand may take a moment; one that never answers must not hold the notice.
constexpr int ReplyWaitMs = 10000;
constexpr int ServerDefaultTimeout = -1;

}  // namespace

void TDesktopNotification::Send(const QString& Summary, const QString& Body) {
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
         << QStringList() << Hints << ServerDefaultTimeout;
  auto* Reply = new QDBusPendingCallWatcher(Bus.asyncCall(Notify, ReplyWaitMs), this);
  connect(Reply, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* Call) {
    Call->deleteLater();
    if (Call->isError())
      emit Failed();
    else
      emit Shown();
  });
}
