#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "app/DataReload.h"
#include "app/Form_Main.h"
#include "common/Forms.h"
#include "common/Globals.h"
#include "forms/Form_Setting.h"
#include "forms/Form_ToDo.h"
#include "forms/ToDoListModel.h"
#include "platform/FileWatch.h"
#include "support/Files.h"
#include "support/MainTick.h"
#include "support/ModalAnswer.h"
#include "support/ProgramApplication.h"
#include "support/TourSeen.h"
#include "support/Unprivileged.h"
#include "support/WindowsValuesDesktop.h"

namespace {

const QString NoTrayRecord = QStringLiteral("notray.flag");
// The refresh timer's tick: what another program wrote shows on the desktop within it.
constexpr int TickMs = 5000;

QByteArray ListFile(std::initializer_list<const char*> Descriptions) {
  QByteArray Text = "[ToDoList]\r\nCount=" + QByteArray::number(int(Descriptions.size())) + "\r\n";
  int Index = 0;
  for (const char* Description : Descriptions)
    Text += QByteArray::number(Index++) + ".Description=" + Description + "\r\n";
  return Text;
}

QString Description(int Index) { return ToDoList->Item(Index)->Description; }

// Another program's save: a new file renamed over the old one, as editors and sync tools do.
void RenameOver(const QString& Path, const QByteArray& Bytes) {
  const QString Fresh = Path + QStringLiteral(".other");
  WriteBytes(Fresh, Bytes);
  QVERIFY(QFile::remove(Path) || !QFile::exists(Path));
  QVERIFY(QFile::rename(Fresh, Path));
}

void WriteOutside(const QString& Path, const QByteArray& Bytes, bool InPlace) {
  if (InPlace)
    WriteBytes(Path, Bytes);
  else
    RenameOver(Path, Bytes);
}

// Answers the next message box with Which, keeping its text for the test to check.
void AnswerQuestion(QMessageBox::StandardButton Which, QString& Text) {
  WhenModalShows([Which, &Text](QWidget* Modal) {
    auto* Box = qobject_cast<QMessageBox*>(Modal);
    QVERIFY(Box);
    Text = Box->text();
    QTest::mouseClick(Box->button(Which), Qt::LeftButton);
  });
}

}  // namespace

// The hidden main object built for real on the offscreen platform, its data in a private
// folder that it watches, its desktop the in-memory test desktop.
class TestLiveReload : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() {
    MarkTourSeenBesideTests();
    QStandardPaths::setTestModeEnabled(true);
    qputenv("HOME", m_Home.path().toUtf8());
  }

  void init() {
    QVERIFY(m_Data.isValid());
    auto Desktop = std::make_unique<TWindowsValuesDesktop>();
    m_Desktop = Desktop.get();
    SetDesktopBackend(std::move(Desktop));
    WriteBytes(ListPath(), ListFile({"first"}));
    QFile Told(m_Data.filePath(NoTrayRecord));
    QVERIFY(Told.open(QIODevice::WriteOnly));
    m_Main = std::make_unique<TFrmMain>();
    // Point the data at the private folder, whatever the start-up found beside the test, and
    // watch that folder instead.
    UserDir = m_Data.path() + QLatin1Char('/');
    Settings = std::make_unique<TSettings>(UserDir + QStringLiteral("pref.cfg"));
    Settings->Load();
    ToDoList->ClearItems();
    ToDoList = std::make_unique<TToDoList>(ListPath());
    ToDoList->Load();
    m_Main->FollowChanges();
    delete m_Main->DataReload;
    m_Main->DataReload = new TDataReload(m_Main.get());
  }

  void cleanup() {
    CloseOpenForms(m_Main.get());
    m_Main.reset();
    SetDesktopBackend(nullptr);
    QFile::remove(ListPath());
    QFile::remove(PrefPath());
  }

  void outsideRewriteIsShownWithinATick_data() {
    QTest::addColumn<bool>("InPlace");
    QTest::addColumn<bool>("ManageOpen");
    QTest::newRow("renamed over") << false << false;
    QTest::newRow("written in place") << true << false;
    QTest::newRow("renamed over, Manage window open") << false << true;
  }

  void outsideRewriteIsShownWithinATick() {
    QFETCH(bool, InPlace);
    QFETCH(bool, ManageOpen);
    TFrmToDo* Form = nullptr;
    if (ManageOpen) {
      Form = new TFrmToDo;
      Form->show();
      QCOMPARE(Form->LVModel->rowCount(), 1);
    }
    const qsizetype InstallsBefore = m_Desktop->Installs.size();
    WriteOutside(ListPath(), ListFile({"from", "elsewhere"}), InPlace);
    QTRY_VERIFY_WITH_TIMEOUT(m_Desktop->Installs.size() > InstallsBefore, TickMs);
    QCOMPARE(ToDoList->Count(), 2);
    QCOMPARE(Description(1), QStringLiteral("elsewhere"));
    if (Form)
      QCOMPARE(Form->LVModel->rowCount(), 2);
  }

  // The program's own saves, from the Manage window and the settings window, are not read back.
  void ownSaveIsNotReloaded() {
    auto* Form = new TFrmToDo;
    Form->show();
    ToDoList->Item(0)->Description = QStringLiteral("edited here");
    const TToDoItem* Record = ToDoList->Item(0);
    QSignalSpy Changes(m_Main->DataReload->findChild<TFileWatch*>(), &TFileWatch::FilesChanged);
    const qsizetype InstallsBefore = m_Desktop->Installs.size();
    QTest::mouseClick(Form->SpdBtnApply, Qt::LeftButton);
    Settings->Save();
    QTRY_COMPARE(m_Desktop->Installs.size(), InstallsBefore + 1);
    const qsizetype InstallsAfterApply = m_Desktop->Installs.size();
    QVERIFY(Changes.wait(TickMs));
    QCoreApplication::processEvents();
    QCOMPARE(ToDoList->Item(0), Record);  // a reload would have made new records
    QCOMPARE(m_Desktop->Installs.size(), InstallsAfterApply);
    QVERIFY(!ToDoList->FileChangedOnDisk());
    QVERIFY(!Settings->FileChangedOnDisk());
  }

  void manageWindowWithUnappliedChangesAsks() {
    auto* Form = new TFrmToDo;
    Form->show();
    ToDoList->Item(0)->Description = QStringLiteral("not applied");
    QString Question;
    AnswerQuestion(QMessageBox::Yes, Question);
    RenameOver(ListPath(), ListFile({"theirs", "too"}));
    QTRY_COMPARE_WITH_TIMEOUT(ToDoList->Count(), 2, TickMs);
    QVERIFY(Question.contains(QStringLiteral("changed by another program")));
    QCOMPARE(Description(0), QStringLiteral("theirs"));
    QCOMPARE(Form->LVModel->rowCount(), 2);
  }

  // Declining the other program's list keeps the user's; Apply then asks before writing over
  // it, and a No keeps the other program's file as it was.
  void bothWritersAreAskedAbout_data() {
    QTest::addColumn<bool>("SaveOver");
    QTest::newRow("save over") << true;
    QTest::newRow("keep theirs") << false;
  }

  void bothWritersAreAskedAbout() {
    QFETCH(bool, SaveOver);
    auto* Form = new TFrmToDo;
    Form->show();
    ToDoList->Item(0)->Description = QStringLiteral("mine");
    QString Question;
    AnswerQuestion(QMessageBox::No, Question);
    const QByteArray Theirs = ListFile({"theirs"});
    RenameOver(ListPath(), Theirs);
    QTRY_VERIFY_WITH_TIMEOUT(!Question.isEmpty(), TickMs);
    QCOMPARE(Description(0), QStringLiteral("mine"));

    QString SaveQuestion;
    AnswerQuestion(SaveOver ? QMessageBox::Yes : QMessageBox::No, SaveQuestion);
    QTest::mouseClick(Form->SpdBtnApply, Qt::LeftButton);
    QVERIFY(SaveQuestion.contains(QStringLiteral("save your list over it")));
    QCOMPARE(ReadBytes(ListPath()).contains("mine"), SaveOver);
    QCOMPARE(ReadBytes(ListPath()) == Theirs, !SaveOver);
    if (SaveOver)
      return;
    // Closing, which saves, asks again.
    QString CloseQuestion;
    AnswerQuestion(QMessageBox::No, CloseQuestion);
    Form->close();
    QVERIFY(CloseQuestion.contains(QStringLiteral("save your list over it")));
    QCOMPARE(ReadBytes(ListPath()), Theirs);
  }

  void settingsChangedOutsideAreTaken() {
    Settings->SetBorderWidth(3);
    Settings->Save();
    const qsizetype InstallsBefore = m_Desktop->Installs.size();
    RenameOver(PrefPath(), ReadBytes(PrefPath()).replace("BorderWidth = 3", "BorderWidth = 7"));
    QTRY_COMPARE_WITH_TIMEOUT(Settings->BorderWidth(), 7, TickMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_Desktop->Installs.size() > InstallsBefore, TickMs);
  }

  // The tray's category and display commands change Settings in memory only: a reload keeps
  // them where the other program left that value alone, and takes its value where it did not.
  void choicesOfThisRunOutliveAReload() {
    Settings->SetCategories({QStringLiteral("Home"), QStringLiteral("Work")});
    Settings->SetBorderWidth(3);
    Settings->Save();
    Settings->SetCurCategory(QStringLiteral("Work"));
    Settings->SetDisplayExtraInfo(false);
    Settings->SetTransparency(40);
    QByteArray Theirs = ReadBytes(PrefPath());
    Theirs.replace("BorderWidth = 3", "BorderWidth = 7")
        .replace("Transparency = 85", "Transparency = 60");
    RenameOver(PrefPath(), Theirs);
    QTRY_COMPARE_WITH_TIMEOUT(Settings->BorderWidth(), 7, TickMs);
    QCOMPARE(Settings->CurCategory(), QStringLiteral("Work"));
    QCOMPARE(Settings->DisplayExtraInfo(), false);
    QCOMPARE(Settings->Transparency(), 60);  // changed on both sides: the file's wins
    // Nothing was saved for the reload: the file stays theirs until this run saves.
    QCOMPARE(ReadBytes(PrefPath()), Theirs);
  }

  void openSettingsWindowAsksBeforeTakingNewSettings_data() {
    QTest::addColumn<bool>("Take");
    QTest::newRow("take") << true;
    QTest::newRow("keep the window's") << false;
  }

  void openSettingsWindowAsksBeforeTakingNewSettings() {
    QFETCH(bool, Take);
    Settings->SetBorderWidth(3);
    Settings->Save();
    ShowSettings(TFrmSetting::PageAppearance, true);
    auto* Form = FindOpenForm<TFrmSetting>();
    QVERIFY(Form);
    Form->SpinBorderWidth->setValue(5);  // an edit not applied yet
    QString Question;
    AnswerQuestion(Take ? QMessageBox::Yes : QMessageBox::No, Question);
    RenameOver(PrefPath(), ReadBytes(PrefPath()).replace("BorderWidth = 3", "BorderWidth = 7"));
    QTRY_VERIFY_WITH_TIMEOUT(!Question.isEmpty(), TickMs);
    QVERIFY(Question.contains(QStringLiteral("changed settings")));
    QCOMPARE(Settings->BorderWidth(), Take ? 7 : 3);
    auto* Shown = FindOpenForm<TFrmSetting>();
    QVERIFY(Shown);
    QCOMPARE(Shown->SpinBorderWidth->value(), Take ? 7 : 5);
  }

  // A list too long to load whole is taken over too, and still never saved over.
  void aCutListTakenOverIsNotSavedOver() {
    // An item number beyond what so small a file can hold is left out on reading.
    const QByteArray Huge = "[ToDoList]\r\nCount=1000\r\n0.Description=x\r\n999.Description=y\r\n";
    RenameOver(ListPath(), Huge);
    QString Error;
    AnswerQuestion(QMessageBox::Ok, Error);
    QTRY_VERIFY_WITH_TIMEOUT(ToDoList->IsCut(), TickMs);
    QTRY_VERIFY(Error.contains(QStringLiteral("more to-do items")));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, ToDoList->Save());
    QCOMPARE(ReadBytes(ListPath()), Huge);
  }

  // A list file another program left unreadable is told of, and never saved over: its items
  // would all be lost.
  void anUnreadableListIsToldAndNotSavedOver() {
    const QByteArray Theirs = "[ToDoList]\r\nCount=1\r\n0.Description=theirs\r\n";
    const QString Fresh = ListPath() + QStringLiteral(".other");
    WriteBytes(Fresh, Theirs);
    QVERIFY(QFile::setPermissions(Fresh, QFile::WriteOwner));
    QString Error;
    AnswerQuestion(QMessageBox::Ok, Error);
    // The user's own folder and files, the new list among them, which the user cannot read.
    QStringList Own{m_Data.path()};
    for (const QString& Name : QDir(m_Data.path()).entryList(QDir::Files | QDir::Hidden))
      Own << m_Data.filePath(Name);
    {
      const TUnprivileged AsUser(Own);
      QVERIFY(QFile::remove(ListPath()) && QFile::rename(Fresh, ListPath()));
      QTRY_VERIFY_WITH_TIMEOUT(ToDoList->IsCut(), TickMs);
      QTRY_VERIFY(Error.contains(QStringLiteral("could not be read")));
      QVERIFY_THROWS_EXCEPTION(std::runtime_error, ToDoList->Save());
    }
    QCOMPARE(ReadBytes(ListPath()), Theirs);
  }

private:
  QString ListPath() const { return m_Data.filePath(QStringLiteral("list.cfg")); }
  QString PrefPath() const { return m_Data.filePath(QStringLiteral("pref.cfg")); }

  QTemporaryDir m_Home;
  QTemporaryDir m_Data;
  TWindowsValuesDesktop* m_Desktop = nullptr;
  std::unique_ptr<TFrmMain> m_Main;
};

TASKLUME_PROGRAM_TEST_MAIN(TestLiveReload)
#include "tst_live_reload.moc"
