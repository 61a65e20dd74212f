#include "platform/TrayHost.h"

#include <xcb/xcb.h>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <cstdlib>
#include <memory>

namespace {

const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString WatcherPath = QStringLiteral("/StatusNotifierWatcher");
// A watcher that never answers must not leave a question open for long.
constexpr int ReplyWaitMs = 10000;

struct TFree {
  void operator()(void* Reply) const { std::free(Reply); }
};

// The XEmbed tray of the program's X screen owns the selection _NET_SYSTEM_TRAY_S<n>
// (freedesktop.org System Tray protocol).
bool XEmbedTrayPresent() {
  const auto* X11 =
      qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* Connection = X11 ? X11->connection() : nullptr;
  if (!Connection)
    return false;
  int Screen = 0;
  char* Host = nullptr;
  int Display = 0;
  if (xcb_parse_display(nullptr, &Host, &Display, &Screen) != 0)
    std::free(Host);
  const QByteArray Name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(Screen);
  const std::unique_ptr<xcb_intern_atom_reply_t, TFree> Atom(xcb_intern_atom_reply(
      Connection, xcb_intern_atom(Connection, 0, uint16_t(Name.size()), Name.constData()),
      nullptr));
  if (!Atom)
    return false;
  const std::unique_ptr<xcb_get_selection_owner_reply_t, TFree> Owner(xcb_get_selection_owner_reply(
      Connection, xcb_get_selection_owner(Connection, Atom->atom), nullptr));
  return Owner && Owner->owner != XCB_WINDOW_NONE;
}

}  // namespace

TTrayHost::TTrayHost(QObject* Parent) : QObject(Parent) {
  QDBusConnection Bus = QDBusConnection::sessionBus();
  if (!Bus.isConnected())
    return;
  // Listened to before asking, so that no arrival can come between.
  auto* Arrival =
      new QDBusServiceWatcher(WatcherService, Bus, QDBusServiceWatcher::WatchForRegistration, this);
  connect(Arrival, &QDBusServiceWatcher::serviceRegistered, this, &TTrayHost::AskWatcher);
  Bus.connect(WatcherService, WatcherPath, WatcherService,
              QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(AskWatcher()));
  AskWatcher();
}

bool TTrayHost::IsPresent() const { return m_StatusNotifierHost || XEmbedTrayPresent(); }

void TTrayHost::AskWatcher() {
  QDBusMessage Get = QDBusMessage::createMethodCall(
      WatcherService, WatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
      QStringLiteral("Get"));
  Get << WatcherService << QStringLiteral("IsStatusNotifierHostRegistered");
  auto* Reply =
      new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(Get, ReplyWaitMs), this);
  connect(Reply, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* Call) {
    Call->deleteLater();
    const QDBusPendingReply<QDBusVariant> Answer = *Call;
    if (Answer.isError() || m_StatusNotifierHost || !Answer.value().variant().toBool())
      return;
    m_StatusNotifierHost = true;
    emit StatusNotifierHostAppeared();
  });
}
