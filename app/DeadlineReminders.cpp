#include "app/DeadlineReminders.h"

#include <QSettings>

#include "common/Common.h"
#include "forms/Form_ToDo.h"
#include "forms/ToDoListModel.h"
#include "forms/ToDoListView.h"
#include "model/ReminderSettings.h"
#include "platform/DesktopNotification.h"

namespace {

const QString SentDayKey = QStringLiteral("Sent/Day");
const QString SentItemsKey = QStringLiteral("Sent/Items");
const QString OpenAction = QStringLiteral("default");
const QString DoneAction = QStringLiteral("done");
const QString TomorrowAction = QStringLiteral("tomorrow");

// What tells an item from the others across reloads and restarts.
QString KeyOf(const TToDoItem& Item) {
  return QString::number(Item.Created) + QLatin1Char(' ') + Item.Description;
}

int IndexOf(const QString& Key) {
  for (int Index = 0; Index < ToDoList->Count(); ++Index) {
    if (KeyOf(*ToDoList->Item(Index)) == Key)
      return Index;
  }
  return -1;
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
  QSettings File(FileName(), QSettings::IniFormat);
  QStringList Sent;
  if (File.value(SentDayKey).toInt() == LastDay)
    Sent = File.value(SentItemsKey).toStringList();
  const qsizetype SentBefore = Sent.size();
  for (int Index = 0; Index < ToDoList->Count(); ++Index) {
    const TToDoItem& Item = *ToDoList->Item(Index);
    if (!IsDue(Item) || Sent.contains(KeyOf(Item)))
      continue;
    Remind(Item);
    Sent << KeyOf(Item);
  }
  if (Sent.size() == SentBefore)
    return;
  File.setValue(SentDayKey, LastDay);
  File.setValue(SentItemsKey, Sent);
}

void TDeadlineReminders::Remind(const TToDoItem& Item) {
  const QString Summary = Item.Deadline == LastDay
                              ? QStringLiteral("Due today")
                              : QStringLiteral("Overdue since %1").arg(FormatDay(Item.Deadline));
  auto* Notice = new TDesktopNotification(this);
  connect(Notice, &TDesktopNotification::Failed, Notice, &QObject::deleteLater);
  connect(Notice, &TDesktopNotification::Closed, Notice, &QObject::deleteLater);
  ConnectGuarded(Notice, &TDesktopNotification::ActionInvoked, this,
                 [this, Notice, Key = KeyOf(Item)](const QString& Action) {
                   Notice->deleteLater();
                   Answer(Key, Action);
                 });
  Notice->Send(Summary, Item.Description,
               {OpenAction, QStringLiteral("Open"), DoneAction, QStringLiteral("Done"),
                TomorrowAction, QStringLiteral("Tomorrow")});
}

void TDeadlineReminders::Answer(const QString& ItemKey, const QString& Action) {
  const int Index = IndexOf(ItemKey);
  if (Index < 0)  // deleted or changed since
    return;
  if (Action == OpenAction) {
    TFrmToDo* Form = ShowSingleForm<TFrmToDo>();
    Form->LV->selectRow(Index);
    Form->LV->scrollTo(Form->LVModel->index(Index, 0));
    return;
  }
  TToDoItem* Item = ToDoList->Item(Index);
  if (Action == DoneAction)
    Item->Show = false;
  else if (Action == TomorrowAction)
    Item->Deadline = std::max(Item->Deadline, LastDay) + 1;
  else
    return;
  if (TFrmToDo* Form = FindOpenForm<TFrmToDo>())
    SendFormMessage(Form, WM_LISTCHANGED, 0);
  // Saved and shown as the Manage window's Apply would; a failed composition still saves.
  RunGuarded([] { ComposeDesktop(); });
  ToDoList->Save();
}
