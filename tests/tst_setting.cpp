#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>

#include "ManageFixture.h"
#include "common/Dates.h"
#include "common/Forms.h"
#include "common/Globals.h"
#include "common/ListRenderer.h"
#include "common/Metrics.h"
#include "common/StartUp.h"
#include "forms/Form_Input.h"
#include "forms/Form_Setting.h"
#include "forms/ListPositionPreview.h"
#include "forms/SettingControls.h"
#include "model/ReminderSettings.h"
#include "platform/AutoRun.h"
#include "support/FileSizeLimit.h"
#include "support/Files.h"

using namespace Qt::StringLiterals;

namespace {

// Clicks a button of the next message box and hands back its text.
void AnswerMessageBox(QMessageBox::StandardButton Which, QString* Text = nullptr) {
  WhenModalShows([Which, Text](QWidget* Modal) {
    auto* Box = qobject_cast<QMessageBox*>(Modal);
    QVERIFY(Box);
    if (Text)
      *Text = Box->text();
    Box->button(Which)->click();
  });
}

// Answers the name prompt with Text and OK; with Message, then answers the error box that
// follows and hands back its text.
void AnswerNamePrompt(const QString& Text, QString* Message = nullptr) {
  WhenModalShows([Text, Message](QWidget* Modal) {
    auto* Prompt = qobject_cast<TFrmInput*>(Modal);
    QVERIFY(Prompt);
    Prompt->LblEdtInput->setText(Text);
    if (Message)
      AnswerMessageBox(QMessageBox::Ok, Message);
    Prompt->BitBtnOK->click();
  });
}

// One control of the window, a value a user gives it, and the stored property Apply puts it in,
// read back from the files Apply saved.
struct TControlCase {
  const char* Control;
  QVariant Value;
  std::function<QVariant(const TSettings& Saved)> Stored;
};

TFont FontNamed(const QString& Name) {
  TFont Font = Settings->ItemFont();
  Font.Name = Name;
  return Font;
}

// Every control of the four pages that Apply takes; each value differs from the window's first
// one, and controls of one kind get values apart, so that no two can be swapped unseen. The
// categories act at once, without Apply, and have tests of their own.
const QList<TControlCase>& ControlCases() {
  using S = const TSettings&;
  static const QList<TControlCase> Cases{
      {"ShpBorderColor", 0x010203, [](S Saved) { return QVariant(Saved.BorderColor()); }},
      {"ShpBkColor", 0x040506, [](S Saved) { return QVariant(Saved.BkColor()); }},
      {"ShpHighlightColor", 0x070809, [](S Saved) { return QVariant(Saved.HighlightColor()); }},
      {"LblTitle", u"Title Face"_s, [](S Saved) { return QVariant(Saved.TitleFont().Name); }},
      {"LblItem", u"Item Face"_s, [](S Saved) { return QVariant(Saved.ItemFont().Name); }},
      {"LblExtra", u"Extra Face"_s, [](S Saved) { return QVariant(Saved.ExtraFont().Name); }},
      {"SpinBorderWidth", 7, [](S Saved) { return QVariant(Saved.BorderWidth()); }},
      {"SpinListWidth", 333, [](S Saved) { return QVariant(Saved.ListWidth()); }},
      {"SpinItemSpace", 11, [](S Saved) { return QVariant(Saved.ItemSpace()); }},
      {"SpinLineSpace", 5, [](S Saved) { return QVariant(Saved.LineSpace()); }},
      {"SpinTransparency", 37, [](S Saved) { return QVariant(Saved.Transparency()); }},
      {"ChkExtraInfo", false, [](S Saved) { return QVariant(Saved.DisplayExtraInfo()); }},
      {"PanelList", QPoint(40, 30),
       [](S Saved) { return QVariant(QPointF(Saved.X(), Saved.Y())); }},
      {"ChkAutoHighlight", false, [](S Saved) { return QVariant(Saved.AutoHighlight()); }},
      {"SpinDueDays", 13, [](S Saved) { return QVariant(Saved.DueDays()); }},
      {"ChkAddToFront", true, [](S Saved) { return QVariant(Saved.AddToFront()); }},
      {"ChkDisplayList", false, [](S Saved) { return QVariant(Saved.DisplayList()); }},
      {"CmbDateFormat", u"dd mmm"_s, [](S Saved) { return QVariant(Saved.DateFormat()); }},
      {"ChkAutoRun", false, [](S) { return QVariant(IsAutoRunOn()); }},
      {"ChkReminders", false,
       [](S) {
         return QVariant(TReminderSettings::Load(UserDir + TReminderSettings::FileName).Enabled);
       }},
      {"TimeEdtReminders", QTime(18, 45),
       [](S) {
         return QVariant(TReminderSettings::Load(UserDir + TReminderSettings::FileName).TimeOfDay);
       }},
  };
  return Cases;
}

// Puts Value into the control as its user would leave it.
void GiveControl(TFrmSetting& Form, QWidget* Control, const QVariant& Value) {
  if (auto* Shape = qobject_cast<TColorShape*>(Control))
    Shape->SetColor(Value.toInt());
  else if (auto* Font = qobject_cast<TFontLabel*>(Control))
    Font->SetFont(FontNamed(Value.toString()));
  else if (auto* Spin = qobject_cast<QSpinBox*>(Control))
    Spin->setValue(Value.toInt());
  else if (auto* Check = qobject_cast<QCheckBox*>(Control))
    Check->setChecked(Value.toBool());
  else if (auto* Combo = qobject_cast<QComboBox*>(Control))
    Combo->setEditText(Value.toString());
  else if (auto* Time = qobject_cast<QTimeEdit*>(Control))
    Time->setTime(Value.toTime());
  else if (Control == Form.PanelList)
    Control->move(Value.toPoint());
  else
    QFAIL(Control->metaObject()->className());
}

// A position is stored as fractions of the preview; compared in the preview's pixels.
QVariant Comparable(TFrmSetting& Form, const QVariant& Stored) {
  if (Stored.typeId() != QMetaType::QPointF)
    return Stored;
  const QPointF Fractions = Stored.toPointF();
  return QPoint(qRound(Fractions.x() * Form.PanelScreen->width()),
                qRound(Fractions.y() * Form.PanelScreen->height()));
}

}  // namespace

class TestSetting : public QObject {
  Q_OBJECT

  std::unique_ptr<TManageFixture> m_Fixture;
  QPointer<TFrmSetting> m_Form;

  TFrmSetting* Open(int Page = TFrmSetting::PageAppearance) {
    m_Form = new TFrmSetting;
    m_Form->ShowPage(Page);
    if (!QTest::qWaitForWindowExposed(m_Form.data()))
      return nullptr;
    TManageFixture::RunUntilIdle();
    return m_Form.data();
  }

  void SelectCategory(int Row) {
    m_Form->LstBxCateg->setCurrentIndex(m_Form->LstBxCategModel->index(Row));
  }

private slots:
  void init() { m_Fixture = std::make_unique<TManageFixture>(); }
  void cleanup() {
    delete m_Form.data();
    m_Fixture.reset();
  }

  void previewStartsAtTheStoredPosition() {
    Settings->SetX(0.630597);
    Settings->SetY(0.074627);
    TFrmSetting* Form = Open(TFrmSetting::PageListPosition);
    QCOMPARE(Form->PanelList->pos(), QPoint(169, 15));
    QCOMPARE(ScreenSize(), QSize(1024, 768));
    Form->SpinListWidth->setValue(300);
    TManageFixture::RunUntilIdle();
    QCOMPARE(Form->PanelList->width(), 79);
    Form->SpinListWidth->setValue(270);
    TManageFixture::RunUntilIdle();
    QCOMPARE(Form->PanelList->width(), 71);  // at the next idle moment, before Apply
    const int Before = Form->PanelList->height();
    Settings->SetCurCategory(AllCategories);
    TManageFixture::AddItems(5);
    TManageFixture::RunUntilIdle();
    QVERIFY(Form->PanelList->height() > Before);  // the list grew while the window was open
  }

  // Run once more at a device pixel ratio of 2 (see CMakeLists.txt): the preview's panel covers
  // as much of the preview as the drawn panel covers of the screen.
  void previewIsThePanelAsDrawn() {
    Settings->SetCurCategory(AllCategories);
    TManageFixture::AddItems(5);
    TFrmSetting* Form = Open(TFrmSetting::PageListPosition);
    Form->SpinListWidth->setValue(300);
    TManageFixture::RunUntilIdle();
    Settings->SetListWidth(300);
    QImage Drawn;
    RenderList(Drawn, QSize(std::numeric_limits<int>::max(), std::numeric_limits<int>::max()),
               PanelScale());
    const QSize Screen = ScreenSize();
    const QSize Preview = Form->PanelScreen->size();
    QCOMPARE(Form->PanelList->width(),
             RoundHalfEven(double(Drawn.width()) / Screen.width() * Preview.width()));
    QCOMPARE(Form->PanelList->height(),
             RoundHalfEven(double(Drawn.height()) / Screen.height() * Preview.height()));
  }

  // Run once more on a 16:9 screen (see CMakeLists.txt).
  void previewKeepsTheScreensShape() {
    TFrmSetting* Form = Open(TFrmSetting::PageListPosition);
    const QSize Screen = ScreenSize();
    const QSize Preview = Form->PanelScreen->size();
    QCOMPARE(Preview, Screen.scaled(TListPositionPreview::Room, Qt::KeepAspectRatio));
    QCOMPARE(Form->PanelScreen->Image1->size(), Preview);
  }

  // A control that depends on another follows it as it changes, with no pass of the event loop.
  void dependentControlsFollowAtOnce_data() {
    QTest::addColumn<int>("Page");
    QTest::addColumn<QString>("Control");  // ticked in turn, or a category row selected
    QTest::addColumn<QString>("Follower");
    QTest::newRow("due days") << int(TFrmSetting::PageMiscellaneous) << u"ChkAutoHighlight"_s
                              << u"SpinDueDays"_s;
    QTest::newRow("reminder time")
        << int(TFrmSetting::PageMiscellaneous) << u"ChkReminders"_s << u"TimeEdtReminders"_s;
    QTest::newRow("rename") << int(TFrmSetting::PageCategories) << u"LstBxCateg"_s << u"BtnRen"_s;
    QTest::newRow("delete") << int(TFrmSetting::PageCategories) << u"LstBxCateg"_s << u"BtnDel"_s;
  }
  void dependentControlsFollowAtOnce() {
    QFETCH(int, Page);
    QFETCH(QString, Control);
    QFETCH(QString, Follower);
    Settings->SetCategories({u"Home"_s});
    TFrmSetting* Form = Open(Page);
    auto* Followed = Form->findChild<QWidget*>(Follower);
    QVERIFY(Followed);
    if (auto* Check = Form->findChild<QCheckBox*>(Control)) {
      for (int Round = 0; Round < 2; ++Round) {
        Check->toggle();
        QCOMPARE(Followed->isEnabled(), Check->isChecked());
      }
    } else {
      QVERIFY(!Followed->isEnabled());
      SelectCategory(0);
      QVERIFY(Followed->isEnabled());
    }
  }

  void applyStoresThePreviewPositionExactly_data() {
    QTest::addColumn<QPoint>("Position");
    QTest::addColumn<double>("X");
    QTest::addColumn<double>("Y");
    QTest::newRow("middle") << QPoint(134, 0) << 0.5 << 0.0;
    QTest::newRow("off the left edge") << QPoint(-67, 201) << -0.25 << 1.0;
  }
  void applyStoresThePreviewPositionExactly() {
    QFETCH(QPoint, Position);
    QFETCH(double, X);
    QFETCH(double, Y);
    TFrmSetting* Form = Open(TFrmSetting::PageListPosition);
    Form->PanelList->move(Position);
    QSignalSpy Changed(Settings.get(), &TSettings::PropertyChanged);
    QTest::mouseClick(Form->BitBtnApply, Qt::LeftButton);
    QCOMPARE(Settings->X(), X);
    QCOMPARE(Settings->Y(), Y);
    QVERIFY(QFile::exists(UserDir + QStringLiteral("pref.cfg")));
    // The desktop follows what was announced.
    QVERIFY(Changed.contains(QVariantList{QStringLiteral("X")}));
    QVERIFY(Changed.contains(QVariantList{QStringLiteral("Y")}));
  }

  void pressOnThePictureCentresAndDragMovesTheRectangle() {
    TFrmSetting* Form = Open(TFrmSetting::PageListPosition);
    QWidget* List = Form->PanelList;
    const QSize Size = List->size();
    QTest::mousePress(Form->findChild<QLabel*>(QStringLiteral("Image1")), Qt::RightButton, {},
                      {100, 100});
    QCOMPARE(List->pos(), QPoint(100 - Size.width() / 2, 100 - Size.height() / 2));
    const QPoint Start = List->pos();
    QTest::mousePress(List, Qt::LeftButton, {}, {2, 2});
    QMouseEvent Move(QEvent::MouseMove, QPointF(-28, 12), List->mapToGlobal(QPointF(-28, 12)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(List, &Move);
    QTest::mouseRelease(List, Qt::LeftButton, {}, {-28, 12});
    QCOMPARE(List->pos(), Start + QPoint(-30, 10));
  }

  void applyStoresEachControlInItsProperty_data() {
    QTest::addColumn<int>("Case");
    for (qsizetype Case = 0; Case < ControlCases().size(); ++Case)
      QTest::newRow(ControlCases().at(Case).Control) << int(Case);
  }

  void applyStoresEachControlInItsProperty() {
    QFETCH(int, Case);
    const TControlCase& Control = ControlCases().at(Case);
    TFrmSetting* Form = Open();
    auto* Widget = Form->findChild<QWidget*>(QLatin1String(Control.Control));
    QVERIFY(Widget);
    QTest::mouseClick(Form->BitBtnApply, Qt::LeftButton);
    TSettings Before(UserDir + QStringLiteral("pref.cfg"));
    Before.Load();
    QVERIFY(Comparable(*Form, Control.Stored(Before)) != Control.Value);
    GiveControl(*Form, Widget, Control.Value);
    QTest::mouseClick(Form->BitBtnApply, Qt::LeftButton);
    TSettings Saved(UserDir + QStringLiteral("pref.cfg"));
    Saved.Load();
    QCOMPARE(Comparable(*Form, Control.Stored(Saved)), Control.Value);
  }

  void applyTakesEveryControl() {
    TFrmSetting* Form = Open();
    WhenModalShows([](QWidget* Modal) {
      auto* Dialog = qobject_cast<QColorDialog*>(Modal);
      QVERIFY(Dialog);
      Dialog->setCurrentColor(QColor(0x12, 0x34, 0x56));
      QTest::mouseClick(Dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                        Qt::LeftButton);
    });
    QTest::mouseClick(Form->LblBkColor, Qt::LeftButton);
    QCOMPARE(Settings->BkColor(), TColor(0xFFDFDF));  // not before Apply
    Form->SpinTransparency->setValue(40);
    Form->CmbDateFormat->setEditText(QStringLiteral("dd mmm"));
    QTest::mouseClick(Form->BitBtnApply, Qt::LeftButton);
    QCOMPARE(Settings->BkColor(), TColor(0x563412));
    QCOMPARE(Settings->Transparency(), 40);
    QCOMPARE(Settings->DateFormat(), QStringLiteral("dd mmm"));
    TSettings Saved(UserDir + QStringLiteral("pref.cfg"));
    Saved.Load();
    QCOMPARE(Saved.BkColor(), TColor(0x563412));
  }

  void remindersAreChosenBesidePrefCfg_data() {
    QTest::addColumn<QString>("Button");
    QTest::addColumn<bool>("Saved");
    QTest::newRow("Apply") << QStringLiteral("BitBtnApply") << true;
    QTest::newRow("OK") << QStringLiteral("BitBtnOK") << true;
    QTest::newRow("Cancel") << QStringLiteral("BitBtnCancel") << false;
  }
  // The reminders' row shows what reminders.ini holds and writes it back there on Apply and OK,
  // keeping what else the file records; pref.cfg keeps its format.
  void remindersAreChosenBesidePrefCfg() {
    QFETCH(QString, Button);
    QFETCH(bool, Saved);
    const QString Path = UserDir + QStringLiteral("reminders.ini");
    {
      QSettings File(Path, QSettings::IniFormat);
      File.setValue(QStringLiteral("Reminders/TimeOfDay"), QStringLiteral("07:30"));
      File.setValue(QStringLiteral("Sent/Day"), 45000);
    }
    TFrmSetting* Form = Open(TFrmSetting::PageMiscellaneous);
    auto* Box = Form->findChild<QCheckBox*>(QStringLiteral("ChkReminders"));
    auto* Time = Form->findChild<QTimeEdit*>(QStringLiteral("TimeEdtReminders"));
    QVERIFY(Box && Time);
    QVERIFY(Box->isVisible() && Time->isVisible());
    QVERIFY(Box->isChecked());
    QCOMPARE(Time->time(), QTime(7, 30));
    // Typed over the selected hours, as a user types; the minutes follow on their own.
    Time->setFocus();
    Time->setSelectedSection(QDateTimeEdit::HourSection);
    QTest::keyClicks(Time, QStringLiteral("1845"));
    QTest::mouseClick(Box, Qt::LeftButton);
    TManageFixture::RunUntilIdle();
    QVERIFY(!Time->isEnabled());
    QTest::mouseClick(Form->findChild<QPushButton*>(Button), Qt::LeftButton);
    const QSettings File(Path, QSettings::IniFormat);
    QCOMPARE(File.value(QStringLiteral("Reminders/Enabled"), true).toBool(), !Saved);
    QCOMPARE(File.value(QStringLiteral("Reminders/TimeOfDay")).toString(),
             Saved ? QStringLiteral("18:45") : QStringLiteral("07:30"));
    QCOMPARE(File.value(QStringLiteral("Sent/Day")).toInt(), 45000);
    QVERIFY(!ReadBytes(UserDir + QStringLiteral("pref.cfg")).contains("Remind"));
  }

  // On a full disk OK tries every file the window saves and tells of each that failed; the
  // window stays open with its choices, and OK saves them once there is room again.
  void okOnAFullDiskTellsOfEveryFileAndKeepsTheChoices() {
    const QString Reminders = UserDir + QStringLiteral("reminders.ini");
    TFrmSetting* Form = Open(TFrmSetting::PageMiscellaneous);
    auto* Time = Form->findChild<QTimeEdit*>(QStringLiteral("TimeEdtReminders"));
    QVERIFY(Time);
    Time->setTime(QTime(18, 45));
    Form->SpinTransparency->setValue(40);
    QString Error;
    {
      const TFileSizeLimit FullDisk(8);
      QVERIFY(FullDisk.Active());
      AnswerMessageBox(QMessageBox::Ok, &Error);
      QTest::mouseClick(Form->BitBtnOK, Qt::LeftButton);
    }
    QVERIFY2(Error.contains(QStringLiteral("pref.cfg")), qPrintable(Error));
    QVERIFY2(Error.contains(QStringLiteral("reminders.ini")), qPrintable(Error));
    QVERIFY(m_Form && m_Form->isVisible());
    QVERIFY(!QFile::exists(Reminders));
    QTest::mouseClick(Form->BitBtnOK, Qt::LeftButton);
    QTRY_VERIFY(!m_Form);
    QCOMPARE(QSettings(Reminders, QSettings::IniFormat)
                 .value(QStringLiteral("Reminders/TimeOfDay"))
                 .toString(),
             QStringLiteral("18:45"));
    QVERIFY(ReadBytes(UserDir + QStringLiteral("pref.cfg")).contains("Transparency = 40"));
  }

  // Ticking "start with the session" writes the log-on entry on Apply, and a refused write is
  // told in Apply's box instead of being dropped until the program ends.
  void applyTellsWhenTheLogOnEntryCannotBeWritten() {
    const QString Folder = QFileInfo(AutoRunEntryPath()).path();
    QDir(Folder).removeRecursively();
    QVERIFY(QDir().mkpath(QFileInfo(Folder).path()));
    WriteBytes(Folder, "a file where the folder should be");
    TFrmSetting* Form = Open(TFrmSetting::PageMiscellaneous);
    Form->ChkAutoRun->setChecked(true);
    QString Error;
    AnswerMessageBox(QMessageBox::Ok, &Error);
    QTest::mouseClick(Form->BitBtnApply, Qt::LeftButton);
    QVERIFY2(Error.contains(AutoRunEntryPath()), qPrintable(Error));
    QVERIFY(QFile::remove(Folder));
    QTest::mouseClick(Form->BitBtnApply, Qt::LeftButton);
    QVERIFY(QFile::exists(AutoRunEntryPath()));
    Form->ChkAutoRun->setChecked(false);
    QTest::mouseClick(Form->BitBtnApply, Qt::LeftButton);
    QVERIFY(!QFile::exists(AutoRunEntryPath()));
  }

  void enterIsOkAndEscIsCancel_data() {
    QTest::addColumn<int>("Key");
    QTest::addColumn<int>("Stored");
    QTest::newRow("Enter") << int(Qt::Key_Return) << 40;
    QTest::newRow("Esc") << int(Qt::Key_Escape) << 85;
  }
  void enterIsOkAndEscIsCancel() {
    QFETCH(int, Key);
    QFETCH(int, Stored);
    TFrmSetting* Form = Open();
    Form->SpinTransparency->setFocus();
    Form->SpinTransparency->selectAll();
    QTest::keyClicks(Form->SpinTransparency, QStringLiteral("40"));
    QTest::keyClick(Form->SpinTransparency, Qt::Key(Key));
    QCOMPARE(Settings->Transparency(), Stored);
    QTRY_VERIFY(!m_Form);
  }

  void fontDialogChoosesFaceAndColor() {
    TFrmSetting* Form = Open();
    WhenModalShows([](QWidget* Modal) {
      WhenModalShows([](QWidget* ColorModal) {
        auto* Colors = qobject_cast<QColorDialog*>(ColorModal);
        QVERIFY(Colors);
        Colors->setCurrentColor(QColor(0, 128, 0));
        QTest::mouseClick(Colors->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
      });
      QTest::mouseClick(Modal->findChild<QPushButton*>(QStringLiteral("FontColor")),
                        Qt::LeftButton);
      QTest::mouseClick(Modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                        Qt::LeftButton);
    });
    QTest::mouseClick(Form->LblItem, Qt::LeftButton);
    QCOMPARE(Form->LblItem->Font().Color, TColor(0x008000));
    QCOMPARE(Form->LblItem->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    QVERIFY(Form->LblItem->Font().Height < 0);
    QTest::mouseClick(Form->BitBtnOK, Qt::LeftButton);
    QCOMPARE(Settings->ItemFont().Color, TColor(0x008000));
    QTRY_VERIFY(!m_Form);  // OK closes and frees the window
  }

  void dateExampleFollowsTyping() {
    TFrmSetting* Form = Open(TFrmSetting::PageMiscellaneous);
    Form->CmbDateFormat->lineEdit()->clear();
    QTest::keyClicks(Form->CmbDateFormat->lineEdit(), QStringLiteral("yyyy"));
    TManageFixture::RunUntilIdle();
    const QString Year = FormatDayWith(LastDay, QStringLiteral("yyyy"));
    QCOMPARE(Form->LblDateEg->text(),
             QStringLiteral("Today is %1,\nYesterday is %2.")
                 .arg(Year, FormatDayWith(LastDay - 1, QStringLiteral("yyyy"))));
    QCOMPARE(Settings->DateFormat(), QStringLiteral("mm/dd/yy"));
  }

  void clearingABoxAsks_data() {
    QTest::addColumn<QString>("Box");
    QTest::addColumn<bool>("Yes");
    QTest::newRow("display list, No") << QStringLiteral("ChkDisplayList") << false;
    QTest::newRow("display list, Yes") << QStringLiteral("ChkDisplayList") << true;
    QTest::newRow("auto-run, No") << QStringLiteral("ChkAutoRun") << false;
  }
  void clearingABoxAsks() {
    QFETCH(QString, Box);
    QFETCH(bool, Yes);
    TFrmSetting* Form = Open(TFrmSetting::PageMiscellaneous);
    auto* Check = Form->findChild<QCheckBox*>(Box);
    AnswerMessageBox(Yes ? QMessageBox::Yes : QMessageBox::No);
    Check->click();
    QCOMPARE(Check->isChecked(), !Yes);
    QTest::mouseClick(Form->BitBtnCancel, Qt::LeftButton);
    QVERIFY(Settings->DisplayList() && Settings->AutoRun());  // only Apply stores the boxes
  }

  void categoriesAddRenameDelete() {
    Settings->SetCategories({QStringLiteral("Home"), QStringLiteral("Work")});
    Settings->SetCurCategory(QStringLiteral("Work"));
    TManageFixture::AddItem(QStringLiteral("a"), -1, QStringLiteral("Work"));
    TManageFixture::AddItem(QStringLiteral("b"), -1, QStringLiteral("work"));
    TFrmSetting* Form = Open(TFrmSetting::PageCategories);
    QAbstractItemModelTester Tester(Form->LstBxCategModel);
    QVERIFY(!Form->BtnRen->isEnabled());

    QString Message;
    AnswerNamePrompt(QStringLiteral("HOME"), &Message);
    QTest::mouseClick(Form->BtnAdd, Qt::LeftButton);
    QCOMPARE(Message, QStringLiteral("Category with the name \"HOME\" already exists."));
    AnswerNamePrompt(QStringLiteral("Errands"));
    QTest::mouseClick(Form->BtnAdd, Qt::LeftButton);
    QCOMPARE(Form->LstBxCategModel->rowCount(), 3);

    SelectCategory(1);
    TManageFixture::RunUntilIdle();
    AnswerNamePrompt(QStringLiteral("WORK"));  // letter case alone: nothing happens
    QTest::mouseClick(Form->BtnRen, Qt::LeftButton);
    QCOMPARE(Settings->Categories().at(1), QStringLiteral("Work"));
    AnswerNamePrompt(QStringLiteral("errands"), &Message);
    QTest::mouseClick(Form->BtnRen, Qt::LeftButton);
    QCOMPARE(Message, QStringLiteral("Category with the name \"errands\" already exists."));
    AnswerNamePrompt(QStringLiteral("Job"));
    QTest::mouseClick(Form->BtnRen, Qt::LeftButton);
    QCOMPARE(Settings->Categories(), (QStringList{QStringLiteral("Home"), QStringLiteral("Job"),
                                                  QStringLiteral("Errands")}));
    QCOMPARE(ToDoList->Item(0)->Category, QStringLiteral("Job"));
    QCOMPARE(ToDoList->Item(1)->Category, QStringLiteral("work"));  // exact case only
    QCOMPARE(Settings->CurCategory(), QStringLiteral("Job"));

    AnswerMessageBox(QMessageBox::Yes, &Message);
    QTest::mouseClick(Form->BtnDel, Qt::LeftButton);
    QVERIFY(Message.contains(QStringLiteral("\"Job\"")));
    QCOMPARE(Settings->Categories(),
             (QStringList{QStringLiteral("Home"), QStringLiteral("Errands")}));
    QCOMPARE(ToDoList->Count(), 2);
    QCOMPARE(ToDoList->Item(0)->Category, QString());
    QCOMPARE(ToDoList->Item(1)->Category, QStringLiteral("work"));
    QCOMPARE(Settings->CurCategory(), AllCategories);

    QTest::mouseClick(Form->BitBtnCancel, Qt::LeftButton);
    QCOMPARE(Settings->Categories().size(), 2);  // Cancel keeps category changes
  }

  void opensAtItsPageOnceAtMost() {
    ShowSettings(TFrmSetting::PageCategories, true);
    m_Form = FindOpenForm<TFrmSetting>();
    QVERIFY(m_Form);
    QCOMPARE(m_Form->PageCtrl->currentIndex(), int(TFrmSetting::PageCategories));
    ShowSettings(TFrmSetting::PageListPosition, true);
    QCOMPARE(FindOpenForm<TFrmSetting>(), m_Form.data());
    QCOMPARE(m_Form->PageCtrl->currentIndex(), int(TFrmSetting::PageListPosition));
    ShowSettings(TFrmSetting::PageAppearance, false);  // the Manage window's way: no switch
    QCOMPARE(m_Form->PageCtrl->currentIndex(), int(TFrmSetting::PageListPosition));
    SendFormMessage(m_Form, WM_SETTINGSPAGE, 4);
    QCOMPARE(m_Form->PageCtrl->currentIndex(), int(TFrmSetting::PageListPosition));
  }

  void helpOpensThePageTopic_data() {
    QTest::addColumn<int>("Page");
    QTest::addColumn<QString>("Anchor");
    QTest::newRow("appearance") << 0 << QStringLiteral("appearance");
    QTest::newRow("misc") << 3 << QStringLiteral("misc");
  }
  void helpOpensThePageTopic() {
    QFETCH(int, Page);
    QFETCH(QString, Anchor);
    m_Fixture->WriteHelpPage(QStringLiteral("settings.htm"));
    TFrmSetting* Form = Open(Page);
    QTest::keyClick(Form->SpinBorderWidth, Qt::Key_F1, Qt::ShiftModifier);
    QCOMPARE(TManageFixture::ShownHelpPage(), QStringLiteral("settings.htm"));
    QTextBrowser* Viewer = VisibleHelpViewer();
    QVERIFY(Viewer);
    QCOMPARE(Viewer->source().fragment(), Anchor);
    Viewer->window()->close();
  }

  void helpButtonShowsTheManageWindowsHelpPicture() {
    TFrmToDo* Manage = m_Fixture->Open();
    QVERIFY(Manage);
    TFrmSetting* Form = Open();
    const QSize Side = Form->BitBtnHelp->iconSize();
    QCOMPARE(Form->BitBtnHelp->icon().pixmap(Side, 1.0).toImage(),
             Manage->SpdBtnHelp->icon().pixmap(Side, 1.0).toImage());
  }
};

QTEST_MAIN(TestSetting)
#include "tst_setting.moc"
