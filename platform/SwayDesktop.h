#pragma once

#include <QStringList>

#include "platform/DesktopBackend.h"

// One output's background as sway hands it to swaybg.
struct TSwayBackground {
  QString Path;  // empty: a plain colour
  QString Mode;  // stretch, fill, fit, center, tile or solid_color
  QString Color;
};

// The background for every output ("*"), else the first one, in swaybg's command line.
TSwayBackground ParseSwaybgArguments(const QStringList& Arguments);
// The last "output … bg" line of a sway configuration file's text; paths as sway expands ~.
TSwayBackground ParseSwayConfig(const QString& Text);

// sway and the compositors that take its IPC: swaybg draws the background, set through swaymsg.
class TSwayDesktop : public TDesktopBackend {
  Q_OBJECT
public:
  explicit TSwayDesktop(QObject* Parent = nullptr);

  bool IsAvailable() const override;
  bool IsReady() const override;
  TWallpaper ReadWallpaper(bool ActiveDesktop) const override;
  void InstallWallpaper(const QString& Path, bool ActiveDesktop) override;
  TColor BackgroundColor() const override;
  TMonitorLayout MonitorLayout(quint8 Style) const override;

  static QString ConfigPath();

private:
  void ConfigChanged();
  void ShownChanged();

  QString m_Known;       // the configured background, last seen
  QString m_KnownShown;  // the background swaybg shows, last seen or installed
};
