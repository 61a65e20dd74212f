#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "common/Globals.h"
#include "common/ListCommands.h"
#include "common/SyncRunner.h"
#include "support/CalDavPeer.h"
#include "support/Files.h"
#include "support/RadicaleServer.h"
#include "sync/SyncSettings.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

class TestSyncRunner : public QObject {
  Q_OBJECT

  TRadicaleServer m_Server;
  int m_Calendars = 0;
  QUrl m_Calendar;
  std::unique_ptr<QTemporaryDir> m_Data;

  QString SyncFolder() const { return UserDir + u"sync/"_s; }

  std::unique_ptr<TSyncRunner> NewRunner(std::chrono::milliseconds AfterChange = 1h) {
    return std::make_unique<TSyncRunner>(
        SyncFolder(),
        TSyncAccount{m_Calendar, TRadicaleServer::User(), TRadicaleServer::Password()},
        TSyncTimes{AfterChange, 1h});
  }

  QStringList ServerSummaries() {
    QStringList Summaries;
    const QByteArray Listing = RunCalDavPeer(m_Server, m_Calendar, {u"list"_s});
    for (const QJsonValue Task : QJsonDocument::fromJson(Listing).array())
      Summaries.append(Task[u"summary"].toString());
    return Summaries;
  }

  static void Add(const QString& Text) {
    TListCommand Command;
    Command.Kind = TListCommand::TKind::Add;
    Command.Text = Text;
    QCOMPARE(ApplyListCommand(Command).Answer.Status, int(TCommandAnswer::Done));
  }

private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void init() {
    m_Data = std::make_unique<QTemporaryDir>();
    UserDir = m_Data->path() + u'/';
    Settings = std::make_unique<TSettings>(UserDir + u"pref.cfg"_s);
    ToDoList = std::make_unique<TToDoList>(UserDir + u"list.cfg"_s);
    ToDoList->Save();
  }

  // What the settings file keeps, and what a damaged one reads as.
  void settingsFile_data() {
    QTest::addColumn<QByteArray>("Content");  // empty: no file
    QTest::addColumn<QString>("Calendar");
    QTest::addColumn<int>("Interval");
    QTest::addColumn<QString>("Error");  // a part of it
    QTest::newRow("no file") << QByteArray() << QString() << 5 << QString();
    QTest::newRow("all set")
        << QByteArray(
               "{\"calendar\":\"https://dav.example/alice/tasks/\",\"user\":\"alice\","
               "\"interval-minutes\":15}")
        << u"https://dav.example/alice/tasks/"_s << 15 << QString();
    QTest::newRow("credentials in the address")
        << QByteArray("{\"calendar\":\"https://alice:s3cret@dav.example/t/\",\"user\":\"alice\"}")
        << u"https://dav.example/t/"_s << 5 << QString();
    QTest::newRow("damaged") << QByteArray("{\"calendar\":") << QString() << 5 << u"damaged"_s;
    QTest::newRow("no server") << QByteArray("{\"calendar\":\"file:///etc/passwd\"}") << QString()
                               << 5 << u"no server address"_s;
    QTest::newRow("interval out of range")
        << QByteArray("{\"calendar\":\"https://dav.example/t/\",\"interval-minutes\":0}")
        << u"https://dav.example/t/"_s << 5 << u"1 to 1440 minutes"_s;
  }

  void settingsFile() {
    QFETCH(QByteArray, Content);
    QFETCH(QString, Error);
    if (!Content.isEmpty()) {
      QVERIFY(QDir().mkpath(SyncFolder()));
      WriteBytes(TSyncSettings::FileName(SyncFolder()), Content);
    }
    QString Told;
    const TSyncSettings Read = TSyncSettings::Load(SyncFolder(), Told);
    QTEST(Read.Calendar.toString(), "Calendar");
    QTEST(Read.IntervalMinutes, "Interval");
    QVERIFY2(Error.isEmpty() ? Told.isEmpty() : Told.contains(Error), qPrintable(Told));
    QVERIFY(!Told.contains(u"s3cret"));
    if (!Read.IsSet())
      return;
    QVERIFY(Read.Save(SyncFolder(), Told));
    QVERIFY(!ReadBytes(TSyncSettings::FileName(SyncFolder())).contains("s3cret"));
    QCOMPARE(TSyncSettings::Load(SyncFolder(), Told), Read);
  }

  // The runner syncs at its start, a while after a local change, and runs asked-for cycles one
  // after the other, the requests made meanwhile as one.
  void cyclesComeByThemselvesOneAtATime() {
    const QString Missing = m_Server.MissingPart();
    if (!Missing.isEmpty())
      QSKIP(qPrintable(Missing));
    QString Error;
    QVERIFY2(m_Server.Start(Error), qPrintable(Error));
    m_Calendar = m_Server.Address(u"/%1/run%2/"_s.arg(TRadicaleServer::User()).arg(++m_Calendars));
    TCalDavClient Client;
    Client.SetCredentials(TRadicaleServer::User(), TRadicaleServer::Password());
    std::optional<TDavReply> Made;
    Client.MakeCalendar(m_Calendar, u"Tasklume"_s, [&](const TDavReply& Reply) { Made = Reply; });
    QTRY_VERIFY_WITH_TIMEOUT(Made.has_value(), 60000);
    QVERIFY2(Made->Succeeded(), qPrintable(Made->Error));
    RunCalDavPeer(m_Server, m_Calendar, {u"add"_s, u"from-there"_s, u"Buy milk"_s});

    const auto Runner = NewRunner(10ms);
    QStringList Steps;
    connect(Runner.get(), &TSyncRunner::CycleStarted, this, [&] { Steps << u"start"_s; });
    connect(Runner.get(), &TSyncRunner::CycleFinished, this, [&](const TCycleResult& Result) {
      Steps << (Result.InStep ? u"in step"_s : Result.Error);
    });
    Runner->Start();
    Runner->RunNow();
    Runner->RunNow();
    QTRY_COMPARE_WITH_TIMEOUT(Steps.size(), 4, 60000);
    QCOMPARE(Steps, (QStringList{u"start"_s, u"in step"_s, u"start"_s, u"in step"_s}));
    QCOMPARE(ToDoList->Count(), 1);
    QCOMPARE(ToDoList->Item(0)->Uid, u"from-there"_s);

    Steps.clear();
    Add(u"Call the bank"_s);
    QTRY_COMPARE_WITH_TIMEOUT(Steps.size(), 2, 60000);
    QCOMPARE(Steps.last(), u"in step"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!Runner->IsRunning(), 60000);
    QStringList Summaries = ServerSummaries();
    Summaries.sort();
    QCOMPARE(Summaries, (QStringList{u"Buy milk"_s, u"Call the bank"_s}));
  }
};

QTEST_MAIN(TestSyncRunner)

#include "tst_sync_runner.moc"
