#pragma once

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "platform/LoginName.h"

// The real program copied into a folder of its own, so its data lands beside the copy, run on
// the offscreen platform with a private home and runtime folder.
class TProgramCopy {
public:
  TProgramCopy() {
    QFile::copy(QStringLiteral(TASKLUME_EXECUTABLE), Program());
    QDir(Dir.path()).mkdir(QStringLiteral("run"));
    QFile::setPermissions(Dir.filePath(QStringLiteral("run")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    Environment.insert(QStringLiteral("HOME"), Dir.path());
    Environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), Dir.filePath(QStringLiteral("run")));
  }

  ~TProgramCopy() {
    for (auto& Process : m_Started) {
      Process->kill();
      Process->waitForFinished();
    }
  }

  QString Program() const { return Dir.filePath(QStringLiteral("tasklume")); }
  QString UserDir() const { return Dir.filePath(LoginName() + QLatin1Char('/')); }
  QString Data(const QString& Name) const { return UserDir() + Name; }

  QProcess& Start() {
    auto& Process = m_Started.emplace_back(std::make_unique<QProcess>());
    Process->setProcessEnvironment(Environment);
    Process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Process->start(Program(), {});
    Process->waitForStarted();
    return *Process;
  }

  QTemporaryDir Dir;
  QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();

private:
  std::vector<std::unique_ptr<QProcess>> m_Started;
};
