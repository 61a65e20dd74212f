#pragma once

#include <QList>
#include <QtGlobal>
#include <utility>

class TToDoList;

// Columns of the Manage window's list, in their order.
enum TToDoColumn {
  ClmDescription,
  ClmCategory,
  ClmCreated,
  ClmEdited,
  ClmDeadline,
  ClmDaysLeft,
  ClmHighlight,
  ClmCount,
};

// The exchanges of the selection sort over Keys: for each position p, ascending picks the first of
// the smallest keys at or after p, descending the last of the largest; (p, pick) when they differ.
// Found with a tournament tree, so the same permutation costs n log n instead of n squared.
QList<std::pair<int, int>> SelectionSortExchanges(QList<qint64> Keys, bool Ascending);

// The sort key of every item of List by one column, as integers: texts become their ranks.
QList<qint64> SortKeys(const TToDoList& List, TToDoColumn Column);

// Puts ToDoList in order by one column, with the selection sort's order of equal keys; gives for
// each new position the position its item came from.
QList<int> SortToDoList(TToDoList& List, TToDoColumn Column, bool Ascending);
