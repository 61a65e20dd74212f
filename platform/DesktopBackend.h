#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "model/Class_Settings.h"

// Wallpaper styles, numbered as the Windows SDK numbers them (WPSTYLE_*).
enum TWallpaperStyle : quint8 {
  wsCenter = 0,
  wsTile = 1,
  wsStretch = 2,
  wsFit = 3,   // scaled to fit inside the screen, aspect kept
  wsFill = 4,  // scaled to cover the screen, aspect kept, cut centred
  wsSpan = 5,
};

struct TWallpaper {
  QString Path;         // empty: no picture
  quint8 Style = wsStretch;
};

// The desktop's wallpaper: what the user has set, and installing our own picture.
// One implementation per desktop family, chosen once at start-up.
class TDesktopBackend : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;

  // Whether this backend can read and set the wallpaper of the running desktop.
  virtual bool IsAvailable() const = 0;
  // Only the Windows-values test desktop knows an Active Desktop; all others report false.
  virtual bool IsActiveDesktopOn() const { return false; }
  // Never fails outward: a failure gives what was read so far (empty path, style stretch).
  virtual TWallpaper ReadWallpaper(bool ActiveDesktop) const = 0;
  // Throws std::runtime_error with a message for the user when the desktop refuses.
  virtual void InstallWallpaper(const QString& Path, bool ActiveDesktop) = 0;
  // The plain desktop colour, $00BBGGRR.
  virtual TColor BackgroundColor() const = 0;

signals:
  // The user (or another program) changed the wallpaper; our own installs are not reported.
  void WallpaperChanged();
};

// The backend in use: chosen from the running desktop on first use.
TDesktopBackend& DesktopBackend();
// Replaces the backend in use (tests install the Windows-values test desktop this way).
void SetDesktopBackend(std::unique_ptr<TDesktopBackend> Backend);
