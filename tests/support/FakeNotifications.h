#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// The desktop's notification service as a test stands it up on its own session bus: it records
// what it is asked to show, and shows it or refuses.
class TFakeNotifications : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
  bool Refuse = false;
  QStringList Summaries;
  QStringList Bodies;

  // Serves the notices on Bus under the service's own name.
  bool Register(QDBusConnection& Bus) {
    return Bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                              QDBusConnection::ExportAllSlots) &&
           Bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
  }

public slots:
  uint Notify(const QString&, uint, const QString&, const QString& Summary, const QString& Body,
              const QStringList&, const QVariantMap&, int) {
    Summaries << Summary;
    Bodies << Body;
    if (Refuse)
      sendErrorReply(QDBusError::NotSupported, QStringLiteral("no notices here"));
    return uint(Summaries.size());
  }
};
