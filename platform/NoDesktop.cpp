#include "platform/NoDesktop.h"

#include <stdexcept>

bool TNoDesktop::IsAvailable() const { return false; }

TWallpaper TNoDesktop::ReadWallpaper(bool) const {
  TWallpaper Wallpaper;
  Wallpaper.Origin = TWallpaperOrigin::Unknown;
  return Wallpaper;
}

void TNoDesktop::InstallWallpaper(const QString& Path, bool) {
  throw std::runtime_error(
      QStringLiteral("The desktop's wallpaper could not be set: this desktop offers no known way "
                     "to change it. The picture was saved as %1.")
          .arg(Path)
          .toStdString());
}

TColor TNoDesktop::BackgroundColor() const { return 0; }
