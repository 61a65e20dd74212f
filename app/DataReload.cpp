#include "app/DataReload.h"

#include <QApplication>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTimer>

#include "common/DesktopPicture.h"
#include "common/Forms.h"
#include "common/Globals.h"
#include "common/Messages.h"
#include "forms/Form_Setting.h"
#include "forms/Form_ToDo.h"
#include "forms/ToDoListView.h"
#include "platform/FileWatch.h"

namespace {

// Long enough for a writer's burst (temporary file, rename) to end, short against a tick.
constexpr int SettleMs = 250;
constexpr int RetryMs = 500;

QString FolderOf(const QString& Path) { return QFileInfo(Path).absolutePath(); }
QString NameOf(const QString& Path) { return QFileInfo(Path).fileName(); }

// A dialog or the Manage window's in-place edit box may hold an item a reload would free.
bool ItemsInUse() {
  const TFrmToDo* Form = FindOpenForm<TFrmToDo>();
  return QApplication::activeModalWidget() || (Form && Form->LV->IsEditing());
}

}  // namespace

TDataReload::TDataReload(QObject* Parent)
    : QObject(Parent),
      m_Watch(new TFileWatch(FolderOf(ToDoList->FileName()),
                             {NameOf(ToDoList->FileName()), NameOf(Settings->FileName())}, SettleMs,
                             this)),
      m_Retry(new QTimer(this)) {
  m_Retry->setSingleShot(true);
  m_Retry->setInterval(RetryMs);
  connect(m_Watch, &TFileWatch::FilesChanged, this, &TDataReload::Check);
  connect(m_Retry, &QTimer::timeout, this, &TDataReload::Check);
}

void TDataReload::Check() {
  RunGuarded([this] { TakeOutsideChanges(); });
}

void TDataReload::TakeOutsideChanges() {
  if (!ToDoList->FileChangedOnDisk() && !Settings->FileChangedOnDisk())
    return;
  if (m_Taking || ItemsInUse()) {
    m_Retry->start();
    return;
  }
  const QScopedValueRollback Taking(m_Taking, true);
  TakeList();
  TakeSettings();
}

void TDataReload::TakeList() {
  if (!ToDoList->FileChangedOnDisk() || FileStampOf(ToDoList->FileName()) == m_DeclinedList)
    return;
  if (ToDoList->IsModified() &&
      !AskConfirmation(QStringLiteral("%s was changed by another program.\r\rDo you want to load "
                                      "the changed list? The changes you have not applied yet "
                                      "are then lost."),
                       {ToDoList->FileName()})) {
    m_DeclinedList = FileStampOf(ToDoList->FileName());
    return;
  }
  ToDoList->Load();
  if (ToDoList->IsCut())
    TellListWasCut();
}

void TDataReload::TakeSettings() {
  if (!Settings->FileChangedOnDisk() || FileStampOf(Settings->FileName()) == m_DeclinedSettings)
    return;
  TFrmSetting* Form = FindOpenForm<TFrmSetting>();
  if (Form && !AskConfirmation(QStringLiteral("%s was changed by another program.\r\rDo you want "
                                              "to load the changed settings? The changes in the "
                                              "Settings window are then lost."),
                               {Settings->FileName()})) {
    m_DeclinedSettings = FileStampOf(Settings->FileName());
    return;
  }
  Settings->Reload();
  if (Form) {
    // Opened anew, the window shows the settings just read.
    const int Page = Form->PageCtrl->currentIndex();
    Form->close();
    ShowSettings(Page, true);
  }
}

void TellListWasCut() {
  QTimer::singleShot(0, qApp, [] {
    if (!ToDoList->ReadError().isEmpty())
      ShowError(QStringLiteral("%s could not be read: %s.\r\rThe file will not be saved over, "
                               "so none of its items is lost."),
                {ToDoList->FileName(), ToDoList->ReadError()});
    else
      ShowError(QStringLiteral("%s holds more to-do items than Tasklume can keep; only the first "
                               "%d were loaded.\r\rThe file will not be saved over, so none of "
                               "its items is lost."),
                {ToDoList->FileName(), ToDoList->Count()});
  });
}
