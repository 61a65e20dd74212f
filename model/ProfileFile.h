#pragma once

#include <QByteArrayView>
#include <QString>
#include <functional>

struct TFileStamp;

// Initialisation files ("[Section]" lines, "Key=Value" entries, CRLF) read and written by the
// rules of the classic profile functions: section and key names match without regard to case,
// the first of two equal sections or keys wins, values lose their blanks at both ends and one
// pair of quotation marks around the whole value, and text is cut to 2047 characters.
// Files are read as UTF-16 after its byte order mark, as UTF-8 when all of the file is valid
// UTF-8, and otherwise as Windows-1252 (files the program wrote on Windows); they are written
// as UTF-8, the rest of the file converted with them.
namespace ProfileFile {

constexpr int MaxTextLength = 2047;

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
// end of the file; other sections and lines stay. The file is replaced in one step, so a
// failure leaves it whole. Returns false with the system's error text when the file cannot be
// read back or written. Written receives the new file's stamp (see WriteFileAtomically).
bool WriteSection(const QString& Path, QByteArrayView Section, QByteArrayView Body,
                  QString& ErrorText, TFileStamp* Written = nullptr);
// What WriteSection writes, made without writing: the file's content with Section replaced.
bool FileWithSection(const QString& Path, QByteArrayView Section, QByteArrayView Body,
                     QByteArray& Out, QString& ErrorText);

}  // namespace ProfileFile
