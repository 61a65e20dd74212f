#pragma once

#include <QList>
#include <QMap>
#include <optional>

#include "platform/DesktopBackend.h"

// A test desktop that keeps the Windows wallpaper values in memory and reads them by the
// registry's rules, so every branch of the composer can be driven without a real desktop.
class TWindowsValuesDesktop : public TDesktopBackend {
  Q_OBJECT
public:
  struct TInstall {
    QString Path;
    bool ActiveDesktop = false;
    bool operator==(const TInstall&) const = default;
  };

  using TDesktopBackend::TDesktopBackend;

  // The string values under "control panel\desktop": "Wallpaper", "WallpaperStyle",
  // "TileWallpaper"; a name that is not in the map is an absent value.
  QMap<QString, QString> Values;
  bool ActiveDesktopOn = false;
  TWallpaper ActiveWallpaper;    // what the Active Desktop reports while it is on
  TColor Background = 0x808000;  // the classic teal desktop
  QList<TInstall> Installs;      // every install, in order
  // When set, what every read gives instead: a picture shown but named nowhere, or no answer.
  std::optional<TWallpaper> Shown;
  bool Ready = true;  // false: a desktop that is still starting

  bool IsAvailable() const override;
  bool IsReady() const override { return Ready; }
  bool IsActiveDesktopOn() const override;
  TWallpaper ReadWallpaper(bool ActiveDesktop) const override;
  void InstallWallpaper(const QString& Path, bool ActiveDesktop) override;
  TColor BackgroundColor() const override;

private:
  quint8 RegistryStyle() const;
};
