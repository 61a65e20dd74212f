#include <QAbstractButton>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "app/Form_Main.h"
#include "common/CompositionScheduler.h"
#include "common/Forms.h"
#include "common/Globals.h"
#include "forms/Form_ToDo.h"
#include "platform/DesktopTool.h"
#include "support/HangingToolDesktop.h"
#include "support/InterfaceAnswers.h"
#include "support/TourSeen.h"

using namespace Qt::StringLiterals;

namespace {

QList<QMessageBox*> FailureBoxes() {
  QList<QMessageBox*> Boxes;
  for (QWidget* Widget : QApplication::topLevelWidgets())
    if (auto* Box = qobject_cast<QMessageBox*>(Widget);
        Box && Box->isVisible() && Box->text().contains(u"hanging-tool did not answer"_s))
      Boxes << Box;
  return Boxes;
}

}  // namespace

// The tray menu and the Manage window answer while a composition for a 4K screen is drawn and
// the desktop's tool hangs; the longest pass of the event loop is printed, not judged (the
// benchmark sets it beside a floor).
class TestInterfaceAnswers : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    qputenv("HOME", m_Home.path().toUtf8());
    MarkTourSeenBesideTests();
  }

  void trayMenuAndManageWindowAnswer() {
    auto Desktop = std::make_unique<THangingToolDesktop>(m_Home.filePath(u"bin"_s));
    THangingToolDesktop* Hanging = Desktop.get();
    SetDesktopBackend(std::move(Desktop));
    auto Main = std::make_unique<TFrmMain>();
    UserDir = m_Data.path() + u'/';
    Settings = std::make_unique<TSettings>(UserDir + u"pref.cfg"_s);
    ToDoList->ClearItems();
    ToDoList = std::make_unique<TToDoList>(UserDir + u"list.cfg"_s);
    QFile(UserDir + u"notray.flag"_s).open(QIODevice::WriteOnly);
    const QString Users = UserDir + u"sea.png"_s;
    QImage Sea(3840, 2160, QImage::Format_RGB32);
    Sea.fill(Qt::blue);
    QVERIFY(Sea.save(Users));
    Hanging->Values.insert(u"Wallpaper"_s, Users);
    Hanging->Values.insert(u"WallpaperStyle"_s, u"2"_s);

    int PassesAtInstall = -1;
    const TInterfaceAnswers Answers;
    Hanging->InstallBegun = [&] { PassesAtInstall = Answers.Passes; };
    Main->TimerTimer();
    QVERIFY(CompositionScheduler().IsBusy());
    QSignalSpy Shown(Main->PopupTray, &QMenu::aboutToShow);
    Main->PopupTray->popup(QPoint(0, 0));
    QCOMPARE(Shown.size(), 1);
    Main->PopupTray->hide();
    Main->PopupTray->findChild<QAction*>(u"PopupTray_ToDo"_s)->trigger();
    auto* Manage = FindOpenForm<TFrmToDo>();
    QVERIFY(Manage);
    QVERIFY(QTest::qWaitForWindowExposed(Manage));
    QVERIFY(CompositionScheduler().IsBusy());  // all of it while the desktop was composed
    QTRY_VERIFY_WITH_TIMEOUT(PassesAtInstall >= 0, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(FailureBoxes().size(), 1, 3 * DesktopToolTimeoutMs);
    // The event loop kept turning while the tool hung, until it was killed at its limit.
    QVERIFY2(Answers.Passes > PassesAtInstall + 10, qPrintable(QString::number(Answers.Passes)));
    QVERIFY(!CompositionScheduler().IsBusy());
    qInfo("longest pass of the event loop: %lld ms over %d passes", Answers.Longest,
          Answers.Passes);
    FailureBoxes().constFirst()->button(QMessageBox::Ok)->click();
    Manage->close();
    Main.reset();
    SetDesktopBackend(nullptr);
  }

private:
  QTemporaryDir m_Home;
  QTemporaryDir m_Data;
};

QTEST_MAIN(TestInterfaceAnswers)
#include "tst_interface_answers.moc"
