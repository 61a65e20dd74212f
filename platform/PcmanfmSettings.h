#pragma once

#include <QLatin1String>
#include <QString>
#include <span>

#include "platform/DesktopBackend.h"

// What both pcmanfm desktops (LXDE's and LXQt's) keep of their wallpaper in their settings
// files, and the reading of it they share; each names its own modes.
struct TPcmanfmSettings {
  QString Wallpaper;
  QString Mode;
  QString Color;

  QString Described() const { return Wallpaper + u'\n' + Mode + u'\n' + Color; }
};

struct TPcmanfmMode {
  QLatin1String Name;
  quint8 Style;
};

// The picture and its style, as the settings name them; no picture for a mode that shows none.
TWallpaper WallpaperOfSettings(const TPcmanfmSettings& Settings,
                               std::span<const TPcmanfmMode> Modes);
// Ours is installed in the user's mode, as that is what the next read reports; stretched when
// the user's mode shows no picture.
QString ModeToInstallIn(const TPcmanfmSettings& Settings, std::span<const TPcmanfmMode> Modes);
TColor ColorOfSettings(const TPcmanfmSettings& Settings);
