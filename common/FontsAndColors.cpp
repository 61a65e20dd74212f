#include "common/FontsAndColors.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPalette>
#include <algorithm>

namespace {

// The Windows system colour indices (COLOR_*) and the palette entries that play their parts.
QColor SystemColor(int Index) {
  const QPalette Palette = QGuiApplication::palette();
  switch (Index) {
    case 1:   // COLOR_BACKGROUND
    case 12:  // COLOR_APPWORKSPACE
      return Palette.color(QPalette::Dark);
    case 2:   // COLOR_ACTIVECAPTION
    case 13:  // COLOR_HIGHLIGHT
    case 27:  // COLOR_GRADIENTACTIVECAPTION
    case 29:  // COLOR_MENUHILIGHT
      return Palette.color(QPalette::Active, QPalette::Highlight);
    case 3:   // COLOR_INACTIVECAPTION
    case 28:  // COLOR_GRADIENTINACTIVECAPTION
      return Palette.color(QPalette::Inactive, QPalette::Highlight);
    case 5:  // COLOR_WINDOW
      return Palette.color(QPalette::Base);
    case 6:   // COLOR_WINDOWFRAME
    case 21:  // COLOR_3DDKSHADOW
      return Palette.color(QPalette::Shadow);
    case 7:  // COLOR_MENUTEXT
    case 8:  // COLOR_WINDOWTEXT
      return Palette.color(QPalette::WindowText);
    case 9:   // COLOR_CAPTIONTEXT
    case 14:  // COLOR_HIGHLIGHTTEXT
      return Palette.color(QPalette::Active, QPalette::HighlightedText);
    case 16:  // COLOR_BTNSHADOW
      return Palette.color(QPalette::Mid);
    case 17:  // COLOR_GRAYTEXT
      return Palette.color(QPalette::Disabled, QPalette::Text);
    case 18:  // COLOR_BTNTEXT
      return Palette.color(QPalette::ButtonText);
    case 19:  // COLOR_INACTIVECAPTIONTEXT
      return Palette.color(QPalette::Inactive, QPalette::HighlightedText);
    case 20:  // COLOR_BTNHIGHLIGHT
      return Palette.color(QPalette::Light);
    case 22:  // COLOR_3DLIGHT
      return Palette.color(QPalette::Midlight);
    case 23:  // COLOR_INFOTEXT
      return Palette.color(QPalette::ToolTipText);
    case 24:  // COLOR_INFOBK
      return Palette.color(QPalette::ToolTipBase);
    case 26:  // COLOR_HOTLIGHT
      return Palette.color(QPalette::Link);
    default:  // scroll bar, menu, borders, button face, menu bar
      return Palette.color(QPalette::Button);
  }
}

}  // namespace

QColor ResolveColor(TColor Color) {
  const auto Value = static_cast<quint32>(Color);
  if ((Value & 0xFF000000u) == static_cast<quint32>(TColors::SystemColorBase))
    return SystemColor(static_cast<int>(Value & 0xFFu));
  // GDI reads only the low three bytes of any other value, clNone and clDefault included.
  return QColor(static_cast<int>(Value & 0xFFu), static_cast<int>((Value >> 8) & 0xFFu),
                static_cast<int>((Value >> 16) & 0xFFu));
}

QFont ResolveFont(const TFont& Font) {
  QFont Result(Font.Name);
  // Faces that are not installed fall back through fontconfig; the hint keeps the fallback a
  // proportional sans face unless a fixed pitch was asked for.
  Result.setStyleHint(Font.Pitch == fpFixed ? QFont::Monospace : QFont::SansSerif);
  Result.setFixedPitch(Font.Pitch == fpFixed);
  Result.setBold((Font.Style & fsBold) != 0);
  Result.setItalic((Font.Style & fsItalic) != 0);
  Result.setUnderline((Font.Style & fsUnderline) != 0);
  Result.setStrikeOut((Font.Style & fsStrikeOut) != 0);
  // Far above any font the settings window offers; a stored height beyond it draws at it.
  constexpr qint64 MaxPixels = 1000;
  if (Font.Height < 0) {
    Result.setPixelSize(static_cast<int>(qMin(-static_cast<qint64>(Font.Height), MaxPixels)));
  } else if (Font.Height > 0) {
    // A positive height is the whole character cell, leading included: scale the em size to it.
    const qint64 Height = qMin<qint64>(Font.Height, MaxPixels);
    Result.setPixelSize(static_cast<int>(Height));
    const int Cell = QFontMetrics(Result).height();
    if (Cell > 0)
      Result.setPixelSize(static_cast<int>(qMax<qint64>(1, Height * Height / Cell)));
  }
  return Result;
}

int BoundedListWidth(int Width) { return std::clamp(Width, 0, 8192); }

int BoundedSpacing(int Pixels) { return std::clamp(Pixels, 0, 500); }
