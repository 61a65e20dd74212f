#pragma once

#include <QDir>
#include <QFile>
#include <functional>

#include "support/WindowsValuesDesktop.h"

// The test desktop installing through a tool of its own that hangs: a script in Bin that sleeps
// 10 s, put first on PATH while the desktop lives.
class THangingToolDesktop : public TWindowsValuesDesktop {
public:
  static inline const QString Tool = QStringLiteral("hanging-tool");

  explicit THangingToolDesktop(const QString& Bin) : m_SavedPath(qgetenv("PATH")) {
    QDir().mkpath(Bin);
    QFile Script(Bin + u'/' + Tool);
    if (Script.open(QIODevice::WriteOnly)) {
      Script.write("#!/bin/sh\nexec sleep 10\n");
      Script.close();
      Script.setPermissions(Script.permissions() | QFileDevice::ExeOwner);
    }
    qputenv("PATH", QFile::encodeName(Bin) + ':' + m_SavedPath);
  }
  ~THangingToolDesktop() override { qputenv("PATH", m_SavedPath); }

  void InstallComposedWallpaperLater(const QString&, const QImage&, const QString&, bool,
                                     TInstallDone Done) override {
    InstallBegun();
    RunInstallToolLater(
        QStringLiteral("Test"), Tool, {}, [](bool) {}, std::move(Done));
  }

  std::function<void()> InstallBegun = [] {};

private:
  QByteArray m_SavedPath;
};
