#include <sys/stat.h>
#include <QtTest>

#include "support/Files.h"
#include "support/ProgramCopy.h"

namespace {

// A stand-in for the tour that leaves a mark in the home folder when it runs.
void PlantTour(const TProgramCopy& Copy) {
  WriteBytes(Copy.Dir.filePath(QStringLiteral("tour")), "#!/bin/sh\n: > \"$HOME/tour-ran\"\n");
  QFile::setPermissions(Copy.Dir.filePath(QStringLiteral("tour")),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString PerUserData(const TProgramCopy& Copy) {
  return Copy.Dir.filePath(QStringLiteral(".local/share/tasklume/") + LoginName() +
                           QLatin1Char('/'));
}

mode_t ModeOf(const QString& Path) {
  struct stat Status {};
  return ::stat(QFile::encodeName(Path).constData(), &Status) == 0 ? Status.st_mode & 07777 : 0;
}

}  // namespace

// Where the program keeps the user's data and what it starts, when other users share its folder.
class TestDataFolder : public QObject {
  Q_OBJECT

private slots:
  // A new copy keeps its data in the per-user data folder, which outlives the program's folder
  // (a build deleted for a clean rebuild); one that has a data folder beside it keeps that, and
  // so does one marked portable.
  void aFolderOfTheUsersAloneKeepsDataAndTour_data() {
    QTest::addColumn<QString>("Beside");  // what lies beside the program before the start
    QTest::addColumn<bool>("DataBeside");
    QTest::newRow("new copy") << QString() << false;
    QTest::newRow("data folder beside") << QStringLiteral("folder") << true;
    QTest::newRow("portable") << QStringLiteral("portable.flag") << true;
  }
  void aFolderOfTheUsersAloneKeepsDataAndTour() {
    QFETCH(QString, Beside);
    QFETCH(bool, DataBeside);
    TProgramCopy Copy;
    Copy.Environment.remove(QStringLiteral("XDG_DATA_HOME"));
    PlantTour(Copy);
    if (Beside == u"folder")
      QVERIFY(QDir().mkpath(Copy.BesideProgram()));
    else if (!Beside.isEmpty())
      WriteBytes(Copy.Dir.filePath(Beside), "");
    QProcess& Program = Copy.Start();
    const QString Data = DataBeside ? Copy.BesideProgram() : PerUserData(Copy);
    QTRY_VERIFY(QFile::exists(Data + QStringLiteral("started.flag")));
    QTRY_VERIFY(QFile::exists(Copy.Dir.filePath(QStringLiteral("tour-ran"))));
    QCOMPARE(ModeOf(Data), mode_t(0700));
    QCOMPARE(QFileInfo::exists(PerUserData(Copy)), !DataBeside);
    QCOMPARE(QFileInfo::exists(Copy.BesideProgram()), DataBeside);
    QCOMPARE(Program.state(), QProcess::Running);
  }

  // Another user could plant a "tour" or the data in a folder that all can write.
  void aSharedFolderKeepsNeitherDataNorTour() {
    TProgramCopy Copy;
    Copy.Environment.remove(QStringLiteral("XDG_DATA_HOME"));
    PlantTour(Copy);
    const QByteArray List = "[ToDoList]\nCount=1\n\n[0.ToDoItem]\nDescription=Pay rent\n";
    QVERIFY(QDir().mkpath(Copy.BesideProgram()));
    WriteBytes(Copy.BesideProgram() + QStringLiteral("list.cfg"), List);
    QCOMPARE(::chmod(QFile::encodeName(Copy.Dir.path()).constData(), 01777), 0);
    QProcess& Program = Copy.Start();
    QTRY_VERIFY(QFile::exists(PerUserData(Copy) + QStringLiteral("started.flag")));
    QCOMPARE(ModeOf(PerUserData(Copy)), mode_t(0700));
    // The list left beside the program came along.
    QCOMPARE(ReadBytes(PerUserData(Copy) + QStringLiteral("list.cfg")), List);
    // A later start is answered after the tour would have left its mark long ago.
    QProcess& Later = Copy.Start();
    QVERIFY(Later.waitForFinished(10000));
    QVERIFY(!QFile::exists(Copy.Dir.filePath(QStringLiteral("tour-ran"))));
    QCOMPARE(Program.state(), QProcess::Running);
  }
};

QTEST_GUILESS_MAIN(TestDataFolder)
#include "tst_data_folder.moc"
