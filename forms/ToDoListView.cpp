#include "forms/ToDoListView.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include "forms/FormLayout.h"
#include "forms/ToDoListModel.h"
#include "forms/ToDoSort.h"

namespace {

// Where the triangle lies inside the arrow pictures.
constexpr QRect ArrowInPicture(5, 6, 8, 5);

// Rows are tinted by their number alone; due or highlighted items look the same here. The pale
// cyan and white rows stay wherever the palette's text reads on them; a dark palette's light
// text gets its own base colours, alternating the same way.
QBrush RowBackground(const QPalette& Colors, int Row) {
  const bool Even = Row % 2 == 0;
  const QColor Tint(220, 255, 255);
  if (ContrastRatio(Colors.color(QPalette::Text), Tint) >= ReadableContrast)
    return Even ? Tint : QColor(Qt::white);
  return Colors.brush(Even ? QPalette::AlternateBase : QPalette::Base);
}

}  // namespace

TToDoListHeader::TToDoListHeader(QWidget* Parent) : QHeaderView(Qt::Horizontal, Parent) {
  // Captions sit low, under the arrow's strip.
  setDefaultAlignment(Qt::AlignLeft | Qt::AlignBottom);
}

QSize TToDoListHeader::sizeHint() const {
  return QHeaderView::sizeHint() + QSize(0, ArrowInPicture.height() + 1);
}

void TToDoListHeader::paintSection(QPainter* Painter, const QRect& Rect, int Section) const {
  // Qt 6.4's section painting leaves the painter clipped to nothing.
  Painter->save();
  QHeaderView::paintSection(Painter, Rect, Section);
  Painter->restore();
  const QPixmap Arrow =
      model()->headerData(Section, orientation(), TToDoListModel::SortArrowRole).value<QPixmap>();
  if (Arrow.isNull())
    return;
  const qreal Scale = Arrow.devicePixelRatio();
  const QRectF Source(QPointF(ArrowInPicture.topLeft()) * Scale,
                      QSizeF(ArrowInPicture.size()) * Scale);
  const QRect Target(Rect.center().x() - ArrowInPicture.width() / 2 + 1, Rect.top() + 1,
                     ArrowInPicture.width(), ArrowInPicture.height());
  Painter->drawPixmap(Target, Arrow, Source);
}

QRect TToDoListView::TDelegate::PictureRect(QStyleOptionViewItem Option,
                                            const QModelIndex& Index) const {
  initStyleOption(&Option, Index);
  if (!(Option.features & QStyleOptionViewItem::HasDecoration))
    return {};
  const QStyle* Style = Option.widget ? Option.widget->style() : QApplication::style();
  return Style->subElementRect(QStyle::SE_ItemViewItemDecoration, &Option, Option.widget);
}

void TToDoListView::TDelegate::initStyleOption(QStyleOptionViewItem* Option,
                                               const QModelIndex& Index) const {
  QStyledItemDelegate::initStyleOption(Option, Index);
  Option->backgroundBrush = RowBackground(Option->palette, Index.row());
}

QWidget* TToDoListView::TDelegate::createEditor(QWidget* Parent, const QStyleOptionViewItem& Option,
                                                const QModelIndex& /*Index*/) const {
  // Qt's own text editor widens with its text over the next columns; this box keeps to its cell.
  auto* Editor = new QLineEdit(Parent);
  const QWidget* View = Option.widget;
  Editor->setFrame((View ? View->style() : QApplication::style())
                       ->styleHint(QStyle::SH_ItemView_DrawDelegateFrame, nullptr, View));
  return Editor;
}

TToDoListView::TToDoListView(QWidget* Parent)
    : QTableView(Parent), m_Delegate(new TDelegate(this)) {
  setHorizontalHeader(new TToDoListHeader(this));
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

bool TToDoListView::IsSoleFocusedRow(int Row) const {
  const QItemSelection Selection = selectionModel()->selection();
  return currentIndex().row() == Row && Selection.size() == 1 && Selection.first().top() == Row &&
         Selection.first().bottom() == Row;
}

void TToDoListView::mousePressEvent(QMouseEvent* Event) {
  const QPoint Position = Event->position().toPoint();
  // Only a click on the row that already was the one selected and focused opens the edit box; a
  // click on one row of several selects it alone.
  m_PressOnSoleFocusedRow = IsSoleFocusedRow(indexAt(Position).row());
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
  // With no focused row (an empty list) there is nothing to edit, nor a description to turn to.
  if (!Index.isValid())
    return false;
  // F2 edits the description of the focused row, whichever of its cells has the focus.
  if (Trigger == EditKeyPressed && Index.column() != ClmDescription)
    return edit(Index.siblingAtColumn(ClmDescription), Trigger, Event);
  // A click on the check box of a selected row toggles the mark; it opens no edit box.
  if (Trigger == SelectedClicked &&
      (!m_PressOnSoleFocusedRow ||
       (Event && Event->type() == QEvent::MouseButtonRelease &&
        IsOnPicture(static_cast<QMouseEvent*>(Event)->position().toPoint()))))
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
  QMetaObject::invokeMethod(
      this, [this] { emit EditingFinished(); }, Qt::QueuedConnection);
}
