#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include "model/Class_ToDoList.h"

// Gathers the changes of a burst into what the burst did as a whole, for a listener that tells
// of it once: an item added and removed within the burst is no news, one removed and put back
// (an undone delete, a move) has changed.
class TListChangeBurst {
public:
  void Add(const TListChange& Change);
  bool IsEmpty() const { return m_Order.isEmpty(); }
  // What the burst did, in the order the items were first named; the burst starts anew.
  TListChange Take();

private:
  enum class TState { Added, Changed, Removed, Gone };
  void Name(const QString& Uid, TState Event);

  QStringList m_Order;
  QHash<QString, TState> m_States;
};
