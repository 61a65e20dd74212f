#include "forms/ToDoListView.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>

#include "forms/ToDoSort.h"

QRect TToDoListView::TDelegate::PictureRect(QStyleOptionViewItem Option, const QModelIndex& Index) const {
  initStyleOption(&Option, Index);
  if (!(Option.features & QStyleOptionViewItem::HasDecoration))
    return {};
  const QStyle* Style = Option.widget ? Option.widget->style() : QApplication::style();
  return Style->subElementRect(QStyle::SE_ItemViewItemDecoration, &Option, Option.widget);
}

TToDoListView::TToDoListView(QWidget* Parent)
    : QTableView(Parent), m_Delegate(new TDelegate(this)) {
  setItemDelegate(m_Delegate);
  setSelectionBehavior(SelectRows);
  setSelectionMode(ExtendedSelection);
  setEditTriggers(SelectedClicked | EditKeyPressed);
  setShowGrid(true);
  setWordWrap(false);
  setIconSize(QSize(18, 18));
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(19);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setSectionsClickable(true);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // The selection stays as visible when the list loses the focus.
  QPalette Colours = palette();
  for (const auto Role : {QPalette::Highlight, QPalette::HighlightedText})
    Colours.setColor(QPalette::Inactive, Role, Colours.color(QPalette::Active, Role));
  setPalette(Colours);
}

bool TToDoListView::IsOnPicture(const QPoint& Position) const {
  const QModelIndex Index = indexAt(Position);
  if (!Index.isValid() || Index.column() != ClmDescription)
    return false;
  QStyleOptionViewItem Option;
  initViewItemOption(&Option);
  Option.rect = visualRect(Index);
  return m_Delegate->PictureRect(Option, Index).contains(Position);
}

void TToDoListView::mousePressEvent(QMouseEvent* Event) {
  const QPoint Position = Event->position().toPoint();
  if (Event->button() == Qt::LeftButton && IsOnPicture(Position))
    emit PicturePressed(indexAt(Position).row());
  QTableView::mousePressEvent(Event);
}

void TToDoListView::mouseDoubleClickEvent(QMouseEvent* Event) {
  QTableView::mouseDoubleClickEvent(Event);
  if (Event->button() == Qt::LeftButton)
    emit RowDoubleClicked(Event->position().toPoint());
}

void TToDoListView::keyPressEvent(QKeyEvent* Event) {
  emit KeyDown(Event->key());
  QTableView::keyPressEvent(Event);
}

bool TToDoListView::edit(const QModelIndex& Index, EditTrigger Trigger, QEvent* Event) {
  // A click on the check box of a selected row toggles the mark; it opens no edit box.
  if (Trigger == SelectedClicked && Event && Event->type() == QEvent::MouseButtonRelease &&
      IsOnPicture(static_cast<QMouseEvent*>(Event)->position().toPoint()))
    return false;
  const bool WasEditing = state() == EditingState;
  const bool Opened = QTableView::edit(Index, Trigger, Event);
  if (Opened && !WasEditing && state() == EditingState)
    emit EditingStarted();
  return Opened;
}

void TToDoListView::closeEditor(QWidget* Editor, QAbstractItemDelegate::EndEditHint Hint) {
  QTableView::closeEditor(Editor, Hint);
  // The key that closed the box (Enter, Esc) still travels on to the list after this; it must
  // find the edit open, so the list's shortcuts resume only once it has been handled.
  QMetaObject::invokeMethod(this, [this] { emit EditingFinished(); }, Qt::QueuedConnection);
}
