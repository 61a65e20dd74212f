#pragma once

#include <QObject>
#include <optional>

#include "platform/DesktopBackend.h"

// GLib's headers stay out of this header, as in GnomeDesktop.h.
struct _GCancellable;
struct _GDBusConnection;
struct _GVariant;

// The monitors as mutter lays them out, from the reply of DisplayConfig's GetCurrentState; none
// when it names no monitor. The second form takes the reply as gdbus prints it.
std::optional<TDesktopMonitors> MutterMonitors(_GVariant* State);
std::optional<TDesktopMonitors> MutterMonitors(const QString& StateText);

// Follows mutter's monitors on the session bus: asked once mutter is there, and anew at each
// change it announces. The replies arrive on GLib's main context, which Qt's event loop runs.
class TMutterDisplayConfig : public QObject {
  Q_OBJECT
public:
  explicit TMutterDisplayConfig(QObject* Parent = nullptr);
  ~TMutterDisplayConfig() override;

  // Whether mutter has answered, or was found missing from the bus.
  bool IsKnown() const { return m_Known; }
  const std::optional<TDesktopMonitors>& Monitors() const { return m_Monitors; }

signals:
  void MonitorsChanged();

private:
  void Appeared(_GDBusConnection* Connection);
  void Vanished();
  void Unsubscribe();
  void AskState();
  void Take(const std::optional<TDesktopMonitors>& Monitors);

  unsigned m_Watch = 0;
  unsigned m_Subscription = 0;
  _GDBusConnection* m_Connection = nullptr;  // while mutter is on the bus; a reference of ours
  _GCancellable* m_Cancel = nullptr;         // ends the calls still out when this object goes
  bool m_Known = false;
  std::optional<TDesktopMonitors> m_Monitors;
};
