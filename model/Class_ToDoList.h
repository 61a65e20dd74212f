#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include "model/AtomicFile.h"

// Day numbers count whole days since this date.
inline const QDate DayZero{1899, 12, 30};

// One to-do item, with day numbers for its dates; -1 means no date.
struct TToDoItem {
  QString Description;
  QString Category;
  bool Show = true;
  bool Highlight = false;
  qint32 Created = 0;
  qint32 Edited = -1;
  qint32 Deadline = -1;
  // Names the item, whatever moves it: a QUuid without braces given by the list that takes the
  // item in, or the UID a sync server knows it by. The list file keeps it beside the record, as
  // key "N.UID"; no comparison of records sees it, and an item written field by field need not
  // name it.
  QString Uid{};
  bool operator==(const TToDoItem& Other) const;
};

// What one change of a list did, by the ids of the items: added, changed in place or moved,
// removed.
struct TListChange {
  QStringList Added;
  QStringList Changed;
  QStringList Removed;
  bool operator==(const TListChange&) const = default;
};

// The ordered list of item records and its list file (also the .tlm backup format).
// Records are freed by ClearItems and DeleteItem, and by the list's end for those it still holds;
// Delete, Clear and TakeItems only let go of entries, so a record moves to another list by adding
// it there and then dropping its entry here.
class TToDoList : public QObject {
  Q_OBJECT
public:
  // The most items the program holds, far above any real list. A file gives at most one item
  // per byte besides, so a hostile "Count" cannot make the reader allocate more than the file.
  static constexpr int MaxItemCount = 10000000;

  explicit TToDoList(const QString& FileName);
  ~TToDoList() override;

  QString FileName() const;
  int Count() const;
  TToDoItem* Item(int Index) const;
  void Add(TToDoItem* Item);
  void Insert(int Index, TToDoItem* Item);
  void Exchange(int Index1, int Index2);
  void Delete(int Index);
  void Clear();
  // A writer that changed the record of Index in place through Item tells the list so.
  void ItemChanged(int Index);
  // The entry of the item named by Uid, or -1.
  int IndexOfUid(const QString& Uid) const;

  void Load();
  // Never over another program's version of the file: when the file changed on disk since Load
  // or Save last read or wrote it here, nothing is written and TFileChangedOnDisk is thrown.
  void Save();
  // Save over the version of the file that Seen stamps, one the user chose to write over.
  void SaveOver(const TFileStamp& Seen);
  void LoadFromFile(const QString& Path);
  void SaveToFile(const QString& Path);

  // True when the last load left out items the file holds (more than the program holds, the
  // file could not be read, or memory ran out); that file is then never saved over, so nothing
  // in it is lost.
  bool IsCut() const;
  // Why the last load could not read its file, as the system says it; empty when it could.
  QString ReadError() const;

  // Whether another program replaced or changed the list file since Load or Save last read or
  // wrote it here; a file that has gone counts as no change, as there is nothing to take over,
  // and so does any file before the first Load or Save.
  bool FileChangedOnDisk() const;
  // Whether the items differ from those Load or Save last read from or wrote to the list file.
  bool IsModified() const;

  void ClearItems();
  void DeleteItem(int Index);
  // Drops the entries at the indices, ascending and each once, in one pass over the list, and
  // hands their records over in that order.
  QList<TToDoItem*> TakeItems(const QList<int>& Indices);

  static QString ItemKey(int Index, const QString& Name);

  // Takes one record of a list file; it may keep the record by moving it out of the pointer.
  using TItemTaker = std::function<void(std::unique_ptr<TToDoItem>& Item)>;
  // Hands the items of a list file to Take in list order, as Load reads them, each as soon as
  // the rest of the file can no longer change it: a reader that only looks at each item holds
  // one at a time. False when the file holds items that were left out (see IsCut); ReadError
  // then receives the system's reason when the file could not be read.
  static bool ReadFileItems(const QString& Path, const TItemTaker& Take,
                            QString* ReadError = nullptr);
  // Whether the file holds a list section with its item count, even one of no items.
  static bool IsListFile(const QString& Path);

signals:
  // Every change of the items in memory, whoever made it, as it is made.
  void Changed(const TListChange& Change);
  // The items in memory and the list file agree again: after Load, Save and SaveOver.
  void Stored();

private:
  // What a load needs of the records it replaces to tell which new ones stand for them: a digest
  // and the id of each, far less than the records themselves.
  struct TFormerItem {
    size_t Digest;
    QString Uid;
  };

  void TakeIn(TToDoItem* Item);
  void TellRemoved(const QList<TToDoItem*>& Items);
  // A load's new records keep the ids of the former ones they stand for.
  TListChange KeepUids(const QList<TFormerItem>& Former);
  // The first pass of KeepUids: the items the file names by a UID of their own.
  void NameByFileUids(const QList<TFormerItem>& Former, const QList<size_t>& Digests,
                      QList<bool>& Kept, QList<bool>& Named, TListChange& Change);

  void CheckIndex(int Index) const;
  void ReadItems(const QString& Path);
  // Only over the version Expected stamps, when there is one.
  void WriteToFile(const QString& Path, TFileStamp* Written,
                   const std::optional<TFileStamp>& Expected);

  void RememberStored(const TFileStamp& Stamp);
  size_t ItemsDigest() const;

  QString m_FileName;
  QString m_CutFile;
  QString m_ReadError;
  QList<TToDoItem*> m_Items;
  // The list file as this list last read or wrote it, and a digest of the items it then held:
  // a copy of a long list's items would cost as much memory as the list itself.
  std::optional<TFileStamp> m_StoredStamp;
  size_t m_StoredDigest = 0;
};
