#pragma once

#include <QtTest>

// A private home for one desktop backend test: XDG_CONFIG_HOME in a folder of its own, and a
// folder of fake desktop tools put first in PATH, each recording how it was called.
class TDesktopToolFixture {
public:
  TDesktopToolFixture() {
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(ConfigHome()));
    QDir().mkpath(m_Folder.filePath(QStringLiteral("bin")));
    qputenv("PATH",
            QFile::encodeName(m_Folder.filePath(QStringLiteral("bin"))) + ':' + m_SavedPath);
    qputenv("FAKE_TOOL_LOG", QFile::encodeName(LogPath()));
    for (const char* Name :
         {"FAKE_TOOL_ERROR", "FAKE_TOOL_EXIT", "FAKE_TOOL_HANG", "FAKE_TOOL_OUTPUT"})
      qunsetenv(Name);
  }
  ~TDesktopToolFixture() { qputenv("PATH", m_SavedPath); }

  QString ConfigHome() const { return m_Folder.filePath(QStringLiteral("config")); }
  QString Path(const QString& Name) const { return m_Folder.filePath(Name); }
  QString LogPath() const { return m_Folder.filePath(QStringLiteral("tool.log")); }

  // A fake tool under this name, found before the real one.
  void AddFakeTool(const QString& Name, const QString& Fake) const {
    QVERIFY(QFile::link(Fake, m_Folder.filePath(QStringLiteral("bin/") + Name)));
  }

  // The arguments of every call so far, without the program's name.
  QList<QStringList> Calls() const {
    QFile Log(LogPath());
    QList<QStringList> Calls;
    if (!Log.open(QIODevice::ReadOnly))
      return Calls;
    QStringList Call;
    bool First = true;
    for (const QByteArray& Line : Log.readAll().split('\n')) {
      if (Line == "--end--") {
        Calls << Call;
        Call.clear();
        First = true;
      } else if (!std::exchange(First, false)) {
        Call << QString::fromUtf8(Line);
      }
    }
    return Calls;
  }

  void WriteFile(const QString& Path, const QByteArray& Text) const {
    QDir().mkpath(QFileInfo(Path).absolutePath());
    QSaveFile File(Path);
    QVERIFY(File.open(QIODevice::WriteOnly));
    File.write(Text);
    QVERIFY(File.commit());
  }

private:
  QTemporaryDir m_Folder;
  QByteArray m_SavedPath = qgetenv("PATH");
};
