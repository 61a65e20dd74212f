#pragma once

#include <QPointF>

// Where the callouts point on the screenshots, in page pixels from the pictures' top left corners.
// They hold for the pictures scripts/screenshots.sh makes; a changed window calls for a look here.
inline constexpr QPointF TrayIconCentre(108, 28);

inline constexpr QPointF ManageToolbar(44, 15);
inline constexpr QPointF ManageColumnHead(171, 43);
inline constexpr QPointF ManageSelection(75, 62);
inline constexpr QPointF ManageTick(11, 73);
inline constexpr QPointF ManageShortcutMenu(163, 100);

inline constexpr QPointF ListTitle(16, 14);
inline constexpr QPointF ListHighlighted(14, 32);
inline constexpr QPointF ListExtraInfo(14, 55);
inline constexpr QPointF ListNormalItem(14, 131);
inline constexpr QPointF ListBackground(180, 85);
inline constexpr QPointF ListBorder(202, 120);
inline constexpr QPointF ListLineSpace(150, 149);
inline constexpr QPointF ListItemSpace(160, 162);

inline constexpr QPointF MenuDisplayList(140, 56);
inline constexpr QPointF MenuExtraInfo(140, 78);
inline constexpr QPointF MenuCategory(148, 100);

inline constexpr QPointF SettingsAutoHighlight(13, 28);
