#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

#include "e2e/E2eHarness.h"
#include "platform/LoginName.h"

// The real program with its Manage window open when it ends: the window's closing still saves
// the list, so no change is lost (a plain end of the program does not save it).
class TestManageProgramEnd : public QObject {
  Q_OBJECT

  std::unique_ptr<TE2eHarness> Harness;
  QTemporaryDir Dir;
  QString Program;
  QString UserDir;
  QProcessEnvironment Environment;

  void StartProgram(QProcess& Process) {
    Process.setProcessEnvironment(Environment);
    Process.start(Program, {});
    QVERIFY(Process.waitForStarted());
  }

private slots:
  void init() {
    Program = Dir.filePath(QStringLiteral("tasklume"));
    QFile::remove(Program);
    QVERIFY(QFile::copy(QStringLiteral(TASKLUME_EXECUTABLE), Program));
    QVERIFY(QFile::copy(QStringLiteral(TASKLUME_TIPS), Dir.filePath(QStringLiteral("tips.txt"))) ||
            QFile::exists(Dir.filePath(QStringLiteral("tips.txt"))));
    UserDir = Dir.filePath(LoginName() + QLatin1Char('/'));
    QDir(UserDir).removeRecursively();
    QVERIFY(QDir().mkpath(UserDir));
    // Not a first start, and the no-tray notice already given: nothing modal at start-up.
    for (const char* Record : {"started.flag", "notray.flag"}) {
      QFile Flag(UserDir + QLatin1String(Record));
      QVERIFY(Flag.open(QIODevice::WriteOnly));
    }
    // A private X server without a tray, so that the desktop picture can be installed.
    Harness = std::make_unique<TE2eHarness>();
    QString Error;
    QVERIFY2(Harness->StartX(QSize(800, 600), Error), qPrintable(Error));
    Environment = Harness->Environment();
    Environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // On xcb, Qt's D-Bus use leaves one libdbus 1.14 buffer unfreed at exit (not ours); a
    // sanitizer build would turn it into exit code 1. Only that library's leaks are waived.
    QFile Suppressions(Dir.filePath(QStringLiteral("lsan.supp")));
    QVERIFY(Suppressions.open(QIODevice::WriteOnly));
    Suppressions.write("leak:libdbus-1.so\n");
    Suppressions.close();
    Environment.insert(QStringLiteral("LSAN_OPTIONS"),
                       QStringLiteral("suppressions=") + Suppressions.fileName());
  }

  void openWindowSavesTheListAtTheEnd_data() {
    QTest::addColumn<int>("Signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
  }

  void cleanup() { Harness.reset(); }

  void openWindowSavesTheListAtTheEnd() {
    QFETCH(int, Signal);
    QProcess First;
    StartProgram(First);
    // Its rendezvous socket shows that the first start won and listens.
    const QDir Runtime(Environment.value(QStringLiteral("XDG_RUNTIME_DIR")));
    QTRY_VERIFY_WITH_TIMEOUT(
        !Runtime.entryList({QStringLiteral("A85577AD*")}, QDir::System).isEmpty(), 15000);
    // Without a tray, a second start opens the Manage window of the first and ends once the
    // first has handled it; it waits for a first start that is still coming up.
    QProcess Second;
    StartProgram(Second);
    QVERIFY(Second.waitForFinished(30000));
    QCOMPARE(Second.exitCode(), 0);
    QCOMPARE(First.state(), QProcess::Running);
    QVERIFY(!QFile::exists(UserDir + QStringLiteral("list.cfg")));

    ::kill(pid_t(First.processId()), Signal);
    QVERIFY(First.waitForFinished(10000));
    QCOMPARE(First.exitCode(), 0);
    QVERIFY(QFile::exists(UserDir + QStringLiteral("list.cfg")));
    // The window's opening advanced the tip (past the two about the tray, which is not there),
    // and its closing stored the column widths.
    QFile Preferences(UserDir + QStringLiteral("pref.cfg"));
    QVERIFY(Preferences.open(QIODevice::ReadOnly));
    const QByteArray Text = Preferences.readAll();
    QVERIFY(Text.contains("TipIndex = 2"));
    QVERIFY(Text.contains("ClmWidths.Strings"));
  }
};

QTEST_GUILESS_MAIN(TestManageProgramEnd)
#include "tst_manage_program_end.moc"
