#pragma once

#include "model/Class_ToDoList.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

// What this side knows of one task as of the last sync: where it lives, its version, the
// server's text (into which later changes are spliced) and the fields both sides agreed on.
struct TSyncRecord {
  QString Href;
  QByteArray ETag;
  QByteArray Text;
  TToDoItem Fields;
  bool operator==(const TSyncRecord&) const = default;
};

// A field both sides changed differently: the value that lost, kept so it can be taken back.
struct TSyncConflict {
  QString Uid;
  QString Field;
  QString LosingValue;
  QDateTime At;
  bool operator==(const TSyncConflict&) const = default;
};

// The sync state of one list, kept in a folder of its own and written whole and atomically
// after each step. It never holds a password.
struct TSyncState {
  QUrl Calendar;
  QString User;
  QByteArray Token;
  QHash<QString, TSyncRecord> Records;  // by UID
  QList<TSyncConflict> Conflicts;

  QString UidOfHref(const QString& Href) const;

  // The state file in Folder; a missing one is an empty state. A damaged one is set aside
  // under another name, with Error saying so, and the state starts empty: a sync from
  // nothing matches items by their UIDs and deletes nothing.
  static TSyncState Load(const QString& Folder, QString& Error);
  bool Save(const QString& Folder, QString& Error) const;
  static QString FileName(const QString& Folder);
};
