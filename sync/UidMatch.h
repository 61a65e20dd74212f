#pragma once

#include "sync/SyncState.h"

#include <QList>
#include <QSet>
#include <QString>

// UIDs for list items that have none, as after an older copy of the program rewrote the list
// without them: an item whose fields are those of a synced task no other item holds takes that
// task's UID, so it is not pushed as new beside it (a duplicate); every other item gets a new
// one. Taken holds the UIDs the list's other items already carry. One UID per item, in order.
QStringList UidsForUnnamedItems(const QList<TToDoItem>& Unnamed, const TSyncState& State,
                                QSet<QString> Taken);
