#pragma once

#include "sync/CalDavClient.h"
#include "sync/IcsTodo.h"
#include "sync/SyncLocalSide.h"
#include "sync/SyncMerge.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QUrl>

// The task list to keep in step with; the password stays in memory.
struct TSyncAccount {
  QUrl Calendar;
  QString User;
  QString Password;
  bool PlainHttpConfirmed = false;  // the user chose plain HTTP to another machine
};

// How one cycle ended.
struct TCycleResult {
  bool InStep = false;       // both sides hold the same items
  QString Error;             // why not, in words a user knows
  QString Notice;            // what the user should know although the cycle went through
  int HeldDeletions = 0;     // deletions not carried out until the user confirms them
  bool FullListing = false;  // the server refused the token and listed everything
  int Pushed = 0;
  int Applied = 0;
  QList<TSyncConflict> Conflicts;
};

// Runs sync cycles between a local list and one CalDAV task list: read what the server changed
// since the last token, merge item by item against the last synced state, change the list,
// push what changed here. The state is written after every step and every step may be
// repeated, so a cycle cut off at any point only repeats work at the next one.
class TSyncEngine : public QObject {
  Q_OBJECT

public:
  TSyncEngine(TSyncLocalSide& Local, const QString& StateFolder, QObject* Parent = nullptr);

  void SetAccount(const TSyncAccount& Account);
  void SetTimeout(std::chrono::milliseconds Timeout);
  // Starts a cycle unless one runs. A cycle that would delete many items stops before it
  // changes anything, unless AllowMassDeletion says the user confirmed it.
  void RunCycle(bool AllowMassDeletion = false);
  bool IsRunning() const { return m_Running; }

signals:
  // The server's changes of this round are read and applied here; pushes follow.
  void ServerRead();
  void CycleFinished(const TCycleResult& Result);

private:
  struct TPush {
    QString Uid;
    TItemPlan Plan;
  };
  struct TRemoteItem {
    QString Href;
    QByteArray ETag;
    TIcsTodo Todo;
  };

  void Pull();
  void ReadChanges(const TListing& Listing);
  QHash<QString, TRemoteItem> RemoteItems(const TFetch& Fetch, QStringList& Unreadable) const;
  QSet<QString> DeletedUids(const QStringList& Removed,
                            const QHash<QString, TRemoteItem>& Remote) const;
  QHash<QString, TItemPlan> PlanAll(const QHash<QString, TSideItem>& Local,
                                    const QHash<QString, TRemoteItem>& Remote,
                                    const QSet<QString>& Deleted) const;
  static QStringList InServerOrder(QStringList Uids, const QHash<QString, TRemoteItem>& Remote);
  void Merge(const TFetch& Fetch, const QStringList& Removed, const QByteArray& Token);
  bool LeaveAlone(const QStringList& Unreadable, QHash<QString, TItemPlan>& Plans);
  bool ApplyHere(const QString& Uid, const TItemPlan& Plan);
  void Settle(const QString& Uid, const TItemPlan& Plan, const TRemoteItem* Fetched);
  void PushNext();
  void Push(const TPush& Next);
  void Pushed(const TPush& Done, const QString& Href, const QByteArray& Text,
              const TDavReply& Reply);
  void Retry(int Status);
  bool SaveState();
  bool SavePushes();
  void Finish(const QString& Error = {});
  QString NewHref(const QString& Uid) const;
  QUrl UrlOf(const QString& Href) const;

  TSyncLocalSide& m_Local;
  QString m_Folder;
  TCalDavClient m_Client{this};  // a child, so that the engine moves to a thread whole
  TSyncAccount m_Account;
  TSyncState m_State;
  TCycleResult m_Result;
  QList<TPush> m_Pushes;
  bool m_Running = false;
  bool m_AllowMassDeletion = false;
  bool m_ListEverything = false;
  int m_Round = 0;
  bool m_Unsaved = false;
  QElapsedTimer m_SinceSave;
};
