#include <QFontInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QTextBoundaryFinder>
#include <QtTest>
#include <optional>

#include "PictureFixture.h"
#include "common/Dates.h"
#include "common/Globals.h"
#include "common/ListRenderer.h"
#include "common/Metrics.h"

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
  void panelWithinRoom_data();
  void panelWithinRoom();
  void leftOutItemsLine();
  void boundedPanelOfAHugeListStopsAtItsBound();
  void panelNarrowedToTheRoom();
  void elidedLine_data();
  void elidedLine();
  void daysLeftText_data();
  void daysLeftText();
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
  static TFont ScaledItemFont(double Scale) {
    TFont Font = Settings->ItemFont();
    Font.Height = RoundHalfEven(Font.Height * Scale);
    return Font;
  }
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
  const auto DeadlineRow = [&](const char* Name, int DaysLeft, const char* Words) {
    QTest::newRow(Name) << QString() << QString() << -1 << Today + DaysLeft
                        << QStringList{
                               QStringLiteral("Created on: ") + Created,
                               QStringLiteral("Deadline: %1 (%2)")
                                   .arg(FormatDayWith(Today + DaysLeft, QStringLiteral("mm/dd/yy")),
                                        QString::fromUtf8(Words))};
  };
  DeadlineRow("deadline ahead", 5, "5 days left");
  DeadlineRow("two days ahead", 2, "2 days left");
  DeadlineRow("one day ahead", 1, "1 day left");
  DeadlineRow("deadline today", 0, "due today");
  DeadlineRow("one day overdue", -1, "1 day overdue");
  DeadlineRow("two days overdue", -2, "2 days overdue");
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

  // It ends in "…" (a word's room or less before the edge), and nothing lies beyond the edge.
  QVERIFY(AreaHas(List, QRect(Edge - 2 * Line, FirstTop, 2 * Line, Line), Text));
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

void TestRender::panelWithinRoom_data() {
  QTest::addColumn<int>("Items");
  QTest::addColumn<bool>("ExtraInfo");
  QTest::addColumn<double>("Scale");
  QTest::addColumn<int>("Room");  // rows; zero or below: that many fewer than the whole panel's
  QTest::newRow("300 items on a 768-row screen") << 300 << true << 1.0 << 768;
  QTest::newRow("300 items at twice the scale") << 300 << true << 2.0 << 768;
  QTest::newRow("300 items without extra information") << 300 << false << 1.0 << 768;
  QTest::newRow("exactly the whole") << 12 << true << 1.0 << 0;
  QTest::newRow("one row short of the whole") << 12 << true << 1.0 << -1;
  QTest::newRow("short by the bottom border") << 12 << true << 1.0 << -4;
  QTest::newRow("short by the last block") << 12 << true << 1.0 << -60;
  QTest::newRow("room to spare") << 12 << true << 1.0 << 100000;
}

// The items that fit are drawn as in the whole panel, and the last line that fits counts the
// others: as many items as leave room for that line, the count being all the rest.
void TestRender::panelWithinRoom() {
  QFETCH(int, Items);
  QFETCH(bool, ExtraInfo);
  QFETCH(double, Scale);
  QFETCH(int, Room);
  Settings->SetBorderWidth(4);
  Settings->SetItemSpace(8);
  Settings->SetDisplayExtraInfo(ExtraInfo);
  Settings->SetCurCategory(QStringLiteral(" "));
  for (int I = 0; I < Items; ++I) {
    TToDoItem& Item = TPictureFixture::AddItem(QStringLiteral("Item %1 jumps").arg(I),
                                               I % 2 ? QStringLiteral("Work") : QString());
    Item.Deadline = I % 3 ? -1 : TPictureFixture::Today + I;
    Item.Highlight = I % 4 == 1;
  }
  TPictureFixture::AddItem(QStringLiteral("hidden")).Show = false;
  constexpr int Unbounded = std::numeric_limits<int>::max();
  const auto Measure = [Scale] {
    return MeasureListHeight(Settings->TitleFont(), Settings->ItemFont(), Settings->ExtraFont(),
                             Settings->BorderWidth(), Settings->ItemSpace(), Settings->LineSpace(),
                             Settings->DisplayExtraInfo(), Scale);
  };
  const auto ShowFirst = [Items](int Count) {
    for (int I = 0; I < Items; ++I)
      ToDoList->Item(I)->Show = I < Count;
  };
  const int WholeHeight = Measure();
  if (Room <= 0)
    Room += WholeHeight;
  QImage Fitted;
  RenderList(Fitted, QSize(Unbounded, Room), Scale);
  QImage Whole;
  RenderList(Whole, QSize(Unbounded, Unbounded), Scale);
  if (WholeHeight <= Room) {
    QCOMPARE(Fitted, Whole);
    return;
  }
  const int Below = RoundHalfEven(8 * Scale) + RoundHalfEven(4 * Scale);
  const int CountLine = RoundHalfEven(8 * Scale) + FontHeight(ScaledItemFont(Scale));
  // The most items that leave room for the counting line.
  int Shown = 0;
  while (Shown < Items) {
    ShowFirst(Shown + 1);
    if (Measure() + CountLine > Room)
      break;
    ++Shown;
  }
  ShowFirst(Shown);
  QImage Kept;
  RenderList(Kept, QSize(Unbounded, Unbounded), Scale);
  const int CountTop = Kept.height() - Below + RoundHalfEven(8 * Scale);
  QCOMPARE(Fitted.height(), Kept.height() + CountLine);
  QVERIFY(Fitted.height() <= Room);
  QCOMPARE(Fitted.copy(0, 0, Fitted.width(), CountTop), Kept.copy(0, 0, Kept.width(), CountTop));
  QCOMPARE(Fitted.copy(0, Fitted.height() - Below, Fitted.width(), Below),
           Kept.copy(0, Kept.height() - Below, Kept.width(), Below));
  // The counting line as an item line of that text, not highlighted.
  ToDoList->ClearItems();
  TPictureFixture::AddItem(LeftOutItemsLine(Items - Shown));
  Settings->SetDisplayExtraInfo(false);
  QImage Counted;
  RenderList(Counted, QSize(Unbounded, Unbounded), Scale);
  const int LineHeight = FontHeight(ScaledItemFont(Scale));
  const int ReferenceTop = Counted.height() - Below - LineHeight;
  QCOMPARE(Fitted.copy(0, CountTop, Fitted.width(), LineHeight),
           Counted.copy(0, ReferenceTop, Counted.width(), LineHeight));
}

void TestRender::leftOutItemsLine() {
  QCOMPARE(LeftOutItemsLine(283), QStringLiteral("\u2026 and 283 more"));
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
  // The whole panel would take gigabytes; a screen's height is what the composer draws.
  QImage Top;
  RenderList(Top, QSize(3840, 2160), 1);
  QVERIFY(Top.height() <= 2160);
  QVERIFY(Top.height() > 2160 - PerItem);
  QCOMPARE(Top.width(), Settings->ListWidth());
  const int Line = FontHeight(Settings->ItemFont());
  const int Below = Settings->ItemSpace() + Settings->BorderWidth();
  QVERIFY(AreaHas(Top, TextColumn(Top, Top.height() - Below - Line, Line), ResolveColor(Lime)));
}

// A narrower room narrows the panel, its border and margins kept.
void TestRender::panelNarrowedToTheRoom() {
  Settings->SetBorderWidth(3);
  TPictureFixture::AddItem(QStringLiteral("Item"));
  QImage List;
  RenderList(List, QSize(120, 1000), 1);
  QCOMPARE(List.width(), 120);
  QVERIFY(AreaIs(List, QRect(117, TitleBandHeight(), 3, List.height() - TitleBandHeight()),
                 ResolveColor(Navy)));
}

void TestRender::elidedLine_data() {
  QTest::addColumn<QString>("Text");
  QTest::addColumn<int>("Width");
  QTest::addColumn<bool>("AtAWordBreak");
  const QString Long = QStringLiteral(
      "Renew the passport before the trip to Lisbon in March, book the night train, ask the "
      "neighbours to water the plants, and take the old bicycle to the workshop on Elm Street "
      "before the shop closes for the winter holidays");
  QTest::newRow("fits") << QStringLiteral("Buy milk") << 400 << true;
  QTest::newRow("230-character description") << Long << 300 << true;
  QTest::newRow("words, narrow") << Long << 160 << true;
  QTest::newRow("one long word") << QStringLiteral(
                                        "Donaudampfschifffahrtsgesellschaftskapit\u00e4n")
                                 << 200 << false;
  QTest::newRow("first word wider than the column")
      << QStringLiteral("Donaudampfschifffahrtsgesellschaftskapit\u00e4n fährt") << 200 << false;
  // Chinese is written without blanks; a line may break between any two of its characters.
  QTest::newRow("Chinese")
      << QStringLiteral(
             "\u4e0b\u5468\u4e00\u4e4b\u524d\u7ed9\u623f\u4e1c\u6253\u7535\u8bdd\uff0c"
             "\u95ee\u4e00\u4e0b\u6696\u6c14\u4ec0\u4e48\u65f6\u5019\u4fee\u597d\uff0c"
             "\u987a\u4fbf\u628a\u5783\u573e\u5e26\u4e0b\u53bb")
      << 200 << true;
  QTest::newRow("Arabic")
      << QStringLiteral(
             "\u0627\u0634\u062a\u0631\u0650 \u0627\u0644\u062d\u0644\u064a\u0628 "
             "\u0648\u0627\u0644\u062e\u0628\u0632 \u0645\u0646 \u0627\u0644\u0645"
             "\u062e\u0628\u0632 \u0642\u0628\u0644 \u0627\u0644\u0633\u0627\u0639"
             "\u0629 \u0627\u0644\u062e\u0627\u0645\u0633\u0629 \u0645\u0633\u0627"
             "\u0621\u064b \u0648\u0627\u062a\u0635\u0644 \u0628\u0627\u0644\u0637"
             "\u0628\u064a\u0628")
      << 150 << true;
}

// A line that does not fit ends with "…" after the most text that leaves room for it: whole
// words, or characters where the first word alone is wider than the column. The panel draws
// exactly that line.
void TestRender::elidedLine() {
  QFETCH(QString, Text);
  QFETCH(int, Width);
  QFETCH(bool, AtAWordBreak);
  const QImage Device(1, 1, QImage::Format_RGB888);
  const QFontMetrics Metrics(ResolveFont(Settings->ItemFont()), &Device);
  const QString Line = ElidedLine(Metrics, Text, Width);
  const QChar Ellipsis(0x2026);
  if (Metrics.horizontalAdvance(Text) <= Width) {
    QCOMPARE(Line, Text);
    return;
  }
  QVERIFY2(Line.endsWith(Ellipsis), qPrintable(Line));
  QVERIFY(Metrics.horizontalAdvance(Line) <= Width);
  const QString Kept = Line.chopped(1);
  QVERIFY2(!Kept.isEmpty() && Text.startsWith(Kept), qPrintable(Line));
  QTextBoundaryFinder Breaks(QTextBoundaryFinder::Line, Text);
  qsizetype End = Kept.size();
  while (End < Text.size() && Text.at(End).isSpace())
    ++End;
  Breaks.setPosition(End);
  QCOMPARE(Breaks.isAtBoundary(), AtAWordBreak);
  // One piece more, up to the next break or the next character, would not fit.
  const qsizetype Next = AtAWordBreak ? Breaks.toNextBoundary() : Kept.size() + 1;
  QVERIFY(Next > Kept.size());
  QVERIFY(Metrics.horizontalAdvance(QStringView(Text).first(Next).trimmed().toString() + Ellipsis) >
          Width);

  // The panel's line, at that width of its text column.
  Settings->SetBorderWidth(0);
  Settings->SetListWidth(Width + 30);
  TPictureFixture::AddItem(Text);
  QImage Drawn;
  RenderList(Drawn);
  ToDoList->Item(0)->Description = Line;
  QImage Expected;
  RenderList(Expected);
  QCOMPARE(Drawn, Expected);
}

void TestRender::daysLeftText_data() {
  QTest::addColumn<qint64>("DaysLeft");
  QTest::addColumn<QString>("Text");
  QTest::newRow("two ahead") << qint64(2) << QStringLiteral("2 days left");
  QTest::newRow("one ahead") << qint64(1) << QStringLiteral("1 day left");
  QTest::newRow("today") << qint64(0) << QStringLiteral("due today");
  QTest::newRow("one overdue") << qint64(-1) << QStringLiteral("1 day overdue");
  QTest::newRow("two overdue") << qint64(-2) << QStringLiteral("2 days overdue");
  QTest::newRow("far ahead") << qint64(3000000000) << QStringLiteral("3000000000 days left");
}

void TestRender::daysLeftText() {
  QFETCH(qint64, DaysLeft);
  QTEST(DaysLeftText(DaysLeft), "Text");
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
  constexpr int Unbounded = std::numeric_limits<int>::max();
  RenderList(Single, QSize(Unbounded, Unbounded), 1);
  RenderList(Double, QSize(Unbounded, Unbounded), 2);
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
