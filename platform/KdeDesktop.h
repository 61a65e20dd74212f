#pragma once

#include <optional>

#include "platform/DesktopBackend.h"
#include "platform/DesktopTool.h"

// FillMode of Plasma's image wallpaper -> wallpaper style; fill for a mode it does not know.
quint8 StyleFromKdeFillMode(int FillMode);

// Plasma's screens from the shell's answer to KdeScreensScript(), its primary (number 0) first,
// in the shell's pixels times Scale; none when the answer names no screen.
std::optional<TDesktopMonitors> KdeMonitors(const QString& Answer, qreal Scale);
QString KdeScreensScript();

// Whose screens a Plasma session composes for. On X11 Qt takes the RandR monitors, which a
// user may have split or joined, while Plasma draws one desktop per output; elsewhere Qt's
// screens are Plasma's.
enum class TKdeScreens : quint8 { Qts, Shells };
TKdeScreens KdeScreensHere();

// KDE Plasma 5 and 6: the desktop containments in plasmashell's applet configuration, read from
// the file and set through the shell's scripting interface on D-Bus.
class TKdeDesktop : public TDesktopBackend {
  Q_OBJECT
public:
  explicit TKdeDesktop(TKdeScreens Screens = KdeScreensHere(), QObject* Parent = nullptr);

  bool IsAvailable() const override;
  bool IsReady() const override;
  TWallpaper ReadWallpaper(bool ActiveDesktop) const override;
  void InstallWallpaper(const QString& Path, bool ActiveDesktop) override;
  void InstallComposedWallpaper(const QString& Path, const QImage& Picture,
                                const QString& UsersPicture, bool ActiveDesktop) override;
  void InstallComposedWallpaperLater(const QString& Path, const QImage& Picture,
                                     const QString& UsersPicture, bool ActiveDesktop,
                                     TInstallDone Done) override;
  TColor BackgroundColor() const override;
  TMonitorLayout MonitorLayout(quint8 Style) const override;
  std::optional<TDesktopMonitors> Monitors() const override;

  static QString ConfigPath();

  // What the shown desktop containment holds.
  struct TShown {
    TWallpaper Wallpaper;
    QString Color;
  };

private:
  // The shell's script that installs a picture, and m_Known and m_Installed once it did.
  struct TPlannedInstall {
    QString Script;
    QString Known;
    QString Link;
  };
  TPlannedInstall PlannedInstall(const QString& Path,
                                 const std::optional<QString>& OthersPicture) const;
  void Install(const QString& Path, const std::optional<QString>& OthersPicture);
  TShown Shown() const;
  void ConfigChanged();
  void FollowScreens();
  void AskScreens();
  void TakeScreens(const std::optional<TDesktopMonitors>& Screens);

  QString m_Known;  // the shown wallpaper, last seen or written, as one comparable text
  // The name last handed to the shell: it shows that one until the user picks another, while
  // its configuration file may name the one before for seconds yet.
  QString m_Installed;
  bool m_AsksScreens = false;
  bool m_ScreensKnown = false;  // the shell has answered, or refused to
  std::optional<TDesktopMonitors> m_Screens;
};
