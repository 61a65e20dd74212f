#pragma once

#include "sync/SyncLocalSide.h"

#include <QUuid>
#include <algorithm>
#include <functional>

// The list in memory, as the program's list commands will stand behind the interface.
class TMemoryList : public TSyncLocalSide {
public:
  QList<TLocalItem> Entries;
  QString Refusal;  // what a list that cannot be written says

  QList<TLocalItem> Items() const override { return Entries; }

  bool Add(const QString& Uid, const TToDoItem& Fields, QString& Error) override {
    if (Refused(Error))
      return false;
    Entries.append({Uid, Fields, QDateTime::currentDateTimeUtc()});
    return true;
  }

  bool Change(const QString& Uid, const TToDoItem& Fields, QString& Error) override {
    if (Refused(Error))
      return false;
    Find(Uid)->Fields = Fields;
    return true;
  }

  bool Remove(const QString& Uid, QString& Error) override {
    if (Refused(Error))
      return false;
    Entries.removeIf([&](const TLocalItem& Item) { return Item.Uid == Uid; });
    return true;
  }

  QString AddNew(const QString& Description) {
    TToDoItem Fields;
    Fields.Description = Description;
    Fields.Created = 46000;
    const QString Uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    Entries.append({Uid, Fields, QDateTime::currentDateTimeUtc()});
    return Uid;
  }

  // A change made by the user here.
  void Edit(const QString& Uid, const std::function<void(TToDoItem&)>& Change) {
    TLocalItem* Item = Find(Uid);
    Change(Item->Fields);
    Item->ChangedAt = QDateTime::currentDateTimeUtc();
  }

  TLocalItem* Find(const QString& Uid) {
    if (TLocalItem* Item = Lookup(Uid))
      return Item;
    qFatal("no item %s", qPrintable(Uid));
  }

  // None when the list has no item of that UID.
  TLocalItem* Lookup(const QString& Uid) {
    const auto Item = std::find_if(Entries.begin(), Entries.end(),
                                   [&](const TLocalItem& Entry) { return Entry.Uid == Uid; });
    return Item == Entries.end() ? nullptr : &*Item;
  }

private:
  bool Refused(QString& Error) const {
    Error = Refusal;
    return !Refusal.isEmpty();
  }
};
