#pragma once

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "platform/LoginName.h"

// The real program copied into a folder of its own, run on the offscreen platform with a private
// home, data home and runtime folder; its data lands in the per-user data folder there.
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
    Environment.insert(QStringLiteral("XDG_DATA_HOME"),
                       Dir.filePath(QStringLiteral(".local/share")));
  }

  ~TProgramCopy() {
    for (auto& Process : m_Started) {
      Process->kill();
      Process->waitForFinished();
    }
  }

  QString Program() const { return Dir.filePath(QStringLiteral("tasklume")); }
  QString UserDir() const {
    return Dir.filePath(QStringLiteral(".local/share/tasklume/") + LoginName() + QLatin1Char('/'));
  }
  // The data folder beside the program, which a copy keeps using where it exists.
  QString BesideProgram() const { return Dir.filePath(LoginName() + QLatin1Char('/')); }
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
