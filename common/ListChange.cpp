#include "common/ListChange.h"
#include "common/Globals.h"

#include <stdexcept>

namespace {

// A writer that rewrites the file faster than it can be read and written is not chased for ever.
constexpr int MaxSaveAttempts = 20;

void RefuseOverUnapplied() {
  throw std::runtime_error(
      QStringLiteral("%1 was changed by another program, and the Manage window holds changes "
                     "not applied yet; nothing was changed. Apply them, or take the other "
                     "program's list, and try again.")
          .arg(ToDoList->FileName())
          .toStdString());
}

}  // namespace

void SaveListChange(const std::function<bool()>& Change, TSavedChange& Result) {
  const bool HasUnapplied = ToDoList->IsModified();
  Result = {};
  bool MustRead = false;
  for (int Attempt = 1;; ++Attempt) {
    // After a refused save the list in memory holds the change: it is read anew in any case.
    if (MustRead || ToDoList->FileChangedOnDisk()) {
      if (HasUnapplied)
        RefuseOverUnapplied();
      ToDoList->Load();
      Result.ReadAnew = true;
    }
    if (!Change())
      return;
    Result.Made = true;
    try {
      ToDoList->Save();
      return;
    } catch (const TFileChangedOnDisk&) {
      // The next round reads that version and makes the change again on it.
      if (HasUnapplied || Attempt == MaxSaveAttempts)
        throw;
      Result.Made = false;
      MustRead = true;
    }
  }
}

std::optional<QString> SaveListChangeOrUndo(const std::function<bool()>& Change,
                                            const std::function<void()>& Undo, bool& Made) {
  TSavedChange Done;
  try {
    SaveListChange(Change, Done);
  } catch (const std::exception& Failure) {
    if (Done.Made)
      Undo();
    Made = false;
    return QString::fromUtf8(Failure.what());
  }
  Made = Done.Made;
  return std::nullopt;
}
