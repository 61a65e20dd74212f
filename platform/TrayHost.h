#pragma once

#include <QObject>

// Tells whether the desktop shows a tray that can take an icon: an XEmbed tray on X11, or a
// StatusNotifier host on the session bus, which may come long after the program (a desktop
// shell that starts later). Qt settles where its tray icons go when the first one is made
// (Qt 6.4: a StatusNotifier host there and then, or for good an XEmbed tray), so the icon is
// made only once one of the two is there.
class TTrayHost : public QObject {
  Q_OBJECT
public:
  explicit TTrayHost(QObject* Parent);

  // The XEmbed tray is looked for now; the StatusNotifier host as last heard from the bus.
  bool IsPresent() const;

signals:
  // A StatusNotifier host has come; an XEmbed tray is found by asking IsPresent again.
  void StatusNotifierHostAppeared();

private slots:
  // By name: QDBusConnection connects bus signals to nothing else.
  void AskWatcher();

private:
  bool m_StatusNotifierHost = false;
};
