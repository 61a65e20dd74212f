#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QUndoStack>
#include <functional>
#include <map>
#include <optional>

#include "ManageFixture.h"
#include "common/Dates.h"
#include "common/DesktopPicture.h"
#include "common/Forms.h"
#include "common/Globals.h"
#include "common/Pictures.h"
#include "forms/Form_Input.h"
#include "forms/Form_Item.h"
#include "support/FileSizeLimit.h"
#include "support/Files.h"

using namespace Qt::StringLiterals;

namespace {

// Answers the item editor with OK or Cancel and remembers its caption.
void AnswerItemEditor(bool Ok, QString* Caption = nullptr) {
  WhenModalShows([Ok, Caption](QWidget* Modal) {
    auto* Editor = qobject_cast<TFrmItem*>(Modal);
    QVERIFY(Editor);
    if (Caption)
      *Caption = Editor->windowTitle();
    QTest::mouseClick(Ok ? Editor->BitBtnOK : Editor->BitBtn2, Qt::LeftButton);
  });
}

void ClickHeader(TFrmToDo* Form, int Column) {
  QHeaderView* Header = Form->LV->horizontalHeader();
  const QPoint Center(Header->sectionViewportPosition(Column) + Header->sectionSize(Column) / 2,
                      Header->height() / 2);
  QTest::mouseClick(Header->viewport(), Qt::LeftButton, {}, Center);
}

QList<int> Arrows(TFrmToDo* Form) {
  QList<int> Result;
  for (int Column = 0; Column < ClmCount; ++Column)
    Result.append(Form->LVModel->SortArrow(Column));
  return Result;
}

// What a model told its views, one line per change of its rows.
class TChangeRecorder : public QObject {
public:
  explicit TChangeRecorder(QAbstractItemModel* Model) {
    connect(Model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int First, int Last) {
              Changes.append(u"inserted %1-%2"_s.arg(First).arg(Last));
            });
    connect(Model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int First, int Last) {
              Changes.append(u"removed %1-%2"_s.arg(First).arg(Last));
            });
    connect(Model, &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex&, int First, int, const QModelIndex&, int Before) {
              Changes.append(u"moved %1 before %2"_s.arg(First).arg(Before));
            });
    connect(Model, &QAbstractItemModel::layoutChanged, this,
            [this] { Changes.append(u"re-sorted"_s); });
    connect(Model, &QAbstractItemModel::modelReset, this, [this] { Changes.append(u"reset"_s); });
  }
  QStringList Changes;
};

// Whether a pixel of the arrow pictures' colour lies in the area.
bool HasArrowPixel(const QImage& Picture, const QRect& Area) {
  const QColor Arrow(0x26, 0x33, 0x4d);
  for (int Y = Area.top(); Y <= Area.bottom(); ++Y) {
    for (int X = Area.left(); X <= Area.right(); ++X) {
      const QColor Pixel = Picture.pixelColor(X, Y);
      const int Distance = qAbs(Pixel.red() - Arrow.red()) + qAbs(Pixel.green() - Arrow.green()) +
                           qAbs(Pixel.blue() - Arrow.blue());
      if (Distance < 60)
        return true;
    }
  }
  return false;
}

QList<int> ColumnWidths(TFrmToDo* Form) {
  QList<int> Widths;
  for (int Column = 0; Column < ClmCount; ++Column)
    Widths.append(Form->LV->columnWidth(Column));
  return Widths;
}

// Every field of every item, one line each: what undo has to bring back.
QStringList ListState() {
  QStringList Lines;
  for (int Index = 0; Index < ToDoList->Count(); ++Index) {
    const TToDoItem& Item = *ToDoList->Item(Index);
    Lines << u"%1|%2|%3|%4|%5|%6"_s.arg(Item.Description, Item.Category)
                 .arg(Item.Show)
                 .arg(Item.Highlight)
                 .arg(Item.Edited)
                 .arg(Item.Deadline);
  }
  return Lines;
}

}  // namespace

class TestManage : public QObject {
  Q_OBJECT

  std::optional<TManageFixture> F;

  // The point in the middle of a row's check-box picture, found as the view hit-tests it.
  QPoint PictureCenter(int Row) const {
    const QRect Cell = F->Form->LV->visualRect(F->Form->LVModel->index(Row, 0));
    int First = -1, Last = -1;
    for (int X = Cell.left(); X <= Cell.right(); ++X) {
      if (F->Form->LV->IsOnPicture({X, Cell.center().y()})) {
        First = First < 0 ? X : First;
        Last = X;
      }
    }
    return {(First + Last) / 2, Cell.center().y()};
  }

  // Clicks a row's description away from its check box.
  void ClickDescription(int Row, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) const {
    const QRect Cell = F->Form->LV->visualRect(F->Form->LVModel->index(Row, 0));
    QTest::mouseClick(F->Viewport(), Qt::LeftButton, Modifiers,
                      QPoint(Cell.right() - 20, Cell.center().y()));
  }

  QLineEdit* WaitForEditBox() const {
    QLineEdit* Editor = nullptr;
    RunLoopUntil(
        [&] { return (Editor = F->Form->LV->viewport()->findChild<QLineEdit*>()) != nullptr; });
    return Editor;
  }

  // Opens the in-place edit box as a user does: a second, slow click on a selected description.
  QLineEdit* OpenInPlaceEdit(int Row) {
    F->ClickRow(Row);
    ClickDescription(Row);
    return WaitForEditBox();
  }

  // Chooses a category for the selected rows from the list's menu, as a user does.
  static void PopCategory(TFrmToDo* Form, const QString& Name) {
    Settings->SetCategories({Name});
    Form->PopupLV->popup(Form->mapToGlobal(QPoint(100, 100)));
    QTRY_VERIFY(Form->PopupLV->isVisible());
    auto* Submenu = Form->findChild<QMenu*>(u"PopupLV_Categ"_s);
    Form->PopupLV->hide();
    for (QAction* Entry : Submenu->actions())
      if (Entry->text() == Name)
        Entry->trigger();
  }

private slots:
  void init() { F.emplace(); }
  void cleanup() { F.reset(); }

  void showsTheItemsInSevenColumns() {
    F->AddItem(QStringLiteral("Due today"), TManageFixture::Today, QStringLiteral("Work"));
    TToDoItem* Late = F->AddItem(QStringLiteral("Late"), TManageFixture::Today - 1);
    Late->Highlight = true;
    Late->Show = false;
    Late->Edited = TManageFixture::Today - 2;
    F->AddItem(QStringLiteral("Open"));
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    QCOMPARE(Form->windowTitle(), QStringLiteral("Manage To-Do List"));
    QCOMPARE(Form->size(), QSize(630, 424));
    QCOMPARE(ColumnWidths(Form), (QList<int>{220, 65, 65, 65, 65, 55, 55}));
    QStringList Captions;
    for (int Column = 0; Column < ClmCount; ++Column)
      Captions.append(
          Form->LVModel->headerData(Column, Qt::Horizontal, Qt::DisplayRole).toString());
    QCOMPARE(Captions,
             (QStringList{u"Description (ticked: on desktop)"_s, u"Category"_s, u"Created"_s,
                          u"Edited"_s, u"Deadline"_s, u"Days left"_s, u"Highlight"_s}));
    QCOMPARE(Arrows(Form), QList<int>(ClmCount, -1));

    const QStringList Row0{u"Due today"_s,
                           u"Work"_s,
                           FormatDay(TManageFixture::Today - 10),
                           u""_s,
                           FormatDay(TManageFixture::Today),
                           u"0"_s,
                           u"No"_s};
    const QStringList Row1{u"Late"_s,
                           u""_s,
                           FormatDay(TManageFixture::Today - 10),
                           FormatDay(TManageFixture::Today - 2),
                           FormatDay(TManageFixture::Today - 1),
                           u"-1"_s,
                           u"Yes"_s};
    const QStringList Row2{u"Open"_s, u""_s,  FormatDay(TManageFixture::Today - 10), u""_s, u""_s,
                           u""_s,     u"No"_s};
    for (const auto& [Row, Texts] : {std::pair{0, Row0}, std::pair{1, Row1}, std::pair{2, Row2}})
      for (int Column = 0; Column < ClmCount; ++Column)
        QCOMPARE(F->Cell(Row, Column), Texts.at(Column));

    const auto Picture = [Form](int Row) {
      return Form->LVModel->index(Row, 0).data(Qt::DecorationRole).value<QPixmap>().toImage();
    };
    QCOMPARE(Picture(0), SmallPicture(3).toImage());
    QCOMPARE(Picture(1), SmallPicture(2).toImage());
    // The box says what its tick means, as the command line's "done" does.
    QCOMPARE(Form->LVModel->headerData(0, Qt::Horizontal, Qt::ToolTipRole).toString(),
             u"A ticked box shows the item on the desktop; an unticked box marks it done."_s);
    QCOMPARE(Form->LVModel->index(0, 0).data(Qt::ToolTipRole).toString(),
             u"Ticked: shown on the desktop"_s);
    QCOMPARE(Form->LVModel->index(1, 0).data(Qt::ToolTipRole).toString(),
             u"Unticked: done, not shown on the desktop"_s);
    QVERIFY(F->SelectedRows().isEmpty());
    F->RunUntilIdle();
    QCOMPARE(Form->StatBarTotal->text(), QStringLiteral("Total: 3 items"));
  }

  void sortsWithTheSelectionSortsOrder_data() {
    QTest::addColumn<QStringList>("Descriptions");
    QTest::addColumn<QList<int>>("Deadlines");  // days from today; 999 for none
    QTest::addColumn<int>("Column");
    QTest::addColumn<int>("Clicks");
    QTest::addColumn<QList<int>>("Order");  // the items by their first position
    QTest::newRow("b, b, a ascending")
        << QStringList{u"b"_s, u"b"_s, u"a"_s} << QList<int>{999, 999, 999} << 0 << 1
        << QList<int>{2, 1, 0};
    QTest::newRow("equal keys descending")
        << QStringList{u"x"_s, u"x"_s} << QList<int>{999, 999} << 0 << 2 << QList<int>{1, 0};
    QTest::newRow("upper before lower case") << QStringList{u"apple"_s, u"Banana"_s}
                                             << QList<int>{999, 999} << 0 << 1 << QList<int>{1, 0};
    QTest::newRow("prefix first") << QStringList{u"ab"_s, u"a"_s} << QList<int>{999, 999} << 0 << 1
                                  << QList<int>{1, 0};
    QTest::newRow("days left: none is due today")
        << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s} << QList<int>{1, 999, 0, -1}
        << int(ClmDaysLeft) << 1 << QList<int>{3, 1, 2, 0};
    QTest::newRow("deadline: none first")
        << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s} << QList<int>{1, 999, 0, -1}
        << int(ClmDeadline) << 1 << QList<int>{1, 3, 2, 0};
  }

  void sortsWithTheSelectionSortsOrder() {
    QFETCH(QStringList, Descriptions);
    QFETCH(QList<int>, Deadlines);
    QFETCH(int, Column);
    QFETCH(int, Clicks);
    QFETCH(QList<int>, Order);
    QList<TToDoItem*> Items;
    for (int Index = 0; Index < Descriptions.size(); ++Index) {
      const int Days = Deadlines.at(Index);
      Items.append(
          F->AddItem(Descriptions.at(Index), Days == 999 ? -1 : TManageFixture::Today + Days));
    }
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    F->ClickRow(0);
    for (int Click = 0; Click < Clicks; ++Click)
      ClickHeader(Form, Column);
    for (int Position = 0; Position < Order.size(); ++Position)
      QCOMPARE(ToDoList->Item(Position), Items.at(Order.at(Position)));
    QVERIFY(F->SelectedRows().isEmpty());
    QCOMPARE(Form->LV->currentIndex().row(), 0);
  }

  void headerArrowsAlternate() {
    F->AddItems(3);
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    const QList<int> None(ClmCount, -1);
    QList<int> Expected = None;
    for (const int Arrow : {0, 1, 0}) {
      ClickHeader(Form, ClmCategory);
      Expected[ClmCategory] = Arrow;
      QCOMPARE(Arrows(Form), Expected);
    }
    ClickHeader(Form, ClmHighlight);
    Expected = None;
    Expected[ClmHighlight] = 0;
    QCOMPARE(Arrows(Form), Expected);
  }

  void headerClickOnEmptyListDoesNothing() {
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    ClickHeader(Form, 0);
    QCOMPARE(Arrows(Form), QList<int>(ClmCount, -1));
    F->RunUntilIdle();
    QCOMPARE(Form->StatBarTotal->text(), QStringLiteral("Total: 0 items"));
  }

  void addToFrontMovesTheSelection() {
    F->AddItems(7);
    Settings->SetAddToFront(true);
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    F->ClickRow(2);
    F->ClickRow(5, Qt::ControlModifier);
    AnswerItemEditor(true);
    QTest::mouseClick(Form->SpdBtnAdd, Qt::LeftButton);
    QCOMPARE(ToDoList->Count(), 8);
    QCOMPARE(Form->LVModel->rowCount(), 8);
    QCOMPARE(F->SelectedRows(), (QList<int>{3, 6}));
    QCOMPARE(Form->LV->currentIndex().row(), 6);
    const TToDoItem* Item = ToDoList->Item(0);
    QCOMPARE(Item->Description, QStringLiteral("My New Item"));
    QCOMPARE(Item->Category, QString());
    QCOMPARE(Item->Created, TManageFixture::Today);
    QCOMPARE(Item->Edited, -1);
    QCOMPARE(Item->Deadline, TManageFixture::Today + 1);
    QVERIFY(Item->Show);
    QVERIFY(!Item->Highlight);
  }

  void addAppendsAndKeepsTheSelection() {
    F->AddItems(4);
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    F->ClickRow(3);
    AnswerItemEditor(true);
    QTest::mouseClick(Form->SpdBtnAdd, Qt::LeftButton);
    QCOMPARE(ToDoList->Item(4)->Description, QStringLiteral("My New Item"));
    QCOMPARE(F->SelectedRows(), QList<int>{3});
  }

  void addThenCancelChangesNothing() {
    F->AddItems(4);
    Settings->SetAddToFront(true);
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    F->ClickRow(1);
    QString Caption;
    AnswerItemEditor(false, &Caption);
    QTest::mouseClick(Form->SpdBtnAdd, Qt::LeftButton);
    QCOMPARE(Caption, QStringLiteral("Add a To-Do Item"));
    QCOMPARE(ToDoList->Count(), 4);
    QCOMPARE(Form->LVModel->rowCount(), 4);
    QCOMPARE(ToDoList->Item(0)->Description, QStringLiteral("item 0"));
    QCOMPARE(F->SelectedRows(), QList<int>{1});
  }

  void editStampsTheEditedDayOnlyOnOk() {
    TToDoItem* Item = F->AddItem(QStringLiteral("one"));
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    F->ClickRow(0);
    F->RunUntilIdle();
    AnswerItemEditor(false);
    QTest::mouseClick(Form->SpdBtnEdit, Qt::LeftButton);
    QCOMPARE(Item->Edited, -1);
    QString Caption;
    AnswerItemEditor(true, &Caption);
    QTest::mouseClick(Form->SpdBtnEdit, Qt::LeftButton);
    QCOMPARE(Caption, QStringLiteral("Edit a To-Do Item"));
    QCOMPARE(Item->Edited, TManageFixture::Today);
  }

  void optionsMenuSelects_data() {
    QTest::addColumn<QList<int>>("Selected");
    QTest::addColumn<QString>("Entry");
    QTest::addColumn<QList<int>>("Then");
    QTest::newRow("invert") << QList<int>{1, 3} << "PopupOpt_Invert" << QList<int>{0, 2, 4};
    QTest::newRow("invert none") << QList<int>{} << "PopupOpt_Invert" << QList<int>{0, 1, 2, 3, 4};
    QTest::newRow("invert all") << QList<int>{0, 1, 2, 3, 4} << "PopupOpt_Invert" << QList<int>{};
    QTest::newRow("select all") << QList<int>{2} << "PopupOpt_SelAll" << QList<int>{0, 1, 2, 3, 4};
    QTest::newRow("clear") << QList<int>{0, 4} << "PopupOpt_ClearSel" << QList<int>{};
  }

  void optionsMenuSelects() {
    QFETCH(QList<int>, Selected);
    QFETCH(QString, Entry);
    F->AddItems(5);
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    for (const int Row : Selected)
      F->ClickRow(Row, Qt::ControlModifier);
    F->RunUntilIdle();
    QCOMPARE(F->SelectedRows(), Selected);
    auto* Action = Form->findChild<QAction*>(Entry);
    QVERIFY(Action && Action->isEnabled());
    Action->trigger();
    QTEST(F->SelectedRows(), "Then");
  }

  void deleteRemovesTheSelectedItems() {
    F->AddItems(10);
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    F->ClickRow(1);
    F->ClickRow(4, Qt::ControlModifier);
    F->ClickRow(7, Qt::ControlModifier);
    F->RunUntilIdle();
    ClickMessageBoxButton(QMessageBox::No);
    QTest::mouseClick(Form->SpdBtnDel, Qt::LeftButton);
    QCOMPARE(ToDoList->Count(), 10);
    ClickMessageBoxButton(QMessageBox::Yes);
    QTest::mouseClick(Form->SpdBtnDel, Qt::LeftButton);
    QStringList Left;
    for (int Index = 0; Index < ToDoList->Count(); ++Index)
      Left.append(ToDoList->Item(Index)->Description.mid(5));
    QCOMPARE(Left, (QStringList{u"0"_s, u"2"_s, u"3"_s, u"5"_s, u"6"_s, u"8"_s, u"9"_s}));
    QCOMPARE(Form->LVModel->rowCount(), 7);
    QVERIFY(F->SelectedRows().isEmpty());
  }

  void emptyClearsTheList() {
    F->AddItems(3);
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    F->RunUntilIdle();
    ClickMessageBoxButton(QMessageBox::Yes);
    QTest::mouseClick(Form->SpdBtnEmpty, Qt::LeftButton);
    QCOMPARE(ToDoList->Count(), 0);
    QCOMPARE(Form->LVModel->rowCount(), 0);
  }

  void enablingFollowsTheSelection_data() {
    QTest::addColumn<int>("Items");
    QTest::addColumn<QList<int>>("Selected");
    QTest::addColumn<QString>("Button");
    QTest::addColumn<bool>("Enabled");
    QTest::newRow("Up on row 0") << 3 << QList<int>{0} << "SpdBtnUp" << false;
    QTest::newRow("Up on row 1") << 3 << QList<int>{1} << "SpdBtnUp" << true;
    QTest::newRow("Down on the last row") << 3 << QList<int>{2} << "SpdBtnDown" << false;
    QTest::newRow("Down on row 0") << 3 << QList<int>{0} << "SpdBtnDown" << true;
    QTest::newRow("two rows: Up") << 3 << QList<int>{0, 1} << "SpdBtnUp" << false;
    QTest::newRow("two rows: Down") << 3 << QList<int>{0, 1} << "SpdBtnDown" << false;
    QTest::newRow("two rows: Edit") << 3 << QList<int>{0, 1} << "SpdBtnEdit" << false;
    QTest::newRow("two rows: Delete") << 3 << QList<int>{0, 1} << "SpdBtnDel" << true;
    QTest::newRow("no selection: Delete") << 3 << QList<int>{} << "SpdBtnDel" << false;
    QTest::newRow("empty list: Export") << 0 << QList<int>{} << "SpdBtnExport" << false;
    QTest::newRow("empty list: Import") << 0 << QList<int>{} << "SpdBtnImport" << true;
    QTest::newRow("empty list: Empty") << 0 << QList<int>{} << "SpdBtnEmpty" << false;
  }

  void enablingFollowsTheSelection() {
    QFETCH(int, Items);
    QFETCH(QList<int>, Selected);
    QFETCH(QString, Button);
    F->AddItems(Items);
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    for (const int Row : Selected)
      F->ClickRow(Row, Qt::ControlModifier);
    F->RunUntilIdle();
    auto* Found = Form->findChild<QToolButton*>(Button);
    QVERIFY(Found);
    QTEST(Found->isEnabled(), "Enabled");
  }

  // The buttons follow the selection, the rows, the find and the undo stack as they change,
  // with no pass of the event loop in between.
  void enablingFollowsAtOnce_data() {
    QTest::addColumn<int>("Items");
    QTest::addColumn<QString>("Step");
    QTest::addColumn<QString>("Button");
    QTest::addColumn<bool>("Enabled");
    QTest::newRow("one row selected") << 3 << u"select 1"_s << u"SpdBtnEdit"_s << true;
    QTest::newRow("two rows selected") << 3 << u"select 0 1"_s << u"SpdBtnEdit"_s << false;
    QTest::newRow("list emptied elsewhere")
        << 3 << u"empty elsewhere"_s << u"SpdBtnEmpty"_s << false;
    QTest::newRow("row moved up") << 3 << u"select 2, move up"_s << u"SpdBtnUp"_s << true;
    QTest::newRow("find") << 3 << u"find"_s << u"SpdBtnEmpty"_s << false;
    QTest::newRow("another writer's item") << 0 << u"add elsewhere"_s << u"SpdBtnExport"_s << true;
    QTest::newRow("in-place edit") << 3 << u"edit in place"_s << u"SpdBtnUndo"_s << true;
  }

  void enablingFollowsAtOnce() {
    QFETCH(int, Items);
    QFETCH(QString, Step);
    QFETCH(QString, Button);
    F->AddItems(Items);
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    F->RunUntilIdle();
    QItemSelectionModel* Selection = Form->LV->selectionModel();
    const auto SelectRow = [Form, Selection](int Row) {
      Selection->select(Form->LVModel->index(Row, 0),
                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    if (Step.startsWith(u"select"))
      for (const QString& Row : Step.section(u',', 0, 0).split(u' ').mid(1))
        SelectRow(Row.toInt());
    if (Step == u"empty elsewhere")
      ToDoList->ClearItems();
    else if (Step.endsWith(u"move up"))
      QTest::mouseClick(Form->SpdBtnUp, Qt::LeftButton);
    else if (Step == u"find")
      Form->EdtFind->setText(u"item 1"_s);
    else if (Step == u"add elsewhere")
      F->AddItem(u"elsewhere"_s);
    else if (Step == u"edit in place")
      Form->LVModel->setData(Form->LVModel->index(0, ClmDescription), u"edited"_s, Qt::EditRole);
    auto* Found = Form->findChild<QToolButton*>(Button);
    QVERIFY(Found);
    QTEST(Found->isEnabled(), "Enabled");
  }

  void moveExchangesAndMovesTheSelection() {
    F->AddItems(3);
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    F->ClickRow(1);
    F->RunUntilIdle();
    QTest::mouseClick(Form->SpdBtnDown, Qt::LeftButton);
    QCOMPARE(ToDoList->Item(2)->Description, QStringLiteral("item 1"));
    QCOMPARE(F->SelectedRows(), QList<int>{2});
    QCOMPARE(Form->LV->currentIndex().row(), 2);
  }

  void keysInTheList_data() {
    QTest::addColumn<QList<int>>("Selected");
    QTest::addColumn<int>("Key");
    QTest::addColumn<int>("Editors");
    QTest::newRow("Enter, one row") << QList<int>{1} << int(Qt::Key_Return) << 1;
    QTest::newRow("Space, one row") << QList<int>{1} << int(Qt::Key_Space) << 1;
    QTest::newRow("Enter, two rows") << QList<int>{0, 1} << int(Qt::Key_Return) << 0;
    QTest::newRow("Delete, no row") << QList<int>{} << int(Qt::Key_Delete) << 0;
    QTest::newRow("Delete, two rows") << QList<int>{0, 1} << int(Qt::Key_Delete) << 1;
  }

  void keysInTheList() {
    QFETCH(QList<int>, Selected);
    QFETCH(int, Key);
    F->AddItems(3);
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    for (const int Row : Selected)
      F->ClickRow(Row, Qt::ControlModifier);
    F->RunUntilIdle();
    TModalCounter Modals;
    QTest::keyClick(Form->LV, Qt::Key(Key));
    QTEST(Modals.Count, "Editors");
    QCOMPARE(ToDoList->Count(), 3);
  }

  void inPlaceEditSuspendsTheListKeys() {
    F->AddItems(3);
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    QLineEdit* Editor = OpenInPlaceEdit(1);
    QVERIFY(Editor);
    F->RunUntilIdle();
    TModalCounter Modals;
    for (const Qt::Key Key : {Qt::Key_Return, Qt::Key_Space, Qt::Key_Delete})
      QTest::keyClick(Form->LV, Key);
    QCOMPARE(Modals.Count, 0);
    // Esc closes the box; Enter then edits the row again.
    QTest::keyClick(Editor, Qt::Key_Escape);
    QTRY_VERIFY(!Form->LV->viewport()->findChild<QLineEdit*>());
    F->RunUntilIdle();
    QTest::keyClick(Form->LV, Qt::Key_Return);
    QCOMPARE(Modals.Count, 1);
  }

  void clickOnOneOfSeveralSelectedRowsSelectsItAlone() {
    F->AddItems(4);
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    F->ClickRow(0);
    F->ClickRow(1, Qt::ControlModifier);
    F->ClickRow(2, Qt::ControlModifier);
    ClickDescription(1);
    QCOMPARE(F->SelectedRows(), QList<int>{1});
    QCOMPARE(Form->LV->currentIndex().row(), 1);
    QVERIFY(!Form->LV->viewport()->findChild<QLineEdit*>());
    // Now the one selected and focused row: a further slow click edits it.
    ClickDescription(1);
    QLineEdit* Editor = WaitForEditBox();
    QVERIFY(Editor);
    QCOMPARE(Editor->text(), u"item 1"_s);
  }

  void f2EditsTheDescriptionInItsCellOnly() {
    F->AddItems(3);
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    F->ClickRow(1);
    QTest::keyClick(Form->LV, Qt::Key_F2);
    QLineEdit* Editor = WaitForEditBox();
    QVERIFY(Editor);
    QCOMPARE(Editor->text(), u"item 1"_s);
    QTest::keyClicks(Editor, QString(80, u'w'));
    const QRect Cell = Form->LV->visualRect(Form->LVModel->index(1, ClmDescription));
    QCOMPARE(Cell.united(Editor->geometry()), Cell);
  }

  // With no current row (a first start's empty list, a list emptied, rows that came while the
  // list had the focus) no key or click reaches for a row: nothing opens, the window stays, and
  // what it holds unsaved is saved as it closes.
  void noCurrentRow_data() {
    QTest::addColumn<QString>("Setup");
    QTest::addColumn<QString>("Action");
    QTest::addColumn<int>("Items");
    for (const QString& Action :
         {u"F2"_s, u"Enter"_s, u"Space"_s, u"Delete"_s, u"Down"_s, u"End"_s, u"PageDown"_s,
          u"double click"_s, u"click"_s, u"slow second click"_s, u"header click"_s})
      QTest::newRow(qPrintable(u"first start, "_s + Action)) << u"first start"_s << Action << 0;
    for (const QString& Action : {u"F2"_s, u"header click"_s, u"Space"_s})
      QTest::newRow(qPrintable(u"after Empty, "_s + Action)) << u"after Empty"_s << Action << 0;
    QTest::newRow("after deleting every row, F2") << u"after deleting every row"_s << u"F2"_s << 0;
    for (const QString& Action : {u"F2"_s, u"Enter"_s, u"double click"_s})
      QTest::newRow(qPrintable(u"rows told while focused, "_s + Action))
          << u"rows told while focused"_s << Action << 2;
  }

  void noCurrentRow() {
    QFETCH(QString, Setup);
    QFETCH(QString, Action);
    if (Setup != u"first start"_s && Setup != u"rows told while focused"_s)
      F->AddItems(3);
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    F->RunUntilIdle();
    if (Setup == u"after Empty"_s) {
      ClickMessageBoxButton(QMessageBox::Yes);
      QTest::mouseClick(Form->SpdBtnEmpty, Qt::LeftButton);
    } else if (Setup == u"after deleting every row"_s) {
      QTest::keyClick(Form->LV, Qt::Key_A, Qt::ControlModifier);
      F->RunUntilIdle();
      ClickMessageBoxButton(QMessageBox::Yes);
      QTest::mouseClick(Form->SpdBtnDel, Qt::LeftButton);
    } else if (Setup == u"rows told while focused"_s) {
      // As a command from the command line adds them.
      F->AddItems(2);
      QVERIFY(ActivateOpenForm<TFrmToDo>(false, WM_LISTCHANGED, 1));
    }
    QVERIFY(!Form->LV->currentIndex().isValid());
    F->RunUntilIdle();

    TModalCounter Modals;
    const QPoint Empty(Form->LV->viewport()->width() / 2, Form->LV->viewport()->height() - 5);
    const std::map<QString, std::function<void()>> Actions{
        {u"F2"_s, [&] { QTest::keyClick(Form->LV, Qt::Key_F2); }},
        {u"Enter"_s, [&] { QTest::keyClick(Form->LV, Qt::Key_Return); }},
        {u"Space"_s, [&] { QTest::keyClick(Form->LV, Qt::Key_Space); }},
        {u"Delete"_s, [&] { QTest::keyClick(Form->LV, Qt::Key_Delete); }},
        {u"Down"_s, [&] { QTest::keyClick(Form->LV, Qt::Key_Down); }},
        {u"End"_s, [&] { QTest::keyClick(Form->LV, Qt::Key_End); }},
        {u"PageDown"_s, [&] { QTest::keyClick(Form->LV, Qt::Key_PageDown); }},
        {u"double click"_s, [&] { QTest::mouseDClick(F->Viewport(), Qt::LeftButton, {}, Empty); }},
        {u"click"_s, [&] { QTest::mouseClick(F->Viewport(), Qt::LeftButton, {}, Empty); }},
        {u"slow second click"_s,
         [&] {
           QTest::mouseClick(F->Viewport(), Qt::LeftButton, {}, Empty);
           QTest::mouseClick(F->Viewport(), Qt::LeftButton, {}, Empty, 1000);
         }},
        {u"header click"_s, [&] { ClickHeader(Form, ClmDescription); }},
    };
    Actions.at(Action)();
    F->RunUntilIdle();
    QVERIFY(!Form->LV->viewport()->findChild<QLineEdit*>());
    QCOMPARE(Modals.Count, 0);
    QVERIFY(Form->isVisible());
    QTEST(int(ToDoList->Count()), "Items");

    Form->close();
    TToDoList Saved(ToDoList->FileName());
    Saved.Load();
    QTEST(Saved.Count(), "Items");
    Saved.ClearItems();
  }

  // The arrow takes no room from a caption and leaves the header as tall as it was.
  void sortArrowKeepsTheCaptionsWhole() {
    F->AddItems(3);
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    QHeaderView* Header = Form->LV->horizontalHeader();
    const int Height = Header->height();
    const int HintedHeight = Header->sizeHint().height();
    for (int Column = 0; Column < ClmCount; ++Column) {
      ClickHeader(Form, Column);
      QCOMPARE(Arrows(Form).at(Column), 0);
      QCOMPARE(Header->sizeHint().height(), HintedHeight);
      // The header lays a decoration out in front of the caption, in the caption's room.
      QVERIFY(Form->LVModel->headerData(Column, Qt::Horizontal, Qt::DecorationRole).isNull());
      QStyleOptionHeader Option;
      Option.initFrom(Header);
      Option.rect =
          QRect(Header->sectionViewportPosition(Column), 0, Header->sectionSize(Column), Height);
      const QString Caption =
          Form->LVModel->headerData(Column, Qt::Horizontal, Qt::DisplayRole).toString();
      QVERIFY2(Header->fontMetrics().horizontalAdvance(Caption) <=
                   Header->style()->subElementRect(QStyle::SE_HeaderLabel, &Option, Header).width(),
               qPrintable(Caption));
      // The arrow shows inside its own column.
      const QImage Picture = Header->viewport()->grab(Option.rect).toImage();
      QVERIFY2(HasArrowPixel(Picture, QRect(Option.rect.width() / 2 - 6, 0, 12, 8)),
               qPrintable(Caption));
    }
  }

  void f1ShowsTheWindowsHelpTopic() {
    F->WriteHelpPage(u"todolist.htm"_s);
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    QTest::keyClick(Form->LV, Qt::Key_F1);
    QCOMPARE(F->ShownHelpPage(), u"todolist.htm"_s);
  }

  void ctrlASelectsAllFromTheEditBox() {
    F->AddItems(4);
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    QLineEdit* Editor = OpenInPlaceEdit(0);
    QVERIFY(Editor);
    QTest::keyClick(Editor, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(F->SelectedRows(), (QList<int>{0, 1, 2, 3}));
  }

  void inPlaceEditStoresTrimmedText_data() {
    QTest::addColumn<QString>("Typed");
    QTest::addColumn<QString>("Stored");
    QTest::newRow("blanks keep the old text") << "   "
                                              << "item 0";
    QTest::newRow("trimmed") << "  Call the bank\t "
                             << "Call the bank";
  }

  void inPlaceEditStoresTrimmedText() {
    QFETCH(QString, Typed);
    F->AddItems(2);
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    QLineEdit* Editor = OpenInPlaceEdit(0);
    QVERIFY(Editor);
    Editor->selectAll();
    QTest::keyClicks(Editor, Typed);
    QTest::keyClick(Editor, Qt::Key_Return);
    QTEST(ToDoList->Item(0)->Description, "Stored");
    QTEST(F->Cell(0, 0), "Stored");
    QCOMPARE(ToDoList->Item(0)->Edited, -1);
  }

  void checkBoxPressTogglesTheMark() {
    F->AddItems(3);
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    QTest::mouseClick(F->Viewport(), Qt::LeftButton, {}, PictureCenter(2));
    QVERIFY(!ToDoList->Item(2)->Show);
    QCOMPARE(F->Cell(2, 0), QStringLiteral("item 2"));
    QCOMPARE(Form->LVModel->index(2, 0).data(Qt::DecorationRole).value<QPixmap>().toImage(),
             SmallPicture(2).toImage());
    QTest::mouseClick(F->Viewport(), Qt::LeftButton, {}, PictureCenter(2));
    QVERIFY(ToDoList->Item(2)->Show);
    QCOMPARE(ToDoList->Item(2)->Edited, -1);
    QVERIFY(ToDoList->Item(1)->Show);
  }

  void doubleClickEditsButNotOnTheCheckBox() {
    F->AddItems(3);
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    F->ClickRow(1);
    F->RunUntilIdle();
    TModalCounter Modals;
    QTest::mouseDClick(F->Viewport(), Qt::LeftButton, {}, PictureCenter(1));
    QCOMPARE(Modals.Count, 0);
    QTest::mouseDClick(F->Viewport(), Qt::LeftButton, {}, F->CellCenter(1, ClmCategory));
    QCOMPARE(Modals.Count, 1);
  }

  void tips_data() {
    QTest::addColumn<std::optional<QByteArray>>("File");
    QTest::addColumn<int>("Before");
    QTest::addColumn<QString>("Shown");
    QTest::addColumn<int>("After");
    const QString Missing = QStringLiteral(
        "The tips file is missing or corrupted. Try to reinstall this program to recover it.");
    QTest::newRow("a new user starts at the first")
        << std::optional<QByteArray>("a\nb\n") << 999 << "a" << 0;
    QTest::newRow("wraps after the last") << std::optional<QByteArray>("a\nb") << 1 << "a" << 0;
    QTest::newRow("every line end") << std::optional<QByteArray>("a\r\nb\rc\n") << 1 << "c" << 2;
    QTest::newRow("empty lines are tips") << std::optional<QByteArray>("a\n\nc") << 0 << "" << 1;
    QTest::newRow("missing file") << std::optional<QByteArray>() << 5 << Missing << 5;
    // The offscreen platform has no tray: the tips about it are passed over.
    QTest::newRow("no tray, no tray tips")
        << std::optional<QByteArray>("Click the tray icon\nb\nUse the Tray menu\nd") << 999 << "b"
        << 1;
    QTest::newRow("no tray, wrapping past them")
        << std::optional<QByteArray>("Click the tray icon\nb\nUse the tray menu") << 1 << "b" << 1;
    QTest::newRow("tray tips alone")
        << std::optional<QByteArray>("the tray icon\nthe tray menu") << 999 << "the tray menu" << 1;
    QTest::newRow("empty file") << std::optional<QByteArray>("") << 5 << Missing << 0;
    // Written by hand or by an older copy: an index that names no line never reads outside.
    QTest::newRow("index before the first")
        << std::optional<QByteArray>("a\nb") << -2 << Missing << -1;
    QTest::newRow("lowest index") << std::optional<QByteArray>("a\nb") << int(-2147483647 - 1)
                                  << Missing << -2147483647;
    QTest::newRow("highest index")
        << std::optional<QByteArray>("a\nb") << 2147483647 << Missing << int(-2147483647 - 1);
  }

  void tips() {
    QFETCH(std::optional<QByteArray>, File);
    QFETCH(int, Before);
    if (File)
      F->WriteTips(*File);
    else
      QFile::remove(AppDir + QStringLiteral("tips.txt"));
    Settings->SetTipIndex(Before);
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    QTEST(Form->StatTxtTip->text(), "Shown");
    QTEST(Settings->TipIndex(), "After");
  }

  void nextTipAdvances() {
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    QCOMPARE(Form->StatTxtTip->text(), QStringLiteral("first tip"));
    QTest::mouseClick(Form->StatTxtNext, Qt::LeftButton);
    QCOMPARE(Form->StatTxtTip->text(), QStringLiteral("second tip"));
    QCOMPARE(Settings->TipIndex(), 1);
  }

  void storedColumnWidths_data() {
    QTest::addColumn<QStringList>("Stored");
    QTest::addColumn<QList<int>>("Widths");
    QTest::newRow("three entries")
        << QStringList{u"100"_s, u"40"_s, u"30"_s} << QList<int>{100, 40, 30, 65, 65, 55, 55};
    QTest::newRow("nine entries") << QStringList{u"31"_s, u"32"_s, u"33"_s, u"34"_s, u"35"_s,
                                                 u"36"_s, u"37"_s, u"38"_s, u"39"_s}
                                  << QList<int>{31, 32, 33, 34, 35, 36, 37};
    QTest::newRow("damaged entry")
        << QStringList{u"abc"_s, u"40"_s} << QList<int>{220, 40, 65, 65, 65, 55, 55};
    QTest::newRow("absurd widths") << QStringList{u"2147483647"_s, u"40"_s, u"1000000"_s, u"-5"_s}
                                   << QList<int>{220, 40, 65, 65, 65, 55, 55};
  }

  void storedColumnWidths() {
    QFETCH(QStringList, Stored);
    QFETCH(QList<int>, Widths);
    Settings->SetClmWidths(Stored);
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    QCOMPARE(ColumnWidths(Form), Widths);
    Form->close();
    QStringList Written;
    for (const int Width : Widths)
      Written.append(QString::number(Width));
    QCOMPARE(Settings->ClmWidths(), Written);
  }

  // The desktop follows the stored list; the composition is the shell's.
  void closingStoresTheList() {
    F->AddItems(2);
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    QSignalSpy Stored(ToDoList.get(), &TToDoList::Stored);
    Form->close();
    QVERIFY(!Form->isVisible());
    QCOMPARE(Stored.size(), 1);
    TToDoList Saved(ToDoList->FileName());
    Saved.Load();
    QCOMPARE(Saved.Count(), 2);
    Saved.ClearItems();
    QTRY_VERIFY(F->Form.isNull());  // it deletes itself
  }

  // Closing on a full disk tells so and keeps the window open with the unsaved list, the desktop
  // showing the list as saved; the window and the program stay usable, and the next close saves.
  void closingOnAFullDiskKeepsTheWindowAndItsList() {
    F->AddItems(2);
    ToDoList->Save();
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    F->AddItem(QStringLiteral("unsaved"));
    QSignalSpy Stored(ToDoList.get(), &TToDoList::Stored);
    QString Error;
    {
      const TFileSizeLimit FullDisk(8);
      QVERIFY(FullDisk.Active());
      WhenModalShows([&Error](QWidget* Modal) {
        auto* Box = qobject_cast<QMessageBox*>(Modal);
        QVERIFY(Box);
        Error = Box->text();
        Box->button(QMessageBox::Ok)->click();
      });
      QVERIFY(!Form->close());
    }
    QVERIFY2(Error.contains(ToDoList->FileName()), qPrintable(Error));
    QVERIFY(F->Form && Form->isVisible());
    QCOMPARE(ToDoList->Count(), 3);
    QVERIFY(Stored.isEmpty());
    QVERIFY(!ReadBytes(ToDoList->FileName()).contains("unsaved"));
    // Asked for again, the window that holds the list comes to the front.
    QCOMPARE(ShowSingleForm<TFrmToDo>(), Form);
    QVERIFY(Form->close());
    QVERIFY(ReadBytes(ToDoList->FileName()).contains("unsaved"));
    QCOMPARE(Stored.size(), 1);
  }

  // A second start arriving while the window closes opens a new window only once the list is saved.
  void closingRunsNoOtherEventsBeforeItSaved() {
    F->AddItems(2);
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    std::optional<bool> SavedBefore;
    QMetaObject::invokeMethod(
        qApp,
        [this, &SavedBefore] {
          SavedBefore = QFile::exists(ToDoList->FileName());
          F->Form = ShowSingleForm<TFrmToDo>();
        },
        Qt::QueuedConnection);
    QSignalSpy Stored(ToDoList.get(), &TToDoList::Stored);
    Form->close();
    QVERIFY(!SavedBefore.has_value());
    QCOMPARE(Stored.size(), 1);
    QTRY_VERIFY(SavedBefore.has_value());
    QVERIFY(*SavedBefore);
    QVERIFY(F->Form && F->Form != Form);
  }

  void applyAsksWhenTheListIsHidden_data() {
    QTest::addColumn<bool>("Yes");
    QTest::newRow("No") << false;
    QTest::newRow("Yes") << true;
  }

  void applyAsksWhenTheListIsHidden() {
    QFETCH(bool, Yes);
    F->AddItems(2);
    Settings->SetDisplayList(false);
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    QSignalSpy Stored(ToDoList.get(), &TToDoList::Stored);
    QString Question;
    WhenModalShows([&Question, Yes](QWidget* Modal) {
      auto* Box = qobject_cast<QMessageBox*>(Modal);
      QVERIFY(Box);
      Question = Box->text();
      QTest::mouseClick(Box->button(Yes ? QMessageBox::Yes : QMessageBox::No), Qt::LeftButton);
    });
    QTest::mouseClick(Form->SpdBtnApply, Qt::LeftButton);
    QCOMPARE(Question, QStringLiteral("Previously, you chose not to display the to-do list on "
                                      "desktop.\n\nDo you want to display it now?"));
    QCOMPARE(Settings->DisplayList(), Yes);
    QCOMPARE(Stored.size(), 1);
    QVERIFY(QFile::exists(ToDoList->FileName()));
    QVERIFY(Form->isVisible());
  }

  void listChangedMessage() {
    F->AddItems(2);
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    F->ClickRow(1);
    // Another writer's item: the window follows without being told, and its rows shifted.
    F->AddItem(QStringLiteral("imported"));
    QCOMPARE(Form->LVModel->rowCount(), 3);
    QVERIFY(F->SelectedRows().isEmpty());
    F->ClickRow(1);
    QVERIFY(ActivateOpenForm<TFrmToDo>(false, WM_LISTCHANGED, 0));
    QCOMPARE(F->SelectedRows(), QList<int>{1});
    QVERIFY(ActivateOpenForm<TFrmToDo>(false, WM_LISTCHANGED, 1));
    QVERIFY(F->SelectedRows().isEmpty());
  }

  void modelStaysConsistentThroughTheCommands() {
    F->AddItems(5);
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    QAbstractItemModelTester Tester(Form->LVModel,
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    AnswerItemEditor(true);
    QTest::mouseClick(Form->SpdBtnAdd, Qt::LeftButton);
    F->ClickRow(1);
    F->ClickRow(3, Qt::ControlModifier);
    F->RunUntilIdle();
    ClickMessageBoxButton(QMessageBox::Yes);
    QTest::mouseClick(Form->SpdBtnDel, Qt::LeftButton);
    ClickHeader(Form, ClmDescription);
    ToDoList->DeleteItem(0);
    QVERIFY(ActivateOpenForm<TFrmToDo>(false, WM_LISTCHANGED, 1));
    ClickMessageBoxButton(QMessageBox::Yes);
    QTest::mouseClick(Form->SpdBtnEmpty, Qt::LeftButton);
    QCOMPARE(Form->LVModel->rowCount(), 0);
  }

  // Rows apart in more runs than the view is told of one by one go in one change: the kept
  // items stay in order, and what pointed at a row follows its item or lets go with it.
  void deletingManyRunsKeepsTheRest() {
    const int Count = 2 * (TToDoListModel::MostRunsReported + 4);
    F->AddItems(Count);
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    QAbstractItemModelTester Tester(Form->LVModel,
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QItemSelection Even;
    for (int Row = 0; Row < Count; Row += 2)
      Even.select(Form->LVModel->index(Row, 0), Form->LVModel->index(Row, ClmCount - 1));
    Form->LV->selectionModel()->select(Even, QItemSelectionModel::ClearAndSelect);
    const QPersistentModelIndex LastKept = Form->LVModel->index(Count - 1, ClmCategory);
    const QPersistentModelIndex LastGone = Form->LVModel->index(Count - 2, ClmCategory);
    F->RunUntilIdle();
    ClickMessageBoxButton(QMessageBox::Yes);
    QTest::mouseClick(Form->SpdBtnDel, Qt::LeftButton);
    QStringList Left, Expected;
    for (int Index = 0; Index < ToDoList->Count(); ++Index)
      Left.append(ToDoList->Item(Index)->Description);
    for (int Row = 1; Row < Count; Row += 2)
      Expected.append(QStringLiteral("item %1").arg(Row));
    QCOMPARE(Left, Expected);
    QCOMPARE(Form->LVModel->rowCount(), Count / 2);
    QCOMPARE(LastKept.row(), Count / 2 - 1);
    QVERIFY(!LastGone.isValid());
    QVERIFY(F->SelectedRows().isEmpty());
  }

  void modelReportsWhatReallyChanged_data() {
    QTest::addColumn<QString>("Command");
    QTest::addColumn<QList<int>>("Selected");
    QTest::addColumn<QStringList>("Changes");
    QTest::newRow("add at the front")
        << "SpdBtnAdd" << QList<int>{2} << QStringList{u"inserted 0-0"_s};
    QTest::newRow("delete scattered rows")
        << "SpdBtnDel" << QList<int>{1, 4, 5, 7}
        << QStringList{u"removed 7-7"_s, u"removed 4-5"_s, u"removed 1-1"_s};
    QTest::newRow("up") << "SpdBtnUp" << QList<int>{1} << QStringList{u"moved 1 before 0"_s};
    QTest::newRow("down") << "SpdBtnDown" << QList<int>{1} << QStringList{u"moved 1 before 3"_s};
    QTest::newRow("empty") << "SpdBtnEmpty" << QList<int>{} << QStringList{u"removed 0-9"_s};
  }

  void modelReportsWhatReallyChanged() {
    QFETCH(QString, Command);
    QFETCH(QList<int>, Selected);
    F->AddItems(10);
    Settings->SetAddToFront(true);
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    for (const int Row : Selected)
      F->ClickRow(Row, Qt::ControlModifier);
    F->RunUntilIdle();
    QAbstractItemModelTester Tester(Form->LVModel,
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    TChangeRecorder Recorder(Form->LVModel);
    if (Command == u"SpdBtnAdd"_s)
      AnswerItemEditor(true);
    else if (Command == u"SpdBtnDel"_s || Command == u"SpdBtnEmpty"_s)
      ClickMessageBoxButton(QMessageBox::Yes);
    QTest::mouseClick(Form->findChild<QToolButton*>(Command), Qt::LeftButton);
    QTEST(Recorder.Changes, "Changes");
    QCOMPARE(Form->LVModel->rowCount(), ToDoList->Count());
  }

  // Whatever points at a row (the focus, an open edit box) follows its item through a re-sort.
  void sortCarriesRowReferencesWithTheItems() {
    for (const char* Description : {"c", "a", "b"})
      F->AddItem(QString::fromLatin1(Description));
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    TChangeRecorder Recorder(Form->LVModel);
    const QPersistentModelIndex ItemC = Form->LVModel->index(0, ClmCategory);
    ClickHeader(Form, ClmDescription);
    QCOMPARE(Recorder.Changes, QStringList{u"re-sorted"_s});
    QCOMPARE(ToDoList->Item(2)->Description, u"c"_s);
    QCOMPARE(ItemC.row(), 2);
    QCOMPARE(ItemC.column(), int(ClmCategory));
  }

  void insertingKeepsTheSelectionOnItsItems() {
    F->AddItems(2);
    auto* Early = new TToDoItem;
    InsertToDoItems(1, {Early});  // no window open
    QCOMPARE(ToDoList->Item(1), Early);
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    F->ClickRow(1);
    const QList<TToDoItem*> Imported{new TToDoItem, new TToDoItem};
    InsertToDoItems(0, Imported);
    QCOMPARE(ToDoList->Count(), 5);
    QCOMPARE(ToDoList->Item(0), Imported.at(0));
    QCOMPARE(ToDoList->Item(1), Imported.at(1));
    QCOMPARE(Form->LVModel->rowCount(), 5);
    QCOMPARE(F->SelectedRows(), QList<int>{3});
    QCOMPARE(Form->LV->currentIndex().row(), 3);
  }

  // The Options menu's "Restore my wallpaper" gives the desktop the user's own picture back and
  // hides the list; the window stays open with its items.
  void optionsRestoreMyWallpaperGivesBack() {
    const QString Users = UserDir + QStringLiteral("sea.png");
    QVERIFY(QImage(8, 8, QImage::Format_RGB32).save(Users));
    F->Desktop->Values.insert(QStringLiteral("Wallpaper"), Users);
    F->AddItems(2);
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    ComposeDesktop();
    QCOMPARE(F->Desktop->Installs.constLast().Path, UserDir + QStringLiteral("tolistbk.bmp"));
    auto* Entry = Form->findChild<QAction*>(QStringLiteral("PopupOpt_RestoreWallpaper"));
    QVERIFY(Entry);
    QCOMPARE(Entry->text(), QStringLiteral("Restore my wallpaper"));
    Entry->trigger();
    QCOMPARE(F->Desktop->Installs.constLast().Path, Users);
    QCOMPARE(Settings->DisplayList(), false);
    QVERIFY(Form->isVisible());
    QCOMPARE(Form->LVModel->rowCount(), 2);
  }

  void displayAndHighlightMarkTheSelection() {
    F->AddItems(3);
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    F->ClickRow(0);
    F->ClickRow(2, Qt::ControlModifier);
    Form->findChild<QAction*>(QStringLiteral("PopupOpt_Display_No"))->trigger();
    Form->findChild<QAction*>(QStringLiteral("PopupLV_Highlight_Yes"))->trigger();
    QCOMPARE(
        (QList<bool>{ToDoList->Item(0)->Show, ToDoList->Item(1)->Show, ToDoList->Item(2)->Show}),
        (QList<bool>{false, true, false}));
    QCOMPARE((QList<bool>{ToDoList->Item(0)->Highlight, ToDoList->Item(1)->Highlight,
                          ToDoList->Item(2)->Highlight}),
             (QList<bool>{true, false, true}));
  }

  // Each key runs its command from the list, as the button would; a disabled command does
  // nothing.
  void windowKeys_data() {
    QTest::addColumn<int>("Key");
    QTest::addColumn<int>("Modifiers");
    QTest::addColumn<QString>("Effect");
    QTest::newRow("Ins") << int(Qt::Key_Insert) << int(Qt::NoModifier) << u"add"_s;
    QTest::newRow("Ctrl+N") << int(Qt::Key_N) << int(Qt::ControlModifier) << u"add"_s;
    QTest::newRow("Del") << int(Qt::Key_Delete) << int(Qt::NoModifier) << u"delete"_s;
    QTest::newRow("Ctrl+S") << int(Qt::Key_S) << int(Qt::ControlModifier) << u"apply"_s;
    QTest::newRow("Ctrl+F") << int(Qt::Key_F) << int(Qt::ControlModifier) << u"find"_s;
    QTest::newRow("F2") << int(Qt::Key_F2) << int(Qt::NoModifier) << u"edit in place"_s;
    QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << int(Qt::ControlModifier) << u"undo"_s;
    QTest::newRow("Ctrl+Shift+Z") << int(Qt::Key_Z) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                  << u"redo"_s;
  }
  void windowKeys() {
    QFETCH(int, Key);
    QFETCH(int, Modifiers);
    QFETCH(QString, Effect);
    F->AddItems(3);
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    F->ClickRow(1);
    QTest::mouseClick(F->Viewport(), Qt::LeftButton, {}, PictureCenter(2));  // one step to undo
    if (Effect == u"redo"_s)
      Form->UndoStack()->undo();
    F->RunUntilIdle();
    QSignalSpy Stored(ToDoList.get(), &TToDoList::Stored);
    QString Caption;
    if (Effect == u"add"_s)
      AnswerItemEditor(false, &Caption);
    else if (Effect == u"delete"_s)
      ClickMessageBoxButton(QMessageBox::Yes);
    QTest::keyClick(Form->LV, Qt::Key(Key), Qt::KeyboardModifiers(Modifiers));
    if (Effect == u"add"_s)
      QCOMPARE(Caption, u"Add a To-Do Item"_s);
    else if (Effect == u"delete"_s)
      QCOMPARE(ToDoList->Count(), 2);
    else if (Effect == u"apply"_s) {
      QCOMPARE(Stored.size(), 1);
      QVERIFY(QFile::exists(ToDoList->FileName()));
    } else if (Effect == u"find"_s)
      QCOMPARE(Form->focusWidget(), Form->EdtFind);
    else if (Effect == u"edit in place"_s)
      QVERIFY(WaitForEditBox());
    else
      QCOMPARE(ToDoList->Item(2)->Show, Effect == u"undo"_s);
    // Nothing more came of the key: the list holds its other items as they were.
    QCOMPARE(ToDoList->Item(0)->Description, u"item 0"_s);
  }

  // In a text box the keys are the box's: Del deletes a character, Ctrl+Z undoes typing.
  void keysInTheFindBoxStayInIt() {
    F->AddItems(3);
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    F->ClickRow(1);
    QTest::mouseClick(F->Viewport(), Qt::LeftButton, {}, PictureCenter(1));
    QTest::keyClick(Form->LV, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(Form->EdtFind, u"item"_s);
    QTest::keyClick(Form->EdtFind, Qt::Key_Home);
    QTest::keyClick(Form->EdtFind, Qt::Key_Delete);
    QCOMPARE(Form->EdtFind->text(), u"tem"_s);
    QTest::keyClick(Form->EdtFind, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Form->EdtFind->text(), u"item"_s);
    QCOMPARE(ToDoList->Count(), 3);
    QVERIFY(!ToDoList->Item(1)->Show);
    // Esc empties the box, Down goes on to the list.
    QTest::keyClick(Form->EdtFind, Qt::Key_Escape);
    QCOMPARE(Form->EdtFind->text(), QString());
    QTest::keyClick(Form->EdtFind, Qt::Key_Down);
    QCOMPARE(Form->focusWidget(), Form->LV);
  }

  // Tab goes round every control that can act, in the window's reading order.
  void tabReachesEveryControl() {
    F->AddItems(3);
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    QTest::mouseClick(F->Viewport(), Qt::LeftButton, {}, PictureCenter(0));
    QTest::mouseClick(F->Viewport(), Qt::LeftButton, {}, PictureCenter(0));
    Form->UndoStack()->undo();  // both undo and redo have a step
    F->ClickRow(1);             // and every command on a selected row is on
    F->RunUntilIdle();
    QStringList Reached;
    for (int Step = 0; Step < 18; ++Step) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      Reached << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(Reached,
             (QStringList{u"StatTxtNext"_s, u"SpdBtnAdd"_s, u"SpdBtnEdit"_s, u"SpdBtnDel"_s,
                          u"SpdBtnEmpty"_s, u"SpdBtnUp"_s, u"SpdBtnDown"_s, u"SpdBtnOptions"_s,
                          u"SpdBtnImport"_s, u"SpdBtnExport"_s, u"SpdBtnSettings"_s,
                          u"SpdBtnApply"_s, u"SpdBtnHelp"_s, u"EdtFind"_s, u"SpdBtnUndo"_s,
                          u"SpdBtnRedo"_s, u"LV"_s, u"StatTxtNext"_s}));
    // A focused control runs by Space: the link shows the next tip.
    QCOMPARE(Form->StatTxtTip->text(), u"first tip"_s);
    QTest::keyClick(Form->StatTxtNext, Qt::Key_Space);
    QCOMPARE(Form->StatTxtTip->text(), u"second tip"_s);
  }

  void findShowsTheMatchingRows_data() {
    QTest::addColumn<QString>("Typed");
    QTest::addColumn<QStringList>("Shown");
    QTest::addColumn<QString>("Count");
    const QStringList All{u"Call the bank"_s, u"Buy milk"_s, u"bank statement"_s,
                          u"Water plants"_s};
    QTest::newRow("nothing") << u""_s << All << u"Total: 4 items"_s;
    QTest::newRow("description") << u"bank"_s
                                 << QStringList{u"Call the bank"_s, u"bank statement"_s}
                                 << u"2 of 4 items"_s;
    QTest::newRow("other letter case")
        << u"BaNK"_s << QStringList{u"Call the bank"_s, u"bank statement"_s} << u"2 of 4 items"_s;
    QTest::newRow("category") << u"home"_s << QStringList{u"Call the bank"_s, u"Water plants"_s}
                              << u"2 of 4 items"_s;
    QTest::newRow("blanks around")
        << u"  milk "_s << QStringList{u"Buy milk"_s} << u"1 of 4 items"_s;
    QTest::newRow("no match") << u"zebra"_s << QStringList{} << u"0 of 4 items"_s;
  }
  void findShowsTheMatchingRows() {
    QFETCH(QString, Typed);
    F->AddItem(u"Call the bank"_s, -1, u"Home"_s);
    F->AddItem(u"Buy milk"_s, -1, u"Shop"_s);
    F->AddItem(u"bank statement"_s, -1, u"Work"_s);
    F->AddItem(u"Water plants"_s, -1, u"Home"_s);
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    QTest::keyClick(Form->LV, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(Form->EdtFind, Typed);
    QStringList Shown;
    for (int Row = 0; Row < Form->LVModel->rowCount(); ++Row)
      if (!Form->LV->isRowHidden(Row))
        Shown << F->Cell(Row, ClmDescription);
    QTEST(Shown, "Shown");
    F->RunUntilIdle();
    QTEST(Form->StatBarTotal->text(), "Count");
    // Emptied, the box shows every row again.
    Form->EdtFind->clear();
    for (int Row = 0; Row < Form->LVModel->rowCount(); ++Row)
      QVERIFY(!Form->LV->isRowHidden(Row));
  }

  // While the find hides rows, the commands act only on rows the user sees: a selection never
  // holds a hidden row, and Empty and the moves, which would reach hidden ones, are off.
  void commandsWhileFindingActOnShownRows() {
    F->AddItem(u"bank 1"_s);
    F->AddItem(u"milk"_s);
    F->AddItem(u"bank 2"_s);
    F->AddItem(u"bread"_s);
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    QTest::keyClicks(Form->EdtFind, u"bank"_s);
    Form->LV->setFocus();
    QTest::keyClick(Form->LV, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(F->SelectedRows(), (QList<int>{0, 2}));
    F->ClickRow(0);
    F->ClickRow(2, Qt::ShiftModifier);  // a range over a hidden row
    QCOMPARE(F->SelectedRows(), (QList<int>{0, 2}));
    Form->findChild<QAction*>(u"PopupOpt_Invert"_s)->trigger();
    QCOMPARE(F->SelectedRows(), QList<int>{});
    F->ClickRow(2);
    F->RunUntilIdle();
    QVERIFY(!Form->SpdBtnUp->isEnabled());
    QVERIFY(!Form->SpdBtnEmpty->isEnabled());
    QVERIFY(Form->SpdBtnDel->isEnabled());
    // Rows selected before the find hid them are left out.
    Form->EdtFind->clear();
    F->ClickRow(1);
    F->ClickRow(2, Qt::ControlModifier);
    QTest::keyClicks(Form->EdtFind, u"bank"_s);
    QCOMPARE(F->SelectedRows(), QList<int>{2});
    ClickMessageBoxButton(QMessageBox::Yes);
    QTest::keyClick(Form->LV, Qt::Key_Delete);
    QCOMPARE(ListState().size(), 3);
    QCOMPARE(ToDoList->Item(1)->Description, u"milk"_s);
    QCOMPARE(ToDoList->Item(2)->Description, u"bread"_s);
    // An edit that the find no longer matches takes its row out of sight.
    Form->findChild<QAction*>(u"PopupOpt_SelAll"_s)->trigger();
    QCOMPARE(F->SelectedRows(), QList<int>{0});
    ToDoList->Item(0)->Description = u"loan"_s;
    Form->LVModel->Repaint();
    QVERIFY(Form->LV->isRowHidden(0));
    F->RunUntilIdle();
    QCOMPARE(Form->StatBarTotal->text(), u"0 of 3 items"_s);
  }

  // Each kind of edit is undone step by step and made again, with the keys.
  void undoAndRedo_data() {
    QTest::addColumn<QString>("Edit");
    for (const char* Edit : {"add", "add to front", "edit", "edit in place", "delete", "empty",
                             "move", "tick", "display", "highlight", "category"})
      QTest::newRow(Edit) << QString::fromLatin1(Edit);
  }
  void undoAndRedo() {
    QFETCH(QString, Edit);
    F->AddItems(4);
    ToDoList->Item(3)->Category = u"Home"_s;
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    QAbstractItemModelTester Tester(Form->LVModel,
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    Settings->SetAddToFront(Edit == u"add to front"_s);
    F->ClickRow(1);
    F->ClickRow(2, Qt::ControlModifier);
    if (Edit == u"edit"_s || Edit == u"move"_s || Edit == u"edit in place"_s)
      F->ClickRow(1);
    F->RunUntilIdle();
    const QStringList Before = ListState();
    if (Edit.startsWith(u"add"_s)) {
      AnswerItemEditor(true);
      QTest::keyClick(Form->LV, Qt::Key_Insert);
    } else if (Edit == u"edit"_s) {
      WhenModalShows([](QWidget* Modal) {
        auto* Editor = qobject_cast<TFrmItem*>(Modal);
        QVERIFY(Editor);
        Editor->ChkAlwaysHighlight->setChecked(true);
        Editor->LblEdtDescription->setText(u"changed"_s);
        Editor->BitBtnOK->click();
      });
      QTest::keyClick(Form->LV, Qt::Key_Return);
    } else if (Edit == u"edit in place"_s) {
      ClickDescription(1);
      QLineEdit* Box = WaitForEditBox();
      QVERIFY(Box);
      Box->selectAll();
      QTest::keyClicks(Box, u"typed"_s);
      QTest::keyClick(Box, Qt::Key_Return);
      RunLoopUntil([Form] { return !Form->LV->IsEditing(); });
    } else if (Edit == u"delete"_s || Edit == u"empty"_s) {
      ClickMessageBoxButton(QMessageBox::Yes);
      QTest::mouseClick(Edit == u"delete"_s ? Form->SpdBtnDel : Form->SpdBtnEmpty, Qt::LeftButton);
    } else if (Edit == u"move"_s) {
      QTest::mouseClick(Form->SpdBtnDown, Qt::LeftButton);
    } else if (Edit == u"tick"_s) {
      QTest::mouseClick(F->Viewport(), Qt::LeftButton, {}, PictureCenter(3));
    } else if (Edit == u"display"_s) {
      Form->findChild<QAction*>(u"PopupOpt_Display_No"_s)->trigger();
    } else if (Edit == u"highlight"_s) {
      Form->findChild<QAction*>(u"PopupLV_Highlight_Yes"_s)->trigger();
    } else {
      PopCategory(Form, u"Home"_s);
    }
    const QStringList After = ListState();
    QVERIFY(After != Before);
    F->RunUntilIdle();
    QTest::keyClick(Form->LV, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(ListState(), Before);
    QCOMPARE(Form->LVModel->rowCount(), int(Before.size()));
    F->RunUntilIdle();
    QTest::keyClick(Form->LV, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(ListState(), After);
    F->RunUntilIdle();
    QTest::keyClick(Form->LV, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(ListState(), Before);
  }

  // Steps are taken back one at a time, the last first; Apply keeps them, an outside change of
  // the list ends them.
  void undoGoesStepByStep() {
    F->AddItems(3);
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    const QStringList Start = ListState();
    QTest::mouseClick(F->Viewport(), Qt::LeftButton, {}, PictureCenter(0));
    const QStringList Ticked = ListState();
    F->ClickRow(2);
    F->RunUntilIdle();
    QTest::mouseClick(Form->SpdBtnUp, Qt::LeftButton);
    F->RunUntilIdle();
    QTest::keyClick(Form->LV, Qt::Key_S, Qt::ControlModifier);
    QTest::mouseClick(Form->SpdBtnUndo, Qt::LeftButton);
    QCOMPARE(ListState(), Ticked);
    QTest::mouseClick(Form->SpdBtnUndo, Qt::LeftButton);
    QCOMPARE(ListState(), Start);
    F->RunUntilIdle();
    QVERIFY(!Form->SpdBtnUndo->isEnabled());
    QVERIFY(Form->SpdBtnRedo->isEnabled());
    QCOMPARE(Form->SpdBtnRedo->toolTip(), u"redo: untick (Ctrl+Shift+Z)"_s);
    QVERIFY(ActivateOpenForm<TFrmToDo>(false, WM_LISTCHANGED, 1));
    F->RunUntilIdle();
    QVERIFY(!Form->SpdBtnRedo->isEnabled());
    QTest::keyClick(Form->LV, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(ListState(), Start);
  }

  // The window as its user sees it while finding, for a person to look at.
  void findLooksRight() {
    for (int Index = 0; Index < 300; ++Index)
      F->AddItem(u"item %1"_s.arg(Index), TManageFixture::Today + Index % 5,
                 Index % 3 ? QString() : u"Home"_s);
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    QTest::keyClicks(Form->EdtFind, u"item 1"_s);
    QTest::keyClick(Form->EdtFind, Qt::Key_Down);
    F->RunUntilIdle();
    QCOMPARE(Form->StatBarTotal->text(), u"111 of 300 items"_s);
    const QString Shot = qEnvironmentVariable("TASKLUME_SHOTS");
    if (!Shot.isEmpty())
      QVERIFY(Form->grab().save(Shot + u"/manage-find.png"_s));
  }

  void newCategoryFromTheMenu_data() {
    QTest::addColumn<QString>("Typed");
    QTest::addColumn<QString>("Category");
    QTest::addColumn<QStringList>("Categories");
    QTest::newRow("other letter case takes the stored name") << "wORK"
                                                             << "Work" << QStringList{u"Work"_s};
    QTest::newRow("a new name is added, trimmed") << "  Home "
                                                  << "Home" << QStringList{u"Work"_s, u"Home"_s};
  }

  void newCategoryFromTheMenu() {
    QFETCH(QString, Typed);
    Settings->SetCategories({QStringLiteral("Work")});
    F->AddItems(3);
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    F->ClickRow(0);
    F->ClickRow(1, Qt::ControlModifier);
    auto* Submenu = Form->findChild<QMenu*>(QStringLiteral("PopupLV_Categ"));
    Form->PopupLV->popup(Form->mapToGlobal(QPoint(100, 100)));
    QTRY_VERIFY(Form->PopupLV->isVisible());
    QStringList Entries;
    for (QAction* Entry : Submenu->actions())
      Entries.append(Entry->isSeparator() ? QStringLiteral("-") : Entry->text());
    QCOMPARE(Entries, (QStringList{u"(none)"_s, u"Work"_s, u"-"_s, u"Add a new category"_s}));
    Form->PopupLV->hide();
    WhenModalShows([Typed](QWidget* Modal) {
      auto* Prompt = qobject_cast<TFrmInput*>(Modal);
      QVERIFY(Prompt);
      QCOMPARE(Prompt->windowTitle(), QStringLiteral("Add a Category"));
      QTest::keyClicks(Prompt->LblEdtInput, Typed);
      QTest::mouseClick(Prompt->BitBtnOK, Qt::LeftButton);
    });
    Submenu->actions().last()->trigger();
    QTEST(ToDoList->Item(0)->Category, "Category");
    QTEST(ToDoList->Item(1)->Category, "Category");
    QCOMPARE(ToDoList->Item(2)->Category, QString());
    QTEST(Settings->Categories(), "Categories");

    Submenu->actions().first()->trigger();  // "(none)"
    QCOMPARE(ToDoList->Item(0)->Category, QString());
  }
};

QTEST_MAIN(TestManage)
#include "tst_manage.moc"
