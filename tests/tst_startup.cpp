#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

#include "common/Globals.h"
#include "common/StartUp.h"
#include "platform/AutoRun.h"
#include "platform/LoginName.h"
#include "platform/TerminationSignals.h"
#include "support/Files.h"

#include <sys/stat.h>

namespace {

mode_t ModeOf(const QString& Path) {
  struct stat Status {};
  return ::stat(QFile::encodeName(Path).constData(), &Status) == 0 ? Status.st_mode & 07777 : 0;
}

QString PerUserDataFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
         QStringLiteral("/tasklume/") + UserFolderName();
}

// Set in a copy of this test that runs from a folder of its own.
constexpr char FreshCopy[] = "TASKLUME_TEST_FRESH_COPY";

// StartUp works beside the running program, where the first start leaves its record; so that
// every run sees a first start, the test function runs again in a copy of this program in a new
// folder, beside a stand-in for the tour that notes when it is started.
void RunInFreshCopy(const char* Function) {
  const QTemporaryDir Folder;
  const QString Copy =
      Folder.filePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
  QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), Copy));
  const QString Tour = Folder.filePath(QStringLiteral("tour"));
  WriteBytes(Tour, "#!/bin/sh\necho started >> tour.log\n");
  QVERIFY(QFile::setPermissions(Tour, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  QProcess Child;
  QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
  Environment.insert(QString::fromLatin1(FreshCopy), QStringLiteral("1"));
  Child.setProcessEnvironment(Environment);
  Child.setProcessChannelMode(QProcess::ForwardedChannels);
  // Its data beside it, so that every run is a first start.
  WriteBytes(Folder.filePath(QStringLiteral("portable.flag")), "");
  Child.start(Copy, {QString::fromLatin1(Function)});
  QVERIFY(Child.waitForFinished(60000));
  QCOMPARE(Child.exitStatus(), QProcess::NormalExit);
  QCOMPARE(Child.exitCode(), 0);
}
}  // namespace

class TestStartUp : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void userFolderIsTheLoginName() {
    QVERIFY(!LoginName().isEmpty());
    QCOMPARE(UserFolderName(), LoginName() + QLatin1Char('/'));
  }

  // A new copy keeps its data in the per-user data folder, which outlives the program's folder;
  // beside the program only when marked portable or where its data folder is there already.
  void userDirOfANewCopy_data() {
    QTest::addColumn<bool>("Portable");
    QTest::newRow("new copy") << false;
    QTest::newRow("portable") << true;
  }
  void userDirOfANewCopy() {
    QFETCH(bool, Portable);
    QTemporaryDir AppFolder;
    if (Portable)
      WriteBytes(AppFolder.filePath(QStringLiteral("portable.flag")), "");
    const QString Beside = AppFolder.path() + QStringLiteral("/") + UserFolderName();
    const QString Expected = Portable ? Beside : PerUserDataFolder();
    QCOMPARE(UserDirFor(AppFolder.path() + QLatin1Char('/')), Expected);
    QVERIFY(QFileInfo(Expected).isDir());
    QCOMPARE(QFileInfo::exists(Beside), Portable);
    QCOMPARE(ModeOf(Expected), mode_t(0700));  // no other local user can read the list
  }

  // Another user who can write the program's folder could plant the data or read it there.
  void userDirLeavesAProgramFolderOthersCanWrite_data() {
    QTest::addColumn<int>("Mode");
    QTest::newRow("group") << 0775;
    QTest::newRow("others") << 0757;
    QTest::newRow("shared temporary folder") << 01777;
  }

  void userDirLeavesAProgramFolderOthersCanWrite() {
    QFETCH(int, Mode);
    QTemporaryDir AppFolder;
    WriteBytes(AppFolder.filePath(QStringLiteral("portable.flag")), "");
    QCOMPARE(::chmod(QFile::encodeName(AppFolder.path()).constData(), mode_t(Mode)), 0);
    QCOMPARE(UserDirFor(AppFolder.path() + QLatin1Char('/')), PerUserDataFolder());
    QVERIFY(!QFileInfo::exists(AppFolder.filePath(UserFolderName())));
    QCOMPARE(ModeOf(PerUserDataFolder()), mode_t(0700));
  }

  // Root owns an installed copy's folder, but the data of root too belongs in its own home.
  void userDirLeavesASystemWideInstall() {
    const QString Installed = QStringLiteral("/usr/lib/tasklume-test-XXXXXX");
    QTemporaryDir AppFolder(Installed);
    if (!AppFolder.isValid())
      QSKIP("Needs a folder of its own under /usr/lib, which only root may make.");
    WriteBytes(AppFolder.filePath(QStringLiteral("portable.flag")), "");
    QCOMPARE(UserDirFor(AppFolder.path() + QLatin1Char('/')), PerUserDataFolder());
    QVERIFY(!QFileInfo::exists(AppFolder.filePath(UserFolderName())));
  }

  // An older version made the folder readable by every local user.
  void userDirIsClosedToOthers() {
    QTemporaryDir AppFolder;
    const QString Existing = AppFolder.filePath(UserFolderName());
    QVERIFY(QDir().mkpath(Existing));
    QCOMPARE(::chmod(QFile::encodeName(Existing).constData(), 0755), 0);
    QCOMPARE(UserDirFor(AppFolder.path() + QLatin1Char('/')), Existing);
    QCOMPARE(ModeOf(Existing), mode_t(0700));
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

  // When no folder can hold the data, the save errors name the one tried last, not the first.
  void userDirNamesTheFolderTriedLast() {
    QTemporaryDir Scratch;
    const QString NoFolder = Scratch.filePath(QStringLiteral("not-a-folder"));
    WriteBytes(NoFolder, "x");
    const QByteArray Home = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(NoFolder));
    const QString Expected = PerUserDataFolder();
    const QString Chosen = UserDirFor(NoFolder + QLatin1Char('/'));
    qputenv("HOME", Home);
    QVERIFY(Expected.startsWith(NoFolder));
    QCOMPARE(Chosen, Expected);
  }

  // The list and settings left beside the program come along the first time, never over newer data.
  void dataBesideTheProgramIsAdopted_data() {
    QTest::addColumn<QStringList>("Beside");
    QTest::addColumn<QStringList>("There");
    QTest::addColumn<bool>("Adopted");
    const QStringList Both = {QStringLiteral("list.cfg"), QStringLiteral("pref.cfg")};
    QTest::newRow("first time") << (Both + QStringList{QStringLiteral("started.flag")})
                                << QStringList() << true;
    QTest::newRow("newer list there") << Both << QStringList{QStringLiteral("list.cfg")} << true;
    QTest::newRow("all there") << Both << Both << false;
    QTest::newRow("nothing beside") << QStringList() << QStringList() << false;
  }

  void dataBesideTheProgramIsAdopted() {
    QFETCH(QStringList, Beside);
    QFETCH(QStringList, There);
    QTemporaryDir AppFolder;
    QTemporaryDir Data;
    const QString Old = AppFolder.filePath(UserFolderName());
    QVERIFY(QDir().mkpath(Old));
    for (const QString& Name : Beside)
      WriteBytes(Old + Name, "older " + Name.toUtf8());
    for (const QString& Name : There)
      WriteBytes(Data.filePath(Name), "newer " + Name.toUtf8());
    QTEST(
        AdoptDataBesideProgram(AppFolder.path() + QLatin1Char('/'), Data.path() + QLatin1Char('/')),
        "Adopted");
    for (const QString& Name :
         {QStringLiteral("list.cfg"), QStringLiteral("pref.cfg"), QStringLiteral("started.flag")}) {
      const QByteArray Expected = There.contains(Name)    ? "newer " + Name.toUtf8()
                                  : Beside.contains(Name) ? "older " + Name.toUtf8()
                                                          : QByteArray();
      QCOMPARE(ReadBytes(Data.filePath(Name)), Expected);
      if (Beside.contains(Name) && !There.contains(Name))
        QCOMPARE(ModeOf(Data.filePath(Name)), mode_t(0600));
    }
    // Beside the program itself there is nothing to adopt.
    QVERIFY(!AdoptDataBesideProgram(AppFolder.path() + QLatin1Char('/'), Old));
  }

  void startUpFixesPathsAndToday() {
    if (!qEnvironmentVariableIsSet(FreshCopy)) {
      RunInFreshCopy("startUpFixesPathsAndToday");
      return;
    }
    QVERIFY(!QFile::exists(UserDirFor(QCoreApplication::applicationDirPath() + QLatin1Char('/')) +
                           QStringLiteral("started.flag")));
    StartUp();
    QCOMPARE(AppDir, QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    QCOMPARE(QDir::currentPath() + QLatin1Char('/'), AppDir);
    QCOMPARE(UserDir, UserDirFor(AppDir));
    QCOMPARE(LastDay, qint32(QDate(1899, 12, 30).daysTo(QDate::currentDate())));
    QCOMPARE(CurrentDate(), double(LastDay));
    // The first start introduces the program with the tour and leaves its record, so the tour
    // starts only once.
    QVERIFY(QFile::exists(UserDir + QStringLiteral("started.flag")));
    QTRY_COMPARE(ReadBytes(AppDir + QStringLiteral("tour.log")), QByteArray("started\n"));
  }

  // A copy run from its build folder, which a rebuild deletes, starts at log-on only when its
  // user turned auto-run on in the Settings window; it leaves another copy's entry alone.
  void autoRunEntry_data() {
    QTest::addColumn<bool>("BuildCopy");
    QTest::addColumn<int>("Choice");  // -1: none made; else what the Settings window chose
    QTest::addColumn<bool>("On");
    QTest::addColumn<QString>("Entry");  // whose entry is there at the end; empty for none
    QTest::newRow("installed") << false << -1 << true << QStringLiteral("ours");
    QTest::newRow("installed, turned off") << false << 0 << false << QString();
    QTest::newRow("build copy") << true << -1 << false << QStringLiteral("installed");
    QTest::newRow("build copy, turned on") << true << 1 << true << QStringLiteral("ours");
    QTest::newRow("build copy, turned off") << true << 0 << false << QStringLiteral("installed");
  }
  void autoRunEntry() {
    QFETCH(bool, BuildCopy);
    QFETCH(int, Choice);
    QTemporaryDir AppFolder;
    QTemporaryDir Data;
    if (BuildCopy)
      WriteBytes(AppFolder.filePath(QStringLiteral("build-tree.flag")), "");
    AppDir = AppFolder.path() + QLatin1Char('/');
    UserDir = Data.path() + QLatin1Char('/');
    Settings = std::make_unique<TSettings>(UserDir + QStringLiteral("pref.cfg"));
    const QString Installed = QStringLiteral("/usr/lib/tasklume/tasklume");
    SetAutoRunEntry(true, Installed);
    if (Choice >= 0)
      ChooseAutoRun(Choice == 1);
    QTEST(IsAutoRunOn(), "On");
    WriteAutoRun();
    // An earlier build copy's own entry goes, too.
    const QString Program = QCoreApplication::applicationFilePath();
    const QByteArray Entry = ReadBytes(AutoRunEntryPath());
    const QString Whose = Entry.isEmpty()                      ? QString()
                          : Entry.contains(Program.toUtf8())   ? QStringLiteral("ours")
                          : Entry.contains(Installed.toUtf8()) ? QStringLiteral("installed")
                                                               : QStringLiteral("other");
    QTEST(Whose, "Entry");
    if (Whose == u"ours")
      QVERIFY2(Entry.contains("\nTryExec=" + Program.toUtf8() + '\n'), Entry.constData());
    // The choice of a build copy is its own record; pref.cfg, which an installed copy may share,
    // keeps its value.
    QCOMPARE(Settings->AutoRun(), BuildCopy || Choice != 0);
    QFile::remove(AutoRunEntryPath());
    Settings.reset();
    AppDir.clear();
    UserDir.clear();
  }

  void buildCopyRemovesOnlyItsOwnEntry() {
    QTemporaryDir AppFolder;
    QTemporaryDir Data;
    WriteBytes(AppFolder.filePath(QStringLiteral("build-tree.flag")), "");
    AppDir = AppFolder.path() + QLatin1Char('/');
    UserDir = Data.path() + QLatin1Char('/');
    Settings = std::make_unique<TSettings>(UserDir + QStringLiteral("pref.cfg"));
    SetAutoRunEntry(true, QCoreApplication::applicationFilePath());  // as older versions wrote it
    WriteAutoRun();
    QVERIFY(!QFile::exists(AutoRunEntryPath()));
    Settings.reset();
    AppDir.clear();
    UserDir.clear();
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

  void terminationSignalEndsABusyProgram_data() {
    QTest::addColumn<int>("Signal");
    QTest::addColumn<int>("WorkMs");
    QTest::addColumn<bool>("EndsNormally");
    QTest::newRow("SIGTERM, idle") << int(SIGTERM) << 0 << true;
    QTest::newRow("SIGTERM, main thread busy") << int(SIGTERM) << 120000 << false;
    QTest::newRow("SIGINT, main thread busy") << int(SIGINT) << 120000 << false;
  }

  // The idle program ends through its event loop; one whose main thread does not come back to
  // it in time ends as the signal would end it, instead of when its work is done.
  void terminationSignalEndsABusyProgram() {
    QFETCH(int, Signal);
    QFETCH(int, WorkMs);
    QFETCH(bool, EndsNormally);
    QProcess Driver;
    Driver.start(QStringLiteral(TERMINATION_DRIVER), {QString::number(WorkMs)});
    QVERIFY(Driver.waitForReadyRead(10000));
    QCOMPARE(Driver.readLine(), QByteArray("ready\n"));
    ::kill(pid_t(Driver.processId()), Signal);
    const bool Ended = Driver.waitForFinished(2000);
    if (!Ended)
      Driver.kill();
    QVERIFY(Ended);
    QCOMPARE(Driver.exitStatus() == QProcess::NormalExit, EndsNormally);
    if (EndsNormally)
      QCOMPARE(Driver.exitCode(), 0);
  }
};

QTEST_GUILESS_MAIN(TestStartUp)
#include "tst_startup.moc"
