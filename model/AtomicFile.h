#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>

// How WriteFileAtomically brings the new content in.
struct TReplaceMode {
  // Forced to disk before it takes the name. Off only for a file that can be made again at any
  // time: a crash of the machine may then lose the new content, never the old one half-written.
  bool Sync = true;
  // The replaced file is kept under SpareFileName(Path), and the next replacement writes into its
  // storage: for a large file replaced often, where allocating a new file each time costs most.
  bool ReuseSpare = false;
};

// Writes a file's whole content to Handle, open for writing at its start; false with the
// system's error text in ErrorText when a write fails.
using TContentWriter = std::function<bool(int Handle, QString& ErrorText)>;

// What tells one version of a file from another without reading it: a save renames a new file
// over the old one (a new inode), an edit in place changes the size or the modification time.
struct TFileStamp {
  bool Exists = false;
  quint64 Device = 0;
  quint64 Inode = 0;
  qint64 Size = 0;
  qint64 ModifiedNs = 0;
  bool operator==(const TFileStamp&) const = default;
};

// The stamp of the file at Path as it is now (a symbolic link's target); Exists false for none.
TFileStamp FileStampOf(const QString& Path);

// Replaces the file at Path by Data in one step: the new content is written to a temporary file
// beside the old one (the spare, when the mode reuses one), flushed and forced to disk, and only
// then renamed over it, so a failed write (a full disk) or a crash leaves the old file whole. The
// new file keeps the old one's mode; a new file is for its owner alone. A symbolic link stays and
// its target is replaced, unless another user planted it in a folder shared by everyone (/tmp):
// such a link is refused as the kernel's protected_symlinks rule refuses it, even where that rule
// is off. A read-only existing file is refused, as writing it in place would be.
// Returns false with the system's error text in ErrorText when the file cannot be written.
// Written, when given, receives the stamp of the new file, taken before it took the old one's
// place, so that no other writer can slip in between.
bool WriteFileAtomically(const QString& Path, const QByteArray& Data, QString& ErrorText,
                         TFileStamp* Written = nullptr);
bool WriteFileAtomically(const QString& Path, const TContentWriter& Write, QString& ErrorText,
                         TReplaceMode Mode = {}, TFileStamp* Written = nullptr);

// Whether WriteFileUnlessChanged replaced the file.
enum class TReplaceOutcome { Replaced, Failed, ChangedOnDisk };

// WriteFileAtomically over one version of the file only, the one Expected stamps (no file, when
// its Exists is false; any version, when there is no Expected): the file's stamp is looked at as
// the last step before the new file takes its name, and when another writer replaced or changed it
// since, nothing is replaced. A file that has gone is written, as there is nothing of the other
// writer's to keep. Without a lock that every writer takes, a writer that replaces the file in the
// microseconds between that look and the rename still goes unseen.
TReplaceOutcome WriteFileUnlessChanged(const QString& Path, const QByteArray& Data,
                                       const std::optional<TFileStamp>& Expected,
                                       QString& ErrorText, TFileStamp* Written = nullptr);
TReplaceOutcome WriteFileUnlessChanged(const QString& Path, const TContentWriter& Write,
                                       const std::optional<TFileStamp>& Expected,
                                       QString& ErrorText, TFileStamp* Written = nullptr);

// A save refused because another program wrote the file after this one last read or wrote it;
// the caller takes that version in and makes its change on it, or asks the user.
class TFileChangedOnDisk : public std::runtime_error {
public:
  explicit TFileChangedOnDisk(const QString& Path);
};

// Writes the pieces one after another to Handle with as few calls as the system allows.
bool WriteAll(int Handle, std::span<const QByteArrayView> Pieces, QString& ErrorText);

// Where ReuseSpare keeps the replaced file. It is no stale temporary: every replacement writes it
// whole before it takes Path's name, so a half-written spare is never seen under Path.
QString SpareFileName(const QString& Path);

// Removes the temporary files that saves of Path killed mid-way left beside it; only files
// named as WriteFileAtomically names its own are touched (the spare stays for the next save).
void RemoveStaleTemporaries(const QString& Path);
