#include "forms/Form_Export.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <stdexcept>

#include "common/BitmapFile.h"
#include "common/Dates.h"
#include "common/Globals.h"
#include "common/ListRenderer.h"
#include "common/Messages.h"
#include "common/Shell.h"
#include "common/Text.h"
#include "forms/FormLayout.h"
#include "model/AtomicFile.h"

namespace {

struct TFormatChoice {
  const char* Suffix;
  const char* Filter;
};
// By export format: the save dialog's default extension and filter.
const TFormatChoice FormatChoices[] = {
    {"bmp", "Bitmaps (*.bmp)"}, {"txt", "Text files (*.txt)"}, {"tlm", "Tasklume format (*.tlm)"}};

const QString DefaultFileName = QStringLiteral("my to-do list");

// A file name typed without an extension gets the format's; a leading dot starts no extension.
QString WithExtension(const QString& Path, const TFormatChoice& Choice) {
  const QString Name = FileNamePart(Path);
  if (Name.isEmpty() || Name.lastIndexOf(QLatin1Char('.')) > 0)
    return Path;
  return Path + QLatin1Char('.') + QLatin1String(Choice.Suffix);
}

QString DayOrNothing(qint32 Day) { return Day > 0 ? FormatDay(Day) : QString(); }

void WriteExportFile(const QString& Path, const QByteArray& Data) {
  QString ErrorText;
  if (!WriteFileAtomically(Path, Data, ErrorText))
    throw std::runtime_error(
        FormatText(QStringLiteral("Cannot create file \"%s\". %s"), {Path, ErrorText})
            .toStdString());
}

// The user's own data and desktop picture: an export over one of them would destroy it.
bool IsProgramFile(const QString& Path) {
  const QFileInfo Target(Path);
  const QString Picture = UserDir + QStringLiteral("tolistbk.bmp");
  // The picture's spare too: the next composition writes into it.
  for (const QString& OwnPath :
       {UserDir + QStringLiteral("list.cfg"), UserDir + QStringLiteral("pref.cfg"), Picture,
        SpareFileName(Picture)}) {
    const QFileInfo Own(OwnPath);
    if (Target.absoluteFilePath() == Own.absoluteFilePath() ||
        (Target.exists() && Target.canonicalFilePath() == Own.canonicalFilePath()))
      return true;
  }
  return false;
}

}  // namespace

QByteArray PlainTextExport() {
  QString Text;
  const QString LineEnd = QStringLiteral("\r\n");
  for (int Index = 0; Index < ToDoList->Count(); ++Index) {
    const TToDoItem& Item = *ToDoList->Item(Index);
    Text += FormatText(QStringLiteral("To-Do Item No.%d"), {Index + 1}) + LineEnd;
    Text += QStringLiteral("Description: ") + Item.Description + LineEnd;
    Text += QStringLiteral("Category: ") + Item.Category + LineEnd;
    Text += QStringLiteral("Created on: ") + FormatDay(Item.Created) + LineEnd;
    Text += QStringLiteral("Last edited on: ") + DayOrNothing(Item.Edited) + LineEnd;
    Text += QStringLiteral("Deadline: ") + DayOrNothing(Item.Deadline) + LineEnd;
    Text += LineEnd;
  }
  return Text.toUtf8();
}

TFrmExport::TFrmExport(QWidget* Parent)
    : TWizardFrame(QStringLiteral("FrmExport"), QStringLiteral("Export To-Do List Wizard"),
                   Parent) {
  CreateFormatPage();
  AddPathPage(QStringLiteral("Choose a location for the exported file"),
              QStringLiteral("Path to the exported file:"));
  CreateResultPage();
  PageCtrl->setCurrentIndex(0);
}

void TFrmExport::CreateFormatPage() {
  QWidget* Page = AddPage(QStringLiteral("Choose an output format"));
  AddText(Page,
          QStringLiteral("For uses in other applications (such as for printing, copying to a word "
                         "processor):"),
          TextTop);
  const auto AddChoice = [Page](const QString& ObjectName, const QString& Caption, int Top) {
    auto* Choice = new QRadioButton(Caption, Page);
    Choice->setObjectName(ObjectName);
    Choice->setGeometry(32, Top, 300, 20);
    return Choice;
  };
  RdBmp = AddChoice(QStringLiteral("RdBmp"), QStringLiteral("Bitmap"), TextTop + 34);
  RdTxt = AddChoice(QStringLiteral("RdTxt"), QStringLiteral("Plain text"), TextTop + 58);
  AddText(Page, QStringLiteral("For backup purpose (which can be imported again):"), TextTop + 96);
  RdFormat =
      AddChoice(QStringLiteral("RdFormat"), QStringLiteral("Tasklume format"), TextTop + 120);
  RdBmp->setChecked(true);
}

void TFrmExport::CreateResultPage() {
  QWidget* Page = AddPage(QStringLiteral("Your to-do list is exported successfully!"));
  LblFile = AddText(Page, QString(), TextTop);
  LblFile->setObjectName(QStringLiteral("LblFile"));
  auto* Folder = new QLabel(Page);
  Folder->setPixmap(style()->standardIcon(QStyle::SP_DirIcon).pixmap(16, 16));
  Folder->setGeometry(16, TextTop + 36, 16, 16);
  LblPath = AddLinkLabel(Page, QStringLiteral("LblPath"), QString(), [this] { LblPathClick(); });
  LblPath->setGeometry(38, TextTop + 36, PageWidth - 54, 16);
  LblPath->setToolTip(QStringLiteral("click to open the folder"));
  ChkOpen = new QCheckBox(QStringLiteral("Open the exported file when finished."), Page);
  ChkOpen->setObjectName(QStringLiteral("ChkOpen"));
  ChkOpen->setGeometry(16, TextTop + 76, PageWidth - 32, 20);
  ChkOpen->setChecked(true);
  ConnectGuarded(BitBtnFinish, &QPushButton::clicked, this, &TFrmExport::BitBtnFinishClick);
}

TFrmExport::TExportFormat TFrmExport::ExportFormat() const {
  if (RdBmp->isChecked())
    return efBitmap;
  return RdTxt->isChecked() ? efPlainText : efBackup;
}

void TFrmExport::WriteExport() {
  const QString Path = LblEdtPath->text();
  if (IsProgramFile(Path))
    throw std::runtime_error(
        FormatText(QStringLiteral("\"%s\" holds your own to-do list, settings or desktop picture. "
                                  "Please choose another file."),
                   {Path})
            .toStdString());
  switch (ExportFormat()) {
    case efBitmap: {
      QImage Panel;
      RenderList(Panel);
      WriteExportFile(Path, EncodeBitmapFile(Panel, 24));
      break;
    }
    case efPlainText:
      WriteExportFile(Path, PlainTextExport());
      break;
    case efBackup:
      ToDoList->SaveToFile(Path);
      break;
  }
}

void TFrmExport::BitBtnNextClick() {
  if (PageCtrl->currentIndex() == 0) {
    BitBtnPrev->show();
    // Every way forward offers the chosen format's file in the documents folder afresh.
    LblEdtPath->setText(WithExtension(MyDocumentsFolder() + QLatin1Char('/') + DefaultFileName,
                                      FormatChoices[ExportFormat()]));
    PageCtrl->setCurrentIndex(1);
    return;
  }
  LblEdtPath->setText(WithExtension(TrimmedPath(), FormatChoices[ExportFormat()]));
  const QString Path = LblEdtPath->text();
  const QString Folder = FolderPart(Path);
  if (Folder.isEmpty() || !QFileInfo(Folder).isDir()) {
    ShowError(QStringLiteral(
        "The path you specified is invalid.\r\rPlease enter or browse for another path."));
    return;
  }
  WriteExport();
  LblFile->setText(
      FormatText(QStringLiteral("File \"%s\" is successfully exported to:"), {FileNamePart(Path)}));
  LblPath->setText(Folder);
  ChkOpen->setVisible(ExportFormat() != efBackup);
  ShowResultPage();
}

void TFrmExport::SpdBtnBrowseClick() {
  const QString Path = TrimmedPath();
  const TFormatChoice& Choice = FormatChoices[ExportFormat()];
  QFileDialog SaveDlg(this, QStringLiteral("Export to..."));
  SaveDlg.setObjectName(QStringLiteral("SaveDlg"));
  SaveDlg.setAcceptMode(QFileDialog::AcceptSave);
  SaveDlg.setFileMode(QFileDialog::AnyFile);
  SaveDlg.setDefaultSuffix(QLatin1String(Choice.Suffix));
  SaveDlg.setNameFilter(QLatin1String(Choice.Filter));
  const QString Folder = FolderPart(Path);
  SaveDlg.setDirectory(!Folder.isEmpty() && QFileInfo(Folder).isDir() ? Folder
                                                                      : MyDocumentsFolder());
  const QString Name = FileNamePart(Path);
  SaveDlg.selectFile(Name.isEmpty() ? DefaultFileName : Name);
  if (SaveDlg.exec() == QDialog::Accepted && !SaveDlg.selectedFiles().isEmpty())
    LblEdtPath->setText(SaveDlg.selectedFiles().constFirst());
}

void TFrmExport::BitBtnFinishClick() {
  // The wizard may already be hidden by Finish's own closing, so ask the format, not the box.
  if (ExportFormat() != efBackup && ChkOpen->isChecked())
    OpenDocument(LblEdtPath->text());
}

void TFrmExport::LblPathClick() { OpenDocument(LblPath->text()); }

void TFrmExport::BitBtnHelpClick() { ShowHelpTopic(QStringLiteral("::/export.htm")); }
