#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "common/Globals.h"
#include "common/ListCommands.h"
#include "common/ListSyncSide.h"
#include "support/CalDavPeer.h"
#include "support/RadicaleServer.h"
#include "support/Unprivileged.h"
#include "sync/SyncEngine.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

enum class TStep { AddedThere, EditedThere, DeletedThere, AddedHere, DoneHere, RemovedHere };

// A task as both sides are compared: its UID, its text and whether it is done.
struct TTask {
  QString Uid;
  QString Summary;
  bool Done = false;
  bool operator==(const TTask&) const = default;
  bool operator<(const TTask& Other) const { return Uid < Other.Uid; }
};

QString Described(const TTask& Task) {
  return u"%1 \"%2\"%3"_s.arg(Task.Uid, Task.Summary, Task.Done ? u" done"_s : QString());
}

QList<TTask> TasksOf(const TToDoList& List) {
  QList<TTask> Tasks;
  for (int Index = 0; Index < List.Count(); ++Index)
    Tasks.append({List.Item(Index)->Uid, List.Item(Index)->Description, !List.Item(Index)->Show});
  std::sort(Tasks.begin(), Tasks.end());
  return Tasks;
}

void Apply(TListCommand::TKind Kind, const QString& Text = {}) {
  TListCommand Command;
  Command.Kind = Kind;
  Command.Text = Text;
  Command.Number = 1;
  const TListCommandResult Result = ApplyListCommand(Command);
  QCOMPARE(Result.Answer.Status, int(TCommandAnswer::Done));
}

}  // namespace

Q_DECLARE_METATYPE(TStep)

class TestListSyncSide : public QObject {
  Q_OBJECT

  TRadicaleServer m_Server;
  int m_Calendars = 0;
  QUrl m_Calendar;
  std::unique_ptr<QTemporaryDir> m_Data;
  std::unique_ptr<TListSyncSide> m_Side;
  std::unique_ptr<TSyncEngine> m_Engine;

  QString SyncFolder() const { return UserDir + u"sync/"_s; }

  QList<TTask> ServerTasks() {
    QList<TTask> Tasks;
    const QByteArray Listing = RunCalDavPeer(m_Server, m_Calendar, {u"list"_s});
    for (const QJsonValue Task : QJsonDocument::fromJson(Listing).array())
      Tasks.append({Task[u"uid"].toString(), Task[u"summary"].toString(), Task[u"done"].toBool()});
    std::sort(Tasks.begin(), Tasks.end());
    return Tasks;
  }

  QList<TTask> FileTasks() const {
    TToDoList Stored(ToDoList->FileName());
    Stored.Load();
    return TasksOf(Stored);
  }

  bool CycleInStep() {
    QSignalSpy Finished(m_Engine.get(), &TSyncEngine::CycleFinished);
    m_Engine->RunCycle();
    if (!Finished.wait(60000))
      return false;
    const auto Result = Finished.constFirst().at(0).value<TCycleResult>();
    if (!Result.Error.isEmpty())
      qWarning("cycle: %s", qPrintable(Result.Error));
    return Result.InStep;
  }

  QString PeerUid() const { return u"from-the-other-client"_s; }

  // The item the step works on, there and here after one cycle.
  void Synced(TStep Step) {
    if (Step == TStep::AddedThere)
      return;
    Apply(TListCommand::TKind::Add, u"Call the bank"_s);
    QVERIFY(CycleInStep());
  }

  void Make(TStep Step) {
    const QStringList Peer{m_Calendar.toString()};
    const QString Uid = ToDoList->Count() > 0 ? ToDoList->Item(0)->Uid : QString();
    switch (Step) {
      case TStep::AddedThere:
        RunCalDavPeer(m_Server, m_Calendar, {u"add"_s, PeerUid(), u"Buy milk"_s});
        break;
      case TStep::EditedThere:
        RunCalDavPeer(m_Server, m_Calendar,
                      {u"edit"_s, Uid, u"SUMMARY"_s, u"Call the bank at 9"_s});
        break;
      case TStep::DeletedThere:
        RunCalDavPeer(m_Server, m_Calendar, {u"delete"_s, Uid});
        break;
      case TStep::AddedHere:
        Apply(TListCommand::TKind::Add, u"Water the plants"_s);
        break;
      case TStep::DoneHere:
        Apply(TListCommand::TKind::Done);
        break;
      case TStep::RemovedHere:
        Apply(TListCommand::TKind::Remove);
        break;
    }
  }

private slots:
  void initTestCase() {
    const QString Missing = m_Server.MissingPart();
    if (!Missing.isEmpty())
      QSKIP(qPrintable(Missing));
    QString Error;
    QVERIFY2(m_Server.Start(Error), qPrintable(Error));
    QStandardPaths::setTestModeEnabled(true);
  }

  // Every case gets a list, a task list on the server and a sync state of its own.
  void init() {
    m_Data = std::make_unique<QTemporaryDir>();
    UserDir = m_Data->path() + u'/';
    Settings = std::make_unique<TSettings>(UserDir + u"pref.cfg"_s);
    ToDoList = std::make_unique<TToDoList>(UserDir + u"list.cfg"_s);
    ToDoList->Save();
    m_Calendar = m_Server.Address(u"/%1/side%2/"_s.arg(TRadicaleServer::User()).arg(++m_Calendars));
    TCalDavClient Client;
    Client.SetCredentials(TRadicaleServer::User(), TRadicaleServer::Password());
    std::optional<TDavReply> Made;
    Client.MakeCalendar(m_Calendar, u"Tasklume"_s, [&](const TDavReply& Reply) { Made = Reply; });
    QTRY_VERIFY_WITH_TIMEOUT(Made.has_value(), 60000);
    QVERIFY2(Made->Succeeded(), qPrintable(Made->Error));
    m_Side = std::make_unique<TListSyncSide>(SyncFolder());
    m_Engine = std::make_unique<TSyncEngine>(*m_Side, SyncFolder());
    m_Engine->SetAccount({m_Calendar, TRadicaleServer::User(), TRadicaleServer::Password()});
    m_Engine->SetTimeout(10s);
  }

  void cleanup() {
    m_Engine.reset();
    m_Side.reset();
  }

  // A change on either side reaches the other in one cycle: here through the list commands'
  // saving, so that list.cfg holds it and the list tells its followers.
  void aChangeReachesTheOtherSide_data() {
    QTest::addColumn<TStep>("Step");
    QTest::addColumn<QList<TTask>>("Expected");  // "*": the UID the list gave
    QTest::newRow("added there") << TStep::AddedThere
                                 << QList<TTask>{{PeerUid(), u"Buy milk"_s, false}};
    QTest::newRow("edited there") << TStep::EditedThere
                                  << QList<TTask>{{u"*"_s, u"Call the bank at 9"_s, false}};
    QTest::newRow("deleted there") << TStep::DeletedThere << QList<TTask>{};
    QTest::newRow("added here") << TStep::AddedHere
                                << QList<TTask>{{u"*"_s, u"Call the bank"_s, false},
                                                {u"*"_s, u"Water the plants"_s, false}};
    QTest::newRow("done here") << TStep::DoneHere
                               << QList<TTask>{{u"*"_s, u"Call the bank"_s, true}};
    QTest::newRow("removed here") << TStep::RemovedHere << QList<TTask>{};
  }

  void aChangeReachesTheOtherSide() {
    QFETCH(TStep, Step);
    QFETCH(QList<TTask>, Expected);
    Synced(Step);
    Make(Step);
    QSignalSpy Changed(ToDoList.get(), &TToDoList::Changed);
    const bool FromThere =
        Step == TStep::AddedThere || Step == TStep::EditedThere || Step == TStep::DeletedThere;
    QVERIFY(CycleInStep());
    QCOMPARE(Changed.isEmpty(), !FromThere);
    const QList<TTask> Here = TasksOf(*ToDoList);
    QCOMPARE(Here.size(), Expected.size());
    for (qsizetype At = 0; At < Here.size(); ++At) {
      const auto Wanted = std::find_if(Expected.cbegin(), Expected.cend(), [&](const TTask& Task) {
        return Task.Summary == Here.at(At).Summary;
      });
      QVERIFY2(Wanted != Expected.cend(), qPrintable(Described(Here.at(At))));
      QCOMPARE(Here.at(At).Done, Wanted->Done);
      if (Wanted->Uid != u"*")
        QCOMPARE(Here.at(At).Uid, Wanted->Uid);
    }
    QCOMPARE(FileTasks(), Here);
    QCOMPARE(ServerTasks(), Here);
  }

  // When an item last changed here is kept to the second beside the list, for the next run.
  void changeTimesOutliveTheRun() {
    const QDateTime Before = QDateTime::currentDateTimeUtc().addSecs(-1);
    Apply(TListCommand::TKind::Add, u"Call the bank"_s);
    const QDateTime At = m_Side->Items().constFirst().ChangedAt;
    QVERIFY(At >= Before && At <= QDateTime::currentDateTimeUtc());
    QCOMPARE(At.time().msec(), 0);
    const QString Uid = ToDoList->Item(0)->Uid;
    const QString TimesFile = TListSyncSide::TimesFile(SyncFolder());
    QFile Times(TimesFile);
    QVERIFY(Times.open(QIODevice::ReadOnly));
    QCOMPARE(QJsonDocument::fromJson(Times.readAll())[Uid].toString(), At.toString(Qt::ISODate));
    Times.close();
    // A time of another run, read back by the next one.
    const QDateTime Earlier(QDate(2026, 5, 1), QTime(10, 20, 30), Qt::UTC);
    QVERIFY(Times.open(QIODevice::WriteOnly | QIODevice::Truncate));
    Times.write(QJsonDocument(QJsonObject{{Uid, Earlier.toString(Qt::ISODate)}}).toJson());
    Times.close();
    m_Engine.reset();
    m_Side.reset();
    ToDoList = std::make_unique<TToDoList>(UserDir + u"list.cfg"_s);
    m_Side = std::make_unique<TListSyncSide>(SyncFolder());
    ToDoList->Load();
    QCOMPARE(m_Side->Items().size(), 1);
    QCOMPARE(m_Side->Items().constFirst().ChangedAt, Earlier);
  }

  // A list that cannot be written takes no change from the server and says why.
  void aListThatCannotBeWrittenStaysAsItWas() {
    Apply(TListCommand::TKind::Add, u"Call the bank"_s);
    const QString Uid = ToDoList->Item(0)->Uid;
    QVERIFY(QFile::setPermissions(ToDoList->FileName(), QFile::ReadOwner));
    TToDoItem Fields = *ToDoList->Item(0);
    Fields.Description = u"changed"_s;
    const TUnprivileged AsUser({m_Data->path(), ToDoList->FileName()});
    QString Error;
    QVERIFY(!m_Side->Change(Uid, Fields, Error));
    QVERIFY2(Error.contains(ToDoList->FileName()), qPrintable(Error));
    QVERIFY(!m_Side->Add(u"new"_s, Fields, Error));
    QVERIFY(!m_Side->Remove(Uid, Error));
    QCOMPARE(ToDoList->Count(), 1);
    QCOMPARE(ToDoList->Item(0)->Description, u"Call the bank"_s);
    QVERIFY(!ToDoList->IsModified());
  }
};

QTEST_MAIN(TestListSyncSide)

#include "tst_list_sync_side.moc"
