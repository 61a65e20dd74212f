#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QtTest>
#include <csignal>

#include "support/Files.h"
#include "support/ProgramCopy.h"

namespace {

const QString SocketName = QStringLiteral("A85577AD-41CD-4254-9492-4CBF7329CF58-") + LoginName();
const QString LockName =
    QStringLiteral("456A8D99-B39C-4D28-9409-6FC3DE1E23BE-") + LoginName() + QStringLiteral(".lock");

// Connections that the listening socket of the process Pid holds and has not taken yet, as the
// system's socket statistics list them.
int PendingConnections(qint64 Pid) {
  QProcess Statistics;
  Statistics.start(QStringLiteral("ss"), {QStringLiteral("-xlpn")});
  if (!Statistics.waitForFinished())
    return -1;
  const QByteArray Owner = "pid=" + QByteArray::number(Pid) + ',';
  for (const QByteArray& Line : Statistics.readAllStandardOutput().split('\n')) {
    if (Line.contains(Owner))
      return Line.simplified().split(' ').value(2).toInt();  // Recv-Q: the waiting connections
  }
  return -1;
}

struct TRun {
  int Status = -1;
  QString Output;
  QString Error;
};

TRun Finished(QProcess& Process) {
  // One that ended already, while the test's event loop ran, is finished: waiting would fail.
  if (Process.state() != QProcess::NotRunning && !Process.waitForFinished(90000))
    return {};
  return {Process.exitCode(), QString::fromUtf8(Process.readAllStandardOutput()),
          QString::fromUtf8(Process.readAllStandardError())};
}

TRun RunCommand(const TProgramCopy& Copy, const QStringList& Arguments) {
  QProcess Process;
  Process.setProcessEnvironment(Copy.Environment);
  Process.start(Copy.Program(), Arguments);
  return Finished(Process);
}

void WriteList(const TProgramCopy& Copy, const QStringList& Texts) {
  QVERIFY(QDir().mkpath(Copy.UserDir()));
  QByteArray File = "[ToDoList]\r\nCount=" + QByteArray::number(Texts.size()) + "\r\n";
  for (qsizetype I = 0; I < Texts.size(); ++I)
    File += QByteArray::number(I) + ".Description=" + Texts.at(I).toUtf8() + "\r\n";
  WriteBytes(Copy.Data(QStringLiteral("list.cfg")), File);
}

// The list's descriptions as list.cfg holds them, read by a command while no instance runs.
QStringList ListedTexts(const TProgramCopy& Copy) {
  const TRun Listed = RunCommand(Copy, {QStringLiteral("list"), QStringLiteral("--json")});
  QStringList Texts;
  for (const QJsonValue Item : QJsonDocument::fromJson(Listed.Output.toUtf8()).array())
    Texts << Item[QStringLiteral("text")].toString();
  return Texts;
}

const QString EndedWhileApplying =
    QStringLiteral("Tasklume ended while applying the command; check with `tasklume list`\n");

// This test as the running instance: it holds the lock and serves the socket until it ends.
class TPlayedInstance {
public:
  explicit TPlayedInstance(const TProgramCopy& Copy)
      : m_Run(Copy.Dir.filePath(QStringLiteral("run/"))),
        m_Lock(::open(QFile::encodeName(m_Run + LockName).constData(), O_RDWR | O_CREAT | O_CLOEXEC,
                      0600)) {}
  ~TPlayedInstance() { End(); }
  TPlayedInstance(const TPlayedInstance&) = delete;
  TPlayedInstance& operator=(const TPlayedInstance&) = delete;

  bool Start() {
    return m_Lock >= 0 && ::flock(m_Lock, LOCK_EX | LOCK_NB) == 0 &&
           m_Server.listen(m_Run + SocketName);
  }
  // The next request's connection, its line read into Line; null when none comes.
  QLocalSocket* Request(QByteArray& Line) {
    if (!m_Server.waitForNewConnection(20000))
      return nullptr;
    QLocalSocket* Socket = m_Server.nextPendingConnection();
    while (!Socket->canReadLine() && Socket->waitForReadyRead(20000)) {
    }
    Line = Socket->readLine();
    return Socket;
  }
  // Ends as a killed instance does: its socket and its lock go with it.
  void End() {
    m_Server.close();
    if (m_Lock >= 0)
      ::close(m_Lock);
    m_Lock = -1;
  }

private:
  QString m_Run;
  int m_Lock;
  QLocalServer m_Server;
};

// Starts the program and waits until its socket listens; null when it never does.
QProcess* StartListeningInstance(TProgramCopy& Copy) {
  QProcess& Instance = Copy.Start();
  const bool Listens =
      QTest::qWaitFor([&Instance] { return PendingConnections(Instance.processId()) >= 0; }, 20000);
  return Listens ? &Instance : nullptr;
}

int CountIn(const QList<QProcess*>& Processes, QProcess::ProcessState State) {
  return int(std::count_if(Processes.begin(), Processes.end(),
                           [State](QProcess* P) { return P->state() == State; }));
}

}  // namespace

// One running instance per user, whatever the starts' timing.
class TestSingleInstance : public QObject {
  Q_OBJECT

private slots:
  void aSecondStartEndsAndTheFirstGoesOn() {
    TProgramCopy Copy;
    QProcess& First = Copy.Start();
    QTRY_VERIFY(QFile::exists(Copy.Data(QStringLiteral("started.flag"))));
    QProcess& Second = Copy.Start();
    QVERIFY(Second.waitForFinished(10000));
    QCOMPARE(Second.exitCode(), 0);
    QCOMPARE(First.state(), QProcess::Running);
  }

  void aKilledInstanceDoesNotBlockTheNextStart() {
    TProgramCopy Copy;
    QProcess& Killed = Copy.Start();
    QTRY_VERIFY(QFile::exists(Copy.Data(QStringLiteral("started.flag"))));
    ::kill(pid_t(Killed.processId()), SIGKILL);
    QVERIFY(Killed.waitForFinished());
    QProcess& Next = Copy.Start();
    QVERIFY(!Next.waitForFinished(3000));  // it runs: the stale lock and socket were taken over
    QProcess& Later = Copy.Start();
    QVERIFY(Later.waitForFinished(10000));  // and answers later starts
  }

  void startsAtTheSameMomentLeaveOneInstance() {
    TProgramCopy Copy;
    QList<QProcess*> Starts;
    for (int I = 0; I < 4; ++I)
      Starts << &Copy.Start();
    QTRY_VERIFY_WITH_TIMEOUT(
        std::count_if(Starts.begin(), Starts.end(),
                      [](QProcess* P) { return P->state() == QProcess::NotRunning; }) == 3,
        15000);
    QTest::qWait(1000);
    QCOMPARE(std::count_if(Starts.begin(), Starts.end(),
                           [](QProcess* P) { return P->state() == QProcess::Running; }),
             1);
  }

  // Starts that wait for the running instance's answer when it dies: one of them takes its place.
  void startsWaitingOnAKilledInstanceLeaveOneInstance() {
    TProgramCopy Copy;
    QProcess& Killed = Copy.Start();
    QTRY_VERIFY(QFile::exists(Copy.Data(QStringLiteral("started.flag"))));
    // Stopped, it answers no one; the system still takes the starts' connections.
    ::kill(pid_t(Killed.processId()), SIGSTOP);
    QList<QProcess*> Waiting;
    for (int I = 0; I < 3; ++I)
      Waiting << &Copy.Start();
    QTRY_COMPARE(PendingConnections(Killed.processId()), 3);
    ::kill(pid_t(Killed.processId()), SIGKILL);
    QVERIFY(Killed.waitForFinished());
    QTRY_VERIFY_WITH_TIMEOUT(CountIn(Waiting, QProcess::NotRunning) >= 2, 15000);
    QProcess& Later = Copy.Start();
    QVERIFY(Later.waitForFinished(10000));  // answered: an instance runs
    QCOMPARE(Later.exitCode(), 0);
    QCOMPARE(CountIn(Waiting, QProcess::Running), 1);
  }

  // "--quit" while an instance is still starting up (it holds the lock, its socket does not
  // answer yet) waits for it to answer, and ends it.
  void quitWaitsForAStartingInstance() {
    TProgramCopy Copy;
    const QString Run = Copy.Dir.filePath(QStringLiteral("run/"));
    // This test is the starting instance.
    const int Lock =
        ::open(QFile::encodeName(Run + LockName).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    QVERIFY(Lock >= 0);
    QCOMPARE(::flock(Lock, LOCK_EX | LOCK_NB), 0);
    QProcess Quit;
    Quit.setProcessEnvironment(Copy.Environment);
    Quit.start(Copy.Program(), {QStringLiteral("--quit")});
    QVERIFY(Quit.waitForStarted());
    QLocalServer Server;
    QVERIFY(Server.listen(Run + SocketName));
    QVERIFY2(Server.waitForNewConnection(10000), "--quit gave up on the starting instance");
    QLocalSocket* Request = Server.nextPendingConnection();
    QTRY_VERIFY(Request->canReadLine());
    QCOMPARE(Request->readLine(), QByteArray("quit\n"));
    Request->write("handled\n");
    Request->flush();
    ::close(Lock);  // the instance has ended
    QVERIFY(Quit.waitForFinished(10000));
    QCOMPARE(Quit.exitCode(), 0);
  }

  // A command the running instance took may have been applied, so it is never applied a second
  // time: the command line says so instead. One that the instance did not take is applied by the
  // command line itself once the instance is gone. Here this test is the instance and ends at
  // each step of its work; an instance from before the confirmation is given the older form.
  void aCommandTheInstanceTookIsNeverAppliedAgain_data() {
    QTest::addColumn<QStringList>("Arguments");
    QTest::addColumn<QString>("Step");
    QTest::addColumn<QStringList>("After");  // the list once the command has ended
    QTest::addColumn<int>("Status");         // 1: the command line said the instance ended
    const QStringList Before{QStringLiteral("First"), QStringLiteral("Second")};
    struct TCommand {
      const char* Name;
      QStringList Arguments;
      QStringList Changed;
    };
    for (const TCommand& Command : {TCommand{"add",
                                             {QStringLiteral("add"), QStringLiteral("New")},
                                             Before + QStringList{QStringLiteral("New")}},
                                    TCommand{"remove",
                                             {QStringLiteral("remove"), QStringLiteral("1")},
                                             {QStringLiteral("Second")}}}) {
      const auto Row = [&Command](const char* Step) -> QTestData& {
        return QTest::addRow("%s, %s", Command.Name, Step)
               << Command.Arguments << QString::fromLatin1(Step);
      };
      Row("ends before confirming") << Command.Changed << 0;
      Row("ends after confirming") << Before << 1;
      Row("ends after saving") << Command.Changed << 1;
      Row("answers") << Command.Changed << 0;
      Row("older, ends before answering") << Before << 1;
      Row("older, answers") << Command.Changed << 0;
    }
  }

  void aCommandTheInstanceTookIsNeverAppliedAgain() {
    QFETCH(QStringList, Arguments);
    QFETCH(QString, Step);
    QFETCH(QStringList, After);
    QFETCH(int, Status);
    TProgramCopy Copy;
    WriteList(Copy, {QStringLiteral("First"), QStringLiteral("Second")});
    TPlayedInstance Instance(Copy);
    QVERIFY(Instance.Start());
    QProcess Command;
    Command.setProcessEnvironment(Copy.Environment);
    Command.start(Copy.Program(), Arguments);
    QByteArray Line;
    QLocalSocket* Request = Instance.Request(Line);
    QVERIFY(Request);
    QVERIFY2(Line.startsWith("confirmed-command [\"" + Arguments.constFirst().toUtf8()), Line);
    const bool Older = Step.startsWith(QLatin1String("older"));
    if (Older) {
      // What an instance from before the confirmation answers to a line it does not know.
      Request->write("handled\n");
      Request->flush();
      Request = Instance.Request(Line);
      QVERIFY(Request);
      QVERIFY2(Line.startsWith("command [\"" + Arguments.constFirst().toUtf8()), Line);
    } else if (Step != QLatin1String("ends before confirming")) {
      Request->write("taken\n");
    }
    if (Step.endsWith(QLatin1String("saving")) || Step.endsWith(QLatin1String("answers")))
      WriteList(Copy, After);
    if (Step.endsWith(QLatin1String("answers")))
      Request->write("{\"error\":\"\",\"output\":\"Done.\\n\",\"status\":0}\n");
    Request->flush();
    Instance.End();
    Request->abort();
    const TRun Run = Finished(Command);
    QCOMPARE(Run.Status, Status);
    if (Status == 1) {
      QCOMPARE(Run.Error, EndedWhileApplying);
      QCOMPARE(Run.Output, QString());
    } else if (Step.endsWith(QLatin1String("answers"))) {
      QCOMPARE(Run.Output, QStringLiteral("Done.\n"));
    }
    QCOMPARE(ListedTexts(Copy), After);
  }

  // The running instance confirms a command before its answer; a command in the older form, as
  // older command lines give it, gets its answer alone, as before.
  void theInstanceAnswersBothFormsOfACommand_data() {
    QTest::addColumn<QByteArray>("Request");
    QTest::addColumn<QByteArray>("FirstLine");
    QTest::newRow("confirmed") << QByteArray("confirmed-command [\"add\",\"--json\",\"New\"]\n")
                               << QByteArray("taken\n");
    QTest::newRow("older form") << QByteArray("command [\"add\",\"--json\",\"New\"]\n")
                                << QByteArray();
  }

  void theInstanceAnswersBothFormsOfACommand() {
    QFETCH(QByteArray, Request);
    QFETCH(QByteArray, FirstLine);
    TProgramCopy Copy;
    QVERIFY(StartListeningInstance(Copy));
    QLocalSocket Socket;
    Socket.connectToServer(Copy.Dir.filePath(QStringLiteral("run/")) + SocketName);
    QVERIFY(Socket.waitForConnected());
    Socket.write(Request);
    QByteArray Reply;
    while (Socket.waitForReadyRead(20000))
      Reply += Socket.readAll();
    QVERIFY2(Reply.startsWith(FirstLine), Reply);
    const QJsonObject Answer = QJsonDocument::fromJson(Reply.mid(FirstLine.size())).object();
    QVERIFY2(
        Answer[QStringLiteral("output")].toString().contains(QStringLiteral("\"text\":\"New\"")),
        Reply);
    QCOMPARE(Reply.count('\n'), FirstLine.count('\n') + 1);
  }

  // The real instance killed at any moment of a told add or remove: no command is applied twice,
  // none is lost once it was answered, and no other item changes. TASKLUME_KILL_TRIES sets the
  // tries; scripts/kill-during-commands.sh runs many and prints the figures.
  void aKilledInstanceNeitherDoublesNorLosesACommand_data() {
    QTest::addColumn<QString>("Kind");
    QTest::newRow("add") << QStringLiteral("add");
    QTest::newRow("remove") << QStringLiteral("remove");
  }

  void aKilledInstanceNeitherDoublesNorLosesACommand() {
    QFETCH(QString, Kind);
    const bool Add = Kind == QLatin1String("add");
    const int Tries = qEnvironmentVariableIsSet("TASKLUME_KILL_TRIES")
                          ? qEnvironmentVariableIntValue("TASKLUME_KILL_TRIES")
                          : 12;
    TProgramCopy Copy;
    QStringList Texts;
    // A list long enough that each save takes a while for the kills to land in.
    for (int I = 0; I < 5000; ++I)
      Texts << QStringLiteral("Item %1").arg(I + 1);
    WriteList(Copy, Texts);
    const auto CommandOf = [Add](int Try) {
      return Add ? QStringList{QStringLiteral("add"), QStringLiteral("Try %1").arg(Try)}
                 : QStringList{QStringLiteral("remove"), QStringLiteral("1")};
    };
    // How long a told command takes whole, to spread the kills over.
    QProcess* Measured = StartListeningInstance(Copy);
    QVERIFY(Measured);
    QElapsedTimer Clock;
    Clock.start();
    QVERIFY(!RunCommand(Copy, CommandOf(-1)).Output.isEmpty());
    const qint64 WholeMs = std::max<qint64>(Clock.elapsed(), 1);
    Measured->kill();
    QVERIFY(Measured->waitForFinished());
    QMap<QString, int> Figures;
    for (int Try = 0; Try < Tries; ++Try) {
      QProcess* Instance = StartListeningInstance(Copy);
      QVERIFY(Instance);
      const QStringList Before = ListedTexts(Copy);
      QProcess Command;
      Command.setProcessEnvironment(Copy.Environment);
      Command.start(Copy.Program(), CommandOf(Try));
      QTest::qWait(int(WholeMs * Try / Tries));  // where this try's kill lands
      ::kill(pid_t(Instance->processId()), SIGKILL);
      QVERIFY(Instance->waitForFinished());
      const TRun Run = Finished(Command);
      const QStringList After = ListedTexts(Copy);
      const QStringList Applied =
          Add ? Before + QStringList{CommandOf(Try).constLast()} : Before.mid(1);
      const bool Answered =
          Run.Output.startsWith(Add ? QLatin1String("Added: ") : QLatin1String("Removed: "));
      QVERIFY2(After == Applied || (After == Before && !Answered),
               qPrintable(QStringLiteral("try %1: %2 items, then %3; said %4%5")
                              .arg(Try)
                              .arg(Before.size())
                              .arg(After.size())
                              .arg(Run.Output, Run.Error)));
      QVERIFY2(Answered || Run.Error == EndedWhileApplying || After == Before,
               qPrintable(Run.Error));
      const QString Outcome = Answered ? QStringLiteral("answered, applied once")
                              : Run.Error == EndedWhileApplying
                                  ? QStringLiteral("ended while applying, ")
                                  : QStringLiteral("refused, ");
      ++Figures[Answered           ? Outcome
                : After == Applied ? Outcome + QStringLiteral("applied once")
                                   : Outcome + QStringLiteral("not applied")];
    }
    for (auto Figure = Figures.cbegin(); Figure != Figures.cend(); ++Figure)
      qInfo("%s of %d tries: %s", qPrintable(Kind), Tries,
            qPrintable(QStringLiteral("%1 %2").arg(Figure.value()).arg(Figure.key())));
  }

  // Without a session runtime folder the rendezvous goes to a folder of the user's alone; a name
  // that another user took in the shared temporary folder neither blocks the start nor is used.
  void withoutRuntimeFolderTheRendezvousIsTheUsersAlone_data() {
    QTest::addColumn<QString>("Squat");
    QTest::addColumn<QString>("Folder");
    QTest::newRow("nothing taken") << ""
                                   << "tmp/tasklume-UID";
    QTest::newRow("taken, open to all") << "open"
                                        << ".cache/tasklume";
    QTest::newRow("taken, a link") << "link"
                                   << ".cache/tasklume";
    QTest::newRow("taken by another user") << "owner"
                                           << ".cache/tasklume";
  }

  void withoutRuntimeFolderTheRendezvousIsTheUsersAlone() {
    QFETCH(QString, Squat);
    QFETCH(QString, Folder);
    if (Squat == QLatin1String("owner") && ::geteuid() != 0)
      QSKIP("only the superuser can hand a folder to another user");
    TProgramCopy Copy;
    const QDir Home(Copy.Dir.path());
    QVERIFY(Home.mkdir(QStringLiteral("tmp")));
    ::chmod(QFile::encodeName(Home.filePath(QStringLiteral("tmp"))).constData(), 01777);
    Copy.Environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    Copy.Environment.insert(QStringLiteral("TMPDIR"), Home.filePath(QStringLiteral("tmp")));
    // Names another user could take in the shared folder, each with a server that never answers.
    std::vector<std::unique_ptr<QLocalServer>> Squatters;
    const auto SquatSocket = [&Squatters](const QString& Path) {
      auto& Server = Squatters.emplace_back(std::make_unique<QLocalServer>());
      QVERIFY2(Server->listen(Path), qPrintable(Server->errorString()));
    };
    QFile Taken(Home.filePath(QStringLiteral("tmp/runtime-") + LoginName()));
    QVERIFY(Taken.open(QIODevice::WriteOnly));
    SquatSocket(Home.filePath(QStringLiteral("tmp/") + SocketName));
    const QString Private =
        Home.filePath(QStringLiteral("tmp/tasklume-") + QString::number(::geteuid()));
    const QByteArray NativePrivate = QFile::encodeName(Private);
    if (Squat == QLatin1String("open")) {
      QVERIFY(Home.mkdir(Private));
      ::chmod(NativePrivate.constData(), 0777);
      SquatSocket(Private + QLatin1Char('/') + SocketName);
    } else if (Squat == QLatin1String("link")) {
      QVERIFY(Home.mkdir(QStringLiteral("elsewhere")));
      ::chmod(QFile::encodeName(Home.filePath(QStringLiteral("elsewhere"))).constData(), 0700);
      QVERIFY(QFile::link(Home.filePath(QStringLiteral("elsewhere")), Private));
      SquatSocket(Home.filePath(QStringLiteral("elsewhere/")) + SocketName);
    } else if (Squat == QLatin1String("owner")) {
      QVERIFY(Home.mkdir(Private));
      ::chmod(NativePrivate.constData(), 0700);
      SquatSocket(Private + QLatin1Char('/') + SocketName);
      QCOMPARE(::chown(NativePrivate.constData(), 65534, 65534), 0);
    }
    QProcess& First = Copy.Start();
    QTRY_VERIFY(QFile::exists(Copy.Data(QStringLiteral("started.flag"))));
    const QString Used =
        Home.filePath(QString(Folder).replace(QStringLiteral("UID"), QString::number(::geteuid())));
    QTRY_VERIFY(QFile::exists(Used + QLatin1Char('/') + SocketName));
    QCOMPARE(QFileInfo(Used).permissions() & 0x0077,
             QFile::Permissions());  // nothing for group or others
    QProcess& Second = Copy.Start();
    QVERIFY(Second.waitForFinished(10000));
    QCOMPARE(Second.exitCode(), 0);
    QCOMPARE(First.state(), QProcess::Running);
  }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
