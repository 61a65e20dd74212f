#pragma once

#include <QByteArray>
#include <QString>

// Replaces the file at Path by Data in one step: the new content is written beside the old file,
// flushed to disk and renamed over it, so a failed write or a crash leaves the old file whole.
// A read-only existing file is refused, as writing it in place would be.
// Returns false with the system's error text in ErrorText when the file cannot be written.
bool WriteFileAtomically(const QString& Path, const QByteArray& Data, QString& ErrorText);
