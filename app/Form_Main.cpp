#include "app/Form_Main.h"

#include <QApplication>

#include "common/Common.h"

namespace {
const QString MainWindowCaption = QStringLiteral("A85577AD-41CD-4254-9492-4CBF7329CF58");
}  // namespace

TFrmMain::TFrmMain(QWidget* Parent) : QWidget(Parent) {
  try {
    FormCreate();
  } catch (const std::exception& Error) {
    ShowFailure(Error);
  }
}

TFrmMain::~TFrmMain() { FormDestroy(); }

void TFrmMain::FormCreate() {
  ComposePending = true;
  setWindowTitle(MainWindowCaption);
  QApplication::setApplicationDisplayName(ApplicationTitle);
  StartUp();
  Settings = std::make_unique<TSettings>(UserDir + QStringLiteral("pref.cfg"));
  Settings->Load();
  ToDoList = std::make_unique<TToDoList>(UserDir + QStringLiteral("list.cfg"));
  ToDoList->Load();
}

void TFrmMain::FormDestroy() {
  std::exception_ptr Failure;
  try {
    if (Settings)
      Settings->Save();
  } catch (...) {
    Failure = std::current_exception();
  }
  if (ToDoList)
    ToDoList->ClearItems();
  ToDoList.reset();
  Settings.reset();
  if (Failure) {
    try {
      std::rethrow_exception(Failure);
    } catch (const std::exception& Error) {
      ShowFailure(Error);
    }
  }
}
