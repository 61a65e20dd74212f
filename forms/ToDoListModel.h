#pragma once

#include <QAbstractTableModel>
#include <array>

#include "forms/ToDoSort.h"

struct TToDoItem;

// The Manage window's list as a virtual report: it keeps only a row count, set by the window, and
// reads item i of ToDoList for row i whenever the view asks.
class TToDoListModel : public QAbstractTableModel {
  Q_OBJECT
public:
  using QAbstractTableModel::QAbstractTableModel;

  // Header picture index of a column: -1 none, 0 ascending arrow, 1 descending arrow.
  static constexpr int NoArrow = -1;
  static constexpr int AscendingArrow = 0;
  static constexpr int DescendingArrow = 1;

  void SetRowCount(int Count);
  void Repaint();
  int SortArrow(int Column) const { return m_Arrows.at(Column); }
  void SetSortArrow(int Column, int Arrow);
  void ClearSortArrows();

  int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& Index, int Role) const override;
  bool setData(const QModelIndex& Index, const QVariant& Value, int Role) override;
  Qt::ItemFlags flags(const QModelIndex& Index) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;

private:
  static QString ColumnText(const TToDoItem& Item, int Column);
  TToDoItem* RowItem(int Row) const;

  int m_RowCount = 0;
  std::array<int, ClmCount> m_Arrows{NoArrow, NoArrow, NoArrow, NoArrow, NoArrow, NoArrow, NoArrow};
};
