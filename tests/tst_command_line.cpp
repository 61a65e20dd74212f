#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

#include "app/CommandLine.h"
#include "support/FileSizeLimit.h"
#include "support/Files.h"
#include "support/ProgramCopy.h"

using namespace Qt::StringLiterals;

namespace {

// Set in a child of this test: the child's command fails with an exception nothing caught.
const char* const UncaughtVariable = "TASKLUME_TEST_UNCAUGHT";

// A home and a runtime folder of the test's own, for the program it starts.
struct TPrivateRoot {
  TPrivateRoot() {
    Made = Dir.isValid() && QDir(Dir.path()).mkpath(QStringLiteral("home")) &&
           QDir(Dir.path()).mkpath(QStringLiteral("run")) &&
           QFile::setPermissions(Runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  QString Home() const { return Dir.filePath(QStringLiteral("home")); }
  QString Runtime() const { return Dir.filePath(QStringLiteral("run")); }
  void PutInto(QProcessEnvironment& Environment) const {
    Environment.insert(QStringLiteral("HOME"), Home());
    Environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), Runtime());
  }

  QTemporaryDir Dir;
  bool Made = false;
};

}  // namespace

// The program's options answer on the terminal and end it, touching neither the display nor the
// user's data; an option it does not know is said on standard error with status 2, before any
// display is opened.
class TestCommandLine : public QObject {
  Q_OBJECT

private slots:
  void optionsAnswerAndEnd_data() {
    QTest::addColumn<QStringList>("Arguments");
    QTest::addColumn<int>("ExitCode");
    QTest::addColumn<QString>("Output");  // a pattern for standard output
    QTest::addColumn<QString>("Errors");  // a pattern for standard error
    QTest::newRow("--version") << QStringList{u"--version"_s} << 0 << "^tasklume 1\\.01\n$"
                               << "^$";
    QTest::newRow("-v") << QStringList{u"-v"_s} << 0 << "^tasklume 1\\.01\n$"
                        << "^$";
    QTest::newRow("--help") << QStringList{u"--help"_s} << 0 << "^Usage: .*--version.*--quit"
                            << "^$";
    QTest::newRow("-h") << QStringList{u"-h"_s} << 0 << "^Usage: "
                        << "^$";
    QTest::newRow("unknown") << QStringList{u"--bogus"_s} << 2 << "^$"
                             << "^tasklume: Unknown option 'bogus'";
    QTest::newRow("unknown beside --version")
        << QStringList{u"--version"_s, u"--frobnicate"_s} << 2 << "^$"
        << "^tasklume: Unknown option 'frobnicate'";
    QTest::newRow("Qt's own option beside --version")
        << QStringList{u"--version"_s, u"-platform"_s, u"offscreen"_s} << 0 << "^tasklume 1\\.01\n$"
        << "^$";
  }

  void optionsAnswerAndEnd() {
    QFETCH(QStringList, Arguments);
    QFETCH(int, ExitCode);
    QFETCH(QString, Output);
    QFETCH(QString, Errors);
    const TPrivateRoot Root;
    QVERIFY(Root.Made);
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    for (const char* Name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
      Environment.remove(QString::fromLatin1(Name));
    // No display to reach: a start that tried would fail there.
    Environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    Root.PutInto(Environment);
    QProcess Program;
    Program.setProcessEnvironment(Environment);
    Program.start(QStringLiteral(TASKLUME_EXECUTABLE), Arguments);
    QVERIFY(Program.waitForFinished(30000));
    QCOMPARE(Program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(Program.exitCode(), ExitCode);
    const QString Printed = QString::fromLocal8Bit(Program.readAllStandardOutput());
    const QString Said = QString::fromLocal8Bit(Program.readAllStandardError());
    const auto Dotall = QRegularExpression::DotMatchesEverythingOption;
    QVERIFY2(QRegularExpression(Output, Dotall).match(Printed).hasMatch(), qPrintable(Printed));
    QVERIFY2(QRegularExpression(Errors, Dotall).match(Said).hasMatch(), qPrintable(Said));
    QCOMPARE(QDir(Root.Home()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
  }

  // Started where there is no display at all, the program says what it needs; commands on the
  // list still work there.
  void withoutAnyDisplay_data() {
    QTest::addColumn<QStringList>("Arguments");
    QTest::addColumn<int>("ExitCode");
    QTest::addColumn<QString>("Errors");
    QTest::newRow("start") << QStringList{} << 1
                           << "^Tasklume needs a graphical desktop session\\.\n$";
    QTest::newRow("show") << QStringList{u"show"_s} << 1
                          << "^Tasklume needs a graphical desktop session\\.\n$";
    QTest::newRow("list") << QStringList{u"list"_s} << 0 << "^$";
  }
  void withoutAnyDisplay() {
    QFETCH(QStringList, Arguments);
    QFETCH(int, ExitCode);
    QFETCH(QString, Errors);
    const TPrivateRoot Root;
    QVERIFY(Root.Made);
    QProcessEnvironment Environment;
    Root.PutInto(Environment);
    QProcess Program;
    Program.setProcessEnvironment(Environment);
    Program.start(QStringLiteral(TASKLUME_EXECUTABLE), Arguments);
    QVERIFY(Program.waitForFinished(30000));
    const QString Said = QString::fromLocal8Bit(Program.readAllStandardError());
    QCOMPARE(Program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(Program.exitCode(), ExitCode);
    QVERIFY2(QRegularExpression(Errors).match(Said).hasMatch(), qPrintable(Said));
  }

  // With no instance running, a command whose files cannot be written says so on standard
  // error, prints no success on standard output and changes neither file.
  void aCommandThatCannotSavePrintsNoSuccess_data() {
    QTest::addColumn<QStringList>("Arguments");
    QTest::addColumn<bool>("DiskFull");   // else a folder stands where pref.cfg should be
    QTest::addColumn<QString>("Failed");  // the file the message names
    QTest::newRow("add, full disk") << QStringList{u"add"_s, u"new"_s} << true << u"list.cfg"_s;
    QTest::newRow("add in json, full disk")
        << QStringList{u"add"_s, u"--json"_s, u"new"_s} << true << u"list.cfg"_s;
    QTest::newRow("remove, full disk") << QStringList{u"remove"_s, u"1"_s} << true << u"list.cfg"_s;
    QTest::newRow("done in json, full disk")
        << QStringList{u"done"_s, u"--json"_s, u"1"_s} << true << u"list.cfg"_s;
    // The settings that take the new category are saved first: the list then stays untouched.
    QTest::newRow("new category, full disk")
        << QStringList{u"add"_s, u"--category"_s, u"Work"_s, u"new"_s} << true << u"pref.cfg"_s;
    QTest::newRow("new category, no settings file")
        << QStringList{u"add"_s, u"--category"_s, u"Work"_s, u"new"_s} << false << u"pref.cfg"_s;
  }

  void aCommandThatCannotSavePrintsNoSuccess() {
    QFETCH(QStringList, Arguments);
    QFETCH(bool, DiskFull);
    QFETCH(QString, Failed);
    TProgramCopy Copy;
    QVERIFY(QDir().mkpath(Copy.UserDir()));
    const QString List = Copy.Data(u"list.cfg"_s);
    const QString Settings = Copy.Data(u"pref.cfg"_s);
    WriteBytes(List, "[ToDoList]\r\nCount=1\r\n0.Description=kept\r\n");
    if (!DiskFull)
      QVERIFY(QDir().mkpath(Settings));
    const QByteArray StoredList = ReadBytes(List);
    const QByteArray StoredSettings = ReadBytes(Settings);
    QProcess Command;
    Command.setProcessEnvironment(Copy.Environment);
    {
      // The command inherits the limit: no file it writes may hold even its first line.
      std::optional<TFileSizeLimit> Full;
      if (DiskFull)
        QVERIFY(Full.emplace(16).Active());
      Command.start(Copy.Program(), Arguments);
      QVERIFY(Command.waitForStarted());
    }
    QVERIFY(Command.waitForFinished(30000));
    QCOMPARE(Command.exitCode(), 1);
    QCOMPARE(Command.readAllStandardOutput(), QByteArray());
    const QByteArray Said = Command.readAllStandardError();
    QVERIFY2(Said.contains(QFile::encodeName(Copy.Data(Failed))), Said);
    QCOMPARE(ReadBytes(List), StoredList);
    QCOMPARE(ReadBytes(Settings), StoredSettings);
  }

  // A failure that escapes a command, here an index past the list's end, is told with status 1
  // as the program's last catch does; the process does not abort.
  void aFailureNothingCaughtEndsWithItsMessage() {
    QProcess Child;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QLatin1String(UncaughtVariable), u"1"_s);
    Child.setProcessEnvironment(Environment);
    Child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(Child.waitForFinished(30000));
    QCOMPARE(Child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(Child.exitCode(), 1);
    QCOMPARE(Child.readAllStandardError(), QByteArray("List index out of bounds (2)\n"));
  }
};

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsSet(UncaughtVariable))
    return RunCaught([]() -> int { throw std::out_of_range("List index out of bounds (2)"); });
  QCoreApplication App(argc, argv);
  TestCommandLine Test;
  return QTest::qExec(&Test, argc, argv);
}
#include "tst_command_line.moc"
