#pragma once

#include <QString>

// Files and folders that no other local user can change: where the program looks for its data,
// its rendezvous and the programs it starts, another user must not be able to plant or read
// anything.

// Owned by this user, and neither its group nor others may write it.
bool IsWritableByUserAlone(const QString& Path);
// As above, or owned by the system (root), as the folder of an installed program is.
bool IsProtectedFromOtherUsers(const QString& Path);
// The entry itself, a link not followed, was made by this user.
bool IsOwnedByUser(const QString& Path);
// Makes Path a folder for this user alone: missing folders are created 0700, an existing folder
// of this user's is closed to others. False when Path is no folder of this user's.
bool MakeUserOnlyFolder(const QString& Path);
// A folder that only this user can enter, as a runtime folder must be: created 0700 when missing;
// one that exists is taken only when it is no link, is this user's and is closed to others.
bool TakeRuntimeFolder(const QString& Path);
