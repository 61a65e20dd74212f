#include <QtTest>
#include <csignal>

#include "support/ProgramCopy.h"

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
    TProgramCopy Copy;
    QProcess& Child = Copy.Start();
    QTRY_VERIFY(QFile::exists(Copy.Data(QStringLiteral("started.flag"))));
    QVERIFY(!QFile::exists(Copy.Data(QStringLiteral("pref.cfg"))));

    ::kill(pid_t(Child.processId()), Signal);
    QVERIFY(Child.waitForFinished(10000));
    QCOMPARE(Child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(Child.exitCode(), 0);
    QVERIFY(QFile::exists(Copy.Data(QStringLiteral("pref.cfg"))));
    QVERIFY(QFile::exists(Copy.Dir.filePath(QStringLiteral(".config/autostart/tasklume.desktop"))));
    QVERIFY(!QFile::exists(Copy.Data(QStringLiteral("list.cfg"))));  // the list is not saved here
  }

  // A save killed mid-way leaves its temporary beside the file; the next start clears it away
  // and leaves every other file alone.
  void startRemovesStaleTemporaries() {
    TProgramCopy Copy;
    QVERIFY(QDir().mkpath(Copy.UserDir()));
    const QStringList Stale = {QStringLiteral("list.cfg.tasklume-AbC123"),
                               QStringLiteral("pref.cfg.tasklume-x0Y9zQ"),
                               QStringLiteral("tolistbk.bmp.tasklume-7hGq2a")};
    const QString Kept = QStringLiteral("list.cfg.backup");
    for (const QString& Name : Stale + QStringList{Kept}) {
      QFile File(Copy.Data(Name));
      QVERIFY(File.open(QIODevice::WriteOnly));
    }
    Copy.Start();
    for (const QString& Name : Stale)
      QTRY_VERIFY2(!QFile::exists(Copy.Data(Name)), qPrintable(Name));
    QVERIFY(QFile::exists(Copy.Data(Kept)));
  }
};

QTEST_GUILESS_MAIN(TestProgramEnd)
#include "tst_program_end.moc"
