#include "forms/Form_Setting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>

#include "common/Dates.h"
#include "common/DesktopPicture.h"
#include "common/Forms.h"
#include "common/Globals.h"
#include "common/ListRenderer.h"
#include "common/Messages.h"
#include "common/Metrics.h"
#include "common/Pictures.h"
#include "common/Shell.h"
#include "common/StartUp.h"
#include "common/Text.h"
#include "forms/CategoryNames.h"
#include "forms/FormLayout.h"
#include "forms/Form_Input.h"
#include "forms/Form_ToDo.h"
#include "forms/ListPositionPreview.h"
#include "forms/SettingControls.h"
#include "model/ReminderSettings.h"

namespace {

constexpr int ClientWidth = 497;
constexpr int ClientHeight = 323;

const char* const HelpTopics[TFrmSetting::PageCount] = {
    "::/settings.htm#appearance", "::/settings.htm#listpos", "::/settings.htm#categ",
    "::/settings.htm#misc"};

// The tabs show the pictures of the tray menu's settings entries.
QIcon PageIcon(int Page) {
  constexpr int TrayPictures[TFrmSetting::PageCount] = {7, 9, 2, 8};
  return TrayMenuPicture(TrayPictures[Page]);
}

const QString DuplicateCategoryMessage =
    QStringLiteral("Category with the name \"%s\" already exists.");

QString RemindersPath() { return UserDir + TReminderSettings::FileName; }

// The spin's typed text counts even before the field loses the focus; Qt keeps it in range.
int SpinValue(QSpinBox* Spin) {
  Spin->interpretText();
  return Spin->value();
}

// Every item of category From goes to To, each one told to the list.
void MoveItemsToCategory(const QString& From, const QString& To) {
  for (int Index = 0; Index < ToDoList->Count(); ++Index) {
    if (ToDoList->Item(Index)->Category != From)
      continue;
    ToDoList->Item(Index)->Category = To;
    ToDoList->ItemChanged(Index);
  }
}

}  // namespace

TFrmSetting::TFrmSetting(QWidget* Parent)
    : QWidget(Parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("FrmSetting"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Settings"));
  setFixedSize(ClientWidth, ClientHeight);
  setFont(TahomaFont());

  PageCtrl = new QTabWidget(this);
  PageCtrl->setObjectName(QStringLiteral("PageCtrl"));
  PageCtrl->setGeometry(8, 8, ClientWidth - 16, 274);
  PageCtrl->addTab(CreateAppearancePage(), PageIcon(PageAppearance), QStringLiteral("Appearance"));
  PageCtrl->addTab(CreateListPositionPage(), PageIcon(PageListPosition),
                   QStringLiteral("List Position"));
  PageCtrl->addTab(CreateCategoriesPage(), PageIcon(PageCategories), QStringLiteral("Categories"));
  PageCtrl->addTab(CreateMiscellaneousPage(), PageIcon(PageMiscellaneous),
                   QStringLiteral("Miscellaneous"));
  CreateButtons();
  FormCreate();
  CenterOnScreen(this);
}

void TFrmSetting::CreateButtons() {
  BitBtnHelp =
      AddDialogButton(this, QStringLiteral("BitBtnHelp"), QStringLiteral("Help"), {8, 290, 75, 25});
  BitBtnApply = AddDialogButton(this, QStringLiteral("BitBtnApply"), QStringLiteral("Apply"),
                                {248, 290, 75, 25});
  BitBtnOK =
      AddDialogButton(this, QStringLiteral("BitBtnOK"), QStringLiteral("OK"), {330, 290, 75, 25});
  BitBtnCancel = AddDialogButton(this, QStringLiteral("BitBtnCancel"), QStringLiteral("Cancel"),
                                 {412, 290, 75, 25});
  BitBtnHelp->setIcon(ToolbarPicture(TToolbarPicture::Help));
  BitBtnApply->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
  BitBtnOK->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
  BitBtnCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
  connect(BitBtnHelp, &QPushButton::clicked, this, &TFrmSetting::BitBtnHelpClick);
  // OK goes on after Apply's click, which therefore tells its own failure.
  ConnectGuarded(BitBtnApply, &QPushButton::clicked, this, &TFrmSetting::BitBtnApplyClick);
  connect(BitBtnOK, &QPushButton::clicked, this, &TFrmSetting::BitBtnOKClick);
  connect(BitBtnCancel, &QPushButton::clicked, this, &TFrmSetting::BitBtnCancelClick);
}

void TFrmSetting::FormCreate() {
  FollowControls();
  // Whoever changed the categories: this window, a command, an import, another program.
  connect(Settings.get(), &TSettings::PropertyChanged, this, [this](const QString& Name) {
    if (Name == QLatin1String("Categories"))
      SendFormMessage(this, WM_CATEGCHANGED, 0);
  });
  ShpBorderColor->SetColor(Settings->BorderColor());
  ShpBkColor->SetColor(Settings->BkColor());
  ShpHighlightColor->SetColor(Settings->HighlightColor());
  LblTitle->SetFont(Settings->TitleFont());
  LblItem->SetFont(Settings->ItemFont());
  LblExtra->SetFont(Settings->ExtraFont());
  SpinBorderWidth->setValue(Settings->BorderWidth());
  SpinListWidth->setValue(Settings->ListWidth());
  SpinLineSpace->setValue(Settings->LineSpace());
  SpinItemSpace->setValue(Settings->ItemSpace());
  SpinTransparency->setValue(Settings->Transparency());
  ChkExtraInfo->setChecked(Settings->DisplayExtraInfo());
  PanelList->move(RoundHalfEven(PanelScreen->width() * Settings->X()),
                  RoundHalfEven(PanelScreen->height() * Settings->Y()));
  LstBxCategModel->SetCount(Settings->Categories().size());
  ChkAutoHighlight->setChecked(Settings->AutoHighlight());
  SpinDueDays->setValue(Settings->DueDays());
  ChkAddToFront->setChecked(Settings->AddToFront());
  ChkDisplayList->setChecked(Settings->DisplayList());
  CmbDateFormat->setEditText(DateFormatInUse());
  ChkAutoRun->setChecked(IsAutoRunOn());
  const TReminderSettings Reminders = TReminderSettings::Load(RemindersPath());
  ChkReminders->setChecked(Reminders.Enabled);
  TimeEdtReminders->setTime(Reminders.TimeOfDay);
  // The boxes were set above without a question; only a user's clearing asks from now on.
  connect(ChkDisplayList, &QCheckBox::clicked, this, &TFrmSetting::ChkDisplayListClick);
  connect(ChkAutoRun, &QCheckBox::clicked, this, &TFrmSetting::ChkAutoRunClick);
}

void TFrmSetting::ShowPage(int Index) {
  PageCtrl->setCurrentIndex(Index);
  show();
}

// The preview, the date example and the controls that depend on others follow every control
// and every piece of data they show, as it changes.
void TFrmSetting::FollowControls() {
  const auto Update = [this] { UpdateControls(); };
  for (QSpinBox* Spin : {SpinBorderWidth, SpinListWidth, SpinLineSpace, SpinItemSpace})
    connect(Spin, &QSpinBox::valueChanged, this, Update);
  for (QCheckBox* Check : {ChkExtraInfo, ChkAutoHighlight, ChkReminders})
    connect(Check, &QCheckBox::toggled, this, Update);
  for (TColorShape* Shape : {ShpBorderColor, ShpBkColor})
    connect(Shape, &TColorShape::ColorChanged, this, Update);
  for (TFontLabel* Label : {LblTitle, LblItem, LblExtra})
    connect(Label, &TFontLabel::FontChanged, this, Update);
  connect(CmbDateFormat, &QComboBox::currentTextChanged, this, Update);
  connect(LstBxCateg->selectionModel(), &QItemSelectionModel::selectionChanged, this, Update);
  connect(LstBxCategModel, &QAbstractItemModel::modelReset, this, Update);
  // The preview's panel is as tall as the list it shows.
  connect(ToDoList.get(), &TToDoList::Changed, this, Update);
  connect(Settings.get(), &TSettings::PropertyChanged, this, Update);
}

void TFrmSetting::UpdateControls() {
  // The panel as the screen shows it: at device pixels, on the screen's device pixels.
  const QSize Screen = ScreenSize();
  const qreal Scale = PanelScale();
  const int ListHeight = MeasureListHeight(
      LblTitle->Font(), LblItem->Font(), LblExtra->Font(), SpinBorderWidth->value(),
      SpinItemSpace->value(), SpinLineSpace->value(), ChkExtraInfo->isChecked(), Scale);
  const int ListWidth = RoundHalfEven(SpinListWidth->value() * Scale);
  PanelList->resize(RoundHalfEven(double(ListWidth) / Screen.width() * PanelScreen->width()),
                    RoundHalfEven(double(ListHeight) / Screen.height() * PanelScreen->height()));
  const bool HasSelection = SelectedCategory() >= 0;
  BtnRen->setEnabled(HasSelection);
  BtnDel->setEnabled(HasSelection);
  SpinDueDays->setEnabled(ChkAutoHighlight->isChecked());
  TimeEdtReminders->setEnabled(ChkReminders->isChecked());
  // Each font is previewed on the colour it is drawn on in the list.
  LblTitle->SetBackground(ShpBorderColor->Color());
  LblItem->SetBackground(ShpBkColor->Color());
  LblExtra->SetBackground(ShpBkColor->Color());
  const QString Pattern = CmbDateFormat->currentText();
  LblDateEg->setText(
      FormatText(QStringLiteral("Today is %s,\rYesterday is %s."),
                 {FormatDayWith(LastDay, Pattern), FormatDayWith(LastDay - 1, Pattern)})
          .replace(QLatin1Char('\r'), QLatin1Char('\n')));
}

void TFrmSetting::ChooseColor(TColorShape* Shape) {
  TColor Color = Shape->Color();
  if (ChooseColorValue(this, Color))
    Shape->SetColor(Color);
}

void TFrmSetting::ChooseFont(TFontLabel* Label) {
  TFont Font = Label->Font();
  if (ChooseFontWithEffects(this, Font))
    Label->SetFont(Font);
}

int TFrmSetting::SelectedCategory() const {
  const QModelIndexList Selected = LstBxCateg->selectionModel()->selectedIndexes();
  return Selected.isEmpty() ? -1 : Selected.first().row();
}

void TFrmSetting::BtnAddClick() {
  QString Name;
  if (!InputName(QStringLiteral("Add a Category"),
                 QStringLiteral("Enter a name for the new category"), Name))
    return;
  QStringList Names = Settings->Categories();
  if (FindCategoryName(Names, Name) >= 0) {
    ShowError(DuplicateCategoryMessage, {Name});
    return;
  }
  Names.append(Name);
  Settings->SetCategories(Names);
}

void TFrmSetting::BtnRenClick() {
  const int Index = SelectedCategory();
  if (Index < 0)
    return;
  QStringList Names = Settings->Categories();
  const QString Old = Names.at(Index);
  QString New = Old;
  if (!InputName(QStringLiteral("Rename Category"),
                 QStringLiteral("Enter a new name for the category"), New) ||
      New.compare(Old, Qt::CaseInsensitive) == 0)
    return;
  if (FindCategoryName(Names, New) >= 0) {
    ShowError(DuplicateCategoryMessage, {New});
    return;
  }
  MoveItemsToCategory(Old, New);
  Names[Index] = New;
  Settings->SetCategories(Names);
  // The desktop keeps showing the category under its new name.
  if (Settings->CurCategory() == Old)
    Settings->SetCurCategory(New);
}

void TFrmSetting::BtnDelClick() {
  const int Index = SelectedCategory();
  if (Index < 0)
    return;
  QStringList Names = Settings->Categories();
  const QString Name = Names.at(Index);
  if (!AskConfirmation(
          QStringLiteral("Are you sure you want to delete the category \"%s\"?\r\r"
                         "Deleting a category will not delete the items in that category."),
          {Name}))
    return;
  MoveItemsToCategory(Name, QString());
  Names.removeAt(Index);
  Settings->SetCategories(Names);
  // A desktop showing a category that no longer exists would list nothing under its name.
  if (Settings->CurCategory() == Name)
    Settings->SetCurCategory(AllCategories);
}

void TFrmSetting::ChkDisplayListClick() {
  if (!ChkDisplayList->isChecked() &&
      !AskConfirmation(
          QStringLiteral("Are you sure you want to hide the to-do list from desktop?")))
    ChkDisplayList->setChecked(true);
}

void TFrmSetting::ChkAutoRunClick() {
  if (!ChkAutoRun->isChecked() &&
      !AskConfirmation(QStringLiteral("Are you sure you want to disable auto-run?")))
    ChkAutoRun->setChecked(true);
}

void TFrmSetting::BitBtnApplyClick() {
  Settings->SetBorderColor(ShpBorderColor->Color());
  Settings->SetBkColor(ShpBkColor->Color());
  Settings->SetHighlightColor(ShpHighlightColor->Color());
  Settings->SetTitleFont(LblTitle->Font());
  Settings->SetItemFont(LblItem->Font());
  Settings->SetExtraFont(LblExtra->Font());
  Settings->SetBorderWidth(SpinValue(SpinBorderWidth));
  Settings->SetListWidth(SpinValue(SpinListWidth));
  Settings->SetLineSpace(SpinValue(SpinLineSpace));
  Settings->SetItemSpace(SpinValue(SpinItemSpace));
  Settings->SetTransparency(SpinValue(SpinTransparency));
  Settings->SetDisplayExtraInfo(ChkExtraInfo->isChecked());
  Settings->SetX(double(PanelList->x()) / PanelScreen->width());
  Settings->SetY(double(PanelList->y()) / PanelScreen->height());
  Settings->SetAutoHighlight(ChkAutoHighlight->isChecked());
  Settings->SetDueDays(SpinValue(SpinDueDays));
  Settings->SetAddToFront(ChkAddToFront->isChecked());
  Settings->SetDisplayList(ChkDisplayList->isChecked());
  // Every step is tried, whatever failed before it, and every failure told in one box.
  QStringList Failures;
  m_SaveFailed = false;
  const auto Attempt = [this, &Failures](const std::function<void()>& Step) {
    try {
      Step();
    } catch (const std::exception& Failure) {
      Failures << QString::fromUtf8(Failure.what());
      m_SaveFailed = true;
    }
  };
  // A pattern left as shown is no choice: the regional one goes on following the system.
  Attempt([this] {
    if (CmbDateFormat->currentText() != DateFormatInUse())
      ChooseDateFormat(CmbDateFormat->currentText());
  });
  Attempt([this] { ChooseAutoRun(ChkAutoRun->isChecked()); });
  Attempt([] { Settings->Save(); });
  Attempt([this] { SaveReminders(); });
  if (!Failures.isEmpty())
    throw std::runtime_error(Failures.join(QStringLiteral("\r\r")).toStdString());
}

void TFrmSetting::SaveReminders() {
  // The time edit's typed text counts even before the field loses the focus.
  TimeEdtReminders->interpretText();
  TReminderSettings Reminders = TReminderSettings::Load(RemindersPath());
  Reminders.Enabled = ChkReminders->isChecked();
  Reminders.TimeOfDay = TimeEdtReminders->time();
  Reminders.Save(RemindersPath());
}

// A file that could not be saved keeps the window open with the choices it holds.
void TFrmSetting::BitBtnOKClick() {
  m_SaveFailed = false;
  ClickIfEnabled(BitBtnApply);
  if (!m_SaveFailed)
    close();
}

void TFrmSetting::BitBtnCancelClick() { close(); }

void TFrmSetting::BitBtnHelpClick() {
  ShowHelpTopic(QLatin1String(HelpTopics[PageCtrl->currentIndex()]));
}

void TFrmSetting::keyPressEvent(QKeyEvent* Event) {
  if (Event->key() == Qt::Key_F1)
    ClickIfEnabled(BitBtnHelp);
  else if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter)
    ClickIfEnabled(BitBtnOK);
  else if (Event->key() == Qt::Key_Escape)
    ClickIfEnabled(BitBtnCancel);
  else
    QWidget::keyPressEvent(Event);
}

bool TFrmSetting::event(QEvent* Event) {
  if (Event->type() == TFormMessage::EventType()) {
    const auto* Message = static_cast<TFormMessage*>(Event);
    if (Message->Message == WM_SETTINGSPAGE)
      WmSettingsPage(Message->WParam);
    else if (Message->Message == WM_CATEGCHANGED)
      WmCategChanged();
    return true;
  }
  return QWidget::event(Event);
}

void TFrmSetting::WmSettingsPage(int Index) {
  if (Index >= 0 && Index < PageCount)
    PageCtrl->setCurrentIndex(Index);
}

void TFrmSetting::WmCategChanged() { LstBxCategModel->SetCount(Settings->Categories().size()); }

void ShowSettings(int Page, bool SwitchPage) {
  if (ActivateOpenForm<TFrmSetting>(true, SwitchPage ? WM_SETTINGSPAGE : 0, Page))
    return;
  (new TFrmSetting)->ShowPage(Page);
}
