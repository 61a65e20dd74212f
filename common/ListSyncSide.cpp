#include "common/ListSyncSide.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include "common/Globals.h"
#include "common/ListChange.h"
#include "common/Text.h"
#include "model/AtomicFile.h"

namespace {

QDateTime Now() {
  // To the second, as the file keeps it, so that a time read back is the time taken.
  const QDateTime Time = QDateTime::currentDateTimeUtc();
  return Time.addMSecs(-Time.time().msec());
}

// A category the list does not know yet joins the list of categories, as a command's does; the
// item keeps the server's spelling, so that it does not count as changed here.
void JoinItemCategory(const TToDoItem& Fields) {
  if (!Fields.Category.isEmpty())
    JoinCategory(Fields.Category);
}

QString NoLongerThere(const QString& Uid) {
  return QStringLiteral("The item %1 is no longer in the list.").arg(Uid);
}

}  // namespace

TListSyncSide::TListSyncSide(const QString& Folder, QObject* Parent)
    : QObject(Parent), m_File(TimesFile(Folder)) {
  ReadTimes();
  connect(ToDoList.get(), &TToDoList::Changed, this, &TListSyncSide::Follow);
  connect(ToDoList.get(), &TToDoList::Stored, this, &TListSyncSide::WriteTimes);
}

QString TListSyncSide::TimesFile(const QString& Folder) {
  return QDir(Folder).filePath(QStringLiteral("changed.json"));
}

QList<TLocalItem> TListSyncSide::Items() const {
  QList<TLocalItem> Items;
  Items.reserve(ToDoList->Count());
  for (int Index = 0; Index < ToDoList->Count(); ++Index) {
    const TToDoItem& Item = *ToDoList->Item(Index);
    Items.append({Item.Uid, Item, ChangedAt(Item)});
  }
  return Items;
}

// An item whose change this list did not see changed at the latest on its Edited day.
QDateTime TListSyncSide::ChangedAt(const TToDoItem& Item) const {
  const auto Known = m_ChangedAt.constFind(Item.Uid);
  if (Known != m_ChangedAt.cend())
    return *Known;
  const qint32 Day = Item.Edited >= 0 ? Item.Edited : Item.Created;
  return DayZero.addDays(Day).startOfDay().toUTC();
}

bool TListSyncSide::Add(const QString& Uid, const TToDoItem& Fields, QString& Error) {
  bool Made = false;
  const std::optional<QString> Failure = SaveListChangeOrUndo(
      [&] {
        // A repeated cycle may bring an item again that an earlier one added.
        if (ToDoList->IndexOfUid(Uid) >= 0)
          return false;
        auto* Item = new TToDoItem(Fields);
        Item->Uid = Uid;
        ToDoList->Add(Item);
        return true;
      },
      [&] { ToDoList->DeleteItem(ToDoList->IndexOfUid(Uid)); }, Made);
  if (Failure) {
    Error = *Failure;
    return false;
  }
  if (Made)
    JoinItemCategory(Fields);
  return Made || ToDoList->IndexOfUid(Uid) >= 0;
}

bool TListSyncSide::Change(const QString& Uid, const TToDoItem& Fields, QString& Error) {
  TToDoItem Before;
  bool Made = false;
  const auto Put = [&Uid](const TToDoItem& Values) {
    const int Index = ToDoList->IndexOfUid(Uid);
    TToDoItem& Item = *ToDoList->Item(Index);
    Item = Values;
    Item.Uid = Uid;
    ToDoList->ItemChanged(Index);
  };
  const std::optional<QString> Failure = SaveListChangeOrUndo(
      [&] {
        const int Index = ToDoList->IndexOfUid(Uid);
        if (Index < 0)
          return false;
        Before = *ToDoList->Item(Index);
        Put(Fields);
        return true;
      },
      [&] { Put(Before); }, Made);
  Error = Failure.value_or(Made ? QString() : NoLongerThere(Uid));
  if (Made)
    JoinItemCategory(Fields);
  return Made;
}

bool TListSyncSide::Remove(const QString& Uid, QString& Error) {
  std::unique_ptr<TToDoItem> Removed;
  int At = -1;
  bool Made = false;
  const std::optional<QString> Failure = SaveListChangeOrUndo(
      [&] {
        At = ToDoList->IndexOfUid(Uid);
        if (At < 0)
          return false;
        Removed.reset(ToDoList->Item(At));
        ToDoList->Delete(At);
        return true;
      },
      [&] { ToDoList->Insert(At, Removed.release()); }, Made);
  if (Failure) {
    Error = *Failure;
    return false;
  }
  // An item gone already is what the server asked for.
  return true;
}

void TListSyncSide::Follow(const TListChange& Change) {
  // An item read again from the file keeps the time it had; one new to the list changed now.
  for (const QString& Uid : Change.Added) {
    if (!m_ChangedAt.contains(Uid))
      m_ChangedAt.insert(Uid, Now());
  }
  for (const QString& Uid : Change.Changed)
    m_ChangedAt.insert(Uid, Now());
  for (const QString& Uid : Change.Removed)
    m_ChangedAt.remove(Uid);
  m_TimesChanged = true;
}

void TListSyncSide::ReadTimes() {
  QFile File(m_File);
  if (!File.open(QIODevice::ReadOnly))
    return;
  // A damaged file costs the times only: the items then count as changed on their Edited day.
  const QJsonObject Times = QJsonDocument::fromJson(File.readAll()).object();
  for (auto Time = Times.constBegin(); Time != Times.constEnd(); ++Time) {
    const QDateTime At = QDateTime::fromString(Time.value().toString(), Qt::ISODate);
    if (At.isValid())
      m_ChangedAt.insert(Time.key(), At.toUTC());
  }
}

// With the list, so that the times on disk are those of the items in list.cfg.
void TListSyncSide::WriteTimes() {
  if (!m_TimesChanged)
    return;
  QJsonObject Times;
  for (int Index = 0; Index < ToDoList->Count(); ++Index) {
    const QString& Uid = ToDoList->Item(Index)->Uid;
    const auto Known = m_ChangedAt.constFind(Uid);
    if (Known != m_ChangedAt.cend())
      Times.insert(Uid, Known->toString(Qt::ISODate));
  }
  QString ErrorText = QStringLiteral("its folder could not be made");
  if (!QDir().mkpath(QFileInfo(m_File).path()) ||
      !WriteFileAtomically(m_File, QJsonDocument(Times).toJson(QJsonDocument::Compact), ErrorText))
    qWarning("The change times of the list items were not saved to %s: %s", qPrintable(m_File),
             qPrintable(ErrorText));
  else
    m_TimesChanged = false;
}
