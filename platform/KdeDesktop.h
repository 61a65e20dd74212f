#pragma once

#include <optional>

#include "platform/DesktopBackend.h"
#include "platform/DesktopTool.h"

// FillMode of Plasma's image wallpaper -> wallpaper style; fill for a mode it does not know.
quint8 StyleFromKdeFillMode(int FillMode);

// KDE Plasma 5 and 6: the desktop containments in plasmashell's applet configuration, read from
// the file and set through the shell's scripting interface on D-Bus.
class TKdeDesktop : public TDesktopBackend {
  Q_OBJECT
public:
  explicit TKdeDesktop(QObject* Parent = nullptr);

  bool IsAvailable() const override;
  bool IsReady() const override;
  TWallpaper ReadWallpaper(bool ActiveDesktop) const override;
  void InstallWallpaper(const QString& Path, bool ActiveDesktop) override;
  void InstallComposedWallpaper(const QString& Path, const QImage& Picture,
                                const QString& UsersPicture, bool ActiveDesktop) override;
  TColor BackgroundColor() const override;
  TMonitorLayout MonitorLayout(quint8 Style) const override;

  static QString ConfigPath();

  // What the shown desktop containment holds.
  struct TShown {
    TWallpaper Wallpaper;
    QString Color;
  };

private:
  void Install(const QString& Path, const std::optional<QString>& OthersPicture);
  TShown Shown() const;
  void ConfigChanged();

  QString m_Known;  // the shown wallpaper, last seen or written, as one comparable text
};
