#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "app/DeadlineReminders.h"
#include "app/Form_Main.h"
#include "common/Dates.h"
#include "common/Forms.h"
#include "common/Globals.h"
#include "forms/Form_ToDo.h"
#include "forms/ToDoListView.h"
#include "platform/CommandAnswer.h"
#include "support/Files.h"
#include "support/MainTick.h"
#include "support/ModalAnswer.h"
#include "support/ProgramApplication.h"
#include "support/TourSeen.h"
#include "support/WindowsValuesDesktop.h"

using namespace Qt::StringLiterals;

namespace {

const QString NotificationsName = QStringLiteral("org.freedesktop.Notifications");
const QString NotificationsPath = QStringLiteral("/org/freedesktop/Notifications");

}  // namespace

// The desktop's notification service on a connection of its own to the private session bus: it
// records what it is asked to show and can tell of the user's choice as a real one does.
class TFakeNotifications : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
  QStringList Summaries;
  QStringList Bodies;
  QList<QStringList> Actions;
  QList<uint> ClosedIds;

  explicit TFakeNotifications(const QDBusConnection& Bus) : m_Bus(Bus) {}

  void Invoke(int Notice, const QString& Key) {
    QDBusMessage Signal = QDBusMessage::createSignal(NotificationsPath, NotificationsName,
                                                     QStringLiteral("ActionInvoked"));
    Signal << uint(Notice + 1) << Key;
    QVERIFY(m_Bus.send(Signal));
  }

public slots:
  uint Notify(const QString&, uint, const QString&, const QString& Summary, const QString& Body,
              const QStringList& Keys, const QVariantMap&, int) {
    Summaries << Summary;
    Bodies << Body;
    Actions << Keys;
    return uint(Summaries.size());
  }
  QStringList GetCapabilities() { return {QStringLiteral("actions")}; }
  // As a real service, it keeps a notice on the screen after its action until asked to close it.
  void CloseNotification(uint Id) { ClosedIds << Id; }

private:
  QDBusConnection m_Bus;
};

class TestReminders : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() {
    MarkTourSeenBesideTests();
    QStandardPaths::setTestModeEnabled(true);
    qputenv("HOME", m_Home.path().toUtf8());
    QVERIFY(m_FakeBus.isConnected());
    QVERIFY(m_FakeBus.registerObject(NotificationsPath, &m_Fake, QDBusConnection::ExportAllSlots));
    QVERIFY(m_FakeBus.registerService(NotificationsName));
  }

  void init() {
    m_Fake.Summaries.clear();
    m_Fake.Bodies.clear();
    m_Fake.Actions.clear();
    m_Fake.ClosedIds.clear();
    auto Desktop = std::make_unique<TWindowsValuesDesktop>();
    m_Desktop = Desktop.get();
    SetDesktopBackend(std::move(Desktop));
    StartProgram();
    AddItem("due today", LastDay);
    AddItem("overdue", LastDay - 2);
    AddItem("later", LastDay + 3);
    AddItem("no deadline", -1);
    AddItem("done already", LastDay - 1)->Show = false;
    ToDoList->Save();
  }

  void cleanup() {
    CloseOpenForms(m_Main.get());
    m_Main.reset();
    SetDesktopBackend(nullptr);
    QFile::remove(TDeadlineReminders::FileName());
    QFile::remove(UserDir + QStringLiteral("list.cfg"));
  }

  void remindsDueAndOverdueItemsOnceADay() {
    TickAndCompose(*m_Main);
    QVERIFY(Settled());
    QCOMPARE(m_Fake.Bodies, (QStringList{QStringLiteral("due today"), QStringLiteral("overdue")}));
    QCOMPARE(m_Fake.Summaries.constFirst(), QStringLiteral("Due today"));
    // The panel's words for the same item.
    QCOMPARE(m_Fake.Summaries.constLast(),
             QStringLiteral("2 days overdue (deadline %1)").arg(FormatDay(LastDay - 2)));
    const QStringList Actions = m_Fake.Actions.constFirst();
    QCOMPARE(Actions.mid(2), (QStringList{QStringLiteral("done"), QStringLiteral("Done"),
                                          QStringLiteral("tomorrow"), QStringLiteral("Tomorrow")}));
    QCOMPARE(Actions.constFirst(), QStringLiteral("default"));

    TickAndCompose(*m_Main);  // the next tick: no new reason to remind
    QVERIFY(Settled());
    QCOMPARE(m_Fake.Bodies.size(), 2);
    // A new start the same day reminds of what it has not reminded of yet, and only that.
    m_Main.reset();
    StartProgram();
    AddItem("new today", LastDay);
    TickAndCompose(*m_Main);
    QVERIFY(Settled());
    QCOMPARE(m_Fake.Bodies.mid(2), QStringList{QStringLiteral("new today")});
  }

  void manyDueItemsShareOneNotice() {
    for (int I = 0; I < TDeadlineReminders::MaxSingleNotices; ++I)
      AddItem(QStringLiteral("also due %1").arg(I).toUtf8().constData(), LastDay - I);
    ToDoList->Save();
    const int Due = TDeadlineReminders::MaxSingleNotices + 2;
    TickAndCompose(*m_Main);
    QVERIFY(Settled());
    QCOMPARE(m_Fake.Summaries, QStringList{QStringLiteral("%1 to-do items are due").arg(Due)});
    const QStringList Lines = m_Fake.Bodies.constFirst().split(QLatin1Char('\n'));
    QCOMPARE(Lines.size(), TDeadlineReminders::MaxSingleNotices + 1);
    QCOMPARE(Lines.first(2), (QStringList{QStringLiteral("due today"), QStringLiteral("overdue")}));
    QCOMPARE(Lines.constLast(), QStringLiteral("and 2 more"));
    QCOMPARE(m_Fake.Actions.constFirst(),
             (QStringList{QStringLiteral("default"), QStringLiteral("Open")}));
    m_Fake.Invoke(0, QStringLiteral("default"));
    QTRY_VERIFY(FindOpenForm<TFrmToDo>());
    QTRY_COMPARE(m_Fake.ClosedIds, QList<uint>{1});

    CloseOpenForms(m_Main.get());
    m_Main.reset();  // every item counts as reminded of, after a new start too
    StartProgram();
    TickAndCompose(*m_Main);
    QVERIFY(Settled());
    QCOMPARE(m_Fake.Summaries.size(), 1);
  }

  // A notice of an item that another writer marked done or removed is taken off the screen.
  void aNoticeLeavesWithItsItem_data() {
    QTest::addColumn<QString>("Writer");
    QTest::newRow("command") << u"command"_s;
    QTest::newRow("reload") << u"reload"_s;
    QTest::newRow("Manage window") << u"Manage window"_s;
  }
  void aNoticeLeavesWithItsItem() {
    QFETCH(QString, Writer);
    TickAndCompose(*m_Main);
    QVERIFY(Settled());
    QCOMPARE(m_Fake.Bodies.value(1), u"overdue"_s);
    if (Writer == u"command") {
      QCOMPARE(m_Main->RunCommand({u"done"_s, u"2"_s}).Status, 0);
    } else if (Writer == u"reload") {
      TToDoList Other(ToDoList->FileName());
      Other.Load();
      Other.Item(1)->Show = false;
      Other.Save();
      ToDoList->Load();
    } else {
      TFrmToDo* Form = ShowSingleForm<TFrmToDo>();
      Form->LV->selectRow(1);
      WhenModalShows([](QWidget*) { ClickMessageBoxButton(QMessageBox::Yes); });
      QTest::mouseClick(Form->SpdBtnDel, Qt::LeftButton);
    }
    QTRY_COMPARE(m_Fake.ClosedIds, QList<uint>{2});
  }

  void remindersCanBeTurnedOff() {
    {
      QSettings File(TDeadlineReminders::FileName(), QSettings::IniFormat);
      File.setValue(QStringLiteral("Reminders/Enabled"), false);
    }
    TickAndCompose(*m_Main);
    QVERIFY(Settled());
    QVERIFY(m_Fake.Bodies.isEmpty());
    QVERIFY(!ReadBytes(UserDir + QStringLiteral("pref.cfg")).contains("Remind"));
  }

  void answers_data() {
    QTest::addColumn<QString>("Action");
    QTest::addColumn<bool>("Show");
    QTest::addColumn<int>("DeadlineFromToday");
    QTest::newRow("Done") << "done" << false << -2;
    QTest::newRow("Tomorrow") << "tomorrow" << true << 1;
  }

  void answers() {
    QFETCH(QString, Action);
    TickAndCompose(*m_Main);
    QVERIFY(Settled());
    QCOMPARE(m_Fake.Bodies.value(1), QStringLiteral("overdue"));
    const qsizetype InstallsBefore = m_Desktop->Installs.size();
    m_Fake.Invoke(1, Action);
    QTRY_VERIFY(m_Desktop->Installs.size() > InstallsBefore);
    const TToDoItem& Item = *ToDoList->Item(1);
    QTEST(Item.Show, "Show");
    QFETCH(int, DeadlineFromToday);
    QCOMPARE(Item.Deadline, LastDay + DeadlineFromToday);
    // Saved as the Manage window saves.
    TToDoList Saved(ToDoList->FileName());
    Saved.Load();
    QCOMPARE(*Saved.Item(1), Item);
    Saved.ClearItems();
    // The answered notice leaves the screen; the other stays.
    QTRY_COMPARE(m_Fake.ClosedIds, QList<uint>{2});
  }

  void clickOpensTheManageWindowAtTheItem() {
    TickAndCompose(*m_Main);
    QVERIFY(Settled());
    m_Fake.Invoke(1, QStringLiteral("default"));
    QTRY_VERIFY(FindOpenForm<TFrmToDo>());
    const TFrmToDo* Form = FindOpenForm<TFrmToDo>();
    QCOMPARE(Form->LV->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(Form->LV->selectionModel()->selectedRows().constFirst().row(), 1);
    QTRY_COMPARE(m_Fake.ClosedIds, QList<uint>{2});
  }

private:
  void StartProgram() {
    m_Main = std::make_unique<TFrmMain>();
    UserDir = m_Data.path() + QLatin1Char('/');
    Settings = std::make_unique<TSettings>(UserDir + QStringLiteral("pref.cfg"));
    ToDoList->ClearItems();
    ToDoList = std::make_unique<TToDoList>(UserDir + QStringLiteral("list.cfg"));
    ToDoList->Load();
    m_Main->FollowChanges();
    QFile Told(UserDir + QStringLiteral("notray.flag"));
    QVERIFY(Told.open(QIODevice::WriteOnly));
  }

  TToDoItem* AddItem(const char* Description, qint32 Deadline) {
    auto* Item = new TToDoItem;
    Item->Description = QString::fromUtf8(Description);
    Item->Created = LastDay - 10;
    Item->Deadline = Deadline;
    ToDoList->Add(Item);
    return Item;
  }

  // Whether the service has handled every call sent to it before this one.
  static bool Settled() {
    QDBusMessage Ping = QDBusMessage::createMethodCall(
        NotificationsName, NotificationsPath, NotificationsName, QStringLiteral("GetCapabilities"));
    QDBusPendingCallWatcher Reply(QDBusConnection::sessionBus().asyncCall(Ping));
    return QTest::qWaitFor([&Reply] { return Reply.isFinished(); }, 10000) && !Reply.isError();
  }

  QTemporaryDir m_Home;
  QTemporaryDir m_Data;
  QDBusConnection m_FakeBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                            QStringLiteral("fake-notifications"));
  TFakeNotifications m_Fake{m_FakeBus};
  TWindowsValuesDesktop* m_Desktop = nullptr;
  std::unique_ptr<TFrmMain> m_Main;
};

TASKLUME_PROGRAM_TEST_MAIN(TestReminders)
#include "tst_reminders.moc"
