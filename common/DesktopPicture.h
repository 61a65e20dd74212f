#pragma once

class QImage;

// The desktop picture: the list panel on the user's wallpaper, installed on the desktop
// (Composer.cpp; its steps are in Composer.h).

int BlendChannel(int ListValue, int BackgroundValue, int Alpha);
void BlendList(const QImage& List, QImage& Target);
void CenterPicture(const QImage& Source, QImage& Target);
void TilePicture(const QImage& Source, QImage& Target);
void StretchPicture(const QImage& Source, QImage& Target);
void ComposeDesktop();
// Gives the desktop the user's own wallpaper in the user's own mode back through its own
// settings, in place of ours: for when the list is to leave the desktop for good.
// Throws std::runtime_error with a message for the user when the desktop refuses.
void RestoreUsersWallpaper();
// "Restore my wallpaper": the list hidden until the user displays it again, and the user's own
// wallpaper given back.
void RestoreMyWallpaper();
