#pragma once

#include "model/Class_ToDoList.h"

#include <QDateTime>
#include <QList>
#include <QString>

// An item of the list as sync sees it: its UID, its fields and when this side last changed it
// (to the second, as Edited holds only days).
struct TLocalItem {
  QString Uid;
  TToDoItem Fields;
  QDateTime ChangedAt;
};

// The list that a sync cycle keeps in step with the server. The program implements it on its
// list commands, so that a change from the server is saved and shown as any command's is.
class TSyncLocalSide {
public:
  virtual ~TSyncLocalSide() = default;

  // Every item, in list order, each with a UID of its own.
  virtual QList<TLocalItem> Items() const = 0;
  // Each leaves the list as it was and says why in Error when it cannot make the change.
  virtual bool Add(const QString& Uid, const TToDoItem& Fields, QString& Error) = 0;
  virtual bool Change(const QString& Uid, const TToDoItem& Fields, QString& Error) = 0;
  virtual bool Remove(const QString& Uid, QString& Error) = 0;
};
