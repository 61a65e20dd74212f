#include <QFontInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QtTest>
#include <optional>

#include "PictureFixture.h"

namespace {
constexpr TColor Navy = 0x800000;
constexpr TColor White = 0xFFFFFF;
constexpr TColor Red = 0x0000FF;
constexpr TColor Lime = 0x00FF00;
constexpr TColor Gray = 0x808080;
}  // namespace

class TestRender : public QObject {
  Q_OBJECT

private slots:
  void init();
  void cleanup();

  void listTitle_data();
  void listTitle();
  void isItemListed_data();
  void isItemListed();
  void extraInfoLines_data();
  void extraInfoLines();

  void emptyListHeight_data();
  void emptyListHeight();
  void heightCountsEveryLine();
  void lastLineEndsAtTheHeight();
  void backgroundBorderAndBand_data();
  void backgroundBorderAndBand();
  void longDescriptionIsCutAtTheTextColumn();
  void highlight_data();
  void highlight();
  void extraLinesKeepTheirColour();
  void panelPartIsThatPartOfTheWhole_data();
  void panelPartIsThatPartOfTheWhole();
  void boundedPanelOfAHugeListStopsAtItsBound();
  void panelAtTwiceTheScale();

  void resolveColor_data();
  void resolveColor();
  void resolveFont();
  void storedSizesAreBounded_data();
  void storedSizesAreBounded();

private:
  // Plain colours that anti-aliasing cannot produce by accident, and a large bold item font.
  static void UseTestLook();
  static int TitleBandHeight() { return FontHeight(Settings->TitleFont()) + 10; }
  static QRect TextColumn(const QImage& List, int Top, int Height) {
    const int Margin = Settings->BorderWidth() + 15;
    return QRect(Margin, Top, List.width() - 2 * Margin, Height);
  }

  std::optional<TPictureFixture> Fixture;
};

void TestRender::init() {
  Fixture.emplace();
  UseTestLook();
}

void TestRender::cleanup() { Fixture.reset(); }

void TestRender::UseTestLook() {
  Settings->SetBorderColor(Navy);
  Settings->SetBkColor(White);
  Settings->SetHighlightColor(Red);
  Settings->SetItemFont({QStringLiteral("Verdana"), -24, Lime, fsBold, 0, fpDefault});
  Settings->SetExtraFont({QStringLiteral("Verdana"), -16, Gray, fsBold, 0, fpDefault});
  Settings->SetDisplayExtraInfo(false);
}

void TestRender::listTitle_data() {
  QTest::addColumn<QString>("Category");
  QTest::addColumn<QString>("Title");
  QTest::newRow("all") << QStringLiteral(" ") << QStringLiteral("All To-Do Items");
  QTest::newRow("uncategorized") << QString() << QStringLiteral("Uncategorized Items");
  QTest::newRow("named") << QStringLiteral("Work") << QStringLiteral("Work");
  QTest::newRow("two blanks are a name") << QStringLiteral("  ") << QStringLiteral("  ");
}

void TestRender::listTitle() {
  QFETCH(QString, Category);
  QFETCH(QString, Title);
  Settings->SetCurCategory(Category);
  QCOMPARE(ListTitle(), Title);
}

void TestRender::isItemListed_data() {
  QTest::addColumn<QString>("View");
  QTest::addColumn<QString>("Category");
  QTest::addColumn<bool>("Show");
  QTest::addColumn<bool>("Listed");
  QTest::newRow("all, categorized")
      << QStringLiteral(" ") << QStringLiteral("Work") << true << true;
  QTest::newRow("all, uncategorized") << QStringLiteral(" ") << QString() << true << true;
  QTest::newRow("all, hidden") << QStringLiteral(" ") << QString() << false << false;
  QTest::newRow("named, same") << QStringLiteral("Work") << QStringLiteral("Work") << true << true;
  QTest::newRow("named, other case")
      << QStringLiteral("Work") << QStringLiteral("work") << true << false;
  QTest::newRow("named, other") << QStringLiteral("Work") << QStringLiteral("Home") << true
                                << false;
  QTest::newRow("empty, uncategorized") << QString() << QString() << true << true;
  QTest::newRow("empty, categorized") << QString() << QStringLiteral("Work") << true << false;
  QTest::newRow("named, hidden") << QStringLiteral("Work") << QStringLiteral("Work") << false
                                 << false;
}

void TestRender::isItemListed() {
  QFETCH(QString, View);
  QFETCH(QString, Category);
  QFETCH(bool, Show);
  QFETCH(bool, Listed);
  Settings->SetCurCategory(View);
  TPictureFixture::AddItem(QStringLiteral("Item"), Category).Show = Show;
  QCOMPARE(IsItemListed(0), Listed);
}

void TestRender::extraInfoLines_data() {
  const qint32 Today = TPictureFixture::Today;
  const QString Created = FormatDayWith(Today - 10, QStringLiteral("mm/dd/yy"));
  QTest::addColumn<QString>("View");
  QTest::addColumn<QString>("Category");
  QTest::addColumn<qint32>("Edited");
  QTest::addColumn<qint32>("Deadline");
  QTest::addColumn<QStringList>("Lines");
  QTest::newRow("all, categorized")
      << QStringLiteral(" ") << QStringLiteral("Work") << -1 << -1
      << QStringList{QStringLiteral("Category: Work"), QStringLiteral("Created on: ") + Created};
  QTest::newRow("all, uncategorized") << QStringLiteral(" ") << QString() << -1 << -1
                                      << QStringList{QStringLiteral("Created on: ") + Created};
  QTest::newRow("named view has no category line")
      << QStringLiteral("Work") << QStringLiteral("Work") << -1 << -1
      << QStringList{QStringLiteral("Created on: ") + Created};
  QTest::newRow("edited") << QString() << QString() << Today - 1 << -1
                          << QStringList{QStringLiteral("Last edited on: ") +
                                         FormatDayWith(Today - 1, QStringLiteral("mm/dd/yy"))};
  QTest::newRow("edited on day 0") << QString() << QString() << 0 << 0
                                   << QStringList{QStringLiteral("Last edited on: 12/30/99")};
  QTest::newRow("deadline ahead") << QString() << QString() << -1 << Today + 5
                                  << QStringList{QStringLiteral("Created on: ") + Created,
                                                 QStringLiteral("Deadline: %1 (5 days left)")
                                                     .arg(FormatDayWith(
                                                         Today + 5, QStringLiteral("mm/dd/yy")))};
  QTest::newRow("deadline today") << QString() << QString() << -1 << Today
                                  << QStringList{QStringLiteral("Created on: ") + Created,
                                                 QStringLiteral("Deadline: %1 (0 days left)")
                                                     .arg(FormatDayWith(
                                                         Today, QStringLiteral("mm/dd/yy")))};
  QTest::newRow("two days overdue")
      << QString() << QString() << -1 << Today - 2
      << QStringList{QStringLiteral("Created on: ") + Created,
                     QStringLiteral("Deadline: %1 (-2 days left)")
                         .arg(FormatDayWith(Today - 2, QStringLiteral("mm/dd/yy")))};
}

void TestRender::extraInfoLines() {
  QFETCH(QString, View);
  QFETCH(QString, Category);
  QFETCH(qint32, Edited);
  QFETCH(qint32, Deadline);
  QFETCH(QStringList, Lines);
  Settings->SetCurCategory(View);
  TToDoItem& Item = TPictureFixture::AddItem(QStringLiteral("Item"), Category);
  Item.Edited = Edited;
  Item.Deadline = Deadline;
  QStringList Result{QStringLiteral("kept")};
  ExtraInfoLines(0, Result);
  QCOMPARE(Result, QStringList{QStringLiteral("kept")} + Lines);
}

void TestRender::emptyListHeight_data() {
  QTest::addColumn<QString>("View");
  QTest::addColumn<int>("BorderWidth");
  QTest::addColumn<int>("ItemCount");
  QTest::addColumn<bool>("Show");
  QTest::newRow("empty list") << QStringLiteral(" ") << 1 << 0 << true;
  QTest::newRow("every item hidden") << QStringLiteral(" ") << 5 << 3 << false;
  QTest::newRow("nothing in the category") << QStringLiteral("Home") << 0 << 2 << true;
}

void TestRender::emptyListHeight() {
  QFETCH(QString, View);
  QFETCH(int, BorderWidth);
  QFETCH(int, ItemCount);
  QFETCH(bool, Show);
  Settings->SetCurCategory(View);
  Settings->SetBorderWidth(BorderWidth);
  Settings->SetDisplayExtraInfo(true);
  for (int I = 0; I < ItemCount; ++I)
    TPictureFixture::AddItem(QStringLiteral("Item"), QStringLiteral("Work")).Show = Show;

  QImage List;
  RenderList(List);
  const int Expected = TitleBandHeight() + Settings->ItemSpace() + BorderWidth;
  QCOMPARE(List.height(), Expected);
  QCOMPARE(List.width(), Settings->ListWidth());
  QCOMPARE(List.format(), QImage::Format_RGB888);
  // Below the band only background and the bottom border remain.
  const QRect Inside(BorderWidth, TitleBandHeight(), List.width() - 2 * BorderWidth,
                     Settings->ItemSpace());
  QVERIFY(AreaIs(List, Inside, ResolveColor(White)));
}

void TestRender::heightCountsEveryLine() {
  Settings->SetCurCategory(QStringLiteral(" "));
  TPictureFixture::AddItem(QStringLiteral("First"), QStringLiteral("Work")).Deadline =
      TPictureFixture::Today + 3;
  TPictureFixture::AddItem(QStringLiteral("Second")).Edited = TPictureFixture::Today;
  TPictureFixture::AddItem(QStringLiteral("Hidden")).Show = false;
  const TFont& Title = Settings->TitleFont();
  const TFont& Item = Settings->ItemFont();
  const TFont& Extra = Settings->ExtraFont();
  const TFont Huge{QStringLiteral("Verdana"), -40, Gray, 0, 0, fpDefault};

  // First: item, category, created, deadline; second: item, edited; the hidden one: nothing.
  const int Lines =
      FontHeight(Title) + 10 + 2 * (8 + FontHeight(Item)) + 4 * (3 + FontHeight(Extra));
  QCOMPARE(MeasureListHeight(Title, Item, Extra, 2, 8, 3, true), Lines + 8 + 2);
  const int ItemsOnly = FontHeight(Title) + 10 + 2 * (8 + FontHeight(Item));
  QCOMPARE(MeasureListHeight(Title, Item, Extra, 2, 8, 3, false), ItemsOnly + 8 + 2);
  // Without extra information, its font and spacing have no effect.
  QCOMPARE(MeasureListHeight(Title, Item, Huge, 2, 8, 30, false), ItemsOnly + 8 + 2);
}

void TestRender::lastLineEndsAtTheHeight() {
  Settings->SetDisplayExtraInfo(true);
  Settings->SetBorderWidth(3);
  // The deadline line comes last; "y" and the brackets reach into the descent.
  TPictureFixture::AddItem(QStringLiteral("Only")).Deadline = TPictureFixture::Today + 9;
  QImage List;
  RenderList(List);
  const int Bottom = List.height() - Settings->ItemSpace() - Settings->BorderWidth();
  const int Descent = QFontMetrics(ResolveFont(Settings->ExtraFont())).descent();
  const QRect LastDescent = TextColumn(List, Bottom - Descent, Descent);
  const QRect BelowText = TextColumn(List, Bottom, Settings->ItemSpace());
  QVERIFY(!AreaIs(List, LastDescent, ResolveColor(White)));
  QVERIFY(AreaIs(List, BelowText, ResolveColor(White)));
}

void TestRender::backgroundBorderAndBand_data() {
  QTest::addColumn<int>("BorderWidth");
  QTest::newRow("no border") << 0;
  QTest::newRow("default") << 1;
  QTest::newRow("wide") << 5;
}

void TestRender::backgroundBorderAndBand() {
  QFETCH(int, BorderWidth);
  Settings->SetBorderWidth(BorderWidth);
  TPictureFixture::AddItem(QStringLiteral("Item"));
  QImage List;
  RenderList(List);
  const QColor Border = ResolveColor(Navy);
  const QColor Background = ResolveColor(White);
  const int Band = TitleBandHeight();
  const int Width = List.width();
  const int Height = List.height();

  // The band is solid outside the text column, whatever the border width.
  QVERIFY(AreaIs(List, QRect(0, 0, BorderWidth + 15, Band), Border));
  QVERIFY(AreaIs(List, QRect(Width - BorderWidth - 15, 0, BorderWidth + 15, Band), Border));
  const QRect Below(0, Band, Width, Height - Band);
  if (BorderWidth > 0) {
    QVERIFY(AreaIs(List, QRect(0, Band, BorderWidth, Below.height()), Border));
    QVERIFY(AreaIs(List, QRect(Width - BorderWidth, Band, BorderWidth, Below.height()), Border));
    QVERIFY(AreaIs(List, QRect(0, Height - BorderWidth, Width, BorderWidth), Border));
  }
  // Inside the border, left of the text column, lies the background.
  QVERIFY(AreaIs(List, QRect(BorderWidth, Band, 15, Height - Band - BorderWidth), Background));
  QVERIFY(AreaIs(List, QRect(Width - BorderWidth - 15, Band, 15, Height - Band - BorderWidth),
                 Background));
}

void TestRender::longDescriptionIsCutAtTheTextColumn() {
  Settings->SetBorderWidth(4);
  TPictureFixture::AddItem(QString(200, QLatin1Char('W')));
  TPictureFixture::AddItem(QStringLiteral("HHH"));
  QImage List;
  RenderList(List);
  const int Line = FontHeight(Settings->ItemFont());
  const int FirstTop = TitleBandHeight() + Settings->ItemSpace();
  const int SecondTop = FirstTop + Line + Settings->ItemSpace();
  const int Edge = List.width() - 4 - 15;
  const QColor Text = ResolveColor(Lime);

  QVERIFY(AreaHas(List, QRect(Edge - 20, FirstTop, 20, Line), Text));
  QVERIFY(AreaIs(List, QRect(Edge, FirstTop, 15, Line), ResolveColor(White)));
  // No wrapping: the gap before the second line stays clear, and the second line is in place.
  QVERIFY(
      AreaIs(List, TextColumn(List, FirstTop + Line, Settings->ItemSpace()), ResolveColor(White)));
  QVERIFY(AreaHas(List, TextColumn(List, SecondTop, Line), Text));
}

void TestRender::highlight_data() {
  const qint32 Today = TPictureFixture::Today;
  QTest::addColumn<bool>("Marked");
  QTest::addColumn<bool>("AutoHighlight");
  QTest::addColumn<int>("DueDays");
  QTest::addColumn<qint32>("Deadline");
  QTest::addColumn<bool>("Highlighted");
  QTest::newRow("marked") << true << true << 3 << -1 << true;
  QTest::newRow("marked, automatic off") << true << false << 3 << -1 << true;
  QTest::newRow("due on the last day") << false << true << 3 << Today + 3 << true;
  QTest::newRow("one day beyond") << false << true << 3 << Today + 4 << false;
  QTest::newRow("deadline today, 0 days") << false << true << 0 << Today << true;
  QTest::newRow("overdue") << false << true << 0 << Today - 2 << true;
  QTest::newRow("due, automatic off") << false << false << 3 << Today + 1 << false;
  QTest::newRow("deadline 0") << false << true << 3 << 0 << false;
  QTest::newRow("no deadline") << false << true << 3 << -1 << false;
}

void TestRender::highlight() {
  QFETCH(bool, Marked);
  QFETCH(bool, AutoHighlight);
  QFETCH(int, DueDays);
  QFETCH(qint32, Deadline);
  QFETCH(bool, Highlighted);
  Settings->SetAutoHighlight(AutoHighlight);
  Settings->SetDueDays(DueDays);
  TToDoItem& Item = TPictureFixture::AddItem(QStringLiteral("HHHH"));
  Item.Highlight = Marked;
  Item.Deadline = Deadline;
  TPictureFixture::AddItem(QStringLiteral("HHHH"));
  QImage List;
  RenderList(List);
  const int Line = FontHeight(Settings->ItemFont());
  const QRect First = TextColumn(List, TitleBandHeight() + Settings->ItemSpace(), Line);
  const QRect Second = First.translated(0, Line + Settings->ItemSpace());
  const QColor Expected = ResolveColor(Highlighted ? Red : Lime);
  const QColor Other = ResolveColor(Highlighted ? Lime : Red);

  QVERIFY(AreaHas(List, First, Expected));
  QVERIFY(!AreaHas(List, First, Other));
  // The next item selects its font afresh: no highlight carries over.
  QVERIFY(AreaHas(List, Second, ResolveColor(Lime)));
  QVERIFY(!AreaHas(List, Second, ResolveColor(Red)));
}

void TestRender::extraLinesKeepTheirColour() {
  Settings->SetDisplayExtraInfo(true);
  TPictureFixture::AddItem(QStringLiteral("HHHH")).Highlight = true;
  QImage List;
  RenderList(List);
  const int Top = TitleBandHeight() + Settings->ItemSpace() + FontHeight(Settings->ItemFont());
  const QRect Extra = TextColumn(List, Top, List.height() - Top - Settings->ItemSpace());
  QVERIFY(AreaHas(List, Extra, ResolveColor(Gray)));
  QVERIFY(!AreaHas(List, Extra, ResolveColor(Red)));
}

void TestRender::panelPartIsThatPartOfTheWhole_data() {
  QTest::addColumn<int>("FirstRow");
  QTest::addColumn<int>("Cut");  // rows left out above the whole panel's bottom edge
  QTest::newRow("top, cut inside a line") << 0 << 40;
  QTest::newRow("top, cut inside the bottom border") << 0 << 2;
  QTest::newRow("top, cut at the last line's end") << 0 << 8 + 4;
  QTest::newRow("exactly the whole") << 0 << 0;
  QTest::newRow("more than the whole") << 0 << -50;
  QTest::newRow("from inside the title band") << 9 << 100;
  QTest::newRow("from inside the top border") << 2 << 0;
  QTest::newRow("a middle part") << 150 << 120;
  QTest::newRow("the bottom and beyond") << 300 << -50;
  QTest::newRow("below the panel") << 100000 << -100100;
}

void TestRender::panelPartIsThatPartOfTheWhole() {
  QFETCH(int, FirstRow);
  QFETCH(int, Cut);
  Settings->SetBorderWidth(4);
  Settings->SetItemSpace(8);
  Settings->SetDisplayExtraInfo(true);
  Settings->SetCurCategory(QStringLiteral(" "));
  for (int I = 0; I < 12; ++I) {
    TToDoItem& Item = TPictureFixture::AddItem(QStringLiteral("Item %1 jumps").arg(I),
                                               I % 2 ? QStringLiteral("Work") : QString());
    Item.Deadline = I % 3 ? -1 : TPictureFixture::Today + I;
    Item.Highlight = I % 4 == 1;
  }
  QImage Whole;
  RenderList(Whole);
  QImage Part;
  RenderList(Part, FirstRow, Whole.height() - Cut - FirstRow, 1);
  const int Expected = qMax(0, qMin(Whole.height() - Cut, Whole.height()) - FirstRow);
  QCOMPARE(Part.height(), Expected);
  if (Expected > 0)
    QCOMPARE(Part, Whole.copy(0, FirstRow, Whole.width(), Expected));
}

void TestRender::boundedPanelOfAHugeListStopsAtItsBound() {
  Settings->SetDisplayExtraInfo(true);
  for (int I = 0; I < 200000; ++I)
    TPictureFixture::AddItem(QStringLiteral("Item %1").arg(I)).Deadline =
        TPictureFixture::Today + 900;
  const int Height = MeasureListHeight(Settings->TitleFont(), Settings->ItemFont(),
                                       Settings->ExtraFont(), Settings->BorderWidth(),
                                       Settings->ItemSpace(), Settings->LineSpace(), true);
  const int PerItem = Settings->ItemSpace() + FontHeight(Settings->ItemFont()) +
                      2 * (Settings->LineSpace() + FontHeight(Settings->ExtraFont()));
  QCOMPARE(Height,
           TitleBandHeight() + 200000 * PerItem + Settings->ItemSpace() + Settings->BorderWidth());
  // The whole panel would take gigabytes; a screen's height of it is what the composer draws.
  QImage Top;
  RenderList(Top, 0, 2160, 1);
  QCOMPARE(Top.height(), 2160);
  QCOMPARE(Top.width(), Settings->ListWidth());
  const QRect Column = TextColumn(Top, 2160 - PerItem, PerItem);
  QVERIFY(AreaHas(Top, Column, ResolveColor(Lime)));
}

// Of the pixels a text's glyphs touch within Area, the share that holds its pen colour fully.
double SolidShare(const QImage& List, const QRect& Area, const QColor& Pen, const QColor& Paper) {
  int Solid = 0, Touched = 0;
  for (int Y = Area.top(); Y <= Area.bottom(); ++Y)
    for (int X = Area.left(); X <= Area.right(); ++X) {
      const QColor Pixel = PixelColor(List, X, Y);
      Touched += int(Pixel != Paper);
      Solid += int(Pixel == Pen);
    }
  return Touched == 0 ? 0 : double(Solid) / Touched;
}

// At a device pixel ratio of 2 every size doubles, and the text is drawn at that size rather
// than enlarged: its edges stay as sharp as at 1x.
void TestRender::panelAtTwiceTheScale() {
  Settings->SetBorderWidth(3);
  Settings->SetDisplayExtraInfo(true);
  TPictureFixture::AddItem(QStringLiteral("HHHH WWWW"));
  QImage Single, Double;
  RenderList(Single, 0, std::numeric_limits<int>::max(), 1);
  RenderList(Double, 0, std::numeric_limits<int>::max(), 2);
  QCOMPARE(Double.width(), 2 * Settings->ListWidth());
  QCOMPARE(Double.height(),
           MeasureListHeight(Settings->TitleFont(), Settings->ItemFont(), Settings->ExtraFont(), 3,
                             Settings->ItemSpace(), Settings->LineSpace(), true, 2));
  QVERIFY2(
      qAbs(Double.height() - 2 * Single.height()) <= 4,
      qPrintable(QStringLiteral("%1 at 2x, %2 at 1x").arg(Double.height()).arg(Single.height())));
  const QColor Border = ResolveColor(Navy);
  const QColor Background = ResolveColor(White);
  const int Bottom = Double.height() - 1;
  QVERIFY(AreaIs(Double, QRect(0, Bottom - 5, Double.width(), 6), Border));
  QCOMPARE(PixelColor(Double, 100, Bottom - 6), Background);
  QVERIFY(AreaIs(Double, QRect(6, Bottom - 20, 30, 14), Background));  // 2 x 15 inside the border
  // The item line's glyphs, drawn at twice the size and enlarged from 1x.
  const int Top1 = TitleBandHeight() + Settings->ItemSpace();
  const int Line1 = FontHeight(Settings->ItemFont());
  const QRect Text1 = TextColumn(Single, Top1, Line1);
  const QRect Text2(2 * Text1.left(), 2 * Text1.top() - 2, 2 * Text1.width(), 2 * Line1 + 4);
  const QImage Enlarged =
      Single.scaled(Single.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const QColor Pen = ResolveColor(Lime);
  const double Drawn = SolidShare(Double, Text2, Pen, Background);
  const double Blurred = SolidShare(Enlarged, Text2, Pen, Background);
  QVERIFY2(Drawn > Blurred + 0.1,
           qPrintable(QStringLiteral("%1 against %2").arg(Drawn).arg(Blurred)));
}

void TestRender::resolveColor_data() {
  const QPalette Palette = QGuiApplication::palette();
  QTest::addColumn<TColor>("Color");
  QTest::addColumn<QColor>("Expected");
  QTest::newRow("red") << TColor(0x0000FF) << QColor(255, 0, 0);
  QTest::newRow("blue") << TColor(0xFF0000) << QColor(0, 0, 255);
  QTest::newRow("orange") << TColor(33023) << QColor(255, 128, 0);
  QTest::newRow("window") << TColor(TColors::SystemColorBase | 5) << Palette.color(QPalette::Base);
  QTest::newRow("window text") << TColor(TColors::SystemColorBase | 8)
                               << Palette.color(QPalette::WindowText);
  QTest::newRow("highlight") << TColor(TColors::SystemColorBase | 13)
                             << Palette.color(QPalette::Active, QPalette::Highlight);
}

void TestRender::resolveColor() {
  QFETCH(TColor, Color);
  QFETCH(QColor, Expected);
  QCOMPARE(ResolveColor(Color), Expected);
}

void TestRender::resolveFont() {
  const QFont Missing = ResolveFont(
      {QStringLiteral("No Such Face"), -13, 0, fsBold | fsItalic | fsUnderline, 0, fpDefault});
  QCOMPARE(Missing.pixelSize(), 13);
  QVERIFY(Missing.bold());
  QVERIFY(Missing.italic());
  QVERIFY(Missing.underline());
  QVERIFY(!Missing.strikeOut());
  QVERIFY(!QFontInfo(Missing).family().isEmpty());
  // A positive height is the whole cell.
  const QFont Cell = ResolveFont({QStringLiteral("Verdana"), 30, 0, 0, 0, fpDefault});
  QVERIFY(qAbs(QFontMetrics(Cell).height() - 30) <= 1);
}

// pref.cfg may hold any number, by hand or from an older copy; none may make the panel take
// gigabytes or wrap around (ListWidth=1000000 took 1.7 GB).
void TestRender::storedSizesAreBounded_data() {
  QTest::addColumn<QByteArray>("Property");
  QTest::addColumn<int>("Value");
  QTest::newRow("huge list width") << QByteArray("ListWidth") << 1000000;
  QTest::newRow("largest list width") << QByteArray("ListWidth") << 2147483647;
  QTest::newRow("largest border") << QByteArray("BorderWidth") << 2147483647;
  QTest::newRow("lowest border") << QByteArray("BorderWidth") << int(-2147483647 - 1);
  QTest::newRow("largest item space") << QByteArray("ItemSpace") << 2147483647;
  QTest::newRow("largest line space") << QByteArray("LineSpace") << 2147483647;
  QTest::newRow("lowest title height") << QByteArray("TitleFont.Height") << int(-2147483647 - 1);
  QTest::newRow("largest item height") << QByteArray("ItemFont.Height") << 2147483647;
  QTest::newRow("huge extra height") << QByteArray("ExtraFont.Height") << -1000000;
}

void TestRender::storedSizesAreBounded() {
  QFETCH(QByteArray, Property);
  QFETCH(int, Value);
  for (int I = 0; I < 3; ++I)
    TPictureFixture::AddItem(QStringLiteral("item %1").arg(I));
  QByteArray Text = Settings->SaveToText();
  const qsizetype Start = Text.indexOf("  " + Property + " = ");
  QVERIFY(Start >= 0);
  const qsizetype End = Text.indexOf("\r\n", Start);
  Text.replace(Start, End - Start, "  " + Property + " = " + QByteArray::number(Value));
  QVERIFY(Settings->LoadFromText(Text));
  QImage Bitmap;
  RenderList(Bitmap);
  QVERIFY(!Bitmap.isNull());
  QVERIFY2(Bitmap.width() <= 8192 && Bitmap.height() <= 20000,
           qPrintable(QStringLiteral("%1 x %2").arg(Bitmap.width()).arg(Bitmap.height())));
  QVERIFY(Settings->SaveToText().contains("  " + Property + " = " + QByteArray::number(Value)));
}

QTEST_MAIN(TestRender)
#include "tst_render.moc"
