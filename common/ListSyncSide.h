#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>

#include "sync/SyncLocalSide.h"

struct TListChange;

// The program's list as sync sees it: the items of ToDoList by their UIDs, changed through the
// unit the list commands save with, so that whoever follows the list hears of a change from the
// server as of any command's. When each item last changed, to the second (list.cfg's Edited holds
// only days), is kept in a file of its own in Folder. Used on the thread of ToDoList, and lives no
// longer than it.
class TListSyncSide : public QObject, public TSyncLocalSide {
  Q_OBJECT
public:
  explicit TListSyncSide(const QString& Folder, QObject* Parent = nullptr);

  QList<TLocalItem> Items() const override;
  bool Add(const QString& Uid, const TToDoItem& Fields, QString& Error) override;
  bool Change(const QString& Uid, const TToDoItem& Fields, QString& Error) override;
  bool Remove(const QString& Uid, QString& Error) override;

  // The file that keeps the change times.
  static QString TimesFile(const QString& Folder);

private:
  void Follow(const TListChange& Change);
  void ReadTimes();
  void WriteTimes();
  QDateTime ChangedAt(const TToDoItem& Item) const;

  QString m_File;
  QHash<QString, QDateTime> m_ChangedAt;
  bool m_TimesChanged = false;
};
