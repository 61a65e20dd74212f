#pragma once

#include <QObject>
#include <QString>

// A message in the desktop's notification area, sent to the freedesktop notification service on
// the session bus. It never waits: whether the service showed it is reported later, once.
class TDesktopNotification : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;

  // Exactly one of Shown or Failed follows, from the event loop.
  void Send(const QString& Summary, const QString& Body);
  // With actions: pairs of a key and its caption, the key "default" being a click on the
  // notification itself. The user's choice comes as ActionInvoked, the end as Closed.
  void Send(const QString& Summary, const QString& Body, const QStringList& Actions);
  // Takes the notice off the screen once it has served; a service that closed it already, or
  // never showed it, is not waited for.
  void Close();

signals:
  void Shown();
  // No session bus, no notification service, or the service refused or did not answer.
  void Failed();
  void ActionInvoked(const QString& Key);
  void Closed();

private slots:
  // Slots by name: QDBusConnection connects bus signals to nothing else.
  void ServiceActionInvoked(uint Id, const QString& Key);
  void ServiceNotificationClosed(uint Id, uint Reason);

private:
  uint m_Id = 0;
};
