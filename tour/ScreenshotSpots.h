#pragma once

#include <QPointF>

// Where the callouts point on the screenshots, in the screenshots' own page pixels. They hold for
// the pictures scripts/screenshots.sh makes; a changed window calls for a look at these.
inline constexpr QPointF TrayIconCentre(20, 14);

inline constexpr QPointF ManageToolbar(60, 40);
inline constexpr QPointF ManageColumnHead(60, 60);
inline constexpr QPointF ManageSelection(60, 80);
inline constexpr QPointF ManageTick(10, 100);
inline constexpr QPointF ManageShortcutMenu(120, 140);

inline constexpr QPointF ListTitle(20, 10);
inline constexpr QPointF ListHighlighted(20, 30);
inline constexpr QPointF ListExtraInfo(20, 50);
inline constexpr QPointF ListNormalItem(20, 70);
inline constexpr QPointF ListBackground(150, 20);
inline constexpr QPointF ListBorder(150, 40);
inline constexpr QPointF ListLineSpace(150, 60);
inline constexpr QPointF ListItemSpace(150, 80);

inline constexpr QPointF MenuDisplayList(20, 60);
inline constexpr QPointF MenuExtraInfo(20, 80);
inline constexpr QPointF MenuCategory(20, 100);

inline constexpr QPointF SettingsAutoHighlight(20, 40);
