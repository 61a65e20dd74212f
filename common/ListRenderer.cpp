#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <limits>
#include <stdexcept>

#include "common/Common.h"
#include "common/FontsAndColors.h"

namespace {

// Every text of the panel is one line whose height is its font's cell height; measuring and
// drawing both ask this function, on a QImage, so they agree to the pixel.
int TextHeight(const TFont& Font, const QPaintDevice& Device) {
  return QFontMetrics(ResolveFont(Font), &Device).height();
}

qint64 DaysLeft(const TToDoItem& Item) { return static_cast<qint64>(Item.Deadline) - LastDay; }

bool IsItemHighlighted(const TToDoItem& Item) {
  return Item.Highlight ||
         (Settings->AutoHighlight() && Item.Deadline > 0 && DaysLeft(Item) <= Settings->DueDays());
}

// Calls Visit(font, colour, text, space above) for every line below the title, top to bottom.
template <class TVisit>
void VisitItemLines(const TFont& ItemFont, const TFont& ExtraFont, int ItemSpace, int LineSpace,
                    bool DisplayExtraInfo, TVisit&& Visit) {
  for (int Index = 0; Index < ToDoList->Count(); ++Index) {
    if (!IsItemListed(Index))
      continue;
    const TToDoItem& Item = *ToDoList->Item(Index);
    const TColor Color = IsItemHighlighted(Item) ? Settings->HighlightColor() : ItemFont.Color;
    Visit(ItemFont, Color, Item.Description, ItemSpace);
    if (!DisplayExtraInfo)
      continue;
    QStringList Lines;
    ExtraInfoLines(Index, Lines);
    for (const QString& Line : Lines)
      Visit(ExtraFont, ExtraFont.Color, Line, LineSpace);
  }
}

// Draws Text with the canvas's font and pen, transparent, cut to the text column and the line.
void DrawListLine(QPainter& Canvas, int Top, int Height, const QString& Text) {
  const int Border = BoundedSpacing(Settings->BorderWidth());
  const int Left = Border + 15;
  const int Right = Canvas.device()->width() - Border - 15;
  Canvas.save();
  Canvas.setClipRect(QRect(Left, Top, qMax(0, Right - Left), qMax(0, Height)));
  Canvas.drawText(QPoint(Left, Top + Canvas.fontMetrics().ascent()), Text);
  Canvas.restore();
}

void SelectFont(QPainter& Canvas, const TFont& Font, TColor Color) {
  Canvas.setFont(ResolveFont(Font));
  Canvas.setPen(ResolveColor(Color));
}

void DrawBackgroundAndBorder(QPainter& Canvas, const QRect& Panel) {
  const int BorderWidth = BoundedSpacing(Settings->BorderWidth());
  const QColor Background = ResolveColor(Settings->BkColor());
  if (BorderWidth <= 0) {
    Canvas.fillRect(Panel, Background);
    return;
  }
  Canvas.fillRect(Panel, ResolveColor(Settings->BorderColor()));
  const QRect Inside = Panel.adjusted(BorderWidth, BorderWidth, -BorderWidth, -BorderWidth);
  if (Inside.isValid())
    Canvas.fillRect(Inside, Background);
}

}  // namespace

QString ListTitle() {
  const QString& Category = Settings->CurCategory();
  if (Category == AllCategories)
    return QStringLiteral("All To-Do Items");
  if (Category.isEmpty())
    return QStringLiteral("Uncategorized Items");
  return Category;
}

bool IsItemListed(int Index) {
  const TToDoItem& Item = *ToDoList->Item(Index);
  const QString& Category = Settings->CurCategory();
  return Item.Show && (Category == AllCategories || Category == Item.Category);
}

void ExtraInfoLines(int Index, QStringList& Lines) {
  const TToDoItem& Item = *ToDoList->Item(Index);
  if (Settings->CurCategory() == AllCategories && !Item.Category.isEmpty())
    Lines.append(QStringLiteral("Category: ") + Item.Category);
  if (Item.Edited < 0)
    Lines.append(QStringLiteral("Created on: ") + FormatDay(Item.Created));
  else
    Lines.append(QStringLiteral("Last edited on: ") + FormatDay(Item.Edited));
  // One pass of arg() with both values, so a '%' in the formatted date stays text.
  if (Item.Deadline > 0)
    Lines.append(QStringLiteral("Deadline: %1 (%2 days left)")
                     .arg(FormatDay(Item.Deadline), QString::number(DaysLeft(Item))));
}

int MeasureListHeight(const TFont& TitleFont, const TFont& ItemFont, const TFont& ExtraFont,
                      int BorderWidth, int ItemSpace, int LineSpace, bool DisplayExtraInfo) {
  BorderWidth = BoundedSpacing(BorderWidth);
  ItemSpace = BoundedSpacing(ItemSpace);
  LineSpace = BoundedSpacing(LineSpace);
  const QImage Scratch(1, 1, QImage::Format_RGB888);
  qint64 Height = TextHeight(TitleFont, Scratch) + 10;
  VisitItemLines(ItemFont, ExtraFont, ItemSpace, LineSpace, DisplayExtraInfo,
                 [&](const TFont& Font, TColor, const QString&, int SpaceAbove) {
                   Height += SpaceAbove + TextHeight(Font, Scratch);
                 });
  Height += ItemSpace + BorderWidth;
  return static_cast<int>(std::clamp<qint64>(Height, 0, std::numeric_limits<int>::max()));
}

void RenderList(QImage& Bitmap) {
  const int Width = BoundedListWidth(Settings->ListWidth());
  const int Height = MeasureListHeight(
      Settings->TitleFont(), Settings->ItemFont(), Settings->ExtraFont(), Settings->BorderWidth(),
      Settings->ItemSpace(), Settings->LineSpace(), Settings->DisplayExtraInfo());
  Bitmap = QImage(Width, Height, QImage::Format_RGB888);
  if (Bitmap.isNull()) {
    if (Width > 0 && Height > 0)
      throw std::runtime_error("Not enough memory to draw the to-do list.");
    return;
  }
  QPainter Canvas(&Bitmap);
  DrawBackgroundAndBorder(Canvas, Bitmap.rect());

  const int TitleHeight = TextHeight(Settings->TitleFont(), Bitmap);
  Canvas.fillRect(0, 0, Width, TitleHeight + 10, ResolveColor(Settings->BorderColor()));
  SelectFont(Canvas, Settings->TitleFont(), Settings->TitleFont().Color);
  DrawListLine(Canvas, 5, TitleHeight, ListTitle());

  int Top = TitleHeight + 10;
  VisitItemLines(Settings->ItemFont(), Settings->ExtraFont(), BoundedSpacing(Settings->ItemSpace()),
                 BoundedSpacing(Settings->LineSpace()), Settings->DisplayExtraInfo(),
                 [&](const TFont& Font, TColor Color, const QString& Text, int SpaceAbove) {
                   Top += SpaceAbove;
                   SelectFont(Canvas, Font, Color);
                   const int LineHeight = TextHeight(Font, Bitmap);
                   DrawListLine(Canvas, Top, LineHeight, Text);
                   Top += LineHeight;
                 });
}
