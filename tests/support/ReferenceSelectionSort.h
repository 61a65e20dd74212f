#pragma once

#include <QList>
#include <QtGlobal>
#include <utility>

// The plain selection sort the Manage window's sorting must match exchange for exchange: for each
// position the pick starts there and a later key replaces it when the pick's key is greater
// (ascending) or less than or equal (descending).
inline QList<std::pair<int, int>> ReferenceSelectionSort(QList<qint64>& Keys, bool Ascending) {
  QList<std::pair<int, int>> Exchanges;
  const int Count = int(Keys.size());
  for (int Position = 0; Position + 1 < Count; ++Position) {
    int Pick = Position;
    for (int Later = Position + 1; Later < Count; ++Later) {
      if (Ascending ? Keys[Pick] > Keys[Later] : Keys[Pick] <= Keys[Later])
        Pick = Later;
    }
    if (Pick != Position) {
      std::swap(Keys[Position], Keys[Pick]);
      Exchanges.append({Position, Pick});
    }
  }
  return Exchanges;
}
