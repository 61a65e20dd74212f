#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

// The tray side of a status-notifier desktop (swaybar, waybar, Plasma's watcher and shell) as a
// test stands it up on a bus: it tells whether a host is there and keeps the items that
// register. It draws nothing.
class TFakeStatusNotifierWatcher : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
  Q_PROPERTY(bool IsStatusNotifierHostRegistered READ IsStatusNotifierHostRegistered)
  Q_PROPERTY(int ProtocolVersion READ ProtocolVersion)
  Q_PROPERTY(QStringList RegisteredStatusNotifierItems MEMBER Items)
public:
  QStringList Items;
  // Plasma's watcher comes on the bus before the shell that hosts the tray.
  bool HostRegistered = true;
  // How often a client asked whether a host is there.
  mutable int HostQuestions = 0;

  bool IsStatusNotifierHostRegistered() const {
    ++HostQuestions;
    return HostRegistered;
  }
  int ProtocolVersion() const { return 0; }
  // On Bus under the watcher's well-known name.
  bool Register(QDBusConnection& Bus) {
    return Bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), this,
                              QDBusConnection::ExportAllSlots |
                                  QDBusConnection::ExportAllProperties |
                                  QDBusConnection::ExportAllSignals) &&
           Bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
  }

public slots:
  void RegisterStatusNotifierItem(const QString& Service) { Items << Service; }
  void RegisterStatusNotifierHost(const QString&) {
    HostRegistered = true;
    emit StatusNotifierHostRegistered();
  }

signals:
  void StatusNotifierHostRegistered();
};
