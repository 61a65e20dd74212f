#pragma once

#include <QSize>
#include <QString>

#include "platform/DesktopBackend.h"

class QImage;

// The wallpaper composer's steps below ComposeDesktop (declared in Common.h), for the windows
// that show the desktop and for tests.
bool IsActiveDesktopOn();
TWallpaper ReadWallpaper(bool ActiveDesktop);
// True when Path holds a picture Qt can decode within a sane size; Bitmap then holds it. Given
// the Screen it will be scaled onto, a picture larger than needed may come decoded smaller, sized
// as Mode scales it to the screen, where its reader can scale while decoding.
bool LoadPicture(const QString& Path, QImage& Bitmap, const QSize& Screen = QSize(),
                 Qt::AspectRatioMode Mode = Qt::IgnoreAspectRatio);
void FillDesktopColor(QImage& Bitmap);
void InstallWallpaper(const QString& Path, bool ActiveDesktop);
