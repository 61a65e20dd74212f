#include "platform/NoDesktop.h"

#include <stdexcept>

namespace {

constexpr int ColorBackground = 1;  // the system's desktop colour (COLOR_BACKGROUND)

}  // namespace

bool TNoDesktop::IsAvailable() const { return false; }

TWallpaper TNoDesktop::ReadWallpaper(bool) const {
  TWallpaper Wallpaper;
  Wallpaper.Origin = TWallpaperOrigin::Unknown;
  return Wallpaper;
}

void TNoDesktop::InstallWallpaper(const QString& Path, bool) {
  // Said once per run: nothing here will change, and every composition would repeat it.
  if (m_RefusalTold)
    return;
  m_RefusalTold = true;
  throw std::runtime_error(
      QStringLiteral("The desktop's wallpaper could not be set: this desktop offers no known way "
                     "to change it. The picture was saved as %1.")
          .arg(Path)
          .toStdString());
}

// Not knowing the desktop's own colour, the picture takes the system's rather than black.
TColor TNoDesktop::BackgroundColor() const { return TColors::SystemColorBase | ColorBackground; }
