#include <QtTest>
#include <csignal>

#include "support/ProgramCopy.h"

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
    QTRY_VERIFY_WITH_TIMEOUT(std::count_if(Starts.begin(), Starts.end(), [](QProcess* P) {
                               return P->state() == QProcess::NotRunning;
                             }) == 3, 15000);
    QTest::qWait(1000);
    QCOMPARE(std::count_if(Starts.begin(), Starts.end(), [](QProcess* P) { return P->state() == QProcess::Running; }), 1);
  }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
