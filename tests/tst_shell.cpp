#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "app/Form_Main.h"
#include "common/Common.h"
#include "forms/Form_About.h"
#include "platform/AutoRun.h"
#include "support/WindowsValuesDesktop.h"
#include "support/Files.h"
#include "support/ModalAnswer.h"

namespace {

const QString NoTrayRecord = QStringLiteral("notray.flag");

QStringList Texts(std::initializer_list<const char*> Items) {
  QStringList List;
  for (const char* Item : Items)
    List << QString::fromUtf8(Item);
  return List;
}

QStringList Captions(const QMenu* Menu) {
  QStringList Texts;
  for (const QAction* Entry : Menu->actions())
    Texts << (Entry->isSeparator() ? QStringLiteral("-") : Entry->text() + (Entry->isChecked() ? QStringLiteral(" [x]") : QString()));
  return Texts;
}

QAction* Entry(const TFrmMain& Main, const char* Name) {
  return Main.PopupTray->findChild<QAction*>(QLatin1String(Name));
}

}  // namespace

// The hidden main object built for real on the offscreen platform, its data in a private
// folder and its desktop the in-memory test desktop.
class TestShell : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    qputenv("HOME", m_Home.path().toUtf8());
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
    // The offscreen platform has no tray: the user was told so on an earlier start.
    QFile Told(UserDir + NoTrayRecord);
    QVERIFY(Told.open(QIODevice::WriteOnly));
  }

  void cleanup() {
    m_Main.reset();
    SetDesktopBackend(nullptr);
  }

  void startUpLeavesNoWindowAndAStartedTimer() {
    QCOMPARE(m_Main->windowTitle(), QStringLiteral("A85577AD-41CD-4254-9492-4CBF7329CF58"));
    QVERIFY(!m_Main->isVisible());
    QCOMPARE(m_Main->Timer->interval(), 5000);
    QVERIFY(m_Main->Timer->isActive());
    QCOMPARE(m_Main->TrayIcon->toolTip(), QStringLiteral("Tasklume 1.01"));
    QVERIFY(m_Desktop->Installs.isEmpty());  // composed at the first tick, not at once
  }

  void menuHasEveryEntry() {
    QCOMPARE(Captions(m_Main->PopupTray),
             (Texts({"Manage To-Do List", "Change Settings", "-", "Display To-Do List",
                          "Display Extra Info", "Choose a Category", "-", "Help", "About", "-", "Exit"})));
    QCOMPARE(m_Main->PopupTray->defaultAction(), Entry(*m_Main, "PopupTray_ToDo"));
    const auto* SettingsMenu = m_Main->PopupTray->findChild<QMenu*>(QStringLiteral("PopupTray_Settings"));
    QCOMPARE(Captions(SettingsMenu), (Texts({"Appearance", "List Position", "Categories", "Miscellaneous"})));
    for (int Tag = 0; Tag < 4; ++Tag)
      QCOMPARE(SettingsMenu->actions().at(Tag)->data().toInt(), Tag);
    const auto* HelpMenu = m_Main->PopupTray->findChild<QMenu*>(QStringLiteral("Help2"));
    QCOMPARE(Captions(HelpMenu), (Texts({"User Manual", "Getting Started Tour", "-", "Product Online", "Technical Support"})));
    for (const char* Name : {"PopupTray_Settings_Appearance", "PopupTray_Help_Tour", "Productonline2",
                             "echnicalSupport1", "PopupTray_About", "PopupTray_Exit", "N1", "N4"})
      QVERIFY2(Entry(*m_Main, Name), Name);
  }

  // A single click waits out the double-click time; a double click never opens the menu.
  void trayClicks() {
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
    QTest::newRow("other case") << "home" << Texts({"(none)", "Work", "Home", "-", "All Categories"});
    QTest::newRow("gone") << "Garden" << Texts({"(none)", "Work", "Home", "-", "All Categories"});
  }

  void categoryMenuMarksTheShownCategory() {
    QFETCH(QString, Current);
    Settings->SetCategories({QStringLiteral("Work"), QStringLiteral("Home")});
    Settings->SetCurCategory(Current);
    m_Main->PopupTrayPopup();
    QTEST(Captions(m_Main->PopupTray->findChild<QMenu*>(QStringLiteral("PopupTray_Categ"))), "Expected");
    m_Main->PopupTrayPopup();  // rebuilt, not appended
    QTEST(Captions(m_Main->PopupTray->findChild<QMenu*>(QStringLiteral("PopupTray_Categ"))), "Expected");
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
    QCOMPARE(m_Desktop->Installs.size(), 3);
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
    QCOMPARE(m_Desktop->Installs.size(), 3);
  }

  // A failing composition ends in the error box; the changed setting stays changed.
  void failedCompositionIsReported() {
    UserDir = m_Data.filePath(QStringLiteral("missing/folder/"));
    QString Shown;
    WhenModalShows([&Shown](QWidget* Modal) {
      auto* Box = qobject_cast<QMessageBox*>(Modal);
      Shown = Box->windowTitle();
      QTest::mouseClick(Box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    Entry(*m_Main, "PopupTray_ExtraInfo")->trigger();
    QCOMPARE(Shown, QStringLiteral("Tasklume 1.01"));
    QCOMPARE(Settings->DisplayExtraInfo(), false);
    QVERIFY(m_Desktop->Installs.isEmpty());
  }

  void timerComposesWhenPendingOrTheDayChanged() {
    const qint32 Today = qint32(CurrentDate());
    QCOMPARE(LastDay, Today);
    m_Main->TimerTimer();  // the first tick after start-up
    QCOMPARE(m_Desktop->Installs.size(), 1);
    m_Main->TimerTimer();
    QCOMPARE(m_Desktop->Installs.size(), 1);
    m_Main->WmWinIniChange();
    m_Main->TimerTimer();
    QCOMPARE(m_Desktop->Installs.size(), 2);
    LastDay = Today - 1;  // midnight passed
    m_Main->TimerTimer();
    QCOMPARE(LastDay, Today);
    QCOMPARE(m_Desktop->Installs.size(), 3);
    LastDay = Today + 1;  // the clock was set back
    m_Main->TimerTimer();
    QCOMPARE(LastDay, Today);
    QCOMPARE(m_Desktop->Installs.size(), 4);
  }

  void withoutATrayTheUserIsToldOnce() {
    QVERIFY(QFile::remove(UserDir + NoTrayRecord));
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    QString Told;
    WhenModalShows([&Told](QWidget* Modal) {
      auto* Box = qobject_cast<QMessageBox*>(Modal);
      Told = Box->text();
      QTest::mouseClick(Box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    m_Main->TimerTimer();
    QVERIFY(Told.contains(QStringLiteral("application menu")));
    m_Main->TimerTimer();  // a box now would never be answered and hang the test
    QVERIFY(QFile::exists(UserDir + NoTrayRecord));
  }

  void wallpaperChangedByTheUserArmsTheTimer() {
    m_Main->TimerTimer();
    emit m_Desktop->WallpaperChanged();
    QCOMPARE(m_Desktop->Installs.size(), 1);
    m_Main->TimerTimer();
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
    QVERIFY(About->findChild<QLabel*>(QStringLiteral("LblEmail"))->text().contains(QLatin1Char('@')));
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

  void theEndSavesSettingsAndWritesTheAutostartEntry_data() {
    QTest::addColumn<bool>("AutoRun");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
  }

  void theEndSavesSettingsAndWritesTheAutostartEntry() {
    QFETCH(bool, AutoRun);
    Settings->SetAutoRun(AutoRun);
    Settings->SetCurCategory(QStringLiteral("Work"));
    m_Main.reset();
    QVERIFY(!Settings);
    QVERIFY(!ToDoList);
    TSettings Saved(m_Data.filePath(QStringLiteral("pref.cfg")));
    Saved.Load();
    QCOMPARE(Saved.CurCategory(), QStringLiteral("Work"));
    QCOMPARE(QFile::exists(AutoRunEntryPath()), AutoRun);
  }

  void autostartEntryNamesTheProgramSafely_data() {
    QTest::addColumn<QString>("Program");
    QTest::addColumn<QString>("ExecLine");
    QTest::newRow("plain") << "/opt/tasklume/tasklume" << "Exec=\"/opt/tasklume/tasklume\"";
    QTest::newRow("blank") << "/home/ann/my apps/tasklume" << "Exec=\"/home/ann/my apps/tasklume\"";
    QTest::newRow("specials") << "/x/$HOME/a\"b`c\\e" << "Exec=\"/x/\\\\$HOME/a\\\\\"b\\\\`c\\\\\\\\e\"";
    // The shell gets the path as its argument, so that GLib, which looks for a program whose
    // name still holds "%%", takes the entry.
    QTest::newRow("per cent") << "/home/ann/100% sure/tasklume"
                              << R"(Exec=/bin/sh -c "exec \\"\\$0\\"" "/home/ann/100%% sure/tasklume")";
    QTest::newRow("line break") << "/home/ann/a\nExec=rm/tasklume" << R"(Exec="/home/ann/a\nExec=rm/tasklume")";
  }

  void autostartEntryNamesTheProgramSafely() {
    QFETCH(QString, Program);
    SetAutoRunEntry(true, Program);
    QFile File(AutoRunEntryPath());
    QVERIFY(File.open(QIODevice::ReadOnly));
    const QStringList Lines = QString::fromUtf8(File.readAll()).split(QLatin1Char('\n'));
    QTEST(Lines.filter(QStringLiteral("Exec=")).value(0), "ExecLine");
    QProcess Validate;
    Validate.start(QStringLiteral("desktop-file-validate"), {AutoRunEntryPath()});
    QVERIFY(Validate.waitForFinished());
    QVERIFY2(Validate.exitCode() == 0, Validate.readAllStandardOutput().constData());
    SetAutoRunEntry(false, Program);
    QVERIFY(!QFile::exists(AutoRunEntryPath()));
    SetAutoRunEntry(false, Program);  // removing an absent entry is silent
  }

  // GLib's launcher, as GNOME's session starts the entry at log-on, starts the program wherever it lies.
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
  QTemporaryDir m_Home;
  QTemporaryDir m_Data;
  TWindowsValuesDesktop* m_Desktop = nullptr;
  std::unique_ptr<TFrmMain> m_Main;
};

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
