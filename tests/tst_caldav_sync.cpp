#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <QtTest>

#include "model/ProfileFile.h"
#include "support/CalDavPeer.h"
#include "support/Files.h"
#include "support/IcsLines.h"
#include "support/MemoryList.h"
#include "support/RadicaleServer.h"
#include "sync/CalDavClient.h"
#include "sync/SyncEngine.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

template <class TAnswer>
TAnswer Await(const std::function<void(std::function<void(const TAnswer&)>)>& Call) {
  std::optional<TAnswer> Answer;
  Call([&](const TAnswer& Reply) { Answer = Reply; });
  if (!QTest::qWaitFor([&] { return Answer.has_value(); }, 60000))
    qFatal("no answer came");
  return *Answer;
}

TCycleResult Cycle(TSyncEngine& Engine, bool AllowMassDeletion = false) {
  return Await<TCycleResult>([&](std::function<void(const TCycleResult&)> Done) {
    QObject::connect(&Engine, &TSyncEngine::CycleFinished, &Engine,
                     [Done = std::move(Done), &Engine](const TCycleResult& Result) {
                       QObject::disconnect(&Engine, &TSyncEngine::CycleFinished, &Engine, nullptr);
                       Done(Result);
                     });
    Engine.RunCycle(AllowMassDeletion);
  });
}

// Runs Action once, when the engine has read the server and before it writes anything there.
void BetweenReadAndWrite(TSyncEngine& Engine, std::function<void()> Action) {
  auto Connection = std::make_shared<QMetaObject::Connection>();
  *Connection = QObject::connect(&Engine, &TSyncEngine::ServerRead, &Engine,
                                 [Connection, Action = std::move(Action)] {
                                   QObject::disconnect(*Connection);
                                   Action();
                                 });
}

enum class TFault {
  ServerPaused,
  KilledBeforeStateWritten,
  EditedThereBetweenReadAndWrite,
  DeletedThereEditedHere,
  TokenRefused,
  SecondHrefWithTheUid,
  ForeignProperties,
  ListRefusesTheChange,
  ManyDeletedThere,
  DamagedState,
  StateCannotBeWritten,
  DeletedHere,
  DeletedHereEditedThere,
  DeletedHereEditedThereBetweenReadAndWrite,
};

const QByteArray ForeignTask =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//Client//EN\r\n"
    "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nBEGIN:STANDARD\r\nDTSTART:19701025T030000\r\n"
    "TZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\n"
    "END:STANDARD\r\nBEGIN:DAYLIGHT\r\nDTSTART:19700329T020000\r\nTZOFFSETFROM:+0100\r\n"
    "TZOFFSETTO:+0200\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nEND:DAYLIGHT\r\n"
    "END:VTIMEZONE\r\n"
    "BEGIN:VTODO\r\nUID:foreign-task\r\nDTSTAMP:20270101T080000Z\r\nSUMMARY:Pay the rent\r\n"
    "DESCRIPTION:From the joint account\\, not the other one.\\nSecond line\r\n"
    "CATEGORIES:Home,Errands\r\nDUE;TZID=Europe/Berlin:20270115T093000\r\nPRIORITY:3\r\n"
    "RRULE:FREQ=MONTHLY;BYDAY=1MO\r\nRELATED-TO;RELTYPE=PARENT:parent-task\r\n"
    "X-CUSTOM;X-PARAM=\"a,b\":value\\, with comma\r\n"
    "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n"
    "END:VTODO\r\nEND:VCALENDAR\r\n";

QByteArray TaskWithUid(const QString& Uid, const QString& Summary,
                       const QByteArray& MoreLines = {}) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//Client//EN\r\nBEGIN:VTODO\r\nUID:" +
         Uid.toUtf8() + "\r\nDTSTAMP:20300101T000000Z\r\nLAST-MODIFIED:20300101T000000Z\r\n" +
         "SUMMARY:" + Summary.toUtf8() + "\r\n" + MoreLines + "END:VTODO\r\nEND:VCALENDAR\r\n";
}

}  // namespace

Q_DECLARE_METATYPE(TFault)

class TstCalDavSync : public QObject {
  Q_OBJECT

  TRadicaleServer Server;
  int Calendars = 0;
  QUrl Calendar;
  std::unique_ptr<QTemporaryDir> Folders;

  QString StateFolder(const QString& Machine) const { return Folders->filePath(Machine); }

  std::unique_ptr<TSyncEngine> NewEngine(TMemoryList& List, const QString& Machine) {
    auto Engine = std::make_unique<TSyncEngine>(List, StateFolder(Machine));
    Engine->SetAccount({Calendar, TRadicaleServer::User(), TRadicaleServer::Password()});
    Engine->SetTimeout(2s);
    return Engine;
  }

  QByteArray Peer(const QStringList& Arguments) {
    return RunCalDavPeer(Server, Calendar, Arguments);
  }

  QJsonArray PeerTasks() { return QJsonDocument::fromJson(Peer({u"list"_s})).array(); }

  // A raw request from curl, for what the other client's library does not let one choose.
  int Curl(const QString& Method, const QString& Name, const QByteArray& Body = {},
           QByteArray* Answer = nullptr) {
    const QString BodyFile = Folders->filePath(u"curl-body"_s);
    const QString AnswerFile = Folders->filePath(u"curl-answer"_s);
    WriteBytes(BodyFile, Body);
    QProcess Process;
    Process.setProcessEnvironment(Server.PrivateEnvironment());
    QStringList Arguments{u"-q"_s,
                          u"-s"_s,
                          u"--max-time"_s,
                          u"30"_s,
                          u"-o"_s,
                          AnswerFile,
                          u"-w"_s,
                          u"%{http_code}"_s,
                          u"-u"_s,
                          TRadicaleServer::User() + u':' + TRadicaleServer::Password(),
                          u"-X"_s,
                          Method,
                          Calendar.resolved(QUrl(Name)).toString()};
    if (Method == u"PUT")
      Arguments << u"-H"_s << u"Content-Type: text/calendar"_s << u"--data-binary"_s
                << u'@' + BodyFile;
    Process.start(u"curl"_s, Arguments);
    Process.waitForFinished(60000);
    if (Answer)
      *Answer = ReadBytes(AnswerFile);
    return Process.readAllStandardOutput().toInt();
  }

  void VerifyInStep(const TMemoryList& List) {
    const QJsonArray Tasks = PeerTasks();
    QStringList ServerUids;
    for (const QJsonValue Task : Tasks)
      ServerUids.append(Task[u"uid"].toString());
    QStringList LocalUids;
    for (const TLocalItem& Item : List.Entries)
      LocalUids.append(Item.Uid);
    ServerUids.sort();
    LocalUids.sort();
    QCOMPARE(ServerUids, LocalUids);
    QCOMPARE(QSet<QString>(LocalUids.cbegin(), LocalUids.cend()).size(), LocalUids.size());
    for (const QJsonValue Task : Tasks) {
      const TLocalItem* Item = const_cast<TMemoryList&>(List).Find(Task[u"uid"].toString());
      QCOMPARE(Task[u"summary"].toString(), Item->Fields.Description);
      QCOMPARE(Task[u"done"].toBool(), !Item->Fields.Show);
    }
  }

private slots:
  void initTestCase() {
    const QString Missing = Server.MissingPart();
    if (!Missing.isEmpty())
      QSKIP(qPrintable(Missing));
    QString Error;
    QVERIFY2(Server.Start(Error), qPrintable(Error));
  }

  // Every case gets a task list and state folders of its own.
  void init() {
    Folders = std::make_unique<QTemporaryDir>();
    Calendar = Server.Address(u"/%1/list%2/"_s.arg(TRadicaleServer::User()).arg(++Calendars));
    TCalDavClient Client;
    Client.SetCredentials(TRadicaleServer::User(), TRadicaleServer::Password());
    const TDavReply Made =
        Await<TDavReply>([&](auto Done) { Client.MakeCalendar(Calendar, u"Tasklume"_s, Done); });
    QVERIFY2(Made.Succeeded(), qPrintable(Made.Error));
  }

  void discoveryFindsTheTaskList_data() {
    QTest::addColumn<QString>("address");
    QTest::newRow("server root") << u"/"_s;
    QTest::newRow("well-known address, redirected") << u"/.well-known/caldav"_s;
    QTest::newRow("the user's calendars") << u"/alice/"_s;
  }

  void discoveryFindsTheTaskList() {
    QFETCH(QString, address);
    TCalDavClient Client;
    Client.SetCredentials(TRadicaleServer::User(), TRadicaleServer::Password());
    const TDiscovery Found =
        Await<TDiscovery>([&](auto Done) { Client.Discover(Server.Address(address), Done); });
    QVERIFY2(Found.Error.isEmpty(), qPrintable(Found.Error));
    QStringList Paths;
    for (const TCalendarInfo& List : Found.TaskLists)
      Paths.append(List.Url.path());
    QVERIFY2(Paths.contains(Calendar.path()), qPrintable(Paths.join(u' ')));
    QVERIFY(!Found.CalendarHome.toString().contains(TRadicaleServer::Password()));
  }

  void aCalendarsOwnAddressIsTheList() {
    TCalDavClient Client;
    Client.SetCredentials(TRadicaleServer::User(), TRadicaleServer::Password());
    const TDiscovery Found = Await<TDiscovery>([&](auto Done) { Client.Discover(Calendar, Done); });
    QCOMPARE(Found.TaskLists.size(), 1);
    QCOMPARE(Found.TaskLists[0].Url, Calendar);
    QCOMPARE(Found.TaskLists[0].Name, u"Tasklume"_s);
  }

  void failuresAreToldWithoutThePassword_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("paused");
    QTest::addColumn<QString>("expected");
    // Radicale answers a failed login only after a delay.
    QTest::newRow("wrong password") << u"wrong-secret"_s << false << u"user name or password"_s;
    QTest::newRow("server stopped") << TRadicaleServer::Password() << true << u"in time"_s;
  }

  void failuresAreToldWithoutThePassword() {
    QFETCH(QString, password);
    QFETCH(bool, paused);
    QFETCH(QString, expected);
    TCalDavClient Client;
    Client.SetCredentials(TRadicaleServer::User(), password);
    Client.SetTimeout(paused ? 1s : 20s);
    if (paused)
      Server.Pause();
    const TDiscovery Found = Await<TDiscovery>(
        [&](auto Done) { Client.Discover(Server.Address(u"/.well-known/caldav"_s), Done); });
    Server.Resume();
    QVERIFY2(Found.Error.contains(expected), qPrintable(Found.Error));
    QVERIFY(!Found.Error.contains(password));
    QVERIFY(Found.TaskLists.isEmpty());
  }

  void twoListsMeetOnTheServer() {
    TMemoryList Mine, Theirs;
    const auto Here = NewEngine(Mine, u"here"_s);
    const auto There = NewEngine(Theirs, u"there"_s);
    const QString Uid = Mine.AddNew(u"Buy stamps"_s);
    QVERIFY(Cycle(*Here).InStep);
    QVERIFY(Cycle(*There).InStep);
    QCOMPARE(Theirs.Entries.size(), 1);
    QCOMPARE(Theirs.Entries[0].Uid, Uid);
    QCOMPARE(Theirs.Entries[0].Fields.Description, u"Buy stamps"_s);
    Theirs.Edit(Uid, [](TToDoItem& Item) { Item.Show = false; });
    QVERIFY(Cycle(*There).InStep);
    QVERIFY(Cycle(*Here).InStep);
    QCOMPARE(Mine.Find(Uid)->Fields.Show, false);
    VerifyInStep(Mine);
    VerifyInStep(Theirs);
  }

  void newItemsJoinInTheOrderOthersKeep() {
    const QList<std::pair<const char*, const char*>> Tasks{
        {"third", "X-APPLE-SORT-ORDER:30\r\n"},
        {"unordered", "CREATED:20261201T120000Z\r\n"},
        {"first", "X-APPLE-SORT-ORDER:10\r\n"},
        {"second", "X-APPLE-SORT-ORDER:20\r\n"}};
    for (const auto& [Name, Lines] : Tasks)
      QCOMPARE(Curl(u"PUT"_s, QString::fromLatin1(Name) + u".ics"_s,
                    TaskWithUid(QString::fromLatin1(Name), QString::fromLatin1(Name), Lines)),
               201);
    TMemoryList List;
    QVERIFY(Cycle(*NewEngine(List, u"here"_s)).InStep);
    QStringList Order;
    for (const TLocalItem& Item : List.Entries)
      Order.append(Item.Fields.Description);
    QCOMPARE(Order, (QStringList{u"first"_s, u"second"_s, u"third"_s, u"unordered"_s}));
  }

  // The program runs its cycles off the interface thread.
  void aCycleRunsOnAThreadOfItsOwn() {
    TMemoryList List;
    List.AddNew(u"Water the plants"_s);
    QTest::failOnWarning(QRegularExpression(u"thread"_s));
    auto Engine = NewEngine(List, u"here"_s);
    QThread Worker;
    Engine->moveToThread(&Worker);
    Worker.start();
    std::optional<TCycleResult> Result;
    connect(Engine.get(), &TSyncEngine::CycleFinished, this,
            [&](const TCycleResult& Done) { Result = Done; });
    QMetaObject::invokeMethod(Engine.get(), [&] { Engine->RunCycle(); });
    QTRY_VERIFY_WITH_TIMEOUT(Result.has_value(), 30000);
    QVERIFY2(Result->InStep, qPrintable(Result->Error));
    QMetaObject::invokeMethod(
        Engine.get(), [&] { Engine.reset(); }, Qt::BlockingQueuedConnection);
    Worker.quit();
    Worker.wait();
    VerifyInStep(List);
  }

  void aFaultLosesNothing_data() {
    QTest::addColumn<TFault>("fault");
    QTest::newRow("server stopped: the request times out") << TFault::ServerPaused;
    QTest::newRow("server killed after the write, before the state")
        << TFault::KilledBeforeStateWritten;
    QTest::newRow("edit there between read and write") << TFault::EditedThereBetweenReadAndWrite;
    QTest::newRow("deleted there, edited here") << TFault::DeletedThereEditedHere;
    QTest::newRow("token refused") << TFault::TokenRefused;
    QTest::newRow("second href with the UID") << TFault::SecondHrefWithTheUid;
    QTest::newRow("another client's properties") << TFault::ForeignProperties;
    QTest::newRow("the list refuses a change") << TFault::ListRefusesTheChange;
    QTest::newRow("most items deleted there") << TFault::ManyDeletedThere;
    QTest::newRow("damaged state") << TFault::DamagedState;
    QTest::newRow("state cannot be written") << TFault::StateCannotBeWritten;
    QTest::newRow("deleted here") << TFault::DeletedHere;
    QTest::newRow("deleted here, edited there") << TFault::DeletedHereEditedThere;
    QTest::newRow("deleted here, edited there between read and write")
        << TFault::DeletedHereEditedThereBetweenReadAndWrite;
  }

  void aFaultLosesNothing() {
    QFETCH(TFault, fault);
    TMemoryList List;
    auto Engine = NewEngine(List, u"here"_s);
    const QString First = List.AddNew(u"Water the plants"_s);
    const QString Second = List.AddNew(u"Call Ann"_s);
    QVERIFY(Cycle(*Engine).InStep);

    switch (fault) {
      case TFault::ServerPaused: {
        List.Edit(First, [](TToDoItem& Item) { Item.Description = u"Water the ferns"_s; });
        Engine->SetTimeout(1s);
        Server.Pause();
        const TCycleResult Stopped = Cycle(*Engine);
        Server.Resume();
        QVERIFY(!Stopped.InStep);
        QVERIFY2(Stopped.Error.contains(u"in time"), qPrintable(Stopped.Error));
        QCOMPARE(List.Find(First)->Fields.Description, u"Water the ferns"_s);
        QVERIFY(Cycle(*Engine).InStep);
        break;
      }
      case TFault::KilledBeforeStateWritten: {
        List.Edit(First, [](TToDoItem& Item) { Item.Description = u"Water the ferns"_s; });
        const QString Third = List.AddNew(u"Post the letter"_s);
        const QString StateFile = TSyncState::FileName(StateFolder(u"here"_s));
        const QByteArray Before = ReadBytes(StateFile);
        const TCycleResult Pushed = Cycle(*Engine);
        QVERIFY(Pushed.InStep);
        QCOMPARE(Pushed.Pushed, 2);
        // The writes landed; the machine went down before the state recorded them.
        Server.Kill();
        QString Error;
        QVERIFY2(Server.Start(Error), qPrintable(Error));
        WriteBytes(StateFile, Before);
        Engine = NewEngine(List, u"here"_s);
        const TCycleResult Again = Cycle(*Engine);
        QVERIFY2(Again.InStep, qPrintable(Again.Error));
        QCOMPARE(Again.Pushed, 0);
        QCOMPARE(Again.Applied, 0);
        QVERIFY(Again.Conflicts.isEmpty());
        QCOMPARE(List.Entries.size(), 3);
        QCOMPARE(List.Find(Third)->Fields.Description, u"Post the letter"_s);
        break;
      }
      case TFault::EditedThereBetweenReadAndWrite: {
        List.Edit(First, [](TToDoItem& Item) { Item.Description = u"Water the ferns"_s; });
        BetweenReadAndWrite(*Engine, [&] {
          Peer({u"edit"_s, First, u"CATEGORIES"_s, u"Garden"_s});
        });
        const TCycleResult Result = Cycle(*Engine);
        QVERIFY2(Result.InStep, qPrintable(Result.Error));
        QCOMPARE(List.Find(First)->Fields.Category, u"Garden"_s);
        QCOMPARE(List.Find(First)->Fields.Description, u"Water the ferns"_s);
        for (const QJsonValue Task : PeerTasks())
          if (Task[u"uid"].toString() == First)
            QCOMPARE(Task[u"categories"].toArray(), QJsonArray{u"Garden"_s});
        break;
      }
      case TFault::DeletedThereEditedHere:
        List.Edit(First, [](TToDoItem& Item) { Item.Highlight = true; });
        Peer({u"delete"_s, First});
        QVERIFY(Cycle(*Engine).InStep);
        QVERIFY(List.Find(First)->Fields.Highlight);
        QCOMPARE(PeerTasks().size(), 2);
        break;
      case TFault::TokenRefused: {
        const QString StateFile = TSyncState::FileName(StateFolder(u"here"_s));
        QJsonObject State = QJsonDocument::fromJson(ReadBytes(StateFile)).object();
        State[u"Token"] = u"http://radicale.org/ns/sync/not-a-token"_s;
        WriteBytes(StateFile, QJsonDocument(State).toJson());
        Peer({u"edit"_s, Second, u"SUMMARY"_s, u"Call Ann back"_s});
        const TCycleResult Result = Cycle(*Engine);
        QVERIFY2(Result.InStep, qPrintable(Result.Error));
        QVERIFY(Result.FullListing);
        QCOMPARE(List.Find(Second)->Fields.Description, u"Call Ann back"_s);
        break;
      }
      case TFault::SecondHrefWithTheUid: {
        const QString Third = List.AddNew(u"Made here"_s);
        BetweenReadAndWrite(*Engine, [&] {
          QCOMPARE(Curl(u"PUT"_s, u"foreign-name.ics"_s, TaskWithUid(Third, u"Made there"_s)), 201);
        });
        const TCycleResult Result = Cycle(*Engine);
        QVERIFY2(Result.InStep, qPrintable(Result.Error));
        QVERIFY(Result.FullListing);
        QCOMPARE(List.Find(Third)->Fields.Description, u"Made there"_s);
        const auto Lost = std::find_if(
            Result.Conflicts.cbegin(), Result.Conflicts.cend(),
            [](const TSyncConflict& Conflict) { return Conflict.Field == u"Description"; });
        QVERIFY(Lost != Result.Conflicts.cend());
        QCOMPARE(Lost->Uid, Third);
        QCOMPARE(Lost->LosingValue, u"Made here"_s);
        QCOMPARE(List.Entries.size(), 3);
        break;
      }
      case TFault::ForeignProperties: {
        QCOMPARE(Curl(u"PUT"_s, u"foreign.ics"_s, ForeignTask), 201);
        QVERIFY(Cycle(*Engine).InStep);
        QByteArray Before;
        QCOMPARE(Curl(u"GET"_s, u"foreign.ics"_s, {}, &Before), 200);
        List.Edit(u"foreign-task"_s, [](TToDoItem& Item) {
          Item.Description = u"Pay the rent, twice"_s;
          Item.Show = false;
        });
        QCOMPARE(Cycle(*Engine).Pushed, 1);
        QByteArray After;
        QCOMPARE(Curl(u"GET"_s, u"foreign.ics"_s, {}, &After), 200);
        const QStringList Ours{u"SUMMARY"_s,          u"STATUS"_s,        u"COMPLETED"_s,
                               u"PERCENT-COMPLETE"_s, u"LAST-MODIFIED"_s, u"DTSTAMP"_s};
        QCOMPARE(IcsLinesExcept(After, Ours), IcsLinesExcept(Before, Ours));
        for (const char* Line : {"X-CUSTOM;X-PARAM=\"a,b\":value\\, with comma", "BEGIN:VALARM",
                                 "RRULE:FREQ=MONTHLY;BYDAY=1MO", "DUE;TZID=Europe/Berlin:"})
          QVERIFY2(After.contains(Line), Line);
        break;
      }
      case TFault::ListRefusesTheChange:
        List.Refusal = u"Unable to write to list.cfg"_s;
        Peer({u"edit"_s, Second, u"SUMMARY"_s, u"Call Ann back"_s});
        QCOMPARE(Cycle(*Engine).Error, List.Refusal);
        List.Refusal.clear();
        QVERIFY(Cycle(*Engine).InStep);
        QCOMPARE(List.Find(Second)->Fields.Description, u"Call Ann back"_s);
        break;
      case TFault::ManyDeletedThere: {
        Peer({u"delete"_s, First});
        Peer({u"delete"_s, Second});
        const TCycleResult Held = Cycle(*Engine);
        QCOMPARE(Held.HeldDeletions, 2);
        QVERIFY(!Held.InStep);
        QCOMPARE(List.Entries.size(), 2);
        QVERIFY(Cycle(*Engine, true).InStep);
        QVERIFY(List.Entries.isEmpty());
        break;
      }
      case TFault::DamagedState: {
        const QString StateFile = TSyncState::FileName(StateFolder(u"here"_s));
        WriteBytes(StateFile, "{\"Records\": {\"cut");
        Peer({u"edit"_s, Second, u"SUMMARY"_s, u"Call Ann back"_s});
        const TCycleResult Result = Cycle(*Engine);
        QVERIFY2(Result.InStep, qPrintable(Result.Error));
        QVERIFY2(Result.Notice.contains(StateFile), qPrintable(Result.Notice));
        QVERIFY(QFile::exists(StateFile + u".damaged"_s));
        QCOMPARE(List.Entries.size(), 2);
        // Without the state neither side's version is known to be the older one: the later
        // wins, the other is kept.
        const bool Kept = std::any_of(
            Result.Conflicts.cbegin(), Result.Conflicts.cend(),
            [](const TSyncConflict& Conflict) { return Conflict.LosingValue == u"Call Ann back"; });
        QVERIFY(List.Find(Second)->Fields.Description == u"Call Ann back" || Kept);
        break;
      }
      case TFault::StateCannotBeWritten: {
        const QString Folder = StateFolder(u"here"_s);
        QVERIFY(QDir(Folder).removeRecursively());
        WriteBytes(Folder, "a file where the folder should be");
        List.Edit(First, [](TToDoItem& Item) { Item.Description = u"Water the ferns"_s; });
        const TCycleResult Failed = Cycle(*Engine);
        QVERIFY(!Failed.InStep);
        QVERIFY2(Failed.Error.contains(u"Unable to write the sync state"),
                 qPrintable(Failed.Error));
        QCOMPARE(List.Find(First)->Fields.Description, u"Water the ferns"_s);
        QVERIFY(QFile::remove(Folder));
        QVERIFY(Cycle(*Engine).InStep);
        QCOMPARE(List.Find(First)->Fields.Description, u"Water the ferns"_s);
        break;
      }
      case TFault::DeletedHere:
        List.Entries.removeFirst();
        QVERIFY(Cycle(*Engine).InStep);
        QCOMPARE(PeerTasks().size(), 1);
        break;
      case TFault::DeletedHereEditedThere:
        List.Entries.removeFirst();
        Peer({u"edit"_s, First, u"SUMMARY"_s, u"Water the ferns"_s});
        QVERIFY(Cycle(*Engine).InStep);
        QCOMPARE(List.Find(First)->Fields.Description, u"Water the ferns"_s);
        break;
      case TFault::DeletedHereEditedThereBetweenReadAndWrite: {
        List.Entries.removeFirst();
        BetweenReadAndWrite(*Engine, [&] {
          Peer({u"edit"_s, First, u"SUMMARY"_s, u"Water the ferns"_s});
        });
        const TCycleResult Result = Cycle(*Engine);
        QVERIFY2(Result.InStep, qPrintable(Result.Error));
        QCOMPARE(List.Find(First)->Fields.Description, u"Water the ferns"_s);
        break;
      }
    }

    const TCycleResult Quiet = Cycle(*Engine);
    QVERIFY2(Quiet.InStep, qPrintable(Quiet.Error));
    QCOMPARE(Quiet.Pushed, 0);
    QCOMPARE(Quiet.Applied, 0);
    VerifyInStep(List);
  }

  void aTaskMadeIntoSomethingElseThereIsLeftAlone() {
    TMemoryList List;
    const auto Engine = NewEngine(List, u"here"_s);
    const QString First = List.AddNew(u"Water the plants"_s);
    const QString Second = List.AddNew(u"Call Ann"_s);
    QVERIFY(Cycle(*Engine).InStep);
    const QByteArray Event =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//Client//EN\r\n"
        "BEGIN:VEVENT\r\nUID:" +
        First.toUtf8() +
        "\r\nDTSTAMP:20270101T080000Z\r\nDTSTART:20270110T100000Z\r\n"
        "SUMMARY:Garden party\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    QCOMPARE(Curl(u"PUT"_s, First + u".ics"_s, Event), 201);
    Peer({u"edit"_s, Second, u"SUMMARY"_s, u"Call Ann back"_s});
    List.Edit(First, [](TToDoItem& Item) { Item.Description = u"Water the ferns"_s; });
    for (int Cycles = 0; Cycles < 2; ++Cycles) {
      const TCycleResult Result = Cycle(*Engine);
      QVERIFY(!Result.InStep);
      QVERIFY2(Result.Error.contains(First + u".ics"_s), qPrintable(Result.Error));
    }
    QCOMPARE(List.Find(First)->Fields.Description, u"Water the ferns"_s);
    QCOMPARE(List.Find(Second)->Fields.Description, u"Call Ann back"_s);
    QByteArray There;
    QCOMPARE(Curl(u"GET"_s, First + u".ics"_s, {}, &There), 200);
    QVERIFY2(There.contains("Garden party") && There.contains("VEVENT"), There);
  }

  // Two machines edit, tick, add and delete at random, one sync each after the other, the
  // server sometimes stopped mid-way; after each round every change made in it is on both
  // machines or kept as a conflict's losing value, and no item is there twice.
  void randomRoundsLoseNothing() {
    TMemoryList Lists[2];
    std::unique_ptr<TSyncEngine> Engines[2] = {NewEngine(Lists[0], u"a"_s),
                                               NewEngine(Lists[1], u"b"_s)};
    for (int Item = 0; Item < 4; ++Item)
      Lists[0].AddNew(u"start %1"_s.arg(Item));
    QVERIFY(Cycle(*Engines[0]).InStep);
    QVERIFY(Cycle(*Engines[1]).InStep);
    QRandomGenerator Random(20270103);
    QList<TSyncConflict> Conflicts;
    for (int Round = 0; Round < 40; ++Round) {
      QList<std::pair<QString, QString>> Written;  // UID and description of this round's edits
      const int Deleter = Random.bounded(2);       // one machine at most deletes
      for (int Machine = 0; Machine < 2; ++Machine) {
        TMemoryList& List = Lists[Machine];
        const QString Value = u"round %1 machine %2"_s.arg(Round).arg(Machine);
        // Mostly the first two items, so that both machines often change the same one.
        const int Pool = Random.bounded(4) ? 2 : int(List.Entries.size());
        const QString Uid = List.Entries[Random.bounded(Pool)].Uid;
        switch (Random.bounded(4)) {
          case 0:
            Written.append({List.AddNew(Value), Value});
            break;
          case 1:
            List.Edit(Uid, [&](TToDoItem& Item) { Item.Description = Value; });
            Written.append({Uid, Value});
            break;
          case 2:
            List.Edit(Uid, [](TToDoItem& Item) { Item.Show = !Item.Show; });
            break;
          default:
            if (Deleter == Machine && List.Entries.size() > 3)
              List.Entries.removeIf([&](const TLocalItem& Item) { return Item.Uid == Uid; });
        }
      }
      if (Round % 10 == 5) {
        Engines[0]->SetTimeout(1s);
        Server.Pause();
        QVERIFY(!Cycle(*Engines[0]).InStep);
        Server.Resume();
        Engines[0]->SetTimeout(2s);
      }
      const int First = Random.bounded(2);
      for (int Turn = 0; Turn < 4; ++Turn) {
        const TCycleResult Result = Cycle(*Engines[(First + Turn) % 2]);
        QVERIFY2(Result.InStep, qPrintable(u"round %1: %2"_s.arg(Round).arg(Result.Error)));
        Conflicts += Result.Conflicts;
      }
      QCOMPARE(Lists[1].Entries.size(), Lists[0].Entries.size());
      for (const TLocalItem& Item : std::as_const(Lists[0].Entries)) {
        const TLocalItem* Other = Lists[1].Lookup(Item.Uid);
        QVERIFY2(Other && !OwnFieldsDiffer(Other->Fields, Item.Fields), qPrintable(Item.Uid));
      }
      for (const auto& Edit : std::as_const(Written)) {
        const bool Lost = std::any_of(Conflicts.cbegin(), Conflicts.cend(), [&](const auto& C) {
          return C.Uid == Edit.first && C.LosingValue == Edit.second;
        });
        const TLocalItem* Item = Lists[0].Lookup(Edit.first);
        QVERIFY2((Item && Item->Fields.Description == Edit.second) || Lost,
                 qPrintable(u"round %1 lost %2"_s.arg(Round).arg(Edit.second)));
      }
      if (Round % 10 == 9)
        VerifyInStep(Lists[0]);
    }
  }

  void theStateHoldsNoPassword() {
    TMemoryList List;
    List.AddNew(u"Water the plants"_s);
    QVERIFY(Cycle(*NewEngine(List, u"here"_s)).InStep);
    const QByteArray State = ReadBytes(TSyncState::FileName(StateFolder(u"here"_s)));
    QVERIFY(State.contains("Water the plants"));
    QVERIFY(!State.contains(TRadicaleServer::Password().toUtf8()));
  }
};

QTEST_GUILESS_MAIN(TstCalDavSync)
#include "tst_caldav_sync.moc"
