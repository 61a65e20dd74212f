#include "app/DeadlineReminders.h"

#include <QCryptographicHash>
#include <QSet>
#include <QSettings>
#include <QtEndian>
#include <optional>

#include "common/Dates.h"
#include "common/DesktopPicture.h"
#include "common/Forms.h"
#include "common/Globals.h"
#include "common/ListChange.h"
#include "common/Messages.h"
#include "forms/Form_ToDo.h"
#include "forms/ToDoListModel.h"
#include "forms/ToDoListView.h"
#include "model/ReminderSettings.h"
#include "platform/DesktopNotification.h"

namespace {

const QString SentDayKey = QStringLiteral("Sent/Day");
const QString SentDigestsKey = QStringLiteral("Sent/Digests");
const QString OldSentItemsKey = QStringLiteral("Sent/Items");
const QString OpenAction = QStringLiteral("default");
const QString DoneAction = QStringLiteral("done");
const QString TomorrowAction = QStringLiteral("tomorrow");

// What tells an item from the others across reloads and restarts.
QString KeyOf(const TToDoItem& Item) {
  return QString::number(Item.Created) + QLatin1Char(' ') + Item.Description;
}

// The record of the items reminded of today holds eight bytes of each one's key digest, in one
// Base64 value: a long list's record then stays small in the file and in QSettings' cache of it,
// which lasts for the whole run.
using TSentRecord = QSet<quint64>;
constexpr qsizetype SentDigestSize = sizeof(quint64);

quint64 SentDigestOf(const QString& Key) {
  const QByteArray Digest = QCryptographicHash::hash(Key.toUtf8(), QCryptographicHash::Sha256);
  return qFromLittleEndian<quint64>(Digest.constData());
}

TSentRecord ReadSentRecord(const QSettings& File) {
  const QByteArray Packed = QByteArray::fromBase64(File.value(SentDigestsKey).toByteArray());
  TSentRecord Sent;
  Sent.reserve(Packed.size() / SentDigestSize);
  for (qsizetype At = 0; At + SentDigestSize <= Packed.size(); At += SentDigestSize)
    Sent.insert(qFromLittleEndian<quint64>(Packed.constData() + At));
  return Sent;
}

void WriteSentRecord(QSettings& File, const TSentRecord& Sent) {
  QByteArray Packed(Sent.size() * SentDigestSize, Qt::Uninitialized);
  qsizetype At = 0;
  for (const quint64 Digest : Sent) {
    qToLittleEndian(Digest, Packed.data() + At);
    At += SentDigestSize;
  }
  File.setValue(SentDigestsKey, QString::fromLatin1(Packed.toBase64()));
  File.remove(OldSentItemsKey);  // an earlier version's record, of whole keys
}

bool IsDue(const TToDoItem& Item) {
  return Item.Show && Item.Deadline > 0 && Item.Deadline <= LastDay;
}

}  // namespace

QString TDeadlineReminders::FileName() { return UserDir + TReminderSettings::FileName; }

void TDeadlineReminders::Tick() {
  const TReminderSettings Choice = TReminderSettings::Load(FileName());
  const QTime Now = QTime::currentTime();
  const QTime At = Choice.TimeOfDay;
  const bool Due = !m_Started || LastDay != m_CheckedDay || (m_CheckedTime < At && Now >= At);
  m_Started = true;
  m_CheckedDay = LastDay;
  m_CheckedTime = Now;
  if (Due && Choice.Enabled)
    RemindDueItems();
}

void TDeadlineReminders::RemindDueItems() {
  // A file that cannot be read is neither read nor written: the reminders are then sent without
  // the record of today's.
  std::optional<QSettings> File;
  if (TReminderSettings::PrepareForWriting(FileName()))
    File.emplace(FileName(), QSettings::IniFormat);
  TSentRecord Sent;
  if (File && File->value(SentDayKey).toInt() == LastDay)
    Sent = ReadSentRecord(*File);
  QList<const TToDoItem*> Due;
  for (int Index = 0; Index < ToDoList->Count(); ++Index) {
    const TToDoItem& Item = *ToDoList->Item(Index);
    if (!IsDue(Item))
      continue;
    const quint64 Digest = SentDigestOf(KeyOf(Item));
    if (Sent.contains(Digest))
      continue;
    Due << &Item;
    Sent.insert(Digest);
  }
  if (Due.isEmpty())
    return;
  if (Due.size() > MaxSingleNotices)
    RemindAll(Due);
  else
    for (const TToDoItem* Item : std::as_const(Due))
      Remind(*Item);
  if (!File)
    return;
  File->setValue(SentDayKey, LastDay);
  WriteSentRecord(*File, Sent);
}

void TDeadlineReminders::Remind(const TToDoItem& Item) {
  // In the words of the panel's deadline line.
  const QString Summary = Item.Deadline == LastDay
                              ? QStringLiteral("Due today")
                              : QStringLiteral("%1 (deadline %2)")
                                    .arg(DaysLeftText(static_cast<qint64>(Item.Deadline) - LastDay),
                                         FormatDay(Item.Deadline));
  m_Standing.insert(Item.Uid,
                    Notify(Summary, Item.Description,
                           {OpenAction, QStringLiteral("Open"), DoneAction, QStringLiteral("Done"),
                            TomorrowAction, QStringLiteral("Tomorrow")},
                           [this, Uid = Item.Uid](const QString& Action) {
                             // Answered, it no longer stands.
                             m_Standing.remove(Uid);
                             Answer(Uid, Action);
                           }));
}

// A notice about an item that is gone, done or no longer due, whoever changed it, is withdrawn.
void TDeadlineReminders::ListChanged(const TListChange& Change) {
  for (const QStringList* Ids : {&Change.Changed, &Change.Removed}) {
    for (const QString& Uid : *Ids) {
      const QPointer<TDesktopNotification> Notice = m_Standing.value(Uid);
      if (!Notice)
        continue;
      const int Index = ToDoList->IndexOfUid(Uid);
      if (Index < 0 || !IsDue(*ToDoList->Item(Index))) {
        m_Standing.remove(Uid);
        Notice->Close();
        Notice->deleteLater();
      }
    }
  }
}

void TDeadlineReminders::RemindAll(const QList<const TToDoItem*>& Due) {
  QStringList Lines;
  for (const TToDoItem* Item : Due.first(MaxSingleNotices))
    Lines << Item->Description;
  Lines << QStringLiteral("and %1 more").arg(Due.size() - MaxSingleNotices);
  Notify(QStringLiteral("%1 to-do items are due").arg(Due.size()), Lines.join(QLatin1Char('\n')),
         {OpenAction, QStringLiteral("Open")}, [](const QString& Action) {
           if (Action == OpenAction)
             ShowSingleForm<TFrmToDo>();
         });
}

TDesktopNotification* TDeadlineReminders::Notify(const QString& Summary, const QString& Body,
                                                 const QStringList& Actions,
                                                 std::function<void(const QString&)> OnAction) {
  auto* Notice = new TDesktopNotification(this);
  connect(Notice, &TDesktopNotification::Failed, Notice, &QObject::deleteLater);
  connect(Notice, &TDesktopNotification::Closed, Notice, &QObject::deleteLater);
  connect(Notice, &TDesktopNotification::ActionInvoked, this,
          [Notice, OnAction = std::move(OnAction)](const QString& Action) {
            // Most services leave a notice standing after its action ran.
            Notice->Close();
            Notice->deleteLater();
            OnAction(Action);
          });
  Notice->Send(Summary, Body, Actions);
  return Notice;
}

void TDeadlineReminders::Answer(const QString& Uid, const QString& Action) {
  const int Index = ToDoList->IndexOfUid(Uid);
  if (Index < 0)  // deleted since
    return;
  if (Action == OpenAction) {
    TFrmToDo* Form = ShowSingleForm<TFrmToDo>();
    Form->LV->selectRow(Index);
    Form->LV->scrollTo(Form->LVModel->index(Index, 0));
    return;
  }
  if (Action != DoneAction && Action != TomorrowAction)
    return;
  const auto Change = [&Uid, &Action] {
    // Looked up again each time: another program's version of the list holds new records.
    const int At = ToDoList->IndexOfUid(Uid);
    if (At < 0)
      return false;
    TToDoItem* Item = ToDoList->Item(At);
    if (Action == DoneAction)
      Item->Show = false;
    else
      Item->Deadline = std::max(Item->Deadline, LastDay) + 1;
    ToDoList->ItemChanged(At);
    return true;
  };
  // A failed save leaves the change in memory for the next one; the failure is reported.
  TSavedChange Done;
  SaveListChange(Change, Done);
}
