#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>
#include <stdexcept>

#include "common/BitmapFile.h"
#include "model/AtomicFile.h"
#include "model/Class_Settings.h"
#include "model/Class_ToDoList.h"
#include "platform/AutoRun.h"
#include "support/FileSizeLimit.h"
#include "support/Files.h"

using namespace Qt::StringLiterals;

namespace {

enum TWriter { wList, wSettings, wAutoRun, wBitmap };

constexpr QFile::Permissions ModeBits = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                        QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

QFile::Permissions Mode(const QString& Path) { return QFile::permissions(Path) & ModeBits; }

void AddItem(TToDoList& List, const QString& Description) {
  auto* Item = new TToDoItem;
  Item->Description = Description;
  List.Add(Item);
}

// Saves through the program's own code for that file; Round makes each save's content differ.
// Returns the error the save reported, empty for success.
QString Save(TWriter Writer, const QString& Path, int Round) {
  try {
    switch (Writer) {
      case wList: {
        TToDoList List(Path);
        for (int I = 0; I <= Round; ++I)
          AddItem(List, QStringLiteral("item %1").arg(I));
        List.Save();
        break;
      }
      case wSettings: {
        TSettings Settings(Path);
        Settings.SetListWidth(300 + Round);
        Settings.Save();
        break;
      }
      case wAutoRun:
        SetAutoRunEntry(true, QStringLiteral("/opt/tasklume-%1/tasklume").arg(Round));
        break;
      case wBitmap:
        ReplaceFile(Path, QByteArray(1000 + Round, 'b'));
        break;
    }
  } catch (const std::exception& Error) {
    return QString::fromUtf8(Error.what());
  }
  return {};
}

// Set in a child of this test: "writer path", one save to trace.
const char* const TracedSaveVariable = "TASKLUME_TEST_TRACED_SAVE";

}  // namespace

class TestAtomicFile : public QObject {
  Q_OBJECT

private slots:
  void init() {
    m_Dir.emplace();
    QVERIFY(m_Dir->isValid());
    qputenv("XDG_CONFIG_HOME", m_Dir->path().toUtf8());
  }

  void writers_data() {
    AddSyncedWriterRows();
    QTest::newRow("composed picture") << int(wBitmap) << QStringLiteral("tolistbk.bmp");
  }

  void savedContentReachesTheDiskBeforeTheName_data() { AddSyncedWriterRows(); }

  // Seen at the system calls, in a child run under strace: the new file is flushed to the disk
  // (fsync) before it takes the file's name, so a crash leaves the old file or the whole new
  // one. The composed picture, made again at every start, goes without.
  void savedContentReachesTheDiskBeforeTheName() {
    QFETCH(int, Writer);
    QFETCH(QString, Name);
    const QString Strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (Strace.isEmpty())
      QSKIP("strace is not installed (scripts/deps.sh installs it)");
    const QString Path = m_Dir->filePath(Name);
    const QString Log = m_Dir->filePath(QStringLiteral("trace.log"));
    QProcess Child;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QLatin1String(TracedSaveVariable), QString::number(Writer) + u' ' + Path);
    // A sanitizer's leak check stops its own process's threads by ptrace, which strace holds.
    Environment.insert(u"ASAN_OPTIONS"_s,
                       Environment.value(u"ASAN_OPTIONS"_s) + u":detect_leaks=0"_s);
    Child.setProcessEnvironment(Environment);
    Child.start(
        Strace,
        {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-y"), QStringLiteral("-e"),
         QStringLiteral("trace=fsync,fdatasync,rename,renameat,renameat2"), QStringLiteral("-o"),
         Log, QStringLiteral("--"), QCoreApplication::applicationFilePath()});
    QVERIFY(Child.waitForFinished(30000));
    const QByteArray Said = Child.readAllStandardError();
    if (Said.startsWith("strace: ") && Said.contains("Operation not permitted"))
      QSKIP(Said.constData());  // a container that forbids tracing
    QCOMPARE(Child.exitCode(), 0);
    QVERIFY(QFile::exists(Path));
    const QString Trace = QString::fromUtf8(ReadBytes(Log));
    // The file that takes the name, as the rename names it, and where that happens.
    const QRegularExpression Rename(
        u"rename[a-z0-9]*\\((?:[^,]*, )?\"([^\"]+)\", (?:[^,]*, )?\"%1\""_s.arg(
            QRegularExpression::escape(Path)));
    const QRegularExpressionMatch Renamed = Rename.match(Trace);
    QVERIFY2(Renamed.hasMatch(), qPrintable(Trace));
    const QString NewFile = QFileInfo(Renamed.captured(1)).fileName();
    const qsizetype Synced = Trace.indexOf(QRegularExpression(
        u"f(?:data)?sync\\(\\d+<[^>]*/%1>\\) = 0"_s.arg(QRegularExpression::escape(NewFile))));
    QVERIFY2(Synced >= 0 && Synced < Renamed.capturedStart(), qPrintable(Trace));
  }

  // A full disk refuses the bytes only when the save's buffer is flushed; the old file must
  // survive that, and the save must say why it failed.
  void failedWriteKeepsTheOldFile_data() { writers_data(); }
  void failedWriteKeepsTheOldFile() {
    QFETCH(int, Writer);
    QFETCH(QString, Name);
    const QString Path = m_Dir->filePath(Name);
    QCOMPARE(Save(TWriter(Writer), Path, 0), QString());
    const QByteArray Old = ReadBytes(Path);
    QVERIFY(Old.size() > 100);
    QString Error;
    {
      TFileSizeLimit Limit(64);
      QVERIFY(Limit.Active());
      Error = Save(TWriter(Writer), Path, 1);
    }
    QCOMPARE(ReadBytes(Path), Old);
    if (Writer != wAutoRun)  // the autostart entry is a best-effort step that stays silent
      QVERIFY2(Error.contains(QLatin1String("File too large")), qPrintable(Error));
    QCOMPARE(QFileInfo(Path).dir().entryList(QDir::Files | QDir::Hidden),
             QStringList{QFileInfo(Path).fileName()});
    // The program goes on: the next save, with room again, goes through.
    QCOMPARE(Save(TWriter(Writer), Path, 2), QString());
    QVERIFY(ReadBytes(Path) != Old);
  }

  // Data files hold the user's list; no other local user may read them.
  void newFilesAreForTheUserAlone_data() { writers_data(); }
  void newFilesAreForTheUserAlone() {
    QFETCH(int, Writer);
    QFETCH(QString, Name);
    const QString Path = m_Dir->filePath(Name);
    QCOMPARE(Save(TWriter(Writer), Path, 0), QString());
    QCOMPARE(Mode(Path), QFile::ReadOwner | QFile::WriteOwner);
  }

  void replaceKeepsTheMode_data() {
    QTest::addColumn<int>("Mode");
    QTest::newRow("read-only") << int(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    QTest::newRow("group may read") << int(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    QTest::newRow("executable") << int(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                       QFile::ReadGroup | QFile::ExeGroup);
  }

  // Root may write a read-only file; its replacement must stay read-only all the same.
  void replaceKeepsTheMode() {
    QFETCH(int, Mode);
    const QString Path = m_Dir->filePath(QStringLiteral("list.cfg"));
    QCOMPARE(Save(wList, Path, 0), QString());
    QVERIFY(QFile::setPermissions(Path, QFile::Permissions(Mode)));
    const bool Writable = QFileInfo(Path).isWritable();
    const QString Error = Save(wList, Path, 1);
    QCOMPARE(Error.isEmpty(), Writable);
    QCOMPARE(int(::Mode(Path)), Mode);
    for (const TWriter Writer : {wSettings, wBitmap}) {
      const QString Other = m_Dir->filePath(QStringLiteral("other"));
      QCOMPARE(Save(Writer, Other, 0), QString());
      QVERIFY(QFile::setPermissions(Other, QFile::Permissions(Mode)));
      Save(Writer, Other, 1);
      QCOMPARE(int(::Mode(Other)), Mode);
      QFile::remove(Other);
    }
  }

  // Root saving a user's list (sudo keeps the user's home) must leave the file the user's.
  void replaceKeepsTheOwner() {
    if (::geteuid() != 0)
      QSKIP("Only root can give a file to another user");
    const QString Path = m_Dir->filePath(QStringLiteral("list.cfg"));
    QCOMPARE(Save(wList, Path, 0), QString());
    constexpr uid_t Nobody = 65534;
    QCOMPARE(::chown(QFile::encodeName(Path).constData(), Nobody, Nobody), 0);
    QCOMPARE(Save(wList, Path, 1), QString());
    QCOMPARE(QFileInfo(Path).ownerId(), Nobody);
    QCOMPARE(QFileInfo(Path).groupId(), Nobody);
  }

  // A managed dotfile is often a link into the user's own repository; it must stay one.
  void linkStaysALink() {
    QVERIFY(QDir(m_Dir->path()).mkdir(QStringLiteral("real")));
    const QString Target = m_Dir->filePath(QStringLiteral("real/list.cfg"));
    const QString Link = m_Dir->filePath(QStringLiteral("list.cfg"));
    QCOMPARE(Save(wList, Target, 0), QString());
    QVERIFY(QFile::link(Target, Link));
    QCOMPARE(Save(wList, Link, 1), QString());
    QVERIFY(QFileInfo(Link).isSymLink());
    TToDoList List(Target);
    List.Load();
    QCOMPARE(List.Count(), 2);
  }

  // A link in a folder shared by everyone (as /tmp) leads a write only when the writer or the
  // folder's owner made it, as the kernel's protected_symlinks rule has it: another user's link
  // there would choose which of the writer's files is rewritten.
  void linkInASharedFolder_data() {
    QTest::addColumn<int>("Writer");
    QTest::addColumn<bool>("Sticky");
    QTest::addColumn<QString>("LinkOwner");     // "writer", "other", or "folder owner"
    QTest::addColumn<bool>("LinkIsTheFolder");  // the link names a folder on the way
    QTest::addColumn<bool>("Refused");
    for (const auto& [Writer, Name] :
         {std::pair{wList, "list"}, std::pair{wSettings, "settings"}, std::pair{wBitmap, "bitmap"}})
      QTest::newRow(qPrintable(QStringLiteral("another user's link, %1").arg(QLatin1String(Name))))
          << int(Writer) << true << QStringLiteral("other") << false << true;
    QTest::newRow("another user's link to a folder")
        << int(wList) << true << QStringLiteral("other") << true << true;
    QTest::newRow("the writer's own link")
        << int(wList) << true << QStringLiteral("writer") << false << false;
    QTest::newRow("the writer's own link to a folder")
        << int(wList) << true << QStringLiteral("writer") << true << false;
    QTest::newRow("the folder owner's link")
        << int(wList) << true << QStringLiteral("folder owner") << false << false;
    QTest::newRow("another user's link, folder not sticky")
        << int(wList) << false << QStringLiteral("other") << false << false;
  }

  void linkInASharedFolder() {
    QFETCH(int, Writer);
    QFETCH(bool, Sticky);
    QFETCH(QString, LinkOwner);
    QFETCH(bool, LinkIsTheFolder);
    QFETCH(bool, Refused);
    constexpr uid_t Nobody = 65534;
    if (LinkOwner != QStringLiteral("writer") && ::geteuid() != 0)
      QSKIP("Only root can make a link or a folder another user's");
    const QDir Top(m_Dir->path());
    QVERIFY(Top.mkdir(QStringLiteral("own")) && Top.mkdir(QStringLiteral("shared")));
    const QString Shared = Top.filePath(QStringLiteral("shared"));
    const QString Victim = Top.filePath(QStringLiteral("own/secret"));
    WriteBytes(Victim, "the user's own file\n");
    QCOMPARE(::chmod(QFile::encodeName(Shared).constData(), Sticky ? 01777 : 0777), 0);
    const QString Link =
        Shared + (LinkIsTheFolder ? QStringLiteral("/folder") : QStringLiteral("/export"));
    QVERIFY(QFile::link(LinkIsTheFolder ? Top.filePath(QStringLiteral("own")) : Victim, Link));
    const QByteArray LinkName = QFile::encodeName(Link);
    if (LinkOwner == QStringLiteral("other"))
      QCOMPARE(::lchown(LinkName.constData(), Nobody, Nobody), 0);
    if (LinkOwner == QStringLiteral("folder owner")) {
      QCOMPARE(::chown(QFile::encodeName(Shared).constData(), Nobody, Nobody), 0);
      QCOMPARE(::lchown(LinkName.constData(), Nobody, Nobody), 0);
    }

    const QString Path = LinkIsTheFolder ? Link + QStringLiteral("/secret") : Link;
    const QString Error = Save(TWriter(Writer), Path, 1);
    if (Refused) {
      QVERIFY2(Error.contains(QStringLiteral("symbolic link that another user made")),
               qPrintable(Error));
      QVERIFY2(Error.contains(Link), qPrintable(Error));
      QCOMPARE(ReadBytes(Victim), QByteArray("the user's own file\n"));
    } else {
      QCOMPARE(Error, QString());
      QVERIFY(ReadBytes(Victim) != QByteArray("the user's own file\n"));
    }
    QVERIFY(QFileInfo(Link).isSymLink());
    // Nothing of the save stays behind in the shared folder.
    QCOMPARE(QDir(Shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                    QDir::NoDotAndDotDot),
             QStringList{QFileInfo(Link).fileName()});
  }

  void removesOnlyOwnStaleTemporaries() {
    const QStringList Ours = {QStringLiteral("list.cfg.tasklume-AbC123"),
                              QStringLiteral("list.cfg.tasklume-zzzzzz")};
    const QStringList Others = {QStringLiteral("list.cfg"),
                                QStringLiteral("list.cfg.backup"),
                                QStringLiteral("list.cfg.AbC123"),
                                QStringLiteral("list.cfg.tasklume-AbC1234"),
                                QStringLiteral("list.cfg.TASKLUME-AbC123"),
                                QStringLiteral("pref.cfg.tasklume-AbC123")};
    for (const QString& Name : Ours + Others)
      WriteBytes(m_Dir->filePath(Name), "x");
    RemoveStaleTemporaries(m_Dir->filePath(QStringLiteral("list.cfg")));
    QStringList Left = QDir(m_Dir->path()).entryList(QDir::Files | QDir::Hidden);
    QStringList Expected = Others;
    Left.sort();
    Expected.sort();
    QCOMPARE(Left, Expected);
  }

private:
  // The writers whose saves are forced to disk before the file takes its name.
  static void AddSyncedWriterRows() {
    QTest::addColumn<int>("Writer");
    QTest::addColumn<QString>("Name");
    QTest::newRow("list") << int(wList) << QStringLiteral("list.cfg");
    QTest::newRow("settings") << int(wSettings) << QStringLiteral("pref.cfg");
    QTest::newRow("autostart entry")
        << int(wAutoRun) << QStringLiteral("autostart/tasklume.desktop");
  }

  std::optional<QTemporaryDir> m_Dir;
};

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsSet(TracedSaveVariable)) {
    const QString Job = qEnvironmentVariable(TracedSaveVariable);
    const qsizetype Space = Job.indexOf(u' ');
    return Save(TWriter(Job.first(Space).toInt()), Job.sliced(Space + 1), 0).isEmpty() ? 0 : 1;
  }
  QCoreApplication App(argc, argv);
  TestAtomicFile Test;
  return QTest::qExec(&Test, argc, argv);
}
#include "tst_atomic_file.moc"
