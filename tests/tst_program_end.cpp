#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

#include "platform/LoginName.h"

// The real program, copied into a folder of its own so its data lands beside the copy.
class TestProgramEnd : public QObject {
  Q_OBJECT

private slots:
  void endsThroughTheNormalPath_data() {
    QTest::addColumn<int>("Signal");
    QTest::newRow("session end") << int(SIGTERM);
    QTest::newRow("interrupt") << int(SIGINT);
  }

  void endsThroughTheNormalPath() {
    QFETCH(int, Signal);
    QTemporaryDir Dir;
    const QString Program = Dir.filePath(QStringLiteral("tasklume"));
    QVERIFY(QFile::copy(QStringLiteral(TASKLUME_EXECUTABLE), Program));
    const QString UserDir = Dir.filePath(LoginName() + QLatin1Char('/'));

    QProcess Child;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    Environment.insert(QStringLiteral("HOME"), Dir.path());
    Child.setProcessEnvironment(Environment);
    Child.start(Program, {});
    QVERIFY(Child.waitForStarted());
    QTRY_VERIFY(QFile::exists(UserDir + QStringLiteral("started.flag")));
    QVERIFY(!QFile::exists(UserDir + QStringLiteral("pref.cfg")));

    ::kill(pid_t(Child.processId()), Signal);
    QVERIFY(Child.waitForFinished(10000));
    QCOMPARE(Child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(Child.exitCode(), 0);
    QVERIFY(QFile::exists(UserDir + QStringLiteral("pref.cfg")));
    QVERIFY(!QFile::exists(UserDir + QStringLiteral("list.cfg")));  // the list is not saved here
  }
};

QTEST_GUILESS_MAIN(TestProgramEnd)
#include "tst_program_end.moc"
