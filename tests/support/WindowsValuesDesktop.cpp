#include "support/WindowsValuesDesktop.h"

#include "common/Text.h"

bool TWindowsValuesDesktop::IsAvailable() const { return true; }

bool TWindowsValuesDesktop::IsActiveDesktopOn() const { return ActiveDesktopOn; }

TWallpaper TWindowsValuesDesktop::ReadWallpaper(bool ActiveDesktop) const {
  if (Shown)
    return *Shown;
  if (ActiveDesktop)
    return {TrimText(ActiveWallpaper.Path), ActiveWallpaper.Style};
  return {TrimText(Values.value(QStringLiteral("Wallpaper"))), RegistryStyle()};
}

// "WallpaperStyle" plus "TileWallpaper", kept in one byte; stretch when either is no number.
quint8 TWindowsValuesDesktop::RegistryStyle() const {
  bool IsStyleNumber = false;
  bool IsTileNumber = false;
  const int Style =
      Values.value(QStringLiteral("WallpaperStyle"), QStringLiteral("2")).toInt(&IsStyleNumber, 10);
  const int Tile =
      Values.value(QStringLiteral("TileWallpaper"), QStringLiteral("0")).toInt(&IsTileNumber, 10);
  if (!IsStyleNumber || !IsTileNumber)
    return wsStretch;
  // Unsigned, so that extreme values wrap as the byte does instead of overflowing.
  return static_cast<quint8>(static_cast<unsigned>(Style) + static_cast<unsigned>(Tile));
}

void TWindowsValuesDesktop::InstallWallpaper(const QString& Path, bool ActiveDesktop) {
  Installs.append({Path, ActiveDesktop});
  if (ActiveDesktop)
    ActiveWallpaper.Path = Path;
  else
    Values.insert(QStringLiteral("Wallpaper"), Path);  // as SPIF_UPDATEINIFILE records it
}

TColor TWindowsValuesDesktop::BackgroundColor() const { return Background; }
