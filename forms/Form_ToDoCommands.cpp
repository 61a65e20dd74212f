// The commands of the Manage window: toolbar, menus and the selection they work on.
#include <QAction>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QUndoStack>
#include <algorithm>
#include <numeric>

#include "common/Globals.h"
#include "common/Messages.h"
#include "common/Shell.h"
#include "common/Text.h"
#include "forms/CategoryNames.h"
#include "forms/Form_Export.h"
#include "forms/Form_Import.h"
#include "forms/Form_Item.h"
#include "forms/Form_Setting.h"
#include "forms/Form_ToDo.h"
#include "forms/ToDoListModel.h"
#include "forms/ToDoListView.h"
#include "forms/ToDoUndo.h"

// The selection as sorted, merged runs of rows, so that counting it costs nothing per row even
// with every row of a long list selected.
QList<TFrmToDo::TSpan> TFrmToDo::SelectedSpans() const {
  QList<TSpan> Spans;
  for (const QItemSelectionRange& Range : LV->selectionModel()->selection())
    Spans.append({Range.top(), Range.bottom()});
  std::sort(Spans.begin(), Spans.end());
  QList<TSpan> Merged;
  for (const TSpan& Span : Spans) {
    if (!Merged.isEmpty() && Span.first <= Merged.last().second + 1)
      Merged.last().second = std::max(Merged.last().second, Span.second);
    else
      Merged.append(Span);
  }
  return Merged;
}

QList<int> TFrmToDo::SelectedRows() const {
  QList<int> Rows;
  for (const auto& [First, Last] : SelectedSpans())
    for (int Row = First; Row <= Last; ++Row)
      Rows.append(Row);
  return Rows;
}

void TFrmToDo::ChangeSelectedItems(const QString& Text,
                                   const std::function<void(TToDoItem&)>& Change) {
  ChangeItems(Text, SelectedRows(), Change);
}

// Applies a change to the items of the rows as one step of the undo stack.
void TFrmToDo::ChangeItems(const QString& Text, const QList<int>& Rows,
                           const std::function<void(TToDoItem&)>& Change) {
  if (Rows.isEmpty())
    return;
  QList<TToDoItem> Before;
  QList<TToDoItem> After;
  for (const int Row : Rows) {
    Before.append(*ToDoList->Item(Row));
    After.append(Before.constLast());
    Change(After.last());
  }
  m_UndoStack->push(new TItemsChange(LVModel, Text, Rows, Before, After));
}

bool TFrmToDo::IsFinding() const { return !EdtFind->text().trimmed().isEmpty(); }

void TFrmToDo::EdtFindChange() {
  HideUnmatchedRows();
  // The rows found start at the top.
  LV->scrollToTop();
}

void TFrmToDo::HideUnmatchedRows() {
  const bool Finding = IsFinding();
  // Rows come in shown, so an unfiltered list has nothing to look at.
  if (!Finding && !m_Filtered)
    return;
  const QString Text = EdtFind->text().trimmed();
  const int Rows = LVModel->rowCount();
  m_ShownRows = 0;
  for (int Row = 0; Row < Rows; ++Row) {
    const bool Shown = !Finding || LVModel->RowMatches(Row, Text);
    if (LV->isRowHidden(Row) == Shown)
      LV->setRowHidden(Row, !Shown);
    m_ShownRows += Shown ? 1 : 0;
  }
  m_Filtered = Finding;
  KeepSelectionOnShownRows(LV->selectionModel()->selection());
}

// Only the rows edited can have come to match or stopped matching.
void TFrmToDo::HideUnmatchedEditedRows(const QModelIndex& TopLeft, const QModelIndex& BottomRight) {
  if (!m_Filtered)
    return;
  const QString Text = EdtFind->text().trimmed();
  bool Hid = false;
  for (int Row = TopLeft.row(); Row <= BottomRight.row(); ++Row) {
    const bool Shown = LVModel->RowMatches(Row, Text);
    if (LV->isRowHidden(Row) != Shown)
      continue;
    LV->setRowHidden(Row, !Shown);
    m_ShownRows += Shown ? 1 : -1;
    Hid = Hid || !Shown;
  }
  if (Hid)
    KeepSelectionOnShownRows(LV->selectionModel()->selection());
}

// What the find hides is never selected, so every command on the selection acts on rows the
// user sees, however the rows were selected (a range, Ctrl+A, Invert).
void TFrmToDo::KeepSelectionOnShownRows(const QItemSelection& Selected) {
  if (!IsFinding())
    return;
  QItemSelection Hidden;
  for (const QItemSelectionRange& Range : Selected)
    for (int Row = Range.top(); Row <= Range.bottom(); ++Row)
      if (LV->isRowHidden(Row))
        Hidden.select(LVModel->index(Row, 0), LVModel->index(Row, ClmCount - 1));
  if (!Hidden.isEmpty())
    LV->selectionModel()->select(Hidden, QItemSelectionModel::Deselect);
}

// The buttons and actions follow the rows, the selection, the find and the undo stack as they
// change. Connected after the find's own handlers, so that the shown rows are counted first.
void TFrmToDo::FollowStateWithControls() {
  const auto Update = [this] { UpdateControls(); };
  for (const auto Signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
    connect(LVModel, Signal, this, Update);
  connect(LVModel, &QAbstractItemModel::rowsMoved, this, Update);
  connect(LVModel, &QAbstractItemModel::layoutChanged, this, Update);
  connect(LVModel, &QAbstractItemModel::dataChanged, this, Update);
  connect(LV->selectionModel(), &QItemSelectionModel::selectionChanged, this, Update);
  connect(EdtFind, &QLineEdit::textChanged, this, Update);
  connect(m_UndoStack, &QUndoStack::indexChanged, this, Update);
  connect(m_UndoStack, &QUndoStack::canUndoChanged, this, Update);
  connect(m_UndoStack, &QUndoStack::canRedoChanged, this, Update);
}

void TFrmToDo::UpdateControls() {
  const int Total = LVModel->rowCount();
  const bool Finding = IsFinding();
  const int Rows = Finding ? m_ShownRows : Total;
  const QList<TSpan> Spans = SelectedSpans();
  int Selected = 0;
  for (const auto& [First, Last] : Spans)
    Selected += Last - First + 1;
  const int Single = Selected == 1 ? Spans.first().first : -1;
  SpdBtnEdit->setEnabled(Selected == 1);
  SpdBtnDel->setEnabled(Selected > 0);
  // While the find hides rows, nothing acts on what the user cannot see: Empty would take the
  // hidden items too, and a move would exchange an item with a hidden neighbour.
  SpdBtnEmpty->setEnabled(!Finding && Total > 0);
  SpdBtnUp->setEnabled(!Finding && Single > 0);
  SpdBtnDown->setEnabled(!Finding && Single >= 0 && Single < Total - 1);
  SpdBtnExport->setEnabled(Total > 0);
  SpdBtnUndo->setEnabled(m_UndoStack->canUndo());
  SpdBtnRedo->setEnabled(m_UndoStack->canRedo());
  SpdBtnUndo->setToolTip(
      FormatText(QStringLiteral("undo: %s (Ctrl+Z)"), {m_UndoStack->undoText().toLower()}));
  SpdBtnRedo->setToolTip(
      FormatText(QStringLiteral("redo: %s (Ctrl+Shift+Z)"), {m_UndoStack->redoText().toLower()}));
  PopupOpt_SelAll->setEnabled(Selected < Rows);
  for (QAction* Entry : std::as_const(m_OneSelectedActions))
    Entry->setEnabled(Selected == 1);
  for (QAction* Entry : std::as_const(m_SomeSelectedActions))
    Entry->setEnabled(Selected > 0);
  StatBarTotal->setText(Finding ? FormatText(QStringLiteral("%d of %d items"), {Rows, Total})
                                : FormatText(QStringLiteral("Total: %d items"), {Total}));
}

void TFrmToDo::SpdBtnAddClick() {
  auto Item = std::make_unique<TToDoItem>();
  Item->Description = QStringLiteral("My New Item");
  Item->Created = LastDay;
  Item->Deadline = LastDay + 1;
  if (!EditToDoItem(Item.get(), QStringLiteral("Add a To-Do Item")))
    return;
  const int Row = Settings->AddToFront() ? 0 : LVModel->rowCount();
  m_UndoStack->push(new TRowsChange(LVModel, QStringLiteral("Add"), {Row}, {Item.release()}));
}

void TFrmToDo::SpdBtnEditClick() {
  const QList<int> Rows = SelectedRows();
  if (Rows.size() != 1)
    return;
  // Edited on a copy, so that the step knows the item as it was.
  TToDoItem Edited = *ToDoList->Item(Rows.first());
  if (!EditToDoItem(&Edited, QStringLiteral("Edit a To-Do Item")))
    return;
  Edited.Edited = LastDay;
  ChangeItems(QStringLiteral("Edit"), Rows, [&Edited](TToDoItem& Item) { Item = Edited; });
}

void TFrmToDo::SpdBtnDelClick() {
  if (!AskConfirmation(QStringLiteral("Are you sure you want to delete selected items?")))
    return;
  // The selected rows go, so no row stays selected.
  m_UndoStack->push(new TRowsChange(LVModel, QStringLiteral("Delete"), SelectedRows()));
}

void TFrmToDo::SpdBtnEmptyClick() {
  if (!AskConfirmation(QStringLiteral("Are you sure you want to clear all to-do items?")))
    return;
  QList<int> All(LVModel->rowCount());
  std::iota(All.begin(), All.end(), 0);
  m_UndoStack->push(new TRowsChange(LVModel, QStringLiteral("Empty"), All));
}

void TFrmToDo::SpdBtnMove(int Step) {
  const QList<int> Rows = SelectedRows();
  if (Rows.size() != 1)
    return;
  const int To = Rows.first() + Step;
  if (To < 0 || To >= LVModel->rowCount())
    return;
  // The selection travels with the item; the focus goes with it even when it was elsewhere.
  m_UndoStack->push(new TRowMove(LVModel, Rows.first(), Step));
  LV->selectionModel()->setCurrentIndex(LVModel->index(To, 0), QItemSelectionModel::NoUpdate);
}

void TFrmToDo::SpdBtnOptionsClick() {
  const QPoint Corner(SpdBtnOptions->x(), SpdBtnOptions->y() + SpdBtnOptions->height() + 2);
  PopupOpt->popup(mapToGlobal(Corner));
}

// The import and export wizards and the settings window come with their own windows; until then
// their buttons keep their enabling rules and open nothing.
void TFrmToDo::SpdBtnImportClick() {
  TFrmImport Wizard;
  Wizard.exec();
}

void TFrmToDo::SpdBtnExportClick() {
  TFrmExport Wizard;
  Wizard.exec();
}

void TFrmToDo::SpdBtnSettingsClick() { ShowSettings(TFrmSetting::PageAppearance, false); }

void TFrmToDo::SpdBtnHelpClick() { ShowHelpTopic(QStringLiteral("::/todolist.htm")); }

void TFrmToDo::PopupOpt_SelAllClick() { LV->selectAll(); }

void TFrmToDo::PopupOpt_InvertClick() {
  const int Rows = LVModel->rowCount();
  if (Rows == 0)
    return;
  const QItemSelection All(LVModel->index(0, 0), LVModel->index(Rows - 1, ClmCount - 1));
  LV->selectionModel()->select(All, QItemSelectionModel::Toggle);
}

void TFrmToDo::PopupOpt_ClearSelClick() { LV->clearSelection(); }

void TFrmToDo::PopDisplayClick(bool Yes) {
  ChangeSelectedItems(QStringLiteral("Display"), [Yes](TToDoItem& Item) { Item.Show = Yes; });
}

void TFrmToDo::PopHighlightClick(bool Yes) {
  ChangeSelectedItems(QStringLiteral("Highlight"),
                      [Yes](TToDoItem& Item) { Item.Highlight = Yes; });
}

void TFrmToDo::PopupsPopup(QMenu* /*Menu*/, QMenu* CategoryMenu) {
  CategoryMenu->clear();
  const auto AddCategory = [this, CategoryMenu](const QString& Caption) {
    QAction* Entry = CategoryMenu->addAction(MenuText(Caption));
    connect(Entry, &QAction::triggered, this, [this, Caption] { PopCategSubMenuClick(Caption); });
  };
  AddCategory(NoCategoryCaption);
  for (const QString& Name : Settings->Categories())
    AddCategory(Name);
  CategoryMenu->addSeparator();
  QAction* NewCategory = CategoryMenu->addAction(QStringLiteral("Add a new category"));
  connect(NewCategory, &QAction::triggered, this, &TFrmToDo::PopNewCategClick);
}

void TFrmToDo::PopCategSubMenuClick(const QString& Caption) {
  SetSelectedCategory(CategoryFromCaption(Caption));
}

void TFrmToDo::PopNewCategClick() {
  const QString Name = AskNewCategory();
  if (!Name.isEmpty())
    SetSelectedCategory(Name);
}

void TFrmToDo::SetSelectedCategory(const QString& Category) {
  ChangeSelectedItems(QStringLiteral("Change category"),
                      [&Category](TToDoItem& Item) { Item.Category = Category; });
}
