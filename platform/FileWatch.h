#pragma once

#include <QObject>
#include <QStringList>

class QFileSystemWatcher;
class QTimer;

// Tells when files of one folder may have changed on disk, once a burst of changes has settled.
// The folder is watched as well as the files, since a save that renames a new file over the old
// one leaves a watch on the old file behind. What changed is for the receiver to find out: the
// signal also comes for the program's own saves.
class TFileWatch : public QObject {
  Q_OBJECT
public:
  // Names: file names inside Folder; SettleMs: the quiet time that ends a burst.
  TFileWatch(const QString& Folder, const QStringList& Names, int SettleMs, QObject* Parent);

signals:
  void FilesChanged();

private:
  void WatchFiles();

  QString m_Folder;
  QStringList m_Names;
  QFileSystemWatcher* m_Watcher;
  QTimer* m_Settle;
};
