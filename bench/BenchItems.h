#pragma once

#include "model/Class_ToDoList.h"

// Appends Items records shaped like a real list's: a third without a category, a fifth due.
inline void AddTypicalItems(TToDoList& List, int Items) {
  for (int I = 0; I < Items; ++I) {
    auto* Item = new TToDoItem;
    Item->Description = QStringLiteral("Item number %1 with a typical description").arg(I);
    Item->Category = I % 3 ? QStringLiteral("Work") : QString();
    Item->Created = 45000 + I % 400;
    Item->Deadline = I % 5 ? -1 : 45100;
    List.Add(Item);
  }
}
