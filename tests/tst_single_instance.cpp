#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QLocalServer>
#include <QLocalSocket>
#include <QtTest>
#include <csignal>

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
