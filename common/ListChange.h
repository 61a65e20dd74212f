#pragma once

#include <QString>
#include <functional>
#include <optional>

// What SaveListChange did: whether the change was made (and saved), and whether ToDoList was
// read anew from its file, which made new records of all its items.
struct TSavedChange {
  bool Made = false;
  bool ReadAnew = false;
};
// Makes a change on ToDoList and saves the list, as a command or a reminder's answer does,
// without losing another program's version of the file: that version is read in first, and the
// change made again on it when it came while saving. Change finds its item itself, as a list
// read anew holds new records, and returns false when the item is no longer there; nothing is
// then changed. With changes not applied yet in the Manage window the file is not read over
// them: a change the file took meanwhile is refused, or (when it came while saving) this
// change waits with them in memory, and the failure is thrown. Throws when the list cannot be
// written; Done.Made then says that the change stands in memory, unsaved.
void SaveListChange(const std::function<bool()>& Change, TSavedChange& Done);
// SaveListChange for a writer that must leave the list as it was when the change cannot be
// saved: Undo then takes back a change that stands in memory unsaved, and the failure comes back
// in words. Made says whether the change was made and saved.
std::optional<QString> SaveListChangeOrUndo(const std::function<bool()>& Change,
                                            const std::function<void()>& Undo, bool& Made);
