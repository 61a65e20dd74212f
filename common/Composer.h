#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

#include "common/BitmapFile.h"
#include "platform/DesktopBackend.h"

class QImage;

// The wallpaper composer's steps below ComposeDesktop (declared in DesktopPicture.h), for the
// windows that show the desktop and for tests.
bool IsActiveDesktopOn();
TWallpaper ReadWallpaper(bool ActiveDesktop);
// True when Path holds a picture Qt can decode within a sane size; Bitmap then holds it. Given
// the Screen it will be scaled onto, a picture larger than needed may come decoded smaller, sized
// as Mode scales it to the screen, where its reader can scale while decoding.
bool LoadPicture(const QString& Path, QImage& Bitmap, const QSize& Screen = QSize(),
                 Qt::AspectRatioMode Mode = Qt::IgnoreAspectRatio);
void FillDesktopColor(QImage& Bitmap);
// Installs the composed Picture, saved at Path; UsersPicture for the monitors without the panel.
void InstallWallpaper(const QString& Path, const QImage& Picture, const QString& UsersPicture,
                      bool ActiveDesktop);

// Where the monitors show a composed picture, in device pixels and the picture's coordinates.
struct TMonitorArea {
  QSize Picture;          // the whole composed picture
  QList<QRect> Monitors;  // each monitor's part of it
  QRect Primary;          // the primary monitor's part, where the panel goes
};
// The area for monitors at Screens (device pixels, desktop coordinates), Screens[Primary] being
// the primary one, as Layout covers them. A bounding box reaches from the desktop's origin, as
// the X root window does. Throws when there is no monitor.
TMonitorArea ArrangeMonitors(const QList<QRect>& Screens, qsizetype Primary, TMonitorLayout Layout);
// The area for the running session's monitors.
TMonitorArea ScreenMonitors(TMonitorLayout Layout);

// Where the panel goes on the primary monitor, as fractions of it, and how opaque it is (0..255).
struct TPanelPlacement {
  double X = 0;
  double Y = 0;
  int Alpha = 255;
};

// All a composition reads, taken on the user-interface thread, so that its picture can be drawn
// on another while the settings, the list and the screens go on changing.
struct TCompositionPlan {
  TWallpaper Wallpaper;
  std::optional<TUsersWallpaper> Users;
  QString UsersPicture;  // the user's picture for the style the desktop shows; empty: a colour
  QString Own;           // where the composed picture is saved
  bool ActiveDesktop = false;
  TMonitorArea Area = {};
  QColor Background = {};
  QImage List = {};  // the panel as drawn; null when the list is hidden
  TPanelPlacement Placement = {};
};

// ComposeDesktop in its three steps. Planning reads the desktop, the settings and the list and
// gives nothing when there is nothing to compose now; it throws as ComposeDesktop does.
std::optional<TCompositionPlan> PlanComposition();
// Draws the picture and saves it; reads nothing but the plan, so it may run on any thread.
// Throws std::runtime_error on failure.
QImage DrawComposition(const TCompositionPlan& Plan);
// Installs the drawn Picture; on the user-interface thread, throws when the desktop refuses.
void InstallComposition(const TCompositionPlan& Plan, const QImage& Picture);
// As InstallComposition without waiting for the desktop's tools: Done hears the outcome.
void InstallCompositionLater(const TCompositionPlan& Plan, const QImage& Picture,
                             TDesktopBackend::TInstallDone Done);
