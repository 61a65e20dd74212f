#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <limits>
#include <stdexcept>

#include "common/Dates.h"
#include "common/FontsAndColors.h"
#include "common/Globals.h"
#include "common/ListRenderer.h"
#include "common/Metrics.h"

namespace {

// Every text of the panel is one line whose height is its font's cell height, whatever the text;
// measuring and drawing both ask this function, on a QImage, so they agree to the pixel.
int TextHeight(const QFont& Font) {
  const QImage Scratch(1, 1, QImage::Format_RGB888);
  return QFontMetrics(Font, &Scratch).height();
}

qint64 DaysLeft(const TToDoItem& Item) { return static_cast<qint64>(Item.Deadline) - LastDay; }

bool IsItemHighlighted(const TToDoItem& Item) {
  return Item.Highlight ||
         (Settings->AutoHighlight() && Item.Deadline > 0 && DaysLeft(Item) <= Settings->DueDays());
}

bool HasCategoryLine(const TToDoItem& Item) {
  return Settings->CurCategory() == AllCategories && !Item.Category.isEmpty();
}

bool HasDeadlineLine(const TToDoItem& Item) { return Item.Deadline > 0; }

// The created or edited line is always there.
int ExtraInfoLineCount(const TToDoItem& Item) {
  return 1 + int(HasCategoryLine(Item)) + int(HasDeadlineLine(Item));
}

// A length of the panel at device pixels: on a screen with a device pixel ratio above 1 every
// font, border and gap grows by that ratio, so the panel looks as large as at 96 dpi and crisp.
int ScaledLength(int Length, qreal Scale) { return RoundHalfEven(Length * Scale); }

TFont ScaledFont(TFont Font, qreal Scale) {
  Font.Height = ScaledLength(Font.Height, Scale);
  return Font;
}

// A font resolved once per panel with the height of its lines: resolving is far dearer than
// the arithmetic of one item, and a list may hold hundreds of thousands of them.
struct TLineFont {
  TLineFont(const TFont& Font, qreal Scale)
      : Font(ResolveFont(ScaledFont(Font, Scale))), Height(TextHeight(this->Font)) {}
  QFont Font;
  int Height;
};

struct TLayout {
  TLineFont Title, Item, Extra;
  int BorderWidth, ItemSpace, LineSpace;
  bool DisplayExtraInfo;
  int TitlePadding;  // above and below the title, within its band
  int TextMargin;    // between the border and the text column, at both sides
};

// Spacings are held within their bounds, as everywhere the panel is drawn, then scaled.
TLayout MakeLayout(const TFont& TitleFont, const TFont& ItemFont, const TFont& ExtraFont,
                   int BorderWidth, int ItemSpace, int LineSpace, bool DisplayExtraInfo,
                   qreal Scale) {
  return {TLineFont(TitleFont, Scale),
          TLineFont(ItemFont, Scale),
          TLineFont(ExtraFont, Scale),
          ScaledLength(BoundedSpacing(BorderWidth), Scale),
          ScaledLength(BoundedSpacing(ItemSpace), Scale),
          ScaledLength(BoundedSpacing(LineSpace), Scale),
          DisplayExtraInfo,
          ScaledLength(5, Scale),
          ScaledLength(15, Scale)};
}

TLayout LayoutOfSettings(qreal Scale) {
  return MakeLayout(Settings->TitleFont(), Settings->ItemFont(), Settings->ExtraFont(),
                    Settings->BorderWidth(), Settings->ItemSpace(), Settings->LineSpace(),
                    Settings->DisplayExtraInfo(), Scale);
}

qint64 TitleBandHeight(const TLayout& Layout) {
  return Layout.Title.Height + 2 * Layout.TitlePadding;
}

// An item's lines with the gaps above each: its description, then its extra information.
qint64 ItemBlockHeight(const TToDoItem& Item, const TLayout& Layout) {
  qint64 Height = Layout.ItemSpace + Layout.Item.Height;
  if (Layout.DisplayExtraInfo)
    Height +=
        static_cast<qint64>(ExtraInfoLineCount(Item)) * (Layout.LineSpace + Layout.Extra.Height);
  return Height;
}

// Calls Visit(index, top of its block) for the first Count listed items in order and returns the
// top below the last block visited.
template <class TVisit>
qint64 WalkListedItems(const TLayout& Layout, int Count, TVisit&& Visit) {
  qint64 Top = TitleBandHeight(Layout);
  for (int Index = 0; Index < ToDoList->Count() && Count > 0; ++Index) {
    if (!IsItemListed(Index))
      continue;
    Visit(Index, Top);
    Top += ItemBlockHeight(*ToDoList->Item(Index), Layout);
    --Count;
  }
  return Top;
}

// How much of the list a panel at most MaxHeight high shows.
struct TPanelFit {
  int Shown = 0;    // listed items drawn, from the first on
  int LeftOut = 0;  // the listed items after them, which the last line counts
  qint64 Height = 0;
};

// Every listed item when the whole panel fits; otherwise as many as leave room below them for
// the line that counts the others. That line is no higher than any item's block, so once an item
// leaves no room for it, only that item as the very last could still fit.
TPanelFit FitPanel(const TLayout& Layout, qint64 MaxHeight) {
  const qint64 Below = Layout.ItemSpace + Layout.BorderWidth;
  const qint64 CountLine = Layout.ItemSpace + Layout.Item.Height;
  TPanelFit Fit;
  qint64 Top = TitleBandHeight(Layout);
  qint64 LastAloneEnds = 0;
  int Listed = 0;
  for (int Index = 0; Index < ToDoList->Count(); ++Index) {
    if (!IsItemListed(Index))
      continue;
    ++Listed;
    if (Listed > Fit.Shown + 1)
      continue;
    const qint64 Next = Top + ItemBlockHeight(*ToDoList->Item(Index), Layout);
    if (Next + CountLine + Below <= MaxHeight) {
      Fit.Shown = Listed;
      Top = Next;
    } else {
      LastAloneEnds = Next;
    }
  }
  if (Listed == Fit.Shown + 1 && LastAloneEnds + Below <= MaxHeight) {
    Fit.Shown = Listed;
    Top = LastAloneEnds;
  }
  Fit.LeftOut = Listed - Fit.Shown;
  Fit.Height = Top + (Fit.LeftOut > 0 ? CountLine : 0) + Below;
  return Fit;
}

// Draws Text transparent with its top-left corner at the text column's left and Top, as one line
// that ends in "…" where it does not fit the column. Right-to-left text runs right to left
// from its first character, so its "…" stands at its left end. The painter works on a view of
// the line's rows alone: a painter clip over the whole bitmap costs time in the bitmap's height
// at every line, which made a long list quadratic.
void DrawListLine(QImage& Bitmap, const TLayout& Layout, const TLineFont& Font, const QColor& Color,
                  qint64 Top, const QString& Text) {
  const qint64 FromRow = qMax<qint64>(Top, 0);
  const qint64 ToRow = qMin<qint64>(Top + Font.Height, Bitmap.height());
  if (FromRow >= ToRow)
    return;
  QImage Rows(Bitmap.scanLine(static_cast<int>(FromRow)), Bitmap.width(),
              static_cast<int>(ToRow - FromRow), Bitmap.bytesPerLine(), Bitmap.format());
  QPainter Canvas(&Rows);
  Canvas.setFont(Font.Font);
  Canvas.setPen(Color);
  const int Left = Layout.BorderWidth + Layout.TextMargin;
  const int Width = qMax(0, Bitmap.width() - 2 * Left);
  Canvas.setClipRect(QRect(Left, 0, Width, Rows.height()));
  const QString Line = ElidedLine(Canvas.fontMetrics(), Text, Width);
  Canvas.setLayoutDirection(Line.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
  Canvas.drawText(QPoint(Left, static_cast<int>(Top - FromRow) + Canvas.fontMetrics().ascent()),
                  Line);
}

void DrawBackgroundAndBorder(QPainter& Canvas, const QRect& Panel, int BorderWidth) {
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

// Draws an item's lines with its block's top at row Top of the bitmap.
void DrawItemBlock(QImage& Bitmap, const TLayout& Layout, int Index, qint64 Top) {
  const TToDoItem& Item = *ToDoList->Item(Index);
  Top += Layout.ItemSpace;
  const QColor Color = ResolveColor(IsItemHighlighted(Item) ? Settings->HighlightColor()
                                                            : Settings->ItemFont().Color);
  DrawListLine(Bitmap, Layout, Layout.Item, Color, Top, Item.Description);
  Top += Layout.Item.Height;
  if (!Layout.DisplayExtraInfo)
    return;
  QStringList Lines;
  ExtraInfoLines(Index, Lines);
  const QColor ExtraColor = ResolveColor(Settings->ExtraFont().Color);
  for (const QString& Line : Lines) {
    Top += Layout.LineSpace;
    DrawListLine(Bitmap, Layout, Layout.Extra, ExtraColor, Top, Line);
    Top += Layout.Extra.Height;
  }
}

int ClampToInt(qint64 Value) {
  return static_cast<int>(std::clamp<qint64>(Value, 0, std::numeric_limits<int>::max()));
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
  if (HasCategoryLine(Item))
    Lines.append(QStringLiteral("Category: ") + Item.Category);
  if (Item.Edited < 0)
    Lines.append(QStringLiteral("Created on: ") + FormatDay(Item.Created));
  else
    Lines.append(QStringLiteral("Last edited on: ") + FormatDay(Item.Edited));
  // One pass of arg() with both values, so a '%' in the formatted date stays text.
  if (HasDeadlineLine(Item))
    Lines.append(QStringLiteral("Deadline: %1 (%2)")
                     .arg(FormatDay(Item.Deadline), DaysLeftText(DaysLeft(Item))));
}

int MeasureListHeight(const TFont& TitleFont, const TFont& ItemFont, const TFont& ExtraFont,
                      int BorderWidth, int ItemSpace, int LineSpace, bool DisplayExtraInfo,
                      qreal Scale) {
  const TLayout Layout = MakeLayout(TitleFont, ItemFont, ExtraFont, BorderWidth, ItemSpace,
                                    LineSpace, DisplayExtraInfo, Scale);
  return ClampToInt(FitPanel(Layout, std::numeric_limits<qint64>::max()).Height);
}

QString LeftOutItemsLine(int Count) { return QStringLiteral("\u2026 and %1 more").arg(Count); }

QString ElidedLine(const QFontMetrics& Metrics, const QString& Text, int Width) {
  if (Metrics.horizontalAdvance(Text) <= Width)
    return Text;
  const QString Ellipsis(QChar(0x2026));
  // The places a line may break, as Unicode's line breaking has them: after the blanks between
  // words, and between the characters of scripts written without blanks (Chinese, Japanese).
  QList<qsizetype> Breaks;
  QTextBoundaryFinder Finder(QTextBoundaryFinder::Line, Text);
  for (qsizetype At = Finder.toNextBoundary(); At > 0 && At < Text.size();
       At = Finder.toNextBoundary())
    Breaks.append(At);
  const auto Cut = [&](qsizetype At) {
    return QStringView(Text).first(At).trimmed().toString() + Ellipsis;
  };
  // The kept text's width grows with it: the last break whose cut still fits, found by halving.
  const auto Fits = std::partition_point(Breaks.cbegin(), Breaks.cend(), [&](qsizetype At) {
    return Metrics.horizontalAdvance(Cut(At)) <= Width;
  });
  if (Fits != Breaks.cbegin())
    return Cut(*(Fits - 1));
  // A first word wider than the whole column is cut between two of its characters.
  return Metrics.elidedText(Text, Qt::ElideRight, Width);
}

void RenderList(QImage& Bitmap) {
  constexpr int Unbounded = std::numeric_limits<int>::max();
  RenderList(Bitmap, QSize(Unbounded, Unbounded), 1);
}

void RenderList(QImage& Bitmap, const QSize& Room, qreal Scale) {
  const TLayout Layout = LayoutOfSettings(Scale);
  const int Width = qMin(
      Room.width(), BoundedListWidth(ScaledLength(BoundedListWidth(Settings->ListWidth()), Scale)));
  const TPanelFit Fit = FitPanel(Layout, Room.height());
  const int Height = ClampToInt(Fit.Height);
  Bitmap = QImage(Width, Height, QImage::Format_RGB888);
  if (Bitmap.isNull()) {
    if (Width > 0 && Height > 0)
      throw std::runtime_error("Not enough memory to draw the to-do list.");
    return;
  }
  {
    QPainter Canvas(&Bitmap);
    DrawBackgroundAndBorder(Canvas, Bitmap.rect(), Layout.BorderWidth);
    Canvas.fillRect(0, 0, Width, static_cast<int>(TitleBandHeight(Layout)),
                    ResolveColor(Settings->BorderColor()));
  }
  DrawListLine(Bitmap, Layout, Layout.Title, ResolveColor(Settings->TitleFont().Color),
               Layout.TitlePadding, ListTitle());
  const qint64 Below = WalkListedItems(
      Layout, Fit.Shown, [&](int Index, qint64 Top) { DrawItemBlock(Bitmap, Layout, Index, Top); });
  if (Fit.LeftOut > 0)
    DrawListLine(Bitmap, Layout, Layout.Item, ResolveColor(Settings->ItemFont().Color),
                 Below + Layout.ItemSpace, LeftOutItemsLine(Fit.LeftOut));
}
