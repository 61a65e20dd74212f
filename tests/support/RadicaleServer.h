#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrl>
#include <csignal>

// A Radicale server of the test's own on a free loopback port: a throw-away storage, one user
// with a bcrypt password, its own home. Stopped by its process id; a kill and a restart keep
// the storage, as a crash of the real server does.
class TRadicaleServer {
public:
  static constexpr const char* Python = "/usr/bin/python3";
  static QString User() { return QStringLiteral("alice"); }
  static QString Password() { return QStringLiteral("s3cret-pass"); }

  // Why this machine cannot run one (Debian's radicale, and htpasswd for the user); empty when
  // it can.
  QString MissingPart() const {
    QProcess Probe;
    Probe.setProcessEnvironment(PrivateEnvironment());
    Probe.start(QString::fromLatin1(Python),
                {QStringLiteral("-c"), QStringLiteral("import radicale, bcrypt")});
    if (!Probe.waitForFinished(20000) || Probe.exitStatus() != QProcess::NormalExit ||
        Probe.exitCode() != 0)
      return QStringLiteral("Radicale or python3-bcrypt is not installed");
    if (QStandardPaths::findExecutable(QStringLiteral("htpasswd")).isEmpty())
      return QStringLiteral("htpasswd (apache2-utils) is not installed");
    return {};
  }

  ~TRadicaleServer() { Stop(); }

  // Starts the server and waits until it says it is ready; on the first start the port, the
  // configuration and the user are made. False with Error when it does not come up.
  bool Start(QString& Error) {
    if (!m_Port && !Prepare(Error))
      return false;
    m_Process.setProgram(QString::fromLatin1(Python));
    m_Process.setArguments({QStringLiteral("-m"), QStringLiteral("radicale"),
                            QStringLiteral("--config"), Path(QStringLiteral("config"))});
    m_Process.setProcessEnvironment(PrivateEnvironment());
    m_Process.setProcessChannelMode(QProcess::MergedChannels);
    m_Process.start();
    QByteArray Log;
    while (!Log.contains("Radicale server ready")) {
      if (!m_Process.waitForReadyRead(20000)) {
        Error = QStringLiteral("Radicale did not start: ") + QString::fromUtf8(Log);
        Stop();
        return false;
      }
      Log += m_Process.readAll();
    }
    return true;
  }

  void Stop() {
    if (m_Process.state() == QProcess::NotRunning)
      return;
    Resume();
    ::kill(pid_t(m_Process.processId()), SIGTERM);
    if (!m_Process.waitForFinished(5000))
      Kill();
  }

  // As a crash: the server ends mid-way, nothing of it is cleaned up.
  void Kill() {
    ::kill(pid_t(m_Process.processId()), SIGKILL);
    m_Process.waitForFinished(5000);
  }

  // The server stops answering but keeps its connections, as a hung machine does.
  void Pause() { ::kill(pid_t(m_Process.processId()), SIGSTOP); }
  void Resume() {
    if (m_Process.state() != QProcess::NotRunning)
      ::kill(pid_t(m_Process.processId()), SIGCONT);
  }

  QUrl Root() const {
    QUrl Url;
    Url.setScheme(QStringLiteral("http"));
    Url.setHost(QStringLiteral("127.0.0.1"));
    Url.setPort(m_Port);
    Url.setPath(QStringLiteral("/"));
    return Url;
  }

  QUrl Address(const QString& Path) const { return Root().resolved(QUrl(Path)); }

  // The environment of a program the test starts: the test's own home, never the machine's.
  QProcessEnvironment PrivateEnvironment() const {
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QStringLiteral("HOME"), m_Dir.path());
    Environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), Path(QStringLiteral("run")));
    Environment.insert(QStringLiteral("XDG_CONFIG_HOME"), Path(QStringLiteral("config-home")));
    return Environment;
  }

  QString Path(const QString& Name) const { return m_Dir.filePath(Name); }

private:
  bool Prepare(QString& Error) {
    QTcpServer Probe;
    if (!Probe.listen(QHostAddress::LocalHost)) {
      Error = QStringLiteral("no free loopback port");
      return false;
    }
    m_Port = Probe.serverPort();
    Probe.close();
    QDir(m_Dir.path()).mkpath(QStringLiteral("run"));
    QFile::setPermissions(Path(QStringLiteral("run")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcess Users;
    Users.setProcessEnvironment(PrivateEnvironment());
    Users.start(QStringLiteral("htpasswd"),
                {QStringLiteral("-B"), QStringLiteral("-c"), QStringLiteral("-b"),
                 Path(QStringLiteral("users")), User(), Password()});
    if (!Users.waitForFinished(20000) || Users.exitCode() != 0) {
      Error = QStringLiteral("htpasswd failed");
      return false;
    }
    QFile Config(Path(QStringLiteral("config")));
    if (!Config.open(QIODevice::WriteOnly)) {
      Error = QStringLiteral("cannot write the configuration");
      return false;
    }
    Config.write(QStringLiteral("[server]\nhosts = 127.0.0.1:%1\n"
                                "[auth]\ntype = htpasswd\nhtpasswd_filename = %2\n"
                                "htpasswd_encryption = bcrypt\n"
                                "[storage]\nfilesystem_folder = %3\n"
                                "[rights]\ntype = owner_only\n"
                                "[logging]\nlevel = info\n")
                     .arg(m_Port)
                     .arg(Path(QStringLiteral("users")), Path(QStringLiteral("collections")))
                     .toUtf8());
    return true;
  }

  QTemporaryDir m_Dir;
  QProcess m_Process;
  quint16 m_Port = 0;
};
