#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

#include "common/Common.h"
#include "platform/LoginName.h"
#include "platform/TerminationSignals.h"

class TestStartUp : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void userFolderIsTheLoginName() {
    QVERIFY(!LoginName().isEmpty());
    QCOMPARE(UserFolderName(), LoginName() + QLatin1Char('/'));
  }

  void userDirBesideTheProgram() {
    QTemporaryDir AppFolder;
    const QString Expected = AppFolder.path() + QStringLiteral("/") + UserFolderName();
    QCOMPARE(UserDirFor(AppFolder.path() + QLatin1Char('/')), Expected);
    QVERIFY(QFileInfo(Expected).isDir());
  }

  // A program folder that cannot hold the user's folder sends the data to the XDG data home.
  void userDirFallsBackToTheDataHome() {
    QTemporaryDir Scratch;
    QFile Blocker(Scratch.filePath(QStringLiteral("not-a-folder")));
    QVERIFY(Blocker.open(QIODevice::WriteOnly));
    Blocker.close();
    const QString DataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QCOMPARE(UserDirFor(Blocker.fileName() + QLatin1Char('/')),
             DataHome + QStringLiteral("/tasklume/") + UserFolderName());
  }

  void startUpFixesPathsAndToday() {
    StartUp();
    QCOMPARE(AppDir, QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    QCOMPARE(QDir::currentPath() + QLatin1Char('/'), AppDir);
    QCOMPARE(UserDir, UserDirFor(AppDir));
    QCOMPARE(LastDay, qint32(QDate(1899, 12, 30).daysTo(QDate::currentDate())));
    QCOMPARE(CurrentDate(), double(LastDay));
    // The first start leaves its record, so the tour starts only once.
    QVERIFY(QFile::exists(UserDir + QStringLiteral("started.flag")));
  }

  void terminationSignalsArriveInTheEventLoop() {
    TTerminationSignals Signals;
    QSignalSpy Spy(&Signals, &TTerminationSignals::Terminated);
    ::raise(SIGTERM);
    QVERIFY(Spy.wait());
    ::raise(SIGINT);
    QVERIFY(Spy.wait());
    QCOMPARE(Spy.count(), 2);
  }
};

QTEST_GUILESS_MAIN(TestStartUp)
#include "tst_startup.moc"
