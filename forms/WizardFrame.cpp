#include "forms/WizardFrame.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>

#include "common/Forms.h"
#include "common/Messages.h"
#include "common/Pictures.h"
#include "common/Text.h"
#include "forms/FormLayout.h"

namespace {

constexpr int ClientWidth = 413;
constexpr int ClientHeight = 290;
constexpr int ButtonTop = ClientHeight - 35;

}  // namespace

TWizardFrame::TWizardFrame(const QString& ObjectName, const QString& Caption, QWidget* Parent)
    : QDialog(Parent, DialogWindowFlags) {
  setObjectName(ObjectName);
  setWindowTitle(Caption);
  setFixedSize(ClientWidth, ClientHeight);
  setFont(TahomaFont());

  PageCtrl = new QStackedWidget(this);
  PageCtrl->setObjectName(QStringLiteral("PageCtrl"));
  PageCtrl->setGeometry(0, 0, ClientWidth, ButtonTop - 12);
  auto* Line = new QFrame(this);
  Line->setFrameShape(QFrame::HLine);
  Line->setFrameShadow(QFrame::Sunken);
  Line->setGeometry(8, ButtonTop - 10, ClientWidth - 16, 2);

  BitBtnHelp = AddDialogButton(this, QStringLiteral("BitBtnHelp"), QStringLiteral("Help"),
                               {8, ButtonTop, 75, 25});
  BitBtnPrev = AddDialogButton(this, QStringLiteral("BitBtnPrev"), QStringLiteral("Previous"),
                               {168, ButtonTop, 75, 25});
  BitBtnNext = AddDialogButton(this, QStringLiteral("BitBtnNext"), QStringLiteral("Next"),
                               {248, ButtonTop, 75, 25});
  BitBtnCancel = AddDialogButton(this, QStringLiteral("BitBtnCancel"), QStringLiteral("Cancel"),
                                 {330, ButtonTop, 75, 25});
  BitBtnFinish = AddDialogButton(this, QStringLiteral("BitBtnFinish"), QStringLiteral("Finish"),
                                 BitBtnCancel->geometry());
  BitBtnHelp->setIcon(ToolbarPicture(TToolbarPicture::Help));
  BitBtnPrev->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
  BitBtnNext->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
  BitBtnCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
  BitBtnFinish->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
  BitBtnPrev->hide();
  BitBtnFinish->hide();
  BitBtnNext->setDefault(true);
  ConnectGuarded(BitBtnHelp, &QPushButton::clicked, this, &TWizardFrame::BitBtnHelpClick);
  ConnectGuarded(BitBtnPrev, &QPushButton::clicked, this, &TWizardFrame::BitBtnPrevClick);
  ConnectGuarded(BitBtnNext, &QPushButton::clicked, this, &TWizardFrame::BitBtnNextClick);
  connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(BitBtnFinish, &QPushButton::clicked, this, &QDialog::accept);
  CenterOnScreen(this);
}

QWidget* TWizardFrame::AddPage(const QString& Heading) {
  auto* Page = new QWidget;
  auto* Title = new QLabel(Heading, Page);
  QFont Bold = font();
  Bold.setBold(true);
  Title->setFont(Bold);
  Title->setGeometry(16, 16, PageWidth - 32, 18);
  PageCtrl->addWidget(Page);
  return Page;
}

QLabel* TWizardFrame::AddText(QWidget* Page, const QString& Text, int Top) {
  auto* Label = new QLabel(Text, Page);
  Label->setWordWrap(true);
  Label->setGeometry(16, Top, PageWidth - 32, 32);
  Label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return Label;
}

QWidget* TWizardFrame::AddPathPage(const QString& Heading, const QString& Label) {
  QWidget* Page = AddPage(Heading);
  LblEdtPath = new QLineEdit(Page);
  LblEdtPath->setObjectName(QStringLiteral("LblEdtPath"));
  LblEdtPath->setGeometry(16, TextTop + 24, PageWidth - 32, 21);
  LblEdtPath->setToolTip(
      QStringLiteral("type a full path\nor click the button below to browse for one"));
  AddEditLabel(LblEdtPath, Label);
  SpdBtnBrowse = AddDialogButton(Page, QStringLiteral("SpdBtnBrowse"), QStringLiteral("Browse"),
                                 {16, TextTop + 56, 75, 25});
  SpdBtnBrowse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  ConnectGuarded(SpdBtnBrowse, &QPushButton::clicked, this, &TWizardFrame::SpdBtnBrowseClick);
  return Page;
}

QString TWizardFrame::TrimmedPath() {
  LblEdtPath->setText(TrimText(LblEdtPath->text()));
  return LblEdtPath->text();
}

void TWizardFrame::ShowResultPage() {
  BitBtnPrev->hide();
  BitBtnNext->hide();
  BitBtnFinish->show();
  BitBtnFinish->setDefault(true);
  PageCtrl->setCurrentIndex(2);
}

void TWizardFrame::BitBtnPrevClick() {
  PageCtrl->setCurrentIndex(PageCtrl->currentIndex() - 1);
  if (PageCtrl->currentIndex() == 0)
    BitBtnPrev->hide();
}

void TWizardFrame::keyPressEvent(QKeyEvent* Event) {
  if (Event->key() == Qt::Key_F1)
    ClickIfEnabled(BitBtnHelp);
  else
    QDialog::keyPressEvent(Event);
}

QString FolderPart(const QString& Path) {
  return Path.left(Path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString FileNamePart(const QString& Path) {
  return Path.mid(Path.lastIndexOf(QLatin1Char('/')) + 1);
}
