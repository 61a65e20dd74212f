#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

// A D-Bus session bus of the test's own, so that services it activates (xfconfd) keep their
// state in the test's folders and never meet the user's. Set up before the first use of the
// session bus in the process: Qt keeps the address it first read.
class TPrivateSessionBus {
public:
  // False when dbus-daemon is missing or would not start.
  bool Start() {
    const QString Daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (Daemon.isEmpty() || !m_Folder.isValid())
      return false;
    const QString Address = QStringLiteral("unix:path=") + m_Folder.filePath(QStringLiteral("bus"));
    m_Daemon.start(Daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                            QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1"),
                            QStringLiteral("--address=") + Address});
    if (!m_Daemon.waitForStarted() || !m_Daemon.waitForReadyRead(10000))
      return false;
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_Daemon.readLine().trimmed());
    return true;
  }

  ~TPrivateSessionBus() {
    // Activated services leave once their bus is gone.
    m_Daemon.kill();
    m_Daemon.waitForFinished();
  }

private:
  QTemporaryDir m_Folder;
  QProcess m_Daemon;
};
