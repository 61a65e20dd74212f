#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

// Reading files whose names come from the user, the desktop or another program: a name may lead
// to a FIFO, a device or a folder, and a file may be far larger than any the program writes.

// Opens File (its name set) for reading when it is a regular file, a symbolic link followed, and
// never waits on the way: a FIFO, a device or a folder is refused. The opened descriptor is what
// is checked, so a file swapped for a FIFO after a first look is refused as well. False, with the
// reason in ErrorText, when the file is missing, refused or cannot be opened.
bool OpenRegularFile(QFile& File, QString* ErrorText = nullptr);

enum class TSmallFileRead { Read, Missing, Failed };

// Reads the whole of a regular file of at most MaxSize bytes into Content. A larger file is
// Failed with ErrorText saying so, and is never read whole; so is one OpenRegularFile refuses.
TSmallFileRead ReadSmallFile(const QString& Path, qint64 MaxSize, QByteArray& Content,
                             QString* ErrorText = nullptr);

// The text files the program reads may have been written on Windows. A file that starts with a
// UTF-16 byte order mark is UTF-16; any other file is UTF-8 when all of it is valid UTF-8 and
// otherwise Windows-1252, the code page the program wrote its files in there.
enum class TTextEncoding { Utf8, Windows1252, Utf16 };
TTextEncoding TextEncodingOf(QByteArrayView Content);
// Content as text, decoded by that rule; a byte order mark is not part of the text.
QString DecodeText(QByteArrayView Content);
QString FromWindows1252(QByteArrayView Bytes);
// How many bytes at the end of Bytes begin a UTF-8 character that the end cuts short, so that a
// file read in pieces can check each piece whole.
qsizetype CutCharacterAtEnd(QByteArrayView Bytes);
