#pragma once

#include <QAbstractTableModel>
#include <array>

#include "forms/ToDoSort.h"

struct TListChange;
struct TToDoItem;

// The Manage window's list as a virtual report: row i shows item i of ToDoList, read whenever the
// view asks. Changes made through it are reported as what they are (rows inserted where they go,
// removed, moved, re-sorted), so the view keeps its selection and focus on the same items.
class TToDoListModel : public QAbstractTableModel {
  Q_OBJECT
public:
  explicit TToDoListModel(QObject* Parent = nullptr);

  // Header picture index of a column: -1 none, 0 ascending arrow, 1 descending arrow.
  static constexpr int NoArrow = -1;
  static constexpr int AscendingArrow = 0;
  static constexpr int DescendingArrow = 1;
  // The header data role that gives a column's arrow picture; a decoration would take room from
  // the caption and make the header taller.
  static constexpr int SortArrowRole = Qt::UserRole;

  // Inserts the items into ToDoList at Row, which takes them over.
  void InsertItems(int Row, const QList<TToDoItem*>& Items);
  // Takes the items of the given rows out of ToDoList and hands them over, in row order. Up to
  // this many runs of neighbouring rows are reported as removed rows, more as one change of the
  // layout that drops them.
  static constexpr int MostRunsReported = 16;
  QList<TToDoItem*> TakeRows(QList<int> Rows);
  // Whether the description or the category of a row holds the text, in any letter case.
  bool RowMatches(int Row, const QString& Text) const;
  // Exchanges a row with its neighbour above (Step -1) or below (Step 1).
  void MoveRow(int Row, int Step);
  void Sort(TToDoColumn Column, bool Ascending);
  // The items of the rows changed in place; the list hears of them.
  void RowsChanged(int First, int Last);
  // Shows every row anew, as after a change of what the rows show beside the items.
  void Repaint();
  // Follows a change of ToDoList made behind the model: rows are added or dropped at the end.
  void SyncRowCount();
  int SortArrow(int Column) const { return m_Arrows.at(Column); }
  void SetSortArrow(int Column, int Arrow);
  void ClearSortArrows();

  int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& Index, int Role) const override;
  bool setData(const QModelIndex& Index, const QVariant& Value, int Role) override;
  Qt::ItemFlags flags(const QModelIndex& Index) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;

signals:
  // An in-place edit gave a row a new description.
  void DescriptionEdited(int Row, const QString& Before);
  // Someone else changed ToDoList: the rows are out of step until the window follows.
  void ChangedElsewhere(const TListChange& Change);

private:
  void ListChanged(const TListChange& Change);
  static QString ColumnText(const TToDoItem& Item, int Column);
  TToDoItem* RowItem(int Row) const;
  QList<TToDoItem*> TakeRowsAtOnce(const QList<int>& Rows);

  int m_RowCount = 0;
  // Set while the model writes to ToDoList itself, so that it does not hear its own changes.
  bool m_Writing = false;
  std::array<int, ClmCount> m_Arrows{NoArrow, NoArrow, NoArrow, NoArrow, NoArrow, NoArrow, NoArrow};
};
