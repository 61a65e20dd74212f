// The commands of the Manage window: toolbar, menus and the selection they work on.
#include <QAction>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <algorithm>

#include "common/Common.h"
#include "forms/CategoryNames.h"
#include "forms/Form_Export.h"
#include "forms/Form_Import.h"
#include "forms/Form_Item.h"
#include "forms/Form_Setting.h"
#include "forms/Form_ToDo.h"
#include "forms/ToDoListModel.h"
#include "forms/ToDoListView.h"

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

// Applies a change to every selected item and tells the view which rows changed.
void TFrmToDo::ChangeSelectedItems(const std::function<void(TToDoItem&)>& Change) {
  for (const auto& [First, Last] : SelectedSpans()) {
    for (int Row = First; Row <= Last; ++Row)
      Change(*ToDoList->Item(Row));
    LVModel->RowsChanged(First, Last);
  }
}

void TFrmToDo::UpdateControls() {
  const int Rows = LVModel->rowCount();
  const QList<TSpan> Spans = SelectedSpans();
  int Selected = 0;
  for (const auto& [First, Last] : Spans)
    Selected += Last - First + 1;
  const int Single = Selected == 1 ? Spans.first().first : -1;
  SpdBtnEdit->setEnabled(Selected == 1);
  SpdBtnDel->setEnabled(Selected > 0);
  SpdBtnEmpty->setEnabled(Rows > 0);
  SpdBtnUp->setEnabled(Single > 0);
  SpdBtnDown->setEnabled(Single >= 0 && Single < Rows - 1);
  SpdBtnExport->setEnabled(Rows > 0);
  PopupOpt_SelAll->setEnabled(Selected < Rows);
  for (QAction* Entry : std::as_const(m_OneSelectedActions))
    Entry->setEnabled(Selected == 1);
  for (QAction* Entry : std::as_const(m_SomeSelectedActions))
    Entry->setEnabled(Selected > 0);
  StatBarTotal->setText(FormatText(QStringLiteral("Total: %d items"), {Rows}));
}

void TFrmToDo::SpdBtnAddClick() {
  auto Item = std::make_unique<TToDoItem>();
  Item->Description = QStringLiteral("My New Item");
  Item->Created = LastDay;
  Item->Deadline = LastDay + 1;
  if (!EditToDoItem(Item.get(), QStringLiteral("Add a To-Do Item")))
    return;
  if (Settings->AddToFront())
    LVModel->InsertItems(0, {Item.release()});
  else
    LVModel->AppendItem(Item.release());
}

void TFrmToDo::SpdBtnEditClick() {
  const QList<int> Rows = SelectedRows();
  if (Rows.size() != 1)
    return;
  TToDoItem* Item = ToDoList->Item(Rows.first());
  if (!EditToDoItem(Item, QStringLiteral("Edit a To-Do Item")))
    return;
  Item->Edited = LastDay;
  LVModel->RowsChanged(Rows.first(), Rows.first());
}

void TFrmToDo::SpdBtnDelClick() {
  if (!AskConfirmation(QStringLiteral("Are you sure you want to delete selected items?")))
    return;
  // The selected rows go, so no row stays selected.
  LVModel->DeleteRows(SelectedRows());
}

void TFrmToDo::SpdBtnEmptyClick() {
  if (!AskConfirmation(QStringLiteral("Are you sure you want to clear all to-do items?")))
    return;
  LVModel->ClearItems();
}

void TFrmToDo::SpdBtnMove(int Step) {
  const QList<int> Rows = SelectedRows();
  if (Rows.size() != 1)
    return;
  const int To = Rows.first() + Step;
  if (To < 0 || To >= LVModel->rowCount())
    return;
  // The selection travels with the item; the focus goes with it even when it was elsewhere.
  LVModel->MoveRow(Rows.first(), Step);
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
  ChangeSelectedItems([Yes](TToDoItem& Item) { Item.Show = Yes; });
}

void TFrmToDo::PopHighlightClick(bool Yes) {
  ChangeSelectedItems([Yes](TToDoItem& Item) { Item.Highlight = Yes; });
}

void TFrmToDo::PopupsPopup(QMenu* /*Menu*/, QMenu* CategoryMenu) {
  UpdateControls();
  CategoryMenu->clear();
  const auto AddCategory = [this, CategoryMenu](const QString& Caption) {
    QAction* Entry = CategoryMenu->addAction(MenuText(Caption));
    ConnectGuarded(Entry, &QAction::triggered, this,
                   [this, Caption] { PopCategSubMenuClick(Caption); });
  };
  AddCategory(NoCategoryCaption);
  for (const QString& Name : Settings->Categories())
    AddCategory(Name);
  CategoryMenu->addSeparator();
  QAction* NewCategory = CategoryMenu->addAction(QStringLiteral("Add a new category"));
  ConnectGuarded(NewCategory, &QAction::triggered, this, &TFrmToDo::PopNewCategClick);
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
  ChangeSelectedItems([&Category](TToDoItem& Item) { Item.Category = Category; });
}
