#include "platform/MutterDisplayConfig.h"

#include <QHash>
#include <QSize>
#include <algorithm>
#include <cmath>
#include <memory>

// GLib names struct members "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace {
const char* const Service = "org.gnome.Mutter.DisplayConfig";
const char* const ObjectPath = "/org/gnome/Mutter/DisplayConfig";
const char* const Interface = "org.gnome.Mutter.DisplayConfig";
const char* const StateType = "(ua((ssss)a(siiddada{sv})a{sv})a(iiduba(ssss)a{sv})a{sv})";
constexpr int CallTimeoutMs = 5000;
// DisplayConfig's layout-mode: positions in logical pixels, each monitor's drawn at its scale.
constexpr guint32 LogicalLayout = 1;

struct TVariantUnref {
  void operator()(GVariant* Value) const { g_variant_unref(Value); }
};
using TVariantPtr = std::unique_ptr<GVariant, TVariantUnref>;

TVariantPtr Child(GVariant* Container, gsize Index) {
  return TVariantPtr(g_variant_get_child_value(Container, Index));
}

// Each connector's current mode, in device pixels.
QHash<QString, QSize> CurrentModes(GVariant* Monitors) {
  QHash<QString, QSize> Modes;
  for (gsize I = 0; I < g_variant_n_children(Monitors); ++I) {
    const TVariantPtr Monitor = Child(Monitors, I);
    const char* Connector = nullptr;
    g_variant_get_child(Child(Monitor.get(), 0).get(), 0, "&s", &Connector);
    const TVariantPtr ModeList = Child(Monitor.get(), 1);
    for (gsize J = 0; J < g_variant_n_children(ModeList.get()); ++J) {
      const TVariantPtr Mode = Child(ModeList.get(), J);
      gint32 Width = 0, Height = 0;
      g_variant_get_child(Mode.get(), 1, "i", &Width);
      g_variant_get_child(Mode.get(), 2, "i", &Height);
      gboolean Current = FALSE;
      const TVariantPtr Properties = Child(Mode.get(), 6);
      if (g_variant_lookup(Properties.get(), "is-current", "b", &Current) && Current)
        Modes.insert(QString::fromUtf8(Connector), QSize(Width, Height));
    }
  }
  return Modes;
}

struct TLogicalMonitor {
  QRect Layout;  // position as DisplayConfig gives it, size in device pixels
  double Scale = 1;
  bool Primary = false;
};

QList<TLogicalMonitor> LogicalMonitors(GVariant* Logical, const QHash<QString, QSize>& Modes) {
  QList<TLogicalMonitor> Found;
  for (gsize I = 0; I < g_variant_n_children(Logical); ++I) {
    const TVariantPtr Monitor = Child(Logical, I);
    gint32 X = 0, Y = 0;
    double Scale = 1;
    guint32 Transform = 0;
    gboolean Primary = FALSE;
    GVariant* Members = nullptr;
    GVariant* Properties = nullptr;
    g_variant_get(Monitor.get(), "(iidub@a(ssss)@a{sv})", &X, &Y, &Scale, &Transform, &Primary,
                  &Members, &Properties);
    const TVariantPtr OwnMembers(Members), OwnProperties(Properties);
    // Mirrored monitors share one logical monitor, and its size.
    if (g_variant_n_children(Members) == 0)
      continue;
    const char* Connector = nullptr;
    g_variant_get_child(Child(Members, 0).get(), 0, "&s", &Connector);
    QSize Size = Modes.value(QString::fromUtf8(Connector));
    if (Size.isEmpty())
      continue;
    // Odd transforms turn the monitor a quarter.
    if (Transform % 2 == 1)
      Size.transpose();
    Found.append({QRect(QPoint(X, Y), Size), Scale > 0 && std::isfinite(Scale) ? Scale : 1,
                  Primary != FALSE});
  }
  return Found;
}

int Scaled(double Value, double Factor) { return static_cast<int>(std::lround(Value * Factor)); }
}  // namespace

// In the physical layout mode (Debian's default) positions are device pixels already. In the
// logical one they are device-independent, and mutter stretches a spanned picture over the whole
// logical area, each monitor drawn at its own scale: at the largest scale every monitor's part
// has at least its own pixels.
std::optional<TDesktopMonitors> MutterMonitors(GVariant* State) {
  if (!State || !g_variant_is_of_type(State, G_VARIANT_TYPE(StateType)))
    return std::nullopt;
  const TVariantPtr Physical = Child(State, 1), Logical = Child(State, 2),
                    Properties = Child(State, 3);
  const QList<TLogicalMonitor> Monitors =
      LogicalMonitors(Logical.get(), CurrentModes(Physical.get()));
  if (Monitors.isEmpty())
    return std::nullopt;
  guint32 LayoutMode = 0;
  const bool IsLogical = g_variant_lookup(Properties.get(), "layout-mode", "u", &LayoutMode) &&
                         LayoutMode == LogicalLayout;
  double Largest = 1;
  for (const TLogicalMonitor& Monitor : Monitors)
    Largest = std::max(Largest, Monitor.Scale);
  TDesktopMonitors Found;
  for (const TLogicalMonitor& Monitor : Monitors) {
    QRect Screen = Monitor.Layout;
    if (IsLogical) {
      const double Factor = Largest / Monitor.Scale;
      Screen = QRect(Scaled(Screen.x(), Largest), Scaled(Screen.y(), Largest),
                     Scaled(Screen.width(), Factor), Scaled(Screen.height(), Factor));
    }
    if (Monitor.Primary)
      Found.Primary = Found.Screens.size();
    Found.Screens.append(Screen);
  }
  Found.PrimaryScale = Monitors[Found.Primary].Scale;
  return Found;
}

std::optional<TDesktopMonitors> MutterMonitors(const QString& StateText) {
  const QByteArray Text = StateText.toUtf8();
  const TVariantPtr State(
      g_variant_parse(G_VARIANT_TYPE(StateType), Text.constData(), nullptr, nullptr, nullptr));
  return MutterMonitors(State.get());
}

TMutterDisplayConfig::TMutterDisplayConfig(QObject* Parent)
    : QObject(Parent), m_Cancel(g_cancellable_new()) {
  const auto Appeared =
      +[](GDBusConnection* Connection, const gchar*, const gchar*, gpointer Self) {
        static_cast<TMutterDisplayConfig*>(Self)->Appeared(Connection);
      };
  const auto Vanished = +[](GDBusConnection*, const gchar*, gpointer Self) {
    static_cast<TMutterDisplayConfig*>(Self)->Vanished();
  };
  m_Watch = g_bus_watch_name(G_BUS_TYPE_SESSION, Service, G_BUS_NAME_WATCHER_FLAGS_NONE, Appeared,
                             Vanished, this, nullptr);
}

TMutterDisplayConfig::~TMutterDisplayConfig() {
  g_cancellable_cancel(m_Cancel);
  g_bus_unwatch_name(m_Watch);
  Unsubscribe();
  g_object_unref(m_Cancel);
}

void TMutterDisplayConfig::Appeared(GDBusConnection* Connection) {
  if (m_Connection)
    return;
  m_Connection = G_DBUS_CONNECTION(g_object_ref(Connection));
  const auto Changed =
      +[](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
          gpointer Self) { static_cast<TMutterDisplayConfig*>(Self)->AskState(); };
  m_Subscription = g_dbus_connection_signal_subscribe(
      m_Connection, Service, Interface, "MonitorsChanged", ObjectPath, nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE, Changed, this, nullptr);
  AskState();
}

// Without mutter, Qt's screens are what there is.
void TMutterDisplayConfig::Vanished() {
  Unsubscribe();
  Take(std::nullopt);
}

void TMutterDisplayConfig::Unsubscribe() {
  if (!m_Connection)
    return;
  g_dbus_connection_signal_unsubscribe(m_Connection, m_Subscription);
  g_object_unref(m_Connection);
  m_Connection = nullptr;
}

void TMutterDisplayConfig::AskState() {
  const auto Answered = +[](GObject* Source, GAsyncResult* Result, gpointer Self) {
    GError* Error = nullptr;
    const TVariantPtr Reply(
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(Source), Result, &Error));
    // A cancelled call belongs to an object that is gone.
    const bool Cancelled = Error && g_error_matches(Error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    if (Error)
      g_error_free(Error);
    if (!Cancelled)
      static_cast<TMutterDisplayConfig*>(Self)->Take(MutterMonitors(Reply.get()));
  };
  g_dbus_connection_call(m_Connection, Service, ObjectPath, Interface, "GetCurrentState", nullptr,
                         G_VARIANT_TYPE(StateType), G_DBUS_CALL_FLAGS_NONE, CallTimeoutMs, m_Cancel,
                         Answered, this);
}

void TMutterDisplayConfig::Take(const std::optional<TDesktopMonitors>& Monitors) {
  const bool Changed = Monitors != m_Monitors;
  m_Known = true;
  m_Monitors = Monitors;
  if (Changed)
    emit MonitorsChanged();
}
