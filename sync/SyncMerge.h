#pragma once

#include "sync/SyncState.h"

#include <optional>

// One side's version of an item in a cycle, with when that side last changed it.
struct TSideItem {
  TToDoItem Fields;
  QDateTime ChangedAt;
};

struct TFieldMerge {
  TToDoItem Fields;
  QList<TSyncConflict> Conflicts;
};

// The fields of an item that both sides may have changed since Base (none when both sides made
// it anew): a field changed on one side takes that side's value; changed on both to different
// values, the later change wins and the other value is kept as a conflict. Edited takes the
// later day, as both sides' edits happened.
TFieldMerge MergeFields(const QString& Uid, const std::optional<TToDoItem>& Base,
                        const TSideItem& Local, const TSideItem& Remote);

// Whether the two carry different fields of their own, Edited aside (the server stamps it
// with every change).
bool OwnFieldsDiffer(const TToDoItem& One, const TToDoItem& Other);

// What the server's copy did since the last sync.
enum class TRemoteChange { Unchanged, Changed, Deleted };

// What a cycle does with one item.
struct TItemPlan {
  enum class TLocalAction { None, Add, Change, Remove };
  enum class TRemoteAction { None, Create, Update, Delete };
  TLocalAction Local = TLocalAction::None;
  TRemoteAction Remote = TRemoteAction::None;
  bool Forget = false;  // the item is gone from both sides
  TToDoItem Fields;     // what both sides hold once the plan is carried out
  QList<TSyncConflict> Conflicts;
};

// The three-way decision for one item. Deletions never cascade over a change: an item deleted
// on one side and changed on the other since the last sync comes back.
TItemPlan PlanItem(const QString& Uid, const std::optional<TToDoItem>& Base,
                   const std::optional<TSideItem>& Local, TRemoteChange Change,
                   const std::optional<TSideItem>& Remote);

// Whether a cycle that would delete Deletions of Items items must stop and ask first: more
// than a third of them or more than ten. A single deletion is never a cascade.
bool IsMassDeletion(int Deletions, int Items);
