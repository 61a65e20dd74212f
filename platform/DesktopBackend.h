#pragma once

#include <QDeadlineTimer>
#include <QImage>
#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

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

// Where a read wallpaper comes from, and so what the composer may do with it.
enum class TWallpaperOrigin : quint8 {
  Named,    // Path names the user's picture; empty for a plain colour
  Copied,   // no file names it: Picture holds the pixels on screen, at the screen's size
  Unknown,  // the desktop could not be asked; whatever was remembered still holds
  Foreign,  // a picture is on screen that can be neither named nor copied: leave it alone
};

struct TWallpaper {
  QString Path;  // empty: no picture
  quint8 Style = wsStretch;
  TWallpaperOrigin Origin = TWallpaperOrigin::Named;
  QImage Picture = {};       // Copied only
  bool FirstNotice = false;  // Foreign only: this picture has not been reported before
  // A desktop with a picture for each colour style (GNOME): the other style's picture, and
  // whether Path is the dark style's, the one on screen.
  QString OtherStylePath = {};
  bool DarkStyle = false;
  // Style is the one installed in the user's stead (GNOME's span over several monitors), and
  // what the user had is not known here.
  bool StyleInstalledByUs = false;
};

// The user's own wallpaper, as it goes back to the desktop when the list leaves it for good.
struct TUsersOwnWallpaper {
  QString Path;      // empty: the desktop's plain colour
  QString DarkPath;  // the dark style's picture where the desktop keeps one; empty: Path
  quint8 Style = wsStretch;
  QImage Drawn = {};  // Path drawn in Style at the desktop's size, for desktops that take pixels
};

// How a desktop shows the one picture installed when there are several monitors.
enum class TMonitorLayout : quint8 {
  BoundingBox,  // one picture over the bounding box of all monitors, 1:1, as the X root window
  EachMonitor,  // the picture on each monitor on its own, fitted to it by the desktop
};

// The monitors as a desktop lays them out, in device pixels and desktop coordinates.
struct TDesktopMonitors {
  QList<QRect> Screens;
  qsizetype Primary = 0;   // the monitor the desktop calls primary, where the panel goes
  qreal PrimaryScale = 1;  // by which the desktop draws its own sizes on the primary

  bool operator==(const TDesktopMonitors&) const = default;
};

// The desktop's wallpaper: what the user has set, and installing our own picture.
// One implementation per desktop family, chosen once at start-up.
class TDesktopBackend : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;

  // Whether this backend can read and set the wallpaper of the running desktop.
  virtual bool IsAvailable() const = 0;
  // Whether the desktop has come up far enough to be read and set: at a session's first login
  // its shell, or the settings the shell writes, may come some seconds after this program.
  virtual bool IsReady() const { return true; }
  // Whether compositions wait for the desktop: not ready yet, and this soon after start-up.
  bool IsStarting() const;
  // Only the Windows-values test desktop knows an Active Desktop; all others report false.
  virtual bool IsActiveDesktopOn() const { return false; }
  // Brings what a composition reads of the desktop (IsReady, ReadWallpaper, BackgroundColor and
  // the install's own look) up to date without waiting for the desktop, so that those answer at
  // once; Ready hears on this thread when they do. A desktop that gives no answer in time counts
  // as one that cannot be asked, until the next read. The default is ready at once.
  virtual void ReadDesktopLater(std::function<void()> Ready) { Ready(); }
  // Never fails outward: a failure gives what was read so far (empty path, style stretch).
  virtual TWallpaper ReadWallpaper(bool ActiveDesktop) const = 0;
  // Throws std::runtime_error with a message for the user when the desktop refuses.
  virtual void InstallWallpaper(const QString& Path, bool ActiveDesktop) = 0;
  // Installs our composed picture, saved at Path and still held in memory as Picture. A backend
  // that hands the desktop the pixels itself sends Picture and spares reading the file back; the
  // others install the file. A desktop that sets each monitor on its own shows ours, with the
  // panel, on the primary monitor alone; a monitor of the others that shows ours gets the user's
  // own wallpaper, UsersPicture (empty: the desktop's colour), in the user's mode.
  virtual void InstallComposedWallpaper(const QString& Path, const QImage& Picture,
                                        const QString& UsersPicture, bool ActiveDesktop) {
    Q_UNUSED(Picture);
    Q_UNUSED(UsersPicture);
    InstallWallpaper(Path, ActiveDesktop);
  }
  // The outcome of an install that goes on after its call returned: empty when the desktop took
  // the picture, else the message for the user.
  using TInstallDone = std::function<void(const QString& Failure)>;
  // As InstallComposedWallpaper without waiting for the desktop's tools: Done hears the outcome
  // later, on this thread. May throw as InstallComposedWallpaper does before anything started.
  // The default installs at once.
  virtual void InstallComposedWallpaperLater(const QString& Path, const QImage& Picture,
                                             const QString& UsersPicture, bool ActiveDesktop,
                                             TInstallDone Done);
  // Gives the desktop the user's own wallpaper back through its own settings, so that it shows
  // it without this program, now and at the next login. The default installs Users.Path in the
  // mode the desktop has, which installing ours left as the user's.
  // Throws std::runtime_error with a message for the user when the desktop refuses.
  virtual void RestoreWallpaper(const TUsersOwnWallpaper& Users) {
    if (Users.Path.isEmpty())
      throw std::runtime_error(
          "Your own wallpaper was a plain colour, which Tasklume cannot set here: choose it "
          "again in the desktop's settings.");
    InstallWallpaper(Users.Path, false);
  }
  // The plain desktop colour, $00BBGGRR, or a system colour value where the desktop's is unknown.
  virtual TColor BackgroundColor() const = 0;
  // How the installed picture will cover several monitors, the user's wallpaper being in Style.
  virtual TMonitorLayout MonitorLayout(quint8 Style) const {
    Q_UNUSED(Style);
    return TMonitorLayout::BoundingBox;
  }

  // The monitors as the desktop itself uses them, where they may differ from Qt's screens; none
  // where Qt's are the desktop's.
  virtual std::optional<TDesktopMonitors> Monitors() const { return std::nullopt; }

  // Whether the user's own wallpaper was given back and ours not installed since.
  bool IsGivenBack() const { return m_GivenBack; }
  void SetGivenBack(bool GivenBack) { m_GivenBack = GivenBack; }

signals:
  // The user (or another program) changed the wallpaper, or the desktop its monitors; our own
  // installs are not reported.
  void WallpaperChanged();

protected:
  // Installs by running Tool with Arguments without waiting for it; Settle hears first whether
  // it installed, then Done the outcome in the user's words.
  void RunInstallToolLater(const QString& Desktop, const QString& Tool,
                           const QStringList& Arguments, std::function<void(bool)> Settle,
                           TInstallDone Done);

private:
  // A desktop not ready by then will not come by itself: composing then says what is wrong.
  static constexpr int StartWaitMs = 60000;
  QDeadlineTimer m_StartWait{StartWaitMs};
  bool m_GivenBack = false;
};

// The backend in use: chosen from the running desktop on first use.
TDesktopBackend& DesktopBackend();
// Replaces the backend in use (tests install the Windows-values test desktop this way).
void SetDesktopBackend(std::unique_ptr<TDesktopBackend> Backend);
