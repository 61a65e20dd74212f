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

signals:
  void Shown();
  // No session bus, no notification service, or the service refused or did not answer.
  void Failed();
};
