#include "forms/Form_Item.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>

#include "common/Forms.h"
#include "common/Globals.h"
#include "common/Messages.h"
#include "common/Pictures.h"
#include "common/Shell.h"
#include "common/Text.h"
#include "forms/CategoryNames.h"
#include "forms/FormLayout.h"

namespace {

// The picker's time of day never enters day numbers.
QDate DateOfDay(qint32 Day) { return DayZero.addDays(Day); }

qint32 DayOfDate(QDate Date) { return qint32(DayZero.daysTo(Date)); }

}  // namespace

TFrmItem::TFrmItem(QWidget* Parent) : QDialog(Parent, DialogWindowFlags) {
  setObjectName(QStringLiteral("FrmItem"));
  setFixedSize(295, 285);
  setFont(TahomaFont());

  LblEdtDescription = new QLineEdit(this);
  LblEdtDescription->setObjectName(QStringLiteral("LblEdtDescription"));
  LblEdtDescription->setGeometry(24, 32, 249, 21);
  AddEditLabel(LblEdtDescription, QStringLiteral("Type a brief description for your to-do item:"));

  CmbCateg = new QComboBox(this);
  CmbCateg->setObjectName(QStringLiteral("CmbCateg"));
  CmbCateg->setGeometry(24, 96, 137, 21);
  CmbCateg->setToolTip(
      QStringLiteral("If you want to choose a category not listed here,\n"
                     "click the \"Add a new category\" label to the right."));
  AddEditLabel(CmbCateg, QStringLiteral("Choose an category for this item:"))->setFixedWidth(249);
  LblAddCateg = AddLinkLabel(this, QStringLiteral("LblAddCateg"),
                             QStringLiteral("Add a new category"), [this] { LblAddCategClick(); });
  LblAddCateg->move(173, 99);

  ChkDeadline = new QCheckBox(QStringLiteral("Specify a deadline of this item"), this);
  ChkDeadline->setObjectName(QStringLiteral("ChkDeadline"));
  ChkDeadline->setGeometry(24, 144, 249, 17);

  DeadlinePicker = new QDateEdit(this);
  DeadlinePicker->setObjectName(QStringLiteral("DeadlinePicker"));
  DeadlinePicker->setGeometry(24, 168, 249, 21);
  DeadlinePicker->setDisplayFormat(QLocale::system().dateFormat(QLocale::LongFormat));
  DeadlinePicker->setCalendarPopup(true);
  DeadlinePicker->setToolTip(
      QStringLiteral("click the arrow on the right\nto pick a deadline from calendar"));

  ChkAlwaysHighlight = new QCheckBox(QStringLiteral("Highlight this item"), this);
  ChkAlwaysHighlight->setObjectName(QStringLiteral("ChkAlwaysHighlight"));
  ChkAlwaysHighlight->setGeometry(24, 208, 249, 17);

  BitBtnHelp = AddDialogButton(this, QStringLiteral("BitBtnHelp"), QStringLiteral("Help"),
                               {24, 248, 73, 25});
  BitBtnHelp->setIcon(ToolbarPicture(TToolbarPicture::Help));
  BitBtnOK =
      AddDialogButton(this, QStringLiteral("BitBtnOK"), QStringLiteral("OK"), {120, 248, 73, 25});
  BitBtnOK->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
  BitBtnOK->setDefault(true);
  BitBtn2 = AddDialogButton(this, QStringLiteral("BitBtn2"), QStringLiteral("Cancel"),
                            {200, 248, 73, 25});
  BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
  ConnectGuarded(BitBtnHelp, &QPushButton::clicked, this, &TFrmItem::BitBtnHelpClick);
  ConnectGuarded(BitBtnOK, &QPushButton::clicked, this, &TFrmItem::BitBtnOKClick);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
  // F1 from any control of the dialog, as the window previews its keys.
  auto* HelpKey = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(HelpKey, &QShortcut::activated, this, [this] { ClickIfEnabled(BitBtnHelp); });

  FormCreate();
  CenterOnScreen(this);
}

void TFrmItem::FormCreate() {
  connect(ChkDeadline, &QCheckBox::toggled, this, &TFrmItem::UpdateControls);
  FillCategories();
}

void TFrmItem::FillCategories() {
  CmbCateg->clear();
  CmbCateg->addItem(NoCategoryCaption);
  CmbCateg->addItems(Settings->Categories());
}

void TFrmItem::SelectCategory(const QString& Name) {
  // Entry 0 is "(none)", taken also for a name that is not among the categories.
  const int Index = Name.isEmpty() ? -1 : FindCategoryName(Settings->Categories(), Name);
  CmbCateg->setCurrentIndex(Index + 1);
}

void TFrmItem::LoadItem(const TToDoItem& Item) {
  LblEdtDescription->setText(Item.Description);
  // The dialog opens on the description; typing replaces it, as in any text field entered.
  LblEdtDescription->selectAll();
  SelectCategory(Item.Category);
  const bool HasDeadline = Item.Deadline > 0;
  ChkDeadline->setChecked(HasDeadline);
  DeadlinePicker->setDate(DateOfDay(HasDeadline ? Item.Deadline : LastDay));
  ChkAlwaysHighlight->setChecked(Item.Highlight);
  UpdateControls();
}

void TFrmItem::StoreItem(TToDoItem& Item) const {
  Item.Description = TrimText(LblEdtDescription->text());
  Item.Category = CategoryFromCaption(CmbCateg->currentText());
  Item.Deadline = ChkDeadline->isChecked() ? DayOfDate(DeadlinePicker->date()) : -1;
  Item.Highlight = ChkAlwaysHighlight->isChecked();
}

void TFrmItem::UpdateControls() { DeadlinePicker->setEnabled(ChkDeadline->isChecked()); }

void TFrmItem::BitBtnOKClick() {
  if (TrimText(LblEdtDescription->text()).isEmpty()) {
    ShowError(QStringLiteral("Please enter a description for this to-do item."));
    return;
  }
  accept();
}

void TFrmItem::LblAddCategClick() {
  const QString Name = AskNewCategory();
  if (Name.isEmpty())
    return;
  // Rebuilt from the settings, so "(none)" stays first whatever was added.
  FillCategories();
  SelectCategory(Name);
}

void TFrmItem::BitBtnHelpClick() { ShowHelpTopic(QStringLiteral("::/itemdlg.htm")); }

bool EditToDoItem(TToDoItem* Item, const QString& Caption) {
  TFrmItem Form;
  Form.setWindowTitle(Caption);
  Form.LoadItem(*Item);
  if (Form.exec() != QDialog::Accepted)
    return false;
  Form.StoreItem(*Item);
  return true;
}
