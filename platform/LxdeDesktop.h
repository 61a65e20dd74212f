#pragma once

#include "platform/DesktopBackend.h"

// LXDE: the desktop of pcmanfm in the LXDE profile, read from its first monitor's settings file
// and set through its own --set-wallpaper.
class TLxdeDesktop : public TDesktopBackend {
  Q_OBJECT
public:
  explicit TLxdeDesktop(QObject* Parent = nullptr);

  bool IsAvailable() const override;
  bool IsReady() const override;
  TWallpaper ReadWallpaper(bool ActiveDesktop) const override;
  void InstallWallpaper(const QString& Path, bool ActiveDesktop) override;
  void InstallComposedWallpaperLater(const QString& Path, const QImage& Picture,
                                     const QString& UsersPicture, bool ActiveDesktop,
                                     TInstallDone Done) override;
  TColor BackgroundColor() const override;
  TMonitorLayout MonitorLayout(quint8 Style) const override;

  static QString SettingsPath();

private:
  void SettingsChanged();

  QString m_Known;  // picture, mode and colour, last seen or written
};
