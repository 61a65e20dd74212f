#pragma once

#include <QString>

#include "platform/DesktopBackend.h"

class QImage;

// The wallpaper composer's steps below ComposeDesktop (declared in Common.h), for the windows
// that show the desktop and for tests.
bool IsActiveDesktopOn();
TWallpaper ReadWallpaper(bool ActiveDesktop);
// True when Path holds a picture Qt can decode within a sane size; Bitmap then holds it.
bool LoadPicture(const QString& Path, QImage& Bitmap);
void FillDesktopColor(QImage& Bitmap);
void InstallWallpaper(const QString& Path, bool ActiveDesktop);
