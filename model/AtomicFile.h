#pragma once

#include <QByteArray>
#include <QString>

// Replaces the file at Path by Data in one step: the new content is written to a temporary file
// beside the old one, flushed and forced to disk, and only then renamed over it, so a failed
// write (a full disk) or a crash leaves the old file whole. The new file keeps the old one's
// mode; a new file is for its owner alone. A symbolic link stays and its target is replaced.
// A read-only existing file is refused, as writing it in place would be.
// Returns false with the system's error text in ErrorText when the file cannot be written.
bool WriteFileAtomically(const QString& Path, const QByteArray& Data, QString& ErrorText);

// Removes the temporary files that saves of Path killed mid-way left beside it; only files
// named as WriteFileAtomically names its own are touched.
void RemoveStaleTemporaries(const QString& Path);
