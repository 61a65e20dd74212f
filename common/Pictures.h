#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

// The program's pictures, handed out by their role so that no window spells a resource path.
// Every picture is drawn from its vector source at the size asked for, so it stays crisp at any
// device pixel ratio.

enum class TPictureRole {
  Bulb,           // light bulb in front of the tip, 12 x 14
  AboutBanner,    // banner of the About window, 243 x 44
  Logo,           // product logo, 243 x 44
  TourPage,       // document with a pencil heading the tour's pages, 32 x 32
  DesktopScreen,  // dark-blue desktop of the list position preview, 268 x 201
};

enum class TToolbarPicture {
  Add,
  Edit,
  Delete,
  Empty,
  Up,
  Down,
  Options,
  Import,
  Export,
  Settings,
  Apply,
  Help,
};

inline constexpr int TrayMenuPictureCount = 14;  // ImgLstTrayMenu
inline constexpr QSize TrayMenuPictureSize{16, 16};
inline constexpr int SmallPictureCount = 4;  // ImgLstSmall
inline constexpr QSize SmallPictureSize{18, 18};
inline constexpr int ToolbarPictureCount = 12;
// Fits a 49 x 49 button together with its caption underneath.
inline constexpr QSize ToolbarPictureSize{24, 24};

// The tray icon and the windows' icon: a check list on a desktop screen.
QIcon AppIcon();
// ImgLstTrayMenu by index; an index outside 0..13 gives a null icon.
QIcon TrayMenuPicture(int Index);
// ImgLstSmall by index: 0 ascending, 1 descending, 2 empty box, 3 ticked box; outside: null.
QPixmap SmallPicture(int Index, qreal DevicePixelRatio = 1);
// A toolbar button's picture, with its greyed form as the icon's disabled mode.
QIcon ToolbarPicture(TToolbarPicture Button);
QSize PictureSize(TPictureRole Role);
// At its own size, or at Size where one is given.
QPixmap Picture(TPictureRole Role, qreal DevicePixelRatio = 1, QSize Size = {});
