#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantMap>

// The desktop's notification service as a test puts it on its own session bus: it shows every
// notice by recording it.
class TFakeNotifications : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
  QStringList Summaries;
  QStringList Bodies;

public slots:
  uint Notify(const QString&, uint, const QString&, const QString& Summary, const QString& Body,
              const QStringList&, const QVariantMap&, int) {
    Summaries << Summary;
    Bodies << Body;
    return uint(Summaries.size());
  }
};
