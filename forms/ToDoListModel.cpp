#include "forms/ToDoListModel.h"

#include <QPixmap>
#include <QScopedValueRollback>
#include <algorithm>

#include "common/Dates.h"
#include "common/Globals.h"
#include "common/Pictures.h"
#include "common/Text.h"

namespace {

constexpr int EmptyBoxPicture = 2;
constexpr int TickedBoxPicture = 3;

const char* const ColumnCaptions[ClmCount] = {
    "Description (ticked: on desktop)",
    "Category",
    "Created",
    "Edited",
    "Deadline",
    "Days left",
    "Highlight",
};

// The box means the opposite of a done tick elsewhere, so it says what it means wherever it shows.
const QString BoxMeaning =
    QStringLiteral("A ticked box shows the item on the desktop; an unticked box marks it done.");

QString OptionalDay(qint32 Day) { return Day < 0 ? QString() : FormatDay(Day); }

}  // namespace

TToDoListModel::TToDoListModel(QObject* Parent) : QAbstractTableModel(Parent) {
  connect(ToDoList.get(), &TToDoList::Changed, this, &TToDoListModel::ListChanged);
}

void TToDoListModel::ListChanged(const TListChange& Change) {
  if (!m_Writing)
    emit ChangedElsewhere(Change);
}

void TToDoListModel::InsertItems(int Row, const QList<TToDoItem*>& Items) {
  if (Items.isEmpty())
    return;
  const QScopedValueRollback Writing(m_Writing, true);
  beginInsertRows({}, Row, Row + int(Items.size()) - 1);
  for (int Offset = 0; Offset < Items.size(); ++Offset)
    ToDoList->Insert(Row + Offset, Items.at(Offset));
  m_RowCount = ToDoList->Count();
  endInsertRows();
}

QList<TToDoItem*> TToDoListModel::TakeRows(QList<int> Rows) {
  std::sort(Rows.begin(), Rows.end());
  Rows.erase(std::unique(Rows.begin(), Rows.end()), Rows.end());
  QList<QList<int>> Runs;
  for (qsizetype Row = 0; Row < Rows.size(); ++Row) {
    if (Row == 0 || Rows.at(Row - 1) != Rows.at(Row) - 1)
      Runs.append(QList<int>{});
    Runs.last().append(Rows.at(Row));
  }
  // A view pays a pass over its rows for every removal it hears of: many runs go in one change.
  if (Runs.size() > MostRunsReported)
    return TakeRowsAtOnce(Rows);
  const QScopedValueRollback Writing(m_Writing, true);
  QList<TToDoItem*> Taken;
  // From the end, so the rows still to go keep their numbers.
  for (auto Run = Runs.crbegin(); Run != Runs.crend(); ++Run) {
    beginRemoveRows({}, Run->first(), Run->last());
    Taken = ToDoList->TakeItems(*Run) + Taken;
    m_RowCount = ToDoList->Count();
    endRemoveRows();
  }
  return Taken;
}

bool TToDoListModel::RowMatches(int Row, const QString& Text) const {
  const TToDoItem* Item = RowItem(Row);
  return Item && (Item->Description.contains(Text, Qt::CaseInsensitive) ||
                  Item->Category.contains(Text, Qt::CaseInsensitive));
}

QList<TToDoItem*> TToDoListModel::TakeRowsAtOnce(const QList<int>& Rows) {
  const QScopedValueRollback Writing(m_Writing, true);
  emit layoutAboutToBeChanged();
  QList<TToDoItem*> Taken = ToDoList->TakeItems(Rows);
  m_RowCount = ToDoList->Count();
  const QModelIndexList Before = persistentIndexList();
  QModelIndexList After;
  After.reserve(Before.size());
  for (const QModelIndex& Index : Before) {
    const auto Passed = std::lower_bound(Rows.cbegin(), Rows.cend(), Index.row());
    const bool Gone = Passed != Rows.cend() && *Passed == Index.row();
    After.append(Gone ? QModelIndex()
                      : index(Index.row() - int(Passed - Rows.cbegin()), Index.column()));
  }
  changePersistentIndexList(Before, After);
  emit layoutChanged();
  return Taken;
}

void TToDoListModel::MoveRow(int Row, int Step) {
  const int Other = Row + Step;
  // A move's destination is the row the moved one goes before, counted before the move.
  const int Before = Step < 0 ? Other : Other + 1;
  const QScopedValueRollback Writing(m_Writing, true);
  beginMoveRows({}, Row, Row, {}, Before);
  ToDoList->Exchange(Row, Other);
  endMoveRows();
}

void TToDoListModel::Sort(TToDoColumn Column, bool Ascending) {
  const QScopedValueRollback Writing(m_Writing, true);
  emit layoutAboutToBeChanged({}, VerticalSortHint);
  const QList<int> Origins = SortToDoList(*ToDoList, Column, Ascending);
  QList<int> NewRows(Origins.size());
  for (int Position = 0; Position < Origins.size(); ++Position)
    NewRows[Origins.at(Position)] = Position;
  const QModelIndexList Before = persistentIndexList();
  QModelIndexList After;
  After.reserve(Before.size());
  for (const QModelIndex& Index : Before)
    After.append(index(NewRows.at(Index.row()), Index.column()));
  changePersistentIndexList(Before, After);
  emit layoutChanged({}, VerticalSortHint);
}

void TToDoListModel::RowsChanged(int First, int Last) {
  const QScopedValueRollback Writing(m_Writing, true);
  for (int Row = First; Row <= Last; ++Row)
    ToDoList->ItemChanged(Row);
  emit dataChanged(index(First, 0), index(Last, ClmCount - 1));
}

void TToDoListModel::Repaint() {
  if (m_RowCount > 0)
    emit dataChanged(index(0, 0), index(m_RowCount - 1, ClmCount - 1));
}

void TToDoListModel::SyncRowCount() {
  const int Count = ToDoList->Count();
  if (Count > m_RowCount) {
    beginInsertRows({}, m_RowCount, Count - 1);
    m_RowCount = Count;
    endInsertRows();
  } else if (Count < m_RowCount) {
    beginRemoveRows({}, Count, m_RowCount - 1);
    m_RowCount = Count;
    endRemoveRows();
  }
}

void TToDoListModel::SetSortArrow(int Column, int Arrow) {
  m_Arrows.at(Column) = Arrow;
  emit headerDataChanged(Qt::Horizontal, Column, Column);
}

void TToDoListModel::ClearSortArrows() {
  m_Arrows.fill(NoArrow);
  emit headerDataChanged(Qt::Horizontal, 0, ClmCount - 1);
}

int TToDoListModel::rowCount(const QModelIndex& Parent) const {
  return Parent.isValid() ? 0 : m_RowCount;
}

int TToDoListModel::columnCount(const QModelIndex& Parent) const {
  return Parent.isValid() ? 0 : ClmCount;
}

TToDoItem* TToDoListModel::RowItem(int Row) const {
  // A list changed behind the model may be shorter than its rows until the window hears of it.
  return Row >= 0 && Row < ToDoList->Count() ? ToDoList->Item(Row) : nullptr;
}

QString TToDoListModel::ColumnText(const TToDoItem& Item, int Column) {
  switch (Column) {
    case ClmDescription:
      return Item.Description;
    case ClmCategory:
      return Item.Category;
    case ClmCreated:
      return FormatDay(Item.Created);
    case ClmEdited:
      return OptionalDay(Item.Edited);
    case ClmDeadline:
      return OptionalDay(Item.Deadline);
    case ClmDaysLeft:
      return Item.Deadline < 0 ? QString() : QString::number(qint64(Item.Deadline) - LastDay);
    default:
      return Item.Highlight ? QStringLiteral("Yes") : QStringLiteral("No");
  }
}

QVariant TToDoListModel::data(const QModelIndex& Index, int Role) const {
  const TToDoItem* Item = RowItem(Index.row());
  if (!Item)
    return {};
  if (Role == Qt::DisplayRole || Role == Qt::EditRole)
    return ColumnText(*Item, Index.column());
  if (Role == Qt::DecorationRole && Index.column() == ClmDescription)
    return SmallPicture(Item->Show ? TickedBoxPicture : EmptyBoxPicture);
  if (Role == Qt::ToolTipRole && Index.column() == ClmDescription)
    return Item->Show ? QStringLiteral("Ticked: shown on the desktop")
                      : QStringLiteral("Unticked: done, not shown on the desktop");
  return {};
}

bool TToDoListModel::setData(const QModelIndex& Index, const QVariant& Value, int Role) {
  TToDoItem* Item = RowItem(Index.row());
  if (!Item || Role != Qt::EditRole || Index.column() != ClmDescription)
    return false;
  // A blank edit keeps the old text, which the row shows again.
  const QString Description = TrimText(Value.toString());
  if (!Description.isEmpty() && Description != Item->Description) {
    const QScopedValueRollback Writing(m_Writing, true);
    const QString Before = Item->Description;
    Item->Description = Description;
    ToDoList->ItemChanged(Index.row());
    emit DescriptionEdited(Index.row(), Before);
  }
  emit dataChanged(Index, Index);
  return true;
}

Qt::ItemFlags TToDoListModel::flags(const QModelIndex& Index) const {
  Qt::ItemFlags Flags = QAbstractTableModel::flags(Index);
  if (Index.isValid() && Index.column() == ClmDescription)
    Flags |= Qt::ItemIsEditable;
  return Flags;
}

QVariant TToDoListModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
  if (Orientation != Qt::Horizontal || Section < 0 || Section >= ClmCount)
    return QAbstractTableModel::headerData(Section, Orientation, Role);
  if (Role == Qt::DisplayRole)
    return QString::fromLatin1(ColumnCaptions[Section]);
  if (Role == Qt::ToolTipRole && Section == ClmDescription)
    return BoxMeaning;
  if (Role == SortArrowRole && m_Arrows.at(Section) != NoArrow)
    return SmallPicture(m_Arrows.at(Section));
  return QAbstractTableModel::headerData(Section, Orientation, Role);
}
