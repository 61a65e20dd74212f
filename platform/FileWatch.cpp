#include "platform/FileWatch.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

TFileWatch::TFileWatch(const QString& Folder, const QStringList& Names, int SettleMs,
                       QObject* Parent)
    : QObject(Parent),
      m_Folder(QDir(Folder).absolutePath()),
      m_Names(Names),
      m_Watcher(new QFileSystemWatcher(this)),
      m_Settle(new QTimer(this)) {
  m_Settle->setSingleShot(true);
  m_Settle->setInterval(SettleMs);
  connect(m_Settle, &QTimer::timeout, this, [this] {
    WatchFiles();
    emit FilesChanged();
  });
  const auto Restart = [this] { m_Settle->start(); };
  connect(m_Watcher, &QFileSystemWatcher::directoryChanged, this, Restart);
  connect(m_Watcher, &QFileSystemWatcher::fileChanged, this, Restart);
  m_Watcher->addPath(m_Folder);
  WatchFiles();
}

// A file renamed over or made anew is a new file to the system; its watch is set again.
void TFileWatch::WatchFiles() {
  const QStringList Watched = m_Watcher->files();
  for (const QString& Name : std::as_const(m_Names)) {
    const QString Path = m_Folder + QLatin1Char('/') + Name;
    if (!Watched.contains(Path) && QFileInfo::exists(Path))
      m_Watcher->addPath(Path);
  }
}
