#pragma once

#include "platform/DesktopBackend.h"

// Stands in where no desktop backend fits: cannot read the wallpaper and refuses to install one,
// saying so the first time only.
class TNoDesktop : public TDesktopBackend {
  Q_OBJECT
public:
  using TDesktopBackend::TDesktopBackend;
  bool IsAvailable() const override;
  TWallpaper ReadWallpaper(bool ActiveDesktop) const override;
  void InstallWallpaper(const QString& Path, bool ActiveDesktop) override;
  TColor BackgroundColor() const override;

private:
  bool m_RefusalTold = false;
};
