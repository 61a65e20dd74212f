#pragma once

#include <QByteArrayView>
#include <QLatin1StringView>
#include <QString>
#include <functional>
#include <optional>

#include "model/AtomicFile.h"

// Initialisation files ("[Section]" lines, "Key=Value" entries, CRLF) read and written by the
// rules of the classic profile functions: section and key names match without regard to case,
// the first of two equal sections or keys wins, values lose their blanks at both ends and one
// pair of quotation marks around the whole value, and text is cut to 2047 characters.
// Files are read as UTF-16 after its byte order mark, as UTF-8 when all of the file is valid
// UTF-8, and otherwise as Windows-1252 (files the program wrote on Windows); they are written
// as UTF-8, the rest of the file converted with them.
namespace ProfileFile {

constexpr int MaxTextLength = 2047;
// The most of a file's text outside the section being written that a save writes back, far
// above what a person or another program puts beside the list.
constexpr qsizetype MaxKeptText = 1 << 20;
// Where a save keeps a file whose other text is larger: "list.cfg.tasklume-kept", then with
// "-2", "-3" and on where that name is taken.
inline constexpr QLatin1StringView KeptSuffix(".tasklume-kept");

// One entry of the section being read: the key as written (trimmed) and its raw value, already
// trimmed and unquoted; a value longer than a line can usefully hold arrives cut.
using TEntryHandler = std::function<void(QByteArrayView Key, QByteArrayView Value)>;

// Streams the entries of the first section named Section to Handler, in file order, in bounded
// memory whatever the file holds. A missing file has no entries. False, with the system's error
// text in ErrorText, when the file exists but could not be opened or read to its end: the
// entries handed over are then only part of it.
bool ReadSection(const QString& Path, QByteArrayView Section, const TEntryHandler& Handler,
                 QString* ErrorText = nullptr);

// The value readers. An integer is Default where the value holds none, or one beyond 32 bits.
QString ReadText(QByteArrayView Value);
qint32 ReadInteger(QByteArrayView Value, qint32 Default);

bool SameName(QByteArrayView A, QByteArrayView B);

// Appends one "Key=Value" line to the body of a section being written.
void AppendEntry(QByteArray& Body, QByteArrayView Key, QByteArrayView Value);

// Replaces every section named Section by one holding Body (lines made by AppendEntry), at the
// end of the file; other sections and lines stay, up to MaxKeptText of them. A file holding more
// besides the section first gets a second name (KeptSuffix) and is then written without them.
// The file is replaced in one step, so a failure leaves it whole. Returns false with the
// system's error text when the file cannot be read back (it is no regular file, say) or written.
// Written receives the new file's stamp (see WriteFileAtomically).
bool WriteSection(const QString& Path, QByteArrayView Section, QByteArrayView Body,
                  QString& ErrorText, TFileStamp* Written = nullptr);
// WriteSection over the version of the file that Expected stamps only (see
// WriteFileUnlessChanged).
TReplaceOutcome WriteSectionUnlessChanged(const QString& Path, QByteArrayView Section,
                                          QByteArrayView Body,
                                          const std::optional<TFileStamp>& Expected,
                                          QString& ErrorText, TFileStamp* Written = nullptr);

}  // namespace ProfileFile
