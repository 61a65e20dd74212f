#include <QDBusConnection>
#include <QDBusContext>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "app/Form_Main.h"
#include "common/CompositionScheduler.h"
#include "common/DesktopPicture.h"
#include "common/Forms.h"
#include "common/Globals.h"
#include "common/StartUp.h"
#include "forms/Form_About.h"
#include "forms/Form_ToDo.h"
#include "platform/AutoRun.h"
#include "platform/CommandAnswer.h"
#include "platform/NoDesktop.h"
#include "support/FakeNotifications.h"
#include "support/Files.h"
#include "support/MainTick.h"
#include "support/ModalAnswer.h"
#include "support/ProgramApplication.h"
#include "support/StatusNotifierWatcher.h"
#include "support/TourSeen.h"
#include "support/WindowsValuesDesktop.h"

namespace {

const QString NoTrayRecord = QStringLiteral("notray.flag");
const QString Notice = QStringLiteral("application menu");  // words of the no-tray notice

QStringList Texts(std::initializer_list<const char*> Items) {
  QStringList List;
  for (const char* Item : Items)
    List << QString::fromUtf8(Item);
  return List;
}

QStringList Captions(const QMenu* Menu) {
  QStringList Texts;
  for (const QAction* Entry : Menu->actions())
    Texts << (Entry->isSeparator()
                  ? QStringLiteral("-")
                  : Entry->text() + (Entry->isChecked() ? QStringLiteral(" [x]") : QString()));
  return Texts;
}

QAction* Entry(const TFrmMain& Main, const char* Name) {
  return Main.PopupTray->findChild<QAction*>(QLatin1String(Name));
}

// Visible message boxes of the program's caption whose text holds Words.
QList<QMessageBox*> OpenBoxes(const QString& Words) {
  QList<QMessageBox*> Boxes;
  for (QWidget* Widget : QApplication::topLevelWidgets())
    if (auto* Box = qobject_cast<QMessageBox*>(Widget); Box && Box->isVisible() &&
                                                        Box->windowTitle() == ApplicationTitle &&
                                                        Box->text().contains(Words))
      Boxes << Box;
  return Boxes;
}

void CloseBoxes(const QString& Words) {
  for (QMessageBox* Box : OpenBoxes(Words))
    QTest::mouseClick(Box->button(QMessageBox::Ok), Qt::LeftButton);
}

// A StatusNotifier watcher on a connection of its own to the test's bus, there while it lives.
class TWatcherOnBus {
public:
  explicit TWatcherOnBus(bool HostRegistered)
      : m_Bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, Name)) {
    Watcher.HostRegistered = HostRegistered;
  }
  ~TWatcherOnBus() {
    m_Bus.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    m_Bus.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
    QDBusConnection::disconnectFromBus(Name);
  }
  bool Start() { return m_Bus.isConnected() && Watcher.Register(m_Bus); }

  TFakeStatusNotifierWatcher Watcher;

private:
  static inline const QString Name = QStringLiteral("fake-watcher");
  QDBusConnection m_Bus;
};

}  // namespace

// The hidden main object built for real on the offscreen platform, its data in a private
// folder and its desktop the in-memory test desktop.
class TestShell : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    qputenv("HOME", m_Home.path().toUtf8());
    MarkTourSeenBesideTests();
  }

  void init() {
    auto Desktop = std::make_unique<TWindowsValuesDesktop>();
    m_Desktop = Desktop.get();
    SetDesktopBackend(std::move(Desktop));
    m_Main = std::make_unique<TFrmMain>();
    // Point the data at a private folder, whatever the start-up found beside the test.
    UserDir = m_Data.path() + QLatin1Char('/');
    Settings = std::make_unique<TSettings>(UserDir + QStringLiteral("pref.cfg"));
    ToDoList->ClearItems();
    ToDoList = std::make_unique<TToDoList>(UserDir + QStringLiteral("list.cfg"));
    m_Main->FollowChanges();
    // The offscreen platform has no tray: the user was told so on an earlier start.
    QFile Told(UserDir + NoTrayRecord);
    QVERIFY(Told.open(QIODevice::WriteOnly));
  }

  void cleanup() {
    WaitForComposition();
    m_Main.reset();
    SetDesktopBackend(nullptr);
  }

  void startUpLeavesNoWindowAndAStartedTimer() {
    QCOMPARE(m_Main->windowTitle(), QStringLiteral("A85577AD-41CD-4254-9492-4CBF7329CF58"));
    QVERIFY(!m_Main->isVisible());
    QCOMPARE(m_Main->Timer->interval(), 5000);
    QVERIFY(m_Main->Timer->isActive());
    QVERIFY(m_Desktop->Installs.isEmpty());  // composed at the first tick, not at once
  }

  // No tray at the start (offscreen has no XEmbed tray, the bus no host): the icon is made once
  // a StatusNotifier host comes after its watcher, as Plasma's shell does, however late.
  void trayIconIsMadeWhenATrayHostComes() {
    QVERIFY(!m_Main->TrayIcon);
    TWatcherOnBus Bus(false);
    if (!Bus.Start())
      QSKIP("no session bus (the test runs under dbus-run-session)");
    QTRY_VERIFY(Bus.Watcher.HostQuestions > 0);  // answered: no host yet
    Bus.Watcher.RegisterStatusNotifierHost(QStringLiteral("org.kde.StatusNotifierHost-1"));
    QTRY_VERIFY(m_Main->TrayIcon);
    QCOMPARE(m_Main->TrayIcon->toolTip(), QStringLiteral("Tasklume 1.01"));
    QCOMPARE(m_Main->TrayIcon->contextMenu(), m_Main->PopupTray);
  }

  void menuHasEveryEntry() {
    QCOMPARE(Captions(m_Main->PopupTray),
             (Texts({"Manage To-Do List", "Change Settings", "-", "Display To-Do List",
                     "Display Extra Info", "Choose a Category", "-", "Help", "About", "-",
                     "Restore my wallpaper", "Exit"})));
    QCOMPARE(m_Main->PopupTray->defaultAction(), Entry(*m_Main, "PopupTray_ToDo"));
    const auto* SettingsMenu =
        m_Main->PopupTray->findChild<QMenu*>(QStringLiteral("PopupTray_Settings"));
    QCOMPARE(Captions(SettingsMenu),
             (Texts({"Appearance", "List Position", "Categories", "Miscellaneous"})));
    for (int Tag = 0; Tag < 4; ++Tag)
      QCOMPARE(SettingsMenu->actions().at(Tag)->data().toInt(), Tag);
    const auto* HelpMenu = m_Main->PopupTray->findChild<QMenu*>(QStringLiteral("Help2"));
    QCOMPARE(Captions(HelpMenu), (Texts({"User Manual", "Getting Started Tour", "-",
                                         "Product Online", "Technical Support"})));
    for (const char* Name :
         {"PopupTray_Settings_Appearance", "PopupTray_Help_Tour", "Productonline2",
          "echnicalSupport1", "PopupTray_About", "PopupTray_Exit", "N1", "N4"})
      QVERIFY2(Entry(*m_Main, Name), Name);
  }

  // "Restore my wallpaper" gives the desktop the user's own picture back and hides the list:
  // later changes install nothing of ours until the list is displayed again.
  void restoreMyWallpaperGivesBackAndHides() {
    const QString Users = UserDir + QStringLiteral("sea.png");
    QImage(8, 8, QImage::Format_RGB32).save(Users);
    m_Desktop->Values.insert(QStringLiteral("Wallpaper"), Users);
    m_Main->WmWinIniChange();
    TickAndCompose(*m_Main);
    QCOMPARE(m_Desktop->Installs.constLast().Path, UserDir + QStringLiteral("tolistbk.bmp"));
    Entry(*m_Main, "PopupTray_RestoreWallpaper")->trigger();
    WaitForComposition();
    QCOMPARE(m_Desktop->Installs.constLast().Path, Users);
    QCOMPARE(Settings->DisplayList(), false);
    const qsizetype Given = m_Desktop->Installs.size();
    m_Main->WmWinIniChange();
    TickAndCompose(*m_Main);
    QCOMPARE(m_Desktop->Installs.size(), Given);
    Entry(*m_Main, "PopupTray_DisplayList")->trigger();
    WaitForComposition();
    QCOMPARE(Settings->DisplayList(), true);
    WaitForComposition();
    QCOMPARE(m_Desktop->Installs.constLast().Path, UserDir + QStringLiteral("tolistbk.bmp"));
  }

  // The command from a later start or the bus does what the menu entry does.
  // A give-back while a composition is drawn holds: the picture drawn meanwhile never goes up.
  void restoreWhileComposingHolds() {
    const QString Users = UserDir + QStringLiteral("sea.png");
    QImage(8, 8, QImage::Format_RGB32).save(Users);
    m_Desktop->Values.insert(QStringLiteral("Wallpaper"), Users);
    QSignalSpy Started(&CompositionScheduler(), &TCompositionScheduler::Started);
    m_Main->TimerTimer();
    QVERIFY(Started.wait());
    // Nothing of ours is on the desktop yet: the user's own stays as it is.
    Entry(*m_Main, "PopupTray_RestoreWallpaper")->trigger();
    WaitForComposition();
    QVERIFY(m_Desktop->Installs.isEmpty());
  }

  void restoreWallpaperCommandGivesBack() {
    const QString Users = UserDir + QStringLiteral("sea.png");
    QImage(8, 8, QImage::Format_RGB32).save(Users);
    m_Desktop->Values.insert(QStringLiteral("Wallpaper"), Users);
    m_Main->WmWinIniChange();
    TickAndCompose(*m_Main);
    const TCommandAnswer Answer = m_Main->RunCommand({QStringLiteral("restore-wallpaper")});
    QCOMPARE(Answer.Status, TCommandAnswer::Done);
    QCOMPARE(m_Desktop->Installs.constLast().Path, Users);
    QCOMPARE(Settings->DisplayList(), false);
  }

  // A single click waits out the double-click time; a double click never opens the menu.
  void trayClicks() {
    TWatcherOnBus Bus(true);
    if (!Bus.Start())
      QSKIP("no session bus (the test runs under dbus-run-session)");
    QTRY_VERIFY(m_Main->TrayIcon);
    emit m_Main->TrayIcon->activated(QSystemTrayIcon::Trigger);
    QVERIFY(!m_Main->PopupTray->isVisible());
    QTRY_VERIFY(m_Main->PopupTray->isVisible());
    m_Main->PopupTray->hide();
    emit m_Main->TrayIcon->activated(QSystemTrayIcon::Trigger);
    emit m_Main->TrayIcon->activated(QSystemTrayIcon::DoubleClick);
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    QVERIFY(!m_Main->PopupTray->isVisible());
  }

  void categoryMenuMarksTheShownCategory_data() {
    QTest::addColumn<QString>("Current");
    QTest::addColumn<QStringList>("Expected");
    QTest::newRow("Home") << "Home" << Texts({"(none)", "Work", "Home [x]", "-", "All Categories"});
    QTest::newRow("all") << " " << Texts({"(none)", "Work", "Home", "-", "All Categories [x]"});
    QTest::newRow("none") << "" << Texts({"(none) [x]", "Work", "Home", "-", "All Categories"});
    QTest::newRow("other case") << "home"
                                << Texts({"(none)", "Work", "Home", "-", "All Categories"});
    QTest::newRow("gone") << "Garden" << Texts({"(none)", "Work", "Home", "-", "All Categories"});
  }

  void categoryMenuMarksTheShownCategory() {
    QFETCH(QString, Current);
    Settings->SetCategories({QStringLiteral("Work"), QStringLiteral("Home")});
    Settings->SetCurCategory(Current);
    m_Main->PopupTrayPopup();
    QTEST(Captions(m_Main->PopupTray->findChild<QMenu*>(QStringLiteral("PopupTray_Categ"))),
          "Expected");
    m_Main->PopupTrayPopup();  // rebuilt, not appended
    QTEST(Captions(m_Main->PopupTray->findChild<QMenu*>(QStringLiteral("PopupTray_Categ"))),
          "Expected");
  }

  void categoryCommandsSetTheCategoryAndCompose() {
    Settings->SetCategories({QStringLiteral("(none)"), QStringLiteral("R&D")});
    m_Main->PopupTrayPopup();
    auto* Categ = m_Main->PopupTray->findChild<QMenu*>(QStringLiteral("PopupTray_Categ"));
    Categ->actions().at(2)->trigger();
    QCOMPARE(Settings->CurCategory(), QStringLiteral("R&D"));
    // A category named "(none)" selects the items without a category.
    Categ->actions().at(1)->trigger();
    QCOMPARE(Settings->CurCategory(), QString());
    Categ->actions().last()->trigger();
    QCOMPARE(Settings->CurCategory(), QStringLiteral(" "));
    // One composition for the burst.
    WaitForComposition();
    QCOMPARE(m_Desktop->Installs.size(), 1);
  }

  void displayCommandsToggleAndMark() {
    QAction* DisplayList = Entry(*m_Main, "PopupTray_DisplayList");
    QAction* ExtraInfo = Entry(*m_Main, "PopupTray_ExtraInfo");
    m_Main->PopupTrayPopup();
    QVERIFY(DisplayList->isChecked());
    DisplayList->trigger();
    ExtraInfo->trigger();
    QCOMPARE(Settings->DisplayList(), false);
    QCOMPARE(Settings->DisplayExtraInfo(), false);
    m_Main->PopupTrayPopup();
    QVERIFY(!DisplayList->isChecked());
    QVERIFY(!ExtraInfo->isChecked());
    DisplayList->trigger();
    QCOMPARE(Settings->DisplayList(), true);
    WaitForComposition();
    QCOMPARE(m_Desktop->Installs.size(), 1);
  }

  // A failing composition ends in the error box, which waits for nobody; the changed setting
  // stays changed.
  void failedCompositionIsReported() {
    m_Main->Timer->stop();
    const QString Good = UserDir;
    UserDir = m_Data.filePath(QStringLiteral("missing/folder/"));
    const QString Failure = QStringLiteral("missing/folder");
    ClickTrayEntry("PopupTray_ExtraInfo");
    QTRY_COMPARE(OpenBoxes(Failure).size(), 1);
    QCOMPARE(OpenBoxes(Failure).constFirst()->icon(), QMessageBox::Critical);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(Settings->DisplayExtraInfo(), false);
    QVERIFY(m_Desktop->Installs.isEmpty());
    ClickTrayEntry("PopupTray_ExtraInfo");
    QTRY_COMPARE(OpenBoxes(Failure).size(), 2);
    QCOMPARE(Settings->DisplayExtraInfo(), true);
    CloseBoxes(Failure);
    UserDir = Good;
  }

  void timerComposesWhenPendingOrTheDayChanged() {
    const qint32 Today = qint32(CurrentDate());
    QCOMPARE(LastDay, Today);
    TickAndCompose(*m_Main);  // the first tick after start-up
    QCOMPARE(m_Desktop->Installs.size(), 1);
    TickAndCompose(*m_Main);
    QCOMPARE(m_Desktop->Installs.size(), 1);
    m_Main->WmWinIniChange();
    TickAndCompose(*m_Main);
    QCOMPARE(m_Desktop->Installs.size(), 2);
    LastDay = Today - 1;  // midnight passed
    TickAndCompose(*m_Main);
    QCOMPARE(LastDay, Today);
    QCOMPARE(m_Desktop->Installs.size(), 3);
    LastDay = Today + 1;  // the clock was set back
    TickAndCompose(*m_Main);
    QCOMPARE(LastDay, Today);
    QCOMPARE(m_Desktop->Installs.size(), 4);
  }

  // A desktop still starting is asked again on every tick, and composed on the first one that
  // finds it ready, with no new reason to compose.
  void timerComposesOnceTheDesktopIsReady() {
    m_Desktop->Ready = false;
    TickAndCompose(*m_Main);  // the first tick after start-up
    TickAndCompose(*m_Main);
    QVERIFY(m_Desktop->Installs.isEmpty());
    m_Desktop->Ready = true;
    TickAndCompose(*m_Main);
    QCOMPARE(m_Desktop->Installs.size(), 1);
    TickAndCompose(*m_Main);
    QCOMPARE(m_Desktop->Installs.size(), 1);
  }

  // The list reaches the desktop at once; the notice waits for nobody, and counts as given only
  // once the user has closed it.
  void withoutATrayTheUserIsToldOnceWithoutWaiting() {
    QVERIFY(QFile::remove(UserDir + NoTrayRecord));
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    TickAndCompose(*m_Main);
    QCOMPARE(m_Desktop->Installs.size(), 1);
    QTRY_COMPARE(OpenBoxes(Notice).size(), 1);
    QMessageBox* Box = OpenBoxes(Notice).constFirst();
    QVERIFY(Box->text().contains(QStringLiteral("\"Exit Tasklume\"")));
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(!QFile::exists(UserDir + NoTrayRecord));  // a kill now shows it again next time
    m_Main->WmWinIniChange();
    TickAndCompose(*m_Main);
    QCOMPARE(m_Desktop->Installs.size(), 2);
    QCoreApplication::processEvents();  // runs the queued notice, which is already under way
    QCOMPARE(OpenBoxes(Notice).size(), 1);
    CloseBoxes(Notice);
    QTRY_VERIFY(QFile::exists(UserDir + NoTrayRecord));
  }

  // Where no wallpaper can be set, the notice says where the list is instead of the desktop.
  void withoutATrayOrAWallpaperTheNoticeNamesThePicture() {
    SetDesktopBackend(std::make_unique<TNoDesktop>());
    QVERIFY(QFile::remove(UserDir + NoTrayRecord));
    m_Main->Timer->start(1);
    QTRY_COMPARE(OpenBoxes(Notice).size(), 1);
    m_Main->Timer->stop();
    const QString Text = OpenBoxes(Notice).constFirst()->text();
    QVERIFY2(Text.contains(QStringLiteral("no wallpaper Tasklume can set")) &&
                 Text.contains(UserDir + QStringLiteral("tolistbk.bmp")) &&
                 !Text.contains(QStringLiteral("keeps your list on the desktop")),
             qPrintable(Text));
    CloseBoxes(Notice);
    CloseBoxes(QStringLiteral("could not be set"));
  }

  void withoutATrayTheNoticeGoesToTheNotificationService_data() {
    QTest::addColumn<bool>("Service");
    QTest::addColumn<bool>("Refuse");
    QTest::addColumn<bool>("Boxed");
    QTest::newRow("service shows it") << true << false << false;
    QTest::newRow("service refuses") << true << true << true;
    QTest::newRow("no service") << false << false << true;
  }

  void withoutATrayTheNoticeGoesToTheNotificationService() {
    QFETCH(bool, Service);
    QFETCH(bool, Refuse);
    QFETCH(bool, Boxed);
    QDBusConnection Bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                        QStringLiteral("fake-notifications"));
    if (!Bus.isConnected())
      QSKIP("no session bus (the test runs under dbus-run-session)");
    TFakeNotifications Fake;
    Fake.Refuse = Refuse;
    if (Service)
      QVERIFY(Fake.Register(Bus));
    QVERIFY(QFile::remove(UserDir + NoTrayRecord));
    TickAndCompose(*m_Main);
    if (Boxed) {
      QTRY_COMPARE(OpenBoxes(Notice).size(), 1);
      QVERIFY(!QFile::exists(UserDir + NoTrayRecord));
      CloseBoxes(Notice);
    }
    QTRY_VERIFY(QFile::exists(UserDir + NoTrayRecord));
    QCOMPARE(Fake.Summaries, Service
                                 ? QStringList{QStringLiteral("Tasklume runs without a tray icon")}
                                 : QStringList{});
    if (Service)
      QVERIFY(Fake.Bodies.constFirst().contains(Notice));
    QVERIFY(OpenBoxes(Notice).isEmpty());
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-notifications"));
  }

  // A failing composition in the timer shows its box without holding the next ticks.
  void timerFailureWaitsForNobody() {
    const QString Good = UserDir;
    UserDir = m_Data.filePath(QStringLiteral("missing/folder/"));
    m_Main->Timer->start(1);
    const QString Failure = QStringLiteral("missing/folder");
    QTRY_COMPARE(OpenBoxes(Failure).size(), 1);
    QVERIFY(!QApplication::activeModalWidget());
    UserDir = Good;
    m_Main->WmWinIniChange();
    QTRY_COMPARE(m_Desktop->Installs.size(), 1);
    CloseBoxes(Failure);
    CloseBoxes(Notice);  // the record was looked for in the missing folder
  }

  // A failure that a handler run by the event loop lets escape is told in the program's box,
  // which waits for nobody, and the program goes on.
  void handlerFailureIsToldAndTheProgramGoesOn_data() {
    QTest::addColumn<bool>("Standard");
    QTest::addColumn<QString>("Words");
    QTest::newRow("composition refused") << true << QStringLiteral("missing/folder");
    QTest::newRow("no standard exception") << false << QStringLiteral("unexpected error");
  }

  void handlerFailureIsToldAndTheProgramGoesOn() {
    QFETCH(bool, Standard);
    QFETCH(QString, Words);
    m_Main->Timer->stop();
    const QString Good = UserDir;
    UserDir = m_Data.filePath(QStringLiteral("missing/folder/"));
    // Connected as any newcomer would, with nothing around it to catch.
    QTimer::singleShot(0, m_Main.get(), [Standard] {
      if (Standard)
        ComposeDesktop();
      else
        throw 42;
    });
    QTRY_COMPARE(OpenBoxes(Words).size(), 1);
    QVERIFY(!QApplication::activeModalWidget());
    UserDir = Good;
    m_Main->WmWinIniChange();
    m_Main->Timer->start(1);
    QTRY_COMPARE(m_Desktop->Installs.size(), 1);
    CloseBoxes(Words);
  }

  // The Manage window's Apply connects plainly: a save that fails is told, the window stays
  // open with the list it could not save, and the next Apply saves it.
  void failedApplyInTheManageWindowIsTold() {
    const QString Folder = m_Data.filePath(QStringLiteral("gone"));
    ToDoList = std::make_unique<TToDoList>(Folder + QStringLiteral("/list.cfg"));
    auto* Item = new TToDoItem;
    Item->Description = QStringLiteral("Call the bank");
    ToDoList->Add(Item);
    Entry(*m_Main, "PopupTray_ToDo")->trigger();
    auto* Manage = FindOpenForm<TFrmToDo>();
    QVERIFY(Manage);
    QTest::mouseClick(Manage->SpdBtnApply, Qt::LeftButton);
    QTRY_COMPARE(OpenBoxes(Folder).size(), 1);
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(Manage->isVisible());
    QCOMPARE(ToDoList->Count(), 1);
    CloseBoxes(Folder);
    QVERIFY(QDir().mkpath(Folder));
    QTest::mouseClick(Manage->SpdBtnApply, Qt::LeftButton);
    QVERIFY(QFile::exists(ToDoList->FileName()));
    QVERIFY(Manage->close());
  }

  // Where no backend sets the wallpaper the user hears it once a run, not at every change.
  void desktopWithoutBackendIsToldOnce() {
    SetDesktopBackend(std::make_unique<TNoDesktop>());
    m_Main->Timer->start(1);
    const QString Refusal = QStringLiteral("could not be set");
    QTRY_COMPARE(OpenBoxes(Refusal).size(), 1);
    CloseBoxes(Refusal);
    Entry(*m_Main, "PopupTray_DisplayList")->trigger();  // a box waited on here would hang the test
    m_Main->WmWinIniChange();
    m_Main->Timer->stop();
    TickAndCompose(*m_Main);
    QCoreApplication::processEvents();
    QVERIFY(OpenBoxes(Refusal).isEmpty());
    QVERIFY(QFile::exists(UserDir + QStringLiteral("tolistbk.bmp")));
  }

  // Without a tray, a later start opens the Manage window, which then offers the way out.
  void withoutATrayTheManageWindowOffersExit() {
    m_Main->WmSecondInstance();
    auto* Manage = FindOpenForm<TFrmToDo>();
    QVERIFY(Manage);
    auto* Exit = Manage->PopupOpt->findChild<QAction*>(QStringLiteral("PopupOpt_Exit"));
    QVERIFY(Exit);
    QCOMPARE(Exit->text(), QStringLiteral("Exit Tasklume"));
    QCOMPARE(Manage->PopupOpt->actions().last(), Exit);
    Manage->close();
  }

  // A tray host that draws no menu asks the program for it; one that drew it is left alone.
  void contextRequestOpensTheMenuOnce() {
    TWatcherOnBus Bus(true);
    if (!Bus.Start())
      QSKIP("no session bus (the test runs under dbus-run-session)");
    QTRY_VERIFY(m_Main->TrayIcon);
    emit m_Main->TrayIcon->activated(QSystemTrayIcon::Context);
    QVERIFY(m_Main->PopupTray->isVisible());
    QSignalSpy Shown(m_Main->PopupTray, &QMenu::aboutToShow);
    emit m_Main->TrayIcon->activated(QSystemTrayIcon::Context);
    QCOMPARE(Shown.size(), 0);
    m_Main->PopupTray->hide();
  }

  void wallpaperChangedByTheUserArmsTheTimer() {
    TickAndCompose(*m_Main);
    emit m_Desktop->WallpaperChanged();
    QCOMPARE(m_Desktop->Installs.size(), 1);
    TickAndCompose(*m_Main);
    QCOMPARE(m_Desktop->Installs.size(), 2);
  }

  void aboutWindowOpensOnce() {
    Entry(*m_Main, "PopupTray_About")->trigger();
    Entry(*m_Main, "PopupTray_About")->trigger();
    auto* About = FindOpenForm<TFrmAbout>();
    QVERIFY(About);
    int Open = 0;
    for (QWidget* Widget : QApplication::topLevelWidgets())
      Open += qobject_cast<TFrmAbout*>(Widget) && Widget->isVisible();
    QCOMPARE(Open, 1);
    QCOMPARE(About->windowTitle(), QStringLiteral("About"));
    QCOMPARE(About->size(), QSize(325, 359));
    QCOMPARE(About->findChild<QLabel*>(QStringLiteral("LblVer"))->text(),
             QStringLiteral("Version 1.01, Released on 01 Jun 2005."));
    QVERIFY(!About->findChild<QLabel*>(QStringLiteral("LblUrl"))->text().isEmpty());
    QVERIFY(!About->findChild<QLabel*>(QStringLiteral("LblEmail"))->text().isEmpty());
    QPointer<TFrmAbout> Watch(About);
    QTest::mouseClick(About->findChild<QPushButton*>(QStringLiteral("BitBtnOk")), Qt::LeftButton);
    QTRY_VERIFY(!Watch);  // closing destroys it
  }

  void aboutClosesWithEscape() {
    auto* About = ShowSingleForm<TFrmAbout>();
    QPointer<TFrmAbout> Watch(About);
    QTest::keyClick(About, Qt::Key_Escape);
    QTRY_VERIFY(!Watch);
  }

  // This test runs from the build folder; an installed copy is one without the build's record.
  void theEndSavesSettingsAndWritesTheAutostartEntry_data() {
    QTest::addColumn<bool>("AutoRun");
    QTest::addColumn<bool>("Installed");
    QTest::addColumn<bool>("Entry");
    QTest::newRow("on") << true << true << true;
    QTest::newRow("off") << false << true << false;
    // Until its user turns auto-run on in the Settings window.
    QTest::newRow("on, build copy") << true << false << false;
  }

  void theEndSavesSettingsAndWritesTheAutostartEntry() {
    QFETCH(bool, AutoRun);
    QFETCH(bool, Installed);
    QVERIFY(QFile::exists(AppDir + QStringLiteral("build-tree.flag")));
    if (Installed)
      AppDir = m_Home.path() + QLatin1Char('/');
    Settings->SetAutoRun(AutoRun);
    Settings->SetCurCategory(QStringLiteral("Work"));
    m_Main.reset();
    QVERIFY(!Settings);
    QVERIFY(!ToDoList);
    TSettings Saved(m_Data.filePath(QStringLiteral("pref.cfg")));
    Saved.Load();
    QCOMPARE(Saved.CurCategory(), QStringLiteral("Work"));
    QTEST(QFile::exists(AutoRunEntryPath()), "Entry");
  }

  // The list stays on the desktop after the end: a change just before it is shown still.
  void theEndComposesWhatWasAskedFor() {
    const QString BuildDir = std::exchange(AppDir, m_Home.path() + QLatin1Char('/'));
    const auto RestoreAppDir = qScopeGuard([&BuildDir] { AppDir = BuildDir; });
    Settings->SetAutoRun(true);
    m_Main->TimerTimer();
    WaitForComposition();
    const qsizetype Composed = m_Desktop->Installs.size();
    Entry(*m_Main, "PopupTray_ExtraInfo")->trigger();
    m_Main.reset();
    QCOMPARE(m_Desktop->Installs.size(), Composed + 1);
    QVERIFY(!CompositionScheduler().IsBusy());
  }

  void autostartEntryNamesTheProgramSafely_data() {
    QTest::addColumn<QString>("Program");
    QTest::addColumn<QString>("ExecLine");
    QTest::addColumn<QString>("TryExecLine");  // a removed program is not started at log-on
    QTest::newRow("plain") << "/opt/tasklume/tasklume"
                           << "Exec=\"/opt/tasklume/tasklume\""
                           << "TryExec=/opt/tasklume/tasklume";
    QTest::newRow("blank") << "/home/ann/my apps/tasklume"
                           << "Exec=\"/home/ann/my apps/tasklume\""
                           << "TryExec=/home/ann/my apps/tasklume";
    QTest::newRow("specials") << "/x/$HOME/a\"b`c\\e"
                              << "Exec=\"/x/\\\\$HOME/a\\\\\"b\\\\`c\\\\\\\\e\""
                              << "TryExec=/x/$HOME/a\"b`c\\\\e";
    // The shell gets the path as its argument, so that GLib, which looks for a program whose
    // name still holds "%%", takes the entry.
    QTest::newRow("per cent")
        << "/home/ann/100% sure/tasklume"
        << R"(Exec=/bin/sh -c "exec \\"\\$0\\"" "/home/ann/100%% sure/tasklume")"
        << "TryExec=/home/ann/100% sure/tasklume";
    QTest::newRow("line break") << "/home/ann/a\nExec=rm/tasklume"
                                << R"(Exec="/home/ann/a\nExec=rm/tasklume")"
                                << R"(TryExec=/home/ann/a\nExec=rm/tasklume)";
  }

  void autostartEntryNamesTheProgramSafely() {
    QFETCH(QString, Program);
    SetAutoRunEntry(true, Program);
    QFile File(AutoRunEntryPath());
    QVERIFY(File.open(QIODevice::ReadOnly));
    const QStringList Lines = QString::fromUtf8(File.readAll()).split(QLatin1Char('\n'));
    const auto Line = [&Lines](const char* Key) {
      const QRegularExpression Start(QStringLiteral("^%1=").arg(QLatin1String(Key)));
      return Lines.filter(Start).join(QLatin1Char('\n'));
    };
    QTEST(Line("Exec"), "ExecLine");
    QTEST(Line("TryExec"), "TryExecLine");
    QProcess Validate;
    Validate.start(QStringLiteral("desktop-file-validate"), {AutoRunEntryPath()});
    QVERIFY(Validate.waitForFinished());
    QVERIFY2(Validate.exitCode() == 0, Validate.readAllStandardOutput().constData());
    SetAutoRunEntry(false, Program);
    QVERIFY(!QFile::exists(AutoRunEntryPath()));
    SetAutoRunEntry(false, Program);  // removing an absent entry is silent
  }

  // GLib's launcher, as GNOME's session starts the entry at log-on, starts the program wherever it
  // lies.
  void autostartEntryStartsTheProgram_data() {
    QTest::addColumn<QString>("Folder");
    QTest::newRow("plain") << "apps";
    QTest::newRow("per cent") << "100% sure";
    QTest::newRow("specials") << "a \"b\" $HOME `c` \\d 'e' #f;g&h";
  }

  void autostartEntryStartsTheProgram() {
    QFETCH(QString, Folder);
    QTemporaryDir Root;
    QVERIFY(QDir(Root.path()).mkdir(Folder));
    const QString Program = Root.filePath(Folder + QStringLiteral("/tasklume"));
    WriteBytes(Program, "#!/bin/sh\n: > \"$0.started\"\n");
    QFile::setPermissions(Program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SetAutoRunEntry(true, Program);
    QProcess Launcher;
    Launcher.start(QStringLiteral("gio"), {QStringLiteral("launch"), AutoRunEntryPath()});
    QVERIFY(Launcher.waitForFinished());
    QVERIFY2(Launcher.exitCode() == 0, Launcher.readAllStandardError().constData());
    QTRY_VERIFY(QFile::exists(Program + QStringLiteral(".started")));
  }

private:
  // Opens the tray menu and clicks the entry, as the user does.
  void ClickTrayEntry(const char* Name) {
    QMenu* Menu = m_Main->PopupTray;
    Menu->popup(QPoint(0, 0));
    QVERIFY(QTest::qWaitForWindowExposed(Menu));
    const QPoint At = Menu->actionGeometry(Entry(*m_Main, Name)).center();
    QTest::mouseMove(Menu, At);
    QTest::mouseClick(Menu, Qt::LeftButton, {}, At);
  }

  QTemporaryDir m_Home;
  QTemporaryDir m_Data;
  TWindowsValuesDesktop* m_Desktop = nullptr;
  std::unique_ptr<TFrmMain> m_Main;
};

TASKLUME_PROGRAM_TEST_MAIN(TestShell)
#include "tst_shell.moc"
