#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

#include "platform/LoginName.h"
#include "support/Files.h"

namespace {

QString ExecOf(const QString& Entry) {
  const QStringList Lines = QString::fromUtf8(ReadBytes(Entry)).split(QLatin1Char('\n'));
  return Lines.filter(QRegularExpression(QStringLiteral("^Exec="))).value(0);
}

void Validate(const QString& Entry) {
  QProcess Validator;
  Validator.start(QStringLiteral("desktop-file-validate"), {Entry});
  QVERIFY(Validator.waitForFinished());
  QVERIFY2(Validator.exitCode() == 0, Validator.readAllStandardOutput().constData());
}

}  // namespace

// An installed copy names itself, wherever the install put it, in the application menu entry
// and in the autostart entry it writes: by the command that started it, which an update leaves in
// place (given as a path or found by its name in the search path), or by its own file when
// started that way.
class TestInstall : public QObject {
  Q_OBJECT

private slots:
  void entriesNameTheInstalledProgram_data() {
    QTest::addColumn<QString>("Folder");
    QTest::addColumn<QString>("StartedBy");
    QTest::newRow("plain, by the command") << "opt"
                                           << "command";
    QTest::newRow("blank and per cent, by the command") << "my apps 100%"
                                                        << "command";
    QTest::newRow("plain, by the command's name") << "opt"
                                                  << "name";
    QTest::newRow("plain, by its own file") << "opt"
                                            << "file";
  }

  void entriesNameTheInstalledProgram() {
    QFETCH(QString, Folder);
    QFETCH(QString, StartedBy);
    QTemporaryDir Root;
    const QString Prefix = Root.filePath(Folder);
    QProcess Install;
    Install.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Install.start(QStringLiteral(CMAKE_COMMAND),
                  {QStringLiteral("--install"), QStringLiteral(BUILD_DIR),
                   QStringLiteral("--prefix"), Prefix});
    QVERIFY(Install.waitForFinished(60000));
    QCOMPARE(Install.exitCode(), 0);
    const QString Program = Prefix + QStringLiteral("/" INSTALL_DIR "/tasklume");
    const QString Command = Prefix + QStringLiteral("/" BIN_DIR "/tasklume");
    QVERIFY(QFileInfo(Program).isExecutable());
    QCOMPARE(QFileInfo(Command).canonicalFilePath(), QFileInfo(Program).canonicalFilePath());
    const QString Tour = QFileInfo(Program).path() + QStringLiteral("/tour");
    QVERIFY(QFileInfo(Tour).isExecutable());
    // A stand-in that only leaves a mark, so that the first start's tour does not outlive the test.
    QVERIFY(QFile::remove(Tour));
    WriteBytes(Tour, "#!/bin/sh\n: > \"$HOME/tour-ran\"\n");
    QFile::setPermissions(Tour, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const QString Menu = Prefix + QStringLiteral("/" DATA_DIR "/applications/tasklume.desktop");
    Validate(Menu);
    QVERIFY2(
        ExecOf(Menu).contains(QString(Command).replace(QLatin1Char('%'), QStringLiteral("%%"))),
        qPrintable(ExecOf(Menu)));
    // Where bus clients look for the interface to generate their bindings from.
    QVERIFY(QFile::exists(
        Prefix + QStringLiteral("/" DATA_DIR "/dbus-1/interfaces/org.tasklume.Tasklume.xml")));

    // The installed program, ended as the session ends it, writes its autostart entry.
    QVERIFY(QDir(Root.path()).mkpath(QStringLiteral("home/run")));
    QFile::setPermissions(Root.filePath(QStringLiteral("home/run")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    Environment.insert(QStringLiteral("HOME"), Root.filePath(QStringLiteral("home")));
    Environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                       Root.filePath(QStringLiteral("home/run")));
    Environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    Environment.remove(QStringLiteral("XDG_DATA_HOME"));
    Environment.insert(QStringLiteral("PATH"), QFileInfo(Command).path() + QLatin1Char(':') +
                                                   Environment.value(QStringLiteral("PATH")));
    QProcess Running;
    Running.setProcessEnvironment(Environment);
    if (StartedBy == QLatin1String("name"))  // as a shell or a menu finds it
      Running.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"), QStringLiteral("exec tasklume")});
    else
      Running.start(StartedBy == QLatin1String("file") ? Program : Command, {});
    QVERIFY(Running.waitForStarted());
    // Started through the link, the program still finds its own folder (the tour beside it);
    // the data goes to the per-user data folder, as the install's folder has none.
    QTRY_VERIFY(QFile::exists(Root.filePath(QStringLiteral("home/.local/share/tasklume/")) +
                              LoginName() + QStringLiteral("/started.flag")));
    QVERIFY(!QFileInfo::exists(QFileInfo(Program).path() + QLatin1Char('/') + LoginName()));
    QTRY_VERIFY(QFile::exists(Root.filePath(QStringLiteral("home/tour-ran"))));
    ::kill(pid_t(Running.processId()), SIGTERM);
    QVERIFY(Running.waitForFinished(10000));
    const QString Autostart =
        Root.filePath(QStringLiteral("home/.config/autostart/tasklume.desktop"));
    Validate(Autostart);
    if (StartedBy == QLatin1String("file"))
      QCOMPARE(ExecOf(Autostart), QStringLiteral("Exec=\"%1\"").arg(Program));
    else
      QCOMPARE(ExecOf(Autostart), ExecOf(Menu));
  }
};

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
