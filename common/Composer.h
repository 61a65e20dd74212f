#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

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
