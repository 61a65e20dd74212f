#include "sync/UidMatch.h"

#include "sync/SyncMerge.h"

#include <QUuid>

QStringList UidsForUnnamedItems(const QList<TToDoItem>& Unnamed, const TSyncState& State,
                                QSet<QString> Taken) {
  QStringList Uids;
  for (const TToDoItem& Item : Unnamed) {
    QString Uid;
    for (auto Record = State.Records.cbegin(); Record != State.Records.cend() && Uid.isEmpty();
         ++Record)
      if (!Taken.contains(Record.key()) && !OwnFieldsDiffer(Record->Fields, Item))
        Uid = Record.key();
    if (Uid.isEmpty())
      Uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    Taken.insert(Uid);
    Uids.append(Uid);
  }
  return Uids;
}
