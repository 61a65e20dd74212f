#include "forms/Form_Import.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

#include "common/Forms.h"
#include "common/Globals.h"
#include "common/Messages.h"
#include "common/Shell.h"
#include "common/Text.h"
#include "forms/CategoryNames.h"
#include "forms/Form_ToDo.h"

int MergeItemCategories() {
  QStringList Names = Settings->Categories();
  const int Before = Names.size();
  for (int Index = 0; Index < ToDoList->Count(); ++Index) {
    QString& Category = ToDoList->Item(Index)->Category;
    if (Category.isEmpty())
      continue;
    const int Found = FindCategoryName(Names, Category);
    if (Found < 0) {
      Names.append(Category);
    } else if (Category != Names.at(Found)) {
      Category = Names.at(Found);
      ToDoList->ItemChanged(Index);
    }
  }
  Settings->SetCategories(Names);
  return Names.size() - Before;
}

TFrmImport::TFrmImport(QWidget* Parent)
    : TWizardFrame(QStringLiteral("FrmImport"), QStringLiteral("Import To-Do List Wizard"),
                   Parent) {
  CreateMethodPage();
  AddPathPage(QStringLiteral("Choose a location for the imported file"),
              QStringLiteral("Path to the imported file:"));
  CreateResultPage();
  PageCtrl->setCurrentIndex(0);
}

void TFrmImport::CreateMethodPage() {
  QWidget* Page = AddPage(QStringLiteral("Choose an input method"));
  AddText(Page, QStringLiteral("You can only import previously exported Tasklume format:"),
          TextTop);
  const auto AddChoice = [Page](const QString& ObjectName, const QString& Caption, int Top) {
    auto* Choice = new QRadioButton(Caption, Page);
    Choice->setObjectName(ObjectName);
    Choice->setGeometry(32, Top, 340, 20);
    return Choice;
  };
  RdReplace = AddChoice(QStringLiteral("RdReplace"),
                        QStringLiteral("Entirely replace current to-do list"), TextTop + 30);
  RdEnd = AddChoice(QStringLiteral("RdEnd"),
                    QStringLiteral("Only append to the end of current to-do list"), TextTop + 54);
  RdBeginning =
      AddChoice(QStringLiteral("RdBeginning"),
                QStringLiteral("Only insert at the beginning of current to-do list"), TextTop + 78);
  RdReplace->setChecked(true);
}

void TFrmImport::CreateResultPage() {
  QWidget* Page = AddPage(QStringLiteral("Your to-do list is imported successfully!"));
  LblListInfo = AddText(Page, QString(), TextTop);
  LblListInfo->setObjectName(QStringLiteral("LblListInfo"));
  LblListInfo->setFixedHeight(48);
  AddText(Page, QStringLiteral("Please click the Finish button to quit this wizard."),
          TextTop + 60);
}

void TFrmImport::ImportList(int& ItemCount, int& CategoryCount) {
  const QString Path = LblEdtPath->text();
  TToDoList Imported(Path);
  Imported.Load();
  ItemCount = Imported.Count();
  QList<TToDoItem*> Items;
  Items.reserve(ItemCount);
  for (int Index = 0; Index < ItemCount; ++Index)
    Items.append(Imported.Item(Index));
  if (!RdReplace->isChecked()) {
    InsertToDoItems(RdBeginning->isChecked() ? 0 : ToDoList->Count(), Items);
  } else if (ItemCount > 0 || TToDoList::IsListFile(Path)) {
    // A file that holds no list (a picture, a text) leaves the current list alone, even when
    // replacing it; an empty list file does empty it.
    ToDoList->ClearItems();
    for (TToDoItem* Item : Items)
      ToDoList->Add(Item);
  }
  // The records now belong to the program's list.
  Imported.Clear();
  CategoryCount = MergeItemCategories();
}

void TFrmImport::BitBtnNextClick() {
  if (PageCtrl->currentIndex() == 0) {
    if (RdReplace->isChecked() &&
        !AskConfirmation(QStringLiteral("Are you sure you want to replace current to-do list?\r\r"
                                        "By replacing it, all current items will be lost.")))
      return;
    BitBtnPrev->show();
    PageCtrl->setCurrentIndex(1);
    return;
  }
  const QString Path = TrimmedPath();
  if (Path.isEmpty() || !QFileInfo(Path).isFile()) {
    ShowError(QStringLiteral(
        "The file you specified does not exist.\r\rPlease enter or browse for another file."));
    return;
  }
  int ItemCount = 0;
  int CategoryCount = 0;
  ImportList(ItemCount, CategoryCount);
  QString Info = FormatText(QStringLiteral("%d to-do items are imported."), {ItemCount});
  if (CategoryCount > 0)
    Info += FormatText(
        QStringLiteral("\rIn addition, %d categories are imported along with these to-do items."),
        {CategoryCount});
  LblListInfo->setText(Info.replace(QLatin1Char('\r'), QLatin1Char('\n')));
  ShowResultPage();
}

void TFrmImport::SpdBtnBrowseClick() {
  const QString Path = TrimmedPath();
  QFileDialog OpenDlg(this, QStringLiteral("Import from..."));
  OpenDlg.setObjectName(QStringLiteral("OpenDlg"));
  OpenDlg.setAcceptMode(QFileDialog::AcceptOpen);
  OpenDlg.setFileMode(QFileDialog::ExistingFile);
  OpenDlg.setDefaultSuffix(QStringLiteral("tlm"));
  OpenDlg.setNameFilter(QStringLiteral("Tasklume format (*.tlm)"));
  const QString Folder = FolderPart(Path);
  OpenDlg.setDirectory(!Folder.isEmpty() && QFileInfo(Folder).isDir() ? Folder
                                                                      : MyDocumentsFolder());
  OpenDlg.selectFile(FileNamePart(Path));
  if (OpenDlg.exec() == QDialog::Accepted && !OpenDlg.selectedFiles().isEmpty())
    LblEdtPath->setText(OpenDlg.selectedFiles().constFirst());
}

void TFrmImport::BitBtnHelpClick() { ShowHelpTopic(QStringLiteral("::/import.htm")); }
