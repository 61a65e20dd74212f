// Renders every picture of the program onto one labelled sheet, at 1x and 2x, with the 16-pixel
// pictures also enlarged pixel by pixel, so the set can be reviewed as a whole.
// Usage: contact_sheet OUTPUT.png

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTextStream>

#include <array>

#include "common/Pictures.h"

namespace {

constexpr int SheetWidth = 1180;
constexpr int Margin = 16;
constexpr int LabelHeight = 14;
const QColor LightBack(0xf4, 0xf5, 0xf7);
const QColor DarkBack(0x2b, 0x2d, 0x31);

const std::array<const char*, TrayMenuPictureCount> TrayMenuLabels{
    "0 Manage",   "1 Settings", "2 Categories", "3 Spare", "4 About",
    "5 Help",     "6 Exit",     "7 Appearance", "8 Misc.", "9 Position",
    "10 Support", "11 Manual",  "12 Online",    "13 Tour"};
const std::array<const char*, SmallPictureCount> SmallLabels{"0 Ascending", "1 Descending",
                                                             "2 Empty box", "3 Ticked box"};
const std::array<const char*, ToolbarPictureCount> ToolbarLabels{
    "Add",     "Edit",   "Delete", "Empty",    "Up",    "Down",
    "Options", "Import", "Export", "Settings", "Apply", "Help"};

// Lays pictures out left to right in rows under section headings.
class TSheet {
public:
  explicit TSheet(QImage& Image) : m_Painter(&Image) {
    m_Painter.fillRect(Image.rect(), Qt::white);
    m_Painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  }

  void Section(const QString& Title) {
    NewRow();
    m_Y += 10;
    QFont Bold = m_Painter.font();
    Bold.setBold(true);
    Bold.setPixelSize(15);
    m_Painter.setFont(Bold);
    m_Painter.setPen(Qt::black);
    m_Painter.drawText(Margin, m_Y + 15, Title);
    m_Y += 24;
    QFont Plain = Bold;
    Plain.setBold(false);
    Plain.setPixelSize(11);
    m_Painter.setFont(Plain);
  }

  // One picture on a swatch of the given background, its label underneath.
  void Cell(const QPixmap& Picture, const QString& Label, const QColor& Back = LightBack,
            int Zoom = 1) {
    // Shown pixel for pixel, so a 2x picture is twice as large as its 1x form.
    const QSize Shown = Picture.size() * Zoom;
    const int LabelWidth = m_Painter.fontMetrics().horizontalAdvance(Label);
    const int Width = std::max(Shown.width() + 12, LabelWidth + 8);
    if (m_X + Width > SheetWidth - Margin)
      NewRow();
    const QRect Swatch(m_X, m_Y, Width, Shown.height() + 12);
    m_Painter.fillRect(Swatch, Back);
    m_Painter.drawPixmap(QRect(QPoint(m_X + (Width - Shown.width()) / 2, m_Y + 6), Shown), Picture);
    m_Painter.setPen(QColor(0x55, 0x55, 0x55));
    m_Painter.drawText(QRect(m_X, Swatch.bottom() + 2, Width, LabelHeight), Qt::AlignHCenter,
                       Label);
    m_X += Width + 10;
    m_RowHeight = std::max(m_RowHeight, Swatch.height() + LabelHeight + 6);
  }

  void NewRow() {
    m_Y += m_RowHeight;
    m_X = Margin;
    m_RowHeight = 0;
  }

  int Bottom() const { return m_Y + m_RowHeight; }

private:
  QPainter m_Painter;
  int m_X = Margin;
  int m_Y = Margin;
  int m_RowHeight = 0;
};

QPixmap IconPixmap(const QIcon& Icon, int Side, qreal Ratio, QIcon::Mode Mode = QIcon::Normal) {
  return Icon.pixmap(QSize(Side, Side), Ratio, Mode);
}

void DrawAppIcon(TSheet& Sheet) {
  Sheet.Section(QStringLiteral("Application and tray icon (light and dark panels)"));
  for (const QColor& Back : {LightBack, DarkBack})
    for (int Side : {16, 22, 24, 32, 48, 64, 128})
      Sheet.Cell(IconPixmap(AppIcon(), Side, 1), QStringLiteral("%1 px").arg(Side), Back);
  Sheet.NewRow();
  for (int Side : {16, 22})
    for (const QColor& Back : {LightBack, DarkBack})
      Sheet.Cell(IconPixmap(AppIcon(), Side, 1), QStringLiteral("%1 px x6").arg(Side), Back, 6);
}

void DrawTrayMenu(TSheet& Sheet) {
  Sheet.Section(QStringLiteral("ImgLstTrayMenu, 16 x 16: 1x, 2x, and 1x enlarged four times"));
  for (qreal Ratio : {1.0, 2.0}) {
    for (int Index = 0; Index < TrayMenuPictureCount; ++Index)
      Sheet.Cell(IconPixmap(TrayMenuPicture(Index), 16, Ratio),
                 QLatin1String(TrayMenuLabels[Index]));
    Sheet.NewRow();
  }
  for (int Index = 0; Index < TrayMenuPictureCount; ++Index)
    Sheet.Cell(IconPixmap(TrayMenuPicture(Index), 16, 1), QLatin1String(TrayMenuLabels[Index]),
               LightBack, 4);
  Sheet.NewRow();
  for (int Index = 0; Index < TrayMenuPictureCount; ++Index)
    Sheet.Cell(IconPixmap(TrayMenuPicture(Index), 16, 1), QLatin1String(TrayMenuLabels[Index]),
               DarkBack);
}

void DrawSmall(TSheet& Sheet) {
  Sheet.Section(QStringLiteral("ImgLstSmall, 18 x 18: 1x, 2x, and 1x enlarged four times"));
  for (qreal Ratio : {1.0, 2.0})
    for (int Index = 0; Index < SmallPictureCount; ++Index)
      Sheet.Cell(SmallPicture(Index, Ratio), QLatin1String(SmallLabels[Index]));
  for (int Index = 0; Index < SmallPictureCount; ++Index)
    Sheet.Cell(SmallPicture(Index), QLatin1String(SmallLabels[Index]), LightBack, 4);
}

void DrawToolbar(TSheet& Sheet) {
  Sheet.Section(QStringLiteral("Toolbar, 24 x 24: normal and greyed, 1x and 2x"));
  for (qreal Ratio : {1.0, 2.0})
    for (QIcon::Mode Mode : {QIcon::Normal, QIcon::Disabled}) {
      for (int Index = 0; Index < ToolbarPictureCount; ++Index) {
        const QIcon Icon = ToolbarPicture(static_cast<TToolbarPicture>(Index));
        Sheet.Cell(IconPixmap(Icon, ToolbarPictureSize.width(), Ratio, Mode),
                   QLatin1String(ToolbarLabels[Index]));
      }
      Sheet.NewRow();
    }
}

void DrawRolePictures(TSheet& Sheet) {
  Sheet.Section(QStringLiteral("Pictures by role, 1x and 2x"));
  const std::array<std::pair<TPictureRole, const char*>, 5> Roles{{
      {TPictureRole::Bulb, "Bulb"},
      {TPictureRole::TourPage, "Tour page"},
      {TPictureRole::AboutBanner, "About banner"},
      {TPictureRole::Logo, "Logo"},
      {TPictureRole::DesktopScreen, "Desktop screen"},
  }};
  for (qreal Ratio : {1.0, 2.0}) {
    for (const auto& [Role, Label] : Roles)
      Sheet.Cell(Picture(Role, Ratio),
                 QStringLiteral("%1 %2x").arg(QLatin1String(Label)).arg(Ratio));
    Sheet.NewRow();
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication App(argc, argv);
  if (argc != 2) {
    QTextStream(stderr) << "Usage: contact_sheet OUTPUT.png\n";
    return 2;
  }
  QImage Image(SheetWidth, 2200, QImage::Format_RGB32);
  int Height = 0;
  {
    TSheet Sheet(Image);
    DrawAppIcon(Sheet);
    DrawTrayMenu(Sheet);
    DrawSmall(Sheet);
    DrawToolbar(Sheet);
    DrawRolePictures(Sheet);
    Height = Sheet.Bottom() + Margin;
  }
  const QString Output = QString::fromLocal8Bit(argv[1]);
  if (!Image.copy(0, 0, SheetWidth, Height).save(Output)) {
    QTextStream(stderr) << "Cannot write " << Output << "\n";
    return 1;
  }
  return 0;
}
