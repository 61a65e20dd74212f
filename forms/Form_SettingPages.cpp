// The four pages of the settings window and their controls.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <algorithm>

#include "common/Messages.h"
#include "forms/FormLayout.h"
#include "forms/Form_Setting.h"
#include "forms/ListPositionPreview.h"
#include "forms/SettingControls.h"

namespace {

// Hints are written with "\r" for a line break, as the other windows' messages are.
QString Hint(const char* Text) {
  return QString::fromUtf8(Text).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

QLabel* AddText(QWidget* Page, const QString& Text, const QRect& Geometry) {
  auto* Label = new QLabel(Text, Page);
  Label->setGeometry(Geometry);
  Label->setWordWrap(true);
  return Label;
}

QCheckBox* AddCheckBox(QWidget* Page, const QString& ObjectName, const QString& Caption,
                       const QRect& Geometry) {
  auto* Box = new QCheckBox(Caption, Page);
  Box->setObjectName(ObjectName);
  Box->setGeometry(Geometry);
  return Box;
}

const char* const DateFormats[] = {"mmm dd",      "dd mmm",     "mm/dd/yy",  "dd/mm/yy",
                                   "mm/dd/yyyy",  "dd/mm/yyyy", "mmm dd yy", "dd mmm yy",
                                   "mmm dd yyyy", "dd mmm yyyy"};

}  // namespace

QLabel* TFrmSetting::AddColorChoice(QWidget* Page, TColorShape*& Shape, const QString& Name,
                                    const QString& Caption, int Top, const QString& HintText) {
  AddText(Page, Caption, {12, Top + 2, 120, 16});
  Shape = new TColorShape(Page);
  Shape->setObjectName(QStringLiteral("Shp") + Name);
  Shape->setGeometry(144, Top, 65, 20);
  TColorShape* Target = Shape;
  // Transparent and exactly over the swatch, so that a click on the swatch reaches it.
  QLabel* Label = AddClickLabel(Page, QStringLiteral("Lbl") + Name, QString(),
                                [this, Target] { ChooseColor(Target); });
  Label->setGeometry(Shape->geometry());
  Label->setToolTip(HintText);
  return Label;
}

QSpinBox* TFrmSetting::AddSpin(QWidget* Page, const QString& ObjectName, const QString& Caption,
                               int Top, int Minimum, int Maximum, const QString& HintText) {
  AddText(Page, Caption, {12, Top + 2, 130, 16});
  auto* Spin = new QSpinBox(Page);
  Spin->setObjectName(ObjectName);
  Spin->setGeometry(144, Top, 65, 21);
  Spin->setRange(Minimum, Maximum);
  Spin->setToolTip(HintText);
  return Spin;
}

TFontLabel* TFrmSetting::AddFontChoice(QWidget* Page, const QString& ObjectName,
                                       const QString& Caption, int Top, const QString& HintText) {
  AddText(Page, Caption, {12, Top + 9, 40, 16});
  auto* Label = new TFontLabel(Page);
  Label->setObjectName(ObjectName);
  Label->setGeometry(52, Top, 153, 33);
  Label->setToolTip(HintText);
  connect(Label, &TFontLabel::Clicked, this, [this, Label] { ChooseFont(Label); });
  return Label;
}

QWidget* TFrmSetting::CreateAppearancePage() {
  auto* Page = new QWidget;
  Page->setObjectName(QStringLiteral("TabAppearance"));
  auto* Colors = new QGroupBox(QStringLiteral("Colors"), Page);
  Colors->setGeometry(8, 6, 222, 98);
  LblBorderColor = AddColorChoice(Colors, ShpBorderColor, QStringLiteral("BorderColor"),
                                  QStringLiteral("Border color"), 20,
                                  Hint("click to choose a color\rfor to-do list border"));
  LblBkColor = AddColorChoice(Colors, ShpBkColor, QStringLiteral("BkColor"),
                              QStringLiteral("Background color"), 45,
                              Hint("click to choose a color\rfor to-do list background"));
  LblHighlightColor = AddColorChoice(Colors, ShpHighlightColor, QStringLiteral("HighlightColor"),
                                     QStringLiteral("Highlight color"), 70,
                                     Hint("click to choose a color\rfor highlighted items"));

  auto* Sizes = new QGroupBox(QStringLiteral("Sizes"), Page);
  Sizes->setGeometry(8, 110, 222, 132);
  SpinBorderWidth =
      AddSpin(Sizes, QStringLiteral("SpinBorderWidth"), QStringLiteral("Border width"), 18, 0, 20,
              Hint("set the width of to-do list border"));
  SpinListWidth =
      AddSpin(Sizes, QStringLiteral("SpinListWidth"), QStringLiteral("To-do list width"), 40, 100,
              1000, Hint("set the width of to-do list"));
  SpinItemSpace = AddSpin(Sizes, QStringLiteral("SpinItemSpace"), QStringLiteral("Item space"), 62,
                          1, 50, Hint("set the distance between to-do items"));
  SpinLineSpace = AddSpin(Sizes, QStringLiteral("SpinLineSpace"), QStringLiteral("Line space"), 84,
                          1, 50, Hint("set the distance between lines within a to-do item"));
  SpinTransparency = AddSpin(
      Sizes, QStringLiteral("SpinTransparency"), QStringLiteral("Transparency"), 106, 0, 100,
      Hint("set the transparency of to-do list on desktop:\r100 - list is not transparent\r"
           "0 - list is completely transparent (invisible)"));

  auto* Fonts = new QGroupBox(QStringLiteral("Fonts"), Page);
  Fonts->setGeometry(238, 6, 228, 150);
  LblTitle =
      AddFontChoice(Fonts, QStringLiteral("LblTitle"), QStringLiteral("Title"), 20,
                    Hint("click to choose a font, size, color, and effect\rfor to-do list title"));
  LblItem = AddFontChoice(Fonts, QStringLiteral("LblItem"), QStringLiteral("Item"), 62,
                          Hint("click to choose a font, size, color, and effect\rfor to-do items"));
  LblExtra = AddFontChoice(
      Fonts, QStringLiteral("LblExtra"), QStringLiteral("Extra"), 104,
      Hint(
          "click to choose a font, size, color, and effect\rfor extra information of to-do items"));

  ChkExtraInfo = AddCheckBox(Page, QStringLiteral("ChkExtraInfo"),
                             QStringLiteral("Display extra information"), {246, 166, 220, 20});
  ChkExtraInfo->setToolTip(Hint(
      "extra information includes:\rcategory, date created or edited, deadline and days left"));
  return Page;
}

QWidget* TFrmSetting::CreateListPositionPage() {
  auto* Page = new QWidget;
  Page->setObjectName(QStringLiteral("TabListPosition"));
  PanelScreen = new TListPositionPreview(Page);
  const QSize Room = TListPositionPreview::Room;
  PanelScreen->move(8 + (Room.width() - PanelScreen->width()) / 2,
                    12 + (Room.height() - PanelScreen->height()) / 2);
  PanelList = PanelScreen->PanelList;
  AddText(
      Page,
      QStringLiteral("- Assume the dark blue area on the left is your desktop screen.\n\n"
                     "- The light blue rectangle on it represents the to-do list.\n\n"
                     "- Drag the light blue rectangle to a new position, or click the dark blue "
                     "area to set a new position.\n\n"
                     "- Please fine-tune it until you find it OK."),
      {290, 12, 176, 201})
      ->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return Page;
}

QWidget* TFrmSetting::CreateCategoriesPage() {
  auto* Page = new QWidget;
  Page->setObjectName(QStringLiteral("TabCategories"));
  QLabel* Lines = AddText(
      Page,
      QStringLiteral("- Add, rename, or delete categories by clicking corresponding buttons.<br>"
                     "<b>- Operations done here cannot be undone, even if you click the Cancel "
                     "button.</b><br>- Deleting a category will not delete the items in that "
                     "category."),
      {8, 8, 458, 58});
  Lines->setTextFormat(Qt::RichText);
  Lines->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  LstBxCateg = new QListView(Page);
  LstBxCateg->setObjectName(QStringLiteral("LstBxCateg"));
  LstBxCateg->setGeometry(8, 72, 370, 168);
  // Three columns, filled top to bottom, as a multi-column list box shows its entries.
  LstBxCateg->setFlow(QListView::TopToBottom);
  LstBxCateg->setWrapping(true);
  LstBxCateg->setResizeMode(QListView::Adjust);
  LstBxCateg->setUniformItemSizes(true);
  LstBxCateg->setGridSize({(370 - 4) / 3, LstBxCateg->fontMetrics().height() + 2});
  LstBxCateg->setEditTriggers(QAbstractItemView::NoEditTriggers);
  LstBxCategModel = new TCategoryListModel(LstBxCateg);
  LstBxCateg->setModel(LstBxCategModel);

  BtnAdd =
      AddDialogButton(Page, QStringLiteral("BtnAdd"), QStringLiteral("Add"), {390, 72, 75, 25});
  BtnRen =
      AddDialogButton(Page, QStringLiteral("BtnRen"), QStringLiteral("Rename"), {390, 104, 75, 25});
  BtnDel =
      AddDialogButton(Page, QStringLiteral("BtnDel"), QStringLiteral("Delete"), {390, 136, 75, 25});
  connect(BtnAdd, &QPushButton::clicked, this, &TFrmSetting::BtnAddClick);
  connect(BtnRen, &QPushButton::clicked, this, &TFrmSetting::BtnRenClick);
  connect(BtnDel, &QPushButton::clicked, this, &TFrmSetting::BtnDelClick);
  return Page;
}

QWidget* TFrmSetting::CreateMiscellaneousPage() {
  auto* Page = new QWidget;
  Page->setObjectName(QStringLiteral("TabMiscellaneous"));
  ChkAutoHighlight =
      AddCheckBox(Page, QStringLiteral("ChkAutoHighlight"),
                  QStringLiteral("Automatically highlight items due in "), {12, 14, 10, 20});
  ChkAutoHighlight->adjustSize();
  SpinDueDays = new QSpinBox(Page);
  SpinDueDays->setObjectName(QStringLiteral("SpinDueDays"));
  SpinDueDays->setRange(0, 30);
  SpinDueDays->setGeometry(ChkAutoHighlight->geometry().right() + 4, 13,
                           std::max(50, SpinDueDays->sizeHint().width()), 21);
  AddText(Page, QStringLiteral("days"), {SpinDueDays->geometry().right() + 6, 16, 40, 16});
  ChkAddToFront =
      AddCheckBox(Page, QStringLiteral("ChkAddToFront"),
                  QStringLiteral("Add new item to the front of the to-do list"), {12, 44, 440, 20});
  ChkDisplayList = AddCheckBox(Page, QStringLiteral("ChkDisplayList"),
                               QStringLiteral("Display to-do list on desktop"), {12, 70, 440, 20});

  AddText(Page, QStringLiteral("Choose a date format:"), {12, 102, 180, 16});
  CmbDateFormat = new QComboBox(Page);
  CmbDateFormat->setObjectName(QStringLiteral("CmbDateFormat"));
  CmbDateFormat->setEditable(true);
  CmbDateFormat->setInsertPolicy(QComboBox::NoInsert);
  CmbDateFormat->setGeometry(12, 120, 180, 22);
  for (const char* Format : DateFormats)
    CmbDateFormat->addItem(QString::fromUtf8(Format));
  CmbDateFormat->setToolTip(
      Hint("Choose a date format and see the example for today and yesterday below.\r"
           "You may also type your own format,\rfor more information click the Help button."));
  AddText(Page, QStringLiteral("Example:"), {212, 102, 200, 16});
  LblDateEg = AddText(Page, QString(), {212, 120, 254, 40});
  LblDateEg->setObjectName(QStringLiteral("LblDateEg"));
  LblDateEg->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  auto* Line = new QFrame(Page);
  Line->setFrameShape(QFrame::HLine);
  Line->setFrameShadow(QFrame::Sunken);
  Line->setGeometry(12, 170, 454, 2);
  ChkAutoRun =
      AddCheckBox(Page, QStringLiteral("ChkAutoRun"),
                  QStringLiteral("Automatically run this program on start-up"), {12, 182, 440, 20});
  AddRemindersRow(Page, 208);
  return Page;
}

void TFrmSetting::AddRemindersRow(QWidget* Page, int Top) {
  // Worded and laid out as the highlight row at the top: a box, then its value beside it.
  ChkReminders = AddCheckBox(Page, QStringLiteral("ChkReminders"),
                             QStringLiteral("Remind me of items due today or overdue, daily at "),
                             {12, Top, 10, 20});
  ChkReminders->adjustSize();
  ChkReminders->setToolTip(
      Hint("a desktop notice for each such item, once a day:\r"
           "at start-up, at the change of day and at the time chosen here"));
  TimeEdtReminders = new QTimeEdit(Page);
  TimeEdtReminders->setObjectName(QStringLiteral("TimeEdtReminders"));
  TimeEdtReminders->setDisplayFormat(QStringLiteral("HH:mm"));
  // As wide as the style needs for its text and buttons, which in some styles and languages
  // is more than the other windows' fixed widths.
  TimeEdtReminders->setGeometry(ChkReminders->geometry().right() + 4, Top - 1,
                                std::max(64, TimeEdtReminders->sizeHint().width()), 21);
}
