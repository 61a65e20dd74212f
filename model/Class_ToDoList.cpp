#include "model/Class_ToDoList.h"

#include <QFileInfo>
#include <QHash>
#include <QHashFunctions>
#include <QRandomGenerator>
#include <QSet>
#include <QUuid>
#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <stdexcept>

#include "model/ProfileFile.h"

namespace {

constexpr QByteArrayView SectionName("ToDoList");
constexpr QByteArrayView CountKey("Count");
// The fewest bytes an item the program wrote takes in the file: its seven lines.
constexpr int MinimumItemBytes = 64;

enum TField {
  fDescription,
  fCategory,
  fShow,
  fHighlight,
  fCreated,
  fEdited,
  fDeadline,
  // Written after the seven record fields, which readers of those alone then read as before.
  fUid,
  FieldCount
};
constexpr QByteArrayView FieldNames[FieldCount] = {
    "Description", "Category", "Show", "Highlight", "Created", "Edited", "Deadline", "UID"};

// A key "N.Name" as the writer spells it ("%d": no sign, no leading zero): the item's index,
// or -1, and the field's name. Read in one pass, as the first dot must follow the digits.
struct TItemKey {
  int Index = -1;
  QByteArrayView Name;
};

TItemKey SplitItemKey(QByteArrayView Key) {
  constexpr qsizetype MostDigits = 9;
  int Index = 0;
  qsizetype Digits = 0;
  for (; Digits < Key.size() && Key[Digits] >= '0' && Key[Digits] <= '9'; ++Digits) {
    if (Digits == MostDigits)
      return {};
    Index = Index * 10 + (Key[Digits] - '0');
  }
  if (Digits == 0 || Digits == Key.size() || Key[Digits] != '.' || (Digits > 1 && Key[0] == '0'))
    return {};
  return {Index, Key.sliced(Digits + 1)};
}

// A word of the text with each letter's case bit set: letters then match in either case, and a
// byte that is no letter matches no letter.
template <typename TWord>
TWord FoldedWord(const char* Bytes) {
  TWord Word;
  std::memcpy(&Word, Bytes, sizeof Word);
  return Word | TWord(0x2020202020202020ull);
}

template <typename TWord>
bool SameFoldedWords(QByteArrayView Text, QByteArrayView Letters) {
  // Two words, the second overlapping the first where needed, cover a name of one to two.
  const qsizetype Last = Text.size() - qsizetype(sizeof(TWord));
  return FoldedWord<TWord>(Text.data()) == FoldedWord<TWord>(Letters.data()) &&
         FoldedWord<TWord>(Text.data() + Last) == FoldedWord<TWord>(Letters.data() + Last);
}

// ProfileFile::SameName for a name of ASCII letters, as the field names are, at the speed the
// reader of a long list needs: a byte matches a letter in either case and nothing else.
bool SameLetters(QByteArrayView Text, QByteArrayView Letters) {
  if (Text.size() != Letters.size())
    return false;
  if (Text.size() >= 8 && Text.size() <= 16)
    return SameFoldedWords<quint64>(Text, Letters);
  if (Text.size() >= 4 && Text.size() < 8)
    return SameFoldedWords<quint32>(Text, Letters);
  for (qsizetype I = 0; I < Text.size(); ++I) {
    if ((Text[I] | 0x20) != (Letters[I] | 0x20))
      return false;
  }
  return true;
}

// The field a name can only be, by its length and for the two of eight letters its first
// letter, so that a key is compared with one name at most.
int CandidateField(QByteArrayView Name) {
  switch (Name.size()) {
    case 11:
      return fDescription;
    case 8:
      return (Name.front() | 0x20) == 'c' ? fCategory : fDeadline;
    case 4:
      return fShow;
    case 9:
      return fHighlight;
    case 7:
      return fCreated;
    case 6:
      return fEdited;
    case 3:
      return fUid;
    default:
      return -1;
  }
}

int FieldOf(QByteArrayView Name) {
  const int Field = CandidateField(Name);
  return Field >= 0 && SameLetters(Name, FieldNames[Field]) ? Field : -1;
}

// Collects the section's entries into records by index and hands the records over in list
// order, each as soon as nothing later in the file can change it: once all its fields have been
// read, as the first of two equal keys wins, or at the end of the file. A file as the program
// writes it names an item's fields together, so the reader then holds one record at a time.
// Holds at most Limit records, however large a number "Count" or a key claims.
class TListReader {
public:
  TListReader(int Limit, const TToDoList::TItemTaker& Take) : m_Limit(Limit), m_Take(Take) {}

  void Entry(QByteArrayView Key, QByteArrayView Value) {
    if (SameLetters(Key, CountKey)) {
      if (!m_CountSeen)
        m_Count = ProfileFile::ReadInteger(Value, 0);
      m_CountSeen = true;
      HandOverFinished();
      return;
    }
    const TItemKey ItemKey = SplitItemKey(Key);
    const int Index = ItemKey.Index;
    const int Field = Index < 0 ? -1 : FieldOf(ItemKey.Name);
    if (Field < 0)
      return;
    if (Index >= m_Limit) {
      m_LowestDropped = std::min(m_LowestDropped, Index);
      return;
    }
    // An item handed over had all its fields, so this is a second key for one of them; and an
    // item at or past "Count" is never listed.
    if (Index < m_Next || (m_CountSeen && Index >= ItemCount()))
      return;
    const size_t Slot = size_t(Index - m_Next);
    if (Slot >= m_Held.size())
      m_Held.resize(Slot + 1);
    THeld& Held = m_Held[Slot];
    const quint8 Bit = quint8(1u << Field);
    if (Held.Seen & Bit)
      return;
    Held.Seen |= Bit;
    std::unique_ptr<TToDoItem>& Item = Held.Item;
    if (!Item)
      Item = NewItem();
    Store(*Item, TField(Field), Value);
    HandOverFinished();
  }

  // The end of the file: every item below "Count" is handed over, each missing or unreadable
  // field its default.
  void Finish() {
    for (; m_Next < ItemCount(); ++m_Next) {
      std::unique_ptr<TToDoItem> Item;
      if (!m_Held.empty()) {
        Item = std::move(m_Held.front().Item);
        m_Held.pop_front();
      }
      if (!Item)
        Item = NewItem();
      HandOver(Item);
    }
  }

  // True when the file names items the reader did not keep: keys of items below "Count" beyond
  // the limit, or more items than the program holds in a file large enough to hold them.
  bool Cut(bool LimitIsCeiling) const {
    return m_LowestDropped < m_Count || (LimitIsCeiling && m_Count > m_Limit);
  }

private:
  static constexpr quint8 AllFields = (1u << FieldCount) - 1;
  static constexpr quint8 RecordFields = AllFields & ~quint8(1u << fUid);

  // An item not handed over yet, and a bit for each field the file has named of it.
  struct THeld {
    std::unique_ptr<TToDoItem> Item;
    quint8 Seen = 0;
  };

  int ItemCount() const { return std::clamp(m_Count, 0, m_Limit); }

  // A file without UIDs, as older copies write it, names no UID: an item with its seven record
  // fields is whole too once a later item is named.
  bool FrontIsWhole() const {
    const quint8 Seen = m_Held.front().Seen;
    return Seen == AllFields || (Seen == RecordFields && m_Held.size() > 1);
  }

  void HandOverFinished() {
    while (m_CountSeen && m_Next < ItemCount() && !m_Held.empty() && FrontIsWhole()) {
      HandOver(m_Held.front().Item);
      m_Held.pop_front();
      ++m_Next;
    }
  }

  // A record the taker left is used again for a later item.
  void HandOver(std::unique_ptr<TToDoItem>& Item) {
    m_Take(Item);
    if (Item) {
      *Item = TToDoItem();
      m_Spare = std::move(Item);
    }
  }

  std::unique_ptr<TToDoItem> NewItem() {
    return m_Spare ? std::move(m_Spare) : std::make_unique<TToDoItem>();
  }

  // Most items share their category with the one before: they share its text as well.
  QString Category(QByteArrayView Value) {
    if (!m_LastCategoryBytes || Value != *m_LastCategoryBytes) {
      m_LastCategoryBytes = Value.toByteArray();
      m_LastCategory = ProfileFile::ReadText(Value);
    }
    return m_LastCategory;
  }

  void Store(TToDoItem& Item, TField Field, QByteArrayView Value) {
    const auto Integer = [Value](qint32 Default) {
      return ProfileFile::ReadInteger(Value, Default);
    };
    switch (Field) {
      case fDescription:
        Item.Description = ProfileFile::ReadText(Value);
        break;
      case fCategory:
        Item.Category = Category(Value);
        break;
      case fShow:
        Item.Show = Integer(1) != 0;
        break;
      case fHighlight:
        Item.Highlight = Integer(0) != 0;
        break;
      case fCreated:
        Item.Created = Integer(0);
        break;
      case fEdited:
        Item.Edited = Integer(-1);
        break;
      case fDeadline:
        Item.Deadline = Integer(-1);
        break;
      case fUid:
        Item.Uid = ProfileFile::ReadText(Value);
        break;
      case FieldCount:
        break;
    }
  }

  int m_Limit;
  const TToDoList::TItemTaker& m_Take;
  qint32 m_Count = 0;
  bool m_CountSeen = false;
  int m_LowestDropped = std::numeric_limits<int>::max();
  // The first item not handed over yet, and the records from it on that the file has named.
  int m_Next = 0;
  std::deque<THeld> m_Held;
  std::unique_ptr<TToDoItem> m_Spare;
  std::optional<QByteArray> m_LastCategoryBytes;
  QString m_LastCategory;
};

// A line break inside a value would end the entry early and let the rest read as further keys.
QByteArray SingleLine(const QString& Text) {
  QByteArray Bytes = Text.toUtf8();
  Bytes.replace('\r', ' ').replace('\n', ' ');
  return Bytes;
}

bool SameFile(const QString& A, const QString& B) {
  return QFileInfo(A).absoluteFilePath() == QFileInfo(B).absoluteFilePath();
}

QByteArray Flag(bool Value) { return Value ? QByteArrayLiteral("1") : QByteArrayLiteral("0"); }

// Every field of the record, as operator== compares them.
size_t RecordDigest(const TToDoItem& Item, size_t Seed) {
  return qHashMulti(Seed, Item.Description, Item.Category, Item.Show, Item.Highlight, Item.Created,
                    Item.Edited, Item.Deadline);
}

// A random (version 4) QUuid, from the process's securely seeded generator: QUuid::createUuid
// asks the system for every id, which cost a long list's first load several times the load.
QString NewUid() {
  std::array<quint32, 4> Random;
  QRandomGenerator::global()->fillRange(Random.data(), qsizetype(Random.size()));
  std::array<char, 16> Bytes;
  std::memcpy(Bytes.data(), Random.data(), Bytes.size());
  Bytes[6] = char((Bytes[6] & 0x0F) | 0x40);  // version 4
  Bytes[8] = char((Bytes[8] & 0x3F) | 0x80);  // the variant of RFC 4122
  return QUuid::fromRfc4122(QByteArrayView(Bytes.data(), qsizetype(Bytes.size())))
      .toString(QUuid::WithoutBraces);
}

}  // namespace

bool TToDoItem::operator==(const TToDoItem& Other) const {
  return Description == Other.Description && Category == Other.Category && Show == Other.Show &&
         Highlight == Other.Highlight && Created == Other.Created && Edited == Other.Edited &&
         Deadline == Other.Deadline;
}

TToDoList::TToDoList(const QString& FileName)
    : m_FileName(FileName), m_StoredDigest(ItemsDigest()) {}

TToDoList::~TToDoList() { qDeleteAll(m_Items); }

QString TToDoList::FileName() const { return m_FileName; }

int TToDoList::Count() const { return int(m_Items.size()); }

void TToDoList::CheckIndex(int Index) const {
  if (Index < 0 || Index >= Count())
    throw std::out_of_range("List index out of bounds (" + std::to_string(Index) + ")");
}

TToDoItem* TToDoList::Item(int Index) const {
  CheckIndex(Index);
  return m_Items.at(Index);
}

// An item that comes with the UID of one the list holds already, as one imported from a backup
// of this list does, is another item: it gets a UID of its own.
void TToDoList::TakeIn(TToDoItem* Item) {
  if (Item->Uid.isEmpty() || IndexOfUid(Item->Uid) >= 0)
    Item->Uid = NewUid();
}

void TToDoList::TellRemoved(const QList<TToDoItem*>& Items) {
  if (Items.isEmpty())
    return;
  TListChange Change;
  Change.Removed.reserve(Items.size());
  for (const TToDoItem* Item : Items)
    Change.Removed.append(Item->Uid);
  emit Changed(Change);
}

void TToDoList::Add(TToDoItem* Item) {
  TakeIn(Item);
  m_Items.append(Item);
  emit Changed({{Item->Uid}, {}, {}});
}

void TToDoList::Insert(int Index, TToDoItem* Item) {
  if (Index != Count())
    CheckIndex(Index);
  TakeIn(Item);
  m_Items.insert(Index, Item);
  emit Changed({{Item->Uid}, {}, {}});
}

void TToDoList::Exchange(int Index1, int Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  m_Items.swapItemsAt(Index1, Index2);
  emit Changed({{}, {m_Items.at(Index1)->Uid, m_Items.at(Index2)->Uid}, {}});
}

void TToDoList::Delete(int Index) {
  CheckIndex(Index);
  TellRemoved({m_Items.takeAt(Index)});
}

void TToDoList::Clear() {
  const QList<TToDoItem*> Entries = std::exchange(m_Items, {});
  TellRemoved(Entries);
}

void TToDoList::ItemChanged(int Index) { emit Changed({{}, {Item(Index)->Uid}, {}}); }

int TToDoList::IndexOfUid(const QString& Uid) const {
  const auto Found = std::find_if(m_Items.cbegin(), m_Items.cend(),
                                  [&Uid](const TToDoItem* Item) { return Item->Uid == Uid; });
  return Found == m_Items.cend() ? -1 : int(Found - m_Items.cbegin());
}

void TToDoList::Load() {
  // Taken first: a change while reading then shows as one still to take.
  const TFileStamp Stamp = FileStampOf(m_FileName);
  LoadFromFile(m_FileName);
  RememberStored(Stamp);
  emit Stored();
}

void TToDoList::Save() {
  // Before the first Load or Save there is no version of the file that this list has seen.
  TFileStamp Stamp;
  WriteToFile(m_FileName, &Stamp, m_StoredStamp);
  RememberStored(Stamp);
  emit Stored();
}

void TToDoList::SaveOver(const TFileStamp& Seen) {
  TFileStamp Stamp;
  WriteToFile(m_FileName, &Stamp, Seen);
  RememberStored(Stamp);
  emit Stored();
}

void TToDoList::RememberStored(const TFileStamp& Stamp) {
  m_StoredStamp = Stamp;
  m_StoredDigest = ItemsDigest();
}

// Tells an edited list from the stored one, nothing more: a 64-bit hash, field by field so that
// text moved from one field to the next still differs, costs a few milliseconds for a long list
// where a cryptographic digest of the same fields cost tens.
size_t TToDoList::ItemsDigest() const {
  size_t Digest = qHash(m_Items.size());
  for (const TToDoItem* Item : std::as_const(m_Items))
    Digest = qHash(Item->Uid, RecordDigest(*Item, Digest));
  return Digest;
}

bool TToDoList::FileChangedOnDisk() const {
  const TFileStamp Now = FileStampOf(m_FileName);
  return m_StoredStamp && Now.Exists && Now != *m_StoredStamp;
}

bool TToDoList::IsModified() const { return ItemsDigest() != m_StoredDigest; }

void TToDoList::LoadFromFile(const QString& Path) {
  QList<TFormerItem> Former;
  Former.reserve(m_Items.size());
  for (const TToDoItem* Item : std::as_const(m_Items))
    Former.append({RecordDigest(*Item, 0), Item->Uid});
  qDeleteAll(std::exchange(m_Items, {}));
  m_CutFile.clear();
  m_ReadError.clear();
  try {
    ReadItems(Path);
  } catch (...) {
    // Loading never fails visibly; what was read so far stays, and the file is kept from a save.
    m_CutFile = Path;
  }
  const TListChange Change = KeepUids(Former);
  if (Change != TListChange())
    emit Changed(Change);
}

// An item the file names by its UID is that item; a second item of a damaged file with the same
// UID is one of its own. An item the file names by no UID, as an older copy writes it, and read
// as it was keeps its id: the one at its place if that was the same record, else the first such
// record not taken yet. One that changed keeps the id of the item that stood at its place, if
// that one is not taken yet. What is left is added or removed.
TListChange TToDoList::KeepUids(const QList<TFormerItem>& Former) {
  QList<bool> Kept(Former.size(), false);
  QList<bool> Named(m_Items.size(), false);
  TListChange Change;
  QList<size_t> Digests;
  Digests.reserve(m_Items.size());
  for (const TToDoItem* Item : std::as_const(m_Items))
    Digests.append(RecordDigest(*Item, 0));
  NameByFileUids(Former, Digests, Kept, Named, Change);
  const auto Keep = [&](qsizetype At, qsizetype FormerAt) {
    m_Items.at(At)->Uid = Former.at(FormerAt).Uid;
    Kept[FormerAt] = true;
    Named[At] = true;
  };
  for (qsizetype At = 0; At < m_Items.size(); ++At) {
    if (!Named.at(At) && At < Former.size() && !Kept.at(At) &&
        Former.at(At).Digest == Digests.at(At))
      Keep(At, At);
  }
  // Each digest's former places, last first, so that the earliest left is at the end.
  QHash<size_t, QList<qsizetype>> FormerByDigest;
  for (qsizetype At = Former.size() - 1; At >= 0; --At) {
    if (!Kept.at(At))
      FormerByDigest[Former.at(At).Digest].append(At);
  }
  for (qsizetype At = 0; At < m_Items.size(); ++At) {
    const auto Found = FormerByDigest.find(Digests.at(At));
    if (Named.at(At) || Found == FormerByDigest.end() || Found->isEmpty())
      continue;
    Keep(At, Found->takeLast());
  }
  for (qsizetype At = 0; At < m_Items.size(); ++At) {
    if (Named.at(At))
      continue;
    if (At < Former.size() && !Kept.at(At)) {
      Keep(At, At);
      Change.Changed.append(m_Items.at(At)->Uid);
    } else {
      m_Items.at(At)->Uid = NewUid();
      Change.Added.append(m_Items.at(At)->Uid);
    }
  }
  for (qsizetype At = 0; At < Former.size(); ++At) {
    if (!Kept.at(At))
      Change.Removed.append(Former.at(At).Uid);
  }
  return Change;
}

void TToDoList::NameByFileUids(const QList<TFormerItem>& Former, const QList<size_t>& Digests,
                               QList<bool>& Kept, QList<bool>& Named, TListChange& Change) {
  QHash<QString, qsizetype> FormerByUid;
  FormerByUid.reserve(Former.size());
  for (qsizetype At = 0; At < Former.size(); ++At)
    FormerByUid.insert(Former.at(At).Uid, At);
  QSet<QString> Seen;
  Seen.reserve(m_Items.size());
  for (qsizetype At = 0; At < m_Items.size(); ++At) {
    TToDoItem& Item = *m_Items.at(At);
    if (Item.Uid.isEmpty())
      continue;
    if (Seen.contains(Item.Uid)) {
      Item.Uid.clear();
      continue;
    }
    Seen.insert(Item.Uid);
    Named[At] = true;
    const auto Found = FormerByUid.constFind(Item.Uid);
    if (Found == FormerByUid.cend()) {
      Change.Added.append(Item.Uid);
      continue;
    }
    Kept[*Found] = true;
    if (Former.at(*Found).Digest != Digests.at(At))
      Change.Changed.append(Item.Uid);
  }
}

bool TToDoList::IsCut() const { return !m_CutFile.isEmpty(); }

QString TToDoList::ReadError() const { return m_ReadError; }

void TToDoList::ReadItems(const QString& Path) {
  // Room for as many items as the file could hold, claimed as the list grows into it.
  m_Items.reserve(
      qsizetype(std::min<qint64>(QFileInfo(Path).size() / MinimumItemBytes, MaxItemCount)));
  if (!ReadFileItems(
          Path, [this](std::unique_ptr<TToDoItem>& Item) { m_Items.append(Item.release()); },
          &m_ReadError))
    m_CutFile = Path;
}

bool TToDoList::ReadFileItems(const QString& Path, const TItemTaker& Take, QString* ReadError) {
  // Every item needs at least one line of the file, so a file cannot hold more items than bytes.
  const qint64 FileSize = QFileInfo(Path).size();
  const bool LimitIsCeiling = FileSize > MaxItemCount;
  TListReader Reader(int(std::min<qint64>(FileSize, MaxItemCount)), Take);
  const bool Read = ProfileFile::ReadSection(
      Path, SectionName,
      [&Reader](QByteArrayView Key, QByteArrayView Value) { Reader.Entry(Key, Value); }, ReadError);
  Reader.Finish();
  return Read && !Reader.Cut(LimitIsCeiling);
}

void TToDoList::SaveToFile(const QString& Path) { WriteToFile(Path, nullptr, std::nullopt); }

void TToDoList::WriteToFile(const QString& Path, TFileStamp* Written,
                            const std::optional<TFileStamp>& Expected) {
  if (IsCut() && SameFile(Path, m_CutFile))
    throw std::runtime_error(
        (m_ReadError.isEmpty()
             ? QStringLiteral("The list was not saved: %1 holds more items than this program "
                              "could load, and saving would lose them.")
                   .arg(Path)
             : QStringLiteral("The list was not saved: %1 could not be read (%2), and saving "
                              "would lose its items.")
                   .arg(Path, m_ReadError))
            .toStdString());
  QByteArray Body;
  Body.reserve(64 + 160 * qsizetype(Count()));
  ProfileFile::AppendEntry(Body, CountKey, QByteArray::number(Count()));
  for (int Index = 0; Index < Count(); ++Index) {
    const TToDoItem& Item = *m_Items.at(Index);
    const QByteArray Values[FieldCount] = {SingleLine(Item.Description),
                                           SingleLine(Item.Category),
                                           Flag(Item.Show),
                                           Flag(Item.Highlight),
                                           QByteArray::number(Item.Created),
                                           QByteArray::number(Item.Edited),
                                           QByteArray::number(Item.Deadline),
                                           SingleLine(Item.Uid)};
    QByteArray Key = QByteArray::number(Index).append('.');
    const qsizetype PrefixLength = Key.size();
    for (int Field = 0; Field < FieldCount; ++Field) {
      Key.truncate(PrefixLength);
      ProfileFile::AppendEntry(Body, Key.append(FieldNames[Field]), Values[Field]);
    }
  }
  QString ErrorText;
  const TReplaceOutcome Outcome =
      ProfileFile::WriteSectionUnlessChanged(Path, SectionName, Body, Expected, ErrorText, Written);
  if (Outcome == TReplaceOutcome::ChangedOnDisk)
    throw TFileChangedOnDisk(Path);
  if (Outcome == TReplaceOutcome::Failed)
    throw std::runtime_error(
        QStringLiteral("Unable to write to %1: %2").arg(Path, ErrorText).toStdString());
}

void TToDoList::ClearItems() {
  const QList<TToDoItem*> Entries = std::exchange(m_Items, {});
  TellRemoved(Entries);
  qDeleteAll(Entries);
}

void TToDoList::DeleteItem(int Index) {
  CheckIndex(Index);
  const std::unique_ptr<TToDoItem> Record(m_Items.takeAt(Index));
  m_Items.squeeze();
  TellRemoved({Record.get()});
}

QList<TToDoItem*> TToDoList::TakeItems(const QList<int>& Indices) {
  for (qsizetype Position = 0; Position < Indices.size(); ++Position) {
    CheckIndex(Indices.at(Position));
    if (Position > 0 && Indices.at(Position) <= Indices.at(Position - 1))
      throw std::invalid_argument("TToDoList::TakeItems: indices not ascending");
  }
  QList<TToDoItem*> Taken;
  Taken.reserve(Indices.size());
  // Every record kept moves once, to its place after the ones taken before it.
  qsizetype Kept = 0;
  auto Next = Indices.cbegin();
  for (qsizetype Index = 0; Index < m_Items.size(); ++Index) {
    if (Next != Indices.cend() && *Next == Index) {
      Taken.append(m_Items.at(Index));
      ++Next;
    } else {
      m_Items[Kept++] = m_Items.at(Index);
    }
  }
  m_Items.resize(Kept);
  m_Items.squeeze();
  TellRemoved(Taken);
  return Taken;
}

QString TToDoList::ItemKey(int Index, const QString& Name) {
  return QStringLiteral("%1.%2").arg(Index).arg(Name);
}

bool TToDoList::IsListFile(const QString& Path) {
  bool HasCount = false;
  ProfileFile::ReadSection(Path, SectionName, [&HasCount](QByteArrayView Key, QByteArrayView) {
    HasCount = HasCount || ProfileFile::SameName(Key, CountKey);
  });
  return HasCount;
}
