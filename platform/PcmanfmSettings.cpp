#include "platform/PcmanfmSettings.h"

#include <QColor>

#include "platform/DesktopColor.h"

TWallpaper WallpaperOfSettings(const TPcmanfmSettings& Settings,
                               std::span<const TPcmanfmMode> Modes) {
  TWallpaper Wallpaper;
  for (const TPcmanfmMode& Mode : Modes)
    if (Settings.Mode == Mode.Name && !Settings.Wallpaper.isEmpty()) {
      Wallpaper.Path = Settings.Wallpaper;
      Wallpaper.Style = Mode.Style;
    }
  return Wallpaper;
}

QString ModeToInstallIn(const TPcmanfmSettings& Settings, std::span<const TPcmanfmMode> Modes) {
  for (const TPcmanfmMode& Mode : Modes)
    if (Settings.Mode == Mode.Name)
      return Mode.Name;
  return QStringLiteral("stretch");
}

TColor ColorOfSettings(const TPcmanfmSettings& Settings) {
  const QColor Color(Settings.Color);
  return Color.isValid() ? ToDesktopColor(Color) : 0;
}
