#include "sync/SyncEngine.h"

#include <QRegularExpression>
#include <QSet>
#include <QUuid>
#include <algorithm>
#include <limits>
#include <tuple>

namespace {

// How often one cycle goes back to the server after a write found the item changed there.
constexpr int MaxRounds = 3;

using TLocalAction = TItemPlan::TLocalAction;
using TRemoteAction = TItemPlan::TRemoteAction;

bool IsSafeFileName(const QString& Uid) {
  static const QRegularExpression Safe(QStringLiteral("^[A-Za-z0-9@._-]{1,200}$"));
  return Safe.match(Uid).hasMatch();
}

int DeletionsIn(const QHash<QString, TItemPlan>& Plans) {
  int Deletions = 0;
  for (const TItemPlan& Plan : Plans)
    Deletions += (Plan.Local == TLocalAction::Remove) + (Plan.Remote == TRemoteAction::Delete);
  return Deletions;
}

}  // namespace

TSyncEngine::TSyncEngine(TSyncLocalSide& Local, const QString& StateFolder, QObject* Parent)
    : QObject(Parent), m_Local(Local), m_Folder(StateFolder) {}

void TSyncEngine::SetAccount(const TSyncAccount& Account) {
  m_Account = Account;
  m_Client.SetCredentials(Account.User, Account.Password);
  m_Client.SetPlainHttpConfirmed(Account.PlainHttpConfirmed);
}

void TSyncEngine::SetTimeout(std::chrono::milliseconds Timeout) { m_Client.SetTimeout(Timeout); }

void TSyncEngine::RunCycle(bool AllowMassDeletion) {
  if (m_Running)
    return;
  m_Running = true;
  m_AllowMassDeletion = AllowMassDeletion;
  m_ListEverything = false;
  m_Round = 0;
  m_Result = {};
  m_State = TSyncState::Load(m_Folder, m_Result.Notice);
  // A state kept for another list says nothing about this one.
  if (m_State.Calendar != m_Account.Calendar || m_State.User != m_Account.User)
    m_State = {m_Account.Calendar, m_Account.User, {}, {}, m_State.Conflicts};
  Pull();
}

void TSyncEngine::Pull() {
  const auto Listed = [this](const TListing& Listing) {
    if (!Listing.Error.isEmpty())
      return Finish(Listing.Error);
    ReadChanges(Listing);
  };
  if (m_ListEverything)
    return m_Client.ListETags(m_Account.Calendar, Listed);
  m_Client.SyncCollection(m_Account.Calendar, m_State.Token,
                          [this, Listed](const TListing& Listing) {
                            if (!Listing.TokenRefused)
                              return Listed(Listing);
                            m_ListEverything = true;
                            Pull();
                          });
}

void TSyncEngine::ReadChanges(const TListing& Listing) {
  m_Result.FullListing = m_Result.FullListing || Listing.Full;
  QHash<QString, QByteArray> Recorded;  // href -> ETag
  for (const TSyncRecord& Record : std::as_const(m_State.Records))
    Recorded.insert(Record.Href, Record.ETag);
  QStringList Changed;
  for (auto Entry = Listing.ETags.cbegin(); Entry != Listing.ETags.cend(); ++Entry) {
    // What this side wrote itself comes back with the ETag it already keeps.
    const auto Known = Recorded.constFind(Entry.key());
    if (Known == Recorded.cend() || *Known != Entry.value())
      Changed.append(Entry.key());
  }
  QStringList Removed = Listing.Removed;
  if (Listing.Full)
    for (auto Known = Recorded.keyBegin(); Known != Recorded.keyEnd(); ++Known)
      if (!Listing.ETags.contains(*Known))
        Removed.append(*Known);
  const QByteArray Token = Listing.Token;
  m_Client.MultiGet(m_Account.Calendar, Changed, [this, Removed, Token](const TFetch& Fetch) {
    if (!Fetch.Error.isEmpty())
      return Finish(Fetch.Error);
    Merge(Fetch, Removed + Fetch.Missing, Token);
  });
}

QHash<QString, TSyncEngine::TRemoteItem> TSyncEngine::RemoteItems(const TFetch& Fetch,
                                                                  QStringList& Unreadable) const {
  QHash<QString, TRemoteItem> Remote;
  for (const TDavResource& Resource : Fetch.Found) {
    QString Error;
    const std::optional<TIcsTodo> Todo = TIcsTodo::Parse(Resource.CalendarData, Error);
    if (!Todo) {
      Unreadable.append(Resource.Href);
      continue;
    }
    // Two hrefs with one UID: the one already synced stays the item, the other is left alone.
    const auto Known = m_State.Records.constFind(Todo->Uid());
    if (Remote.contains(Todo->Uid()) &&
        (Known == m_State.Records.cend() || Known->Href != Resource.Href))
      continue;
    Remote.insert(Todo->Uid(), {Resource.Href, Resource.ETag, *Todo});
  }
  return Remote;
}

QSet<QString> TSyncEngine::DeletedUids(const QStringList& Removed,
                                       const QHash<QString, TRemoteItem>& Remote) const {
  QSet<QString> Deleted;
  for (const QString& Href : Removed) {
    const QString Uid = m_State.UidOfHref(Href);
    if (!Uid.isEmpty() && !Remote.contains(Uid))
      Deleted.insert(Uid);
  }
  return Deleted;
}

QHash<QString, TItemPlan> TSyncEngine::PlanAll(const QHash<QString, TSideItem>& Local,
                                               const QHash<QString, TRemoteItem>& Remote,
                                               const QSet<QString>& Deleted) const {
  QSet<QString> Uids(Local.keyBegin(), Local.keyEnd());
  for (auto Record = m_State.Records.keyBegin(); Record != m_State.Records.keyEnd(); ++Record)
    Uids.insert(*Record);
  for (auto Item = Remote.keyBegin(); Item != Remote.keyEnd(); ++Item)
    Uids.insert(*Item);
  QHash<QString, TItemPlan> Plans;
  for (const QString& Uid : std::as_const(Uids)) {
    const auto Record = m_State.Records.constFind(Uid);
    const auto Here = Local.constFind(Uid);
    const auto There = Remote.constFind(Uid);
    const TRemoteChange Change = There != Remote.cend()  ? TRemoteChange::Changed
                                 : Deleted.contains(Uid) ? TRemoteChange::Deleted
                                                         : TRemoteChange::Unchanged;
    Plans.insert(
        Uid,
        PlanItem(Uid,
                 Record != m_State.Records.cend() ? std::optional(Record->Fields) : std::nullopt,
                 Here != Local.cend() ? std::optional(*Here) : std::nullopt, Change,
                 There != Remote.cend()
                     ? std::optional(TSideItem{There->Todo.Fields(), There->Todo.ChangedAt()})
                     : std::nullopt));
  }
  return Plans;
}

// Items new here join the list in the order other clients keep (X-APPLE-SORT-ORDER), then by
// their day of creation; the rest keep their places whatever the order.
QStringList TSyncEngine::InServerOrder(QStringList Uids,
                                       const QHash<QString, TRemoteItem>& Remote) {
  const auto Key = [&Remote](const QString& Uid) {
    const auto Item = Remote.constFind(Uid);
    if (Item == Remote.cend())
      return std::tuple(std::numeric_limits<qint64>::max(), qint32(0), Uid);
    return std::tuple(Item->Todo.SortOrder().value_or(std::numeric_limits<qint64>::max()),
                      Item->Todo.Fields().Created, Uid);
  };
  std::sort(Uids.begin(), Uids.end(),
            [&Key](const QString& One, const QString& Other) { return Key(One) < Key(Other); });
  return Uids;
}

void TSyncEngine::Merge(const TFetch& Fetch, const QStringList& Removed, const QByteArray& Token) {
  QStringList Unreadable;
  const QHash<QString, TRemoteItem> Remote = RemoteItems(Fetch, Unreadable);
  QHash<QString, TSideItem> Local;
  for (const TLocalItem& Item : m_Local.Items())
    if (!Item.Uid.isEmpty())  // the list gives every item a UID before it syncs
      Local.insert(Item.Uid, {Item.Fields, Item.ChangedAt});
  QHash<QString, TItemPlan> Plans = PlanAll(Local, Remote, DeletedUids(Removed, Remote));
  const bool LeftAlone = LeaveAlone(Unreadable, Plans);

  const int Deletions = DeletionsIn(Plans);
  const int Items = std::max<int>(Local.size(), m_State.Records.size());
  if (IsMassDeletion(Deletions, Items) && !m_AllowMassDeletion) {
    m_Result.HeldDeletions = Deletions;
    return Finish(QStringLiteral("This sync would delete %1 of %2 items; it waits until you "
                                 "confirm that.")
                      .arg(Deletions)
                      .arg(Items));
  }

  bool AllApplied = !LeftAlone;
  for (const QString& Uid : InServerOrder(Plans.keys(), Remote)) {
    const TItemPlan& Plan = Plans[Uid];
    if (!ApplyHere(Uid, Plan)) {
      AllApplied = false;
      continue;
    }
    const auto Fetched = Remote.constFind(Uid);
    Settle(Uid, Plan, Fetched != Remote.cend() ? &Fetched.value() : nullptr);
    if (Plan.Remote != TRemoteAction::None)
      m_Pushes.append({Uid, Plan});
  }
  // A change this side could not take, or left alone, is read again from the same token.
  if (AllApplied)
    m_State.Token = Token;
  if (!SaveState())
    return;
  emit ServerRead();
  PushNext();
}

// A synced task that another client made into something else (an event, a text without a UID)
// is neither deleted nor written over: both sides keep what they have, and the user is told.
// True when any was.
bool TSyncEngine::LeaveAlone(const QStringList& Unreadable, QHash<QString, TItemPlan>& Plans) {
  bool Any = false;
  for (const QString& Href : Unreadable) {
    const QString Uid = m_State.UidOfHref(Href);
    if (Uid.isEmpty())
      continue;
    Plans.remove(Uid);
    Any = true;
    m_Result.Error = QStringLiteral(
                         "The server's item %1 is no task that Tasklume can read; it "
                         "and the list's item are left as they are.")
                         .arg(Href);
  }
  return Any;
}

bool TSyncEngine::ApplyHere(const QString& Uid, const TItemPlan& Plan) {
  QString Error;
  bool Applied = true;
  switch (Plan.Local) {
    case TLocalAction::Add:
      Applied = m_Local.Add(Uid, Plan.Fields, Error);
      break;
    case TLocalAction::Change:
      Applied = m_Local.Change(Uid, Plan.Fields, Error);
      break;
    case TLocalAction::Remove:
      Applied = m_Local.Remove(Uid, Error);
      break;
    case TLocalAction::None:
      break;
  }
  if (!Applied) {
    m_Result.Error = Error;
    return false;
  }
  m_Result.Applied += Plan.Local != TLocalAction::None;
  m_State.Conflicts += Plan.Conflicts;
  m_Result.Conflicts += Plan.Conflicts;
  return true;
}

// The record of an item whose server side this round read and whose change here is made. An
// item still to be pushed keeps its old agreed fields until the push lands, so that a cycle
// cut off before it pushes again.
void TSyncEngine::Settle(const QString& Uid, const TItemPlan& Plan, const TRemoteItem* Fetched) {
  if (Plan.Forget || Plan.Local == TLocalAction::Remove) {
    m_State.Records.remove(Uid);
    return;
  }
  if (Fetched) {
    const bool Known = m_State.Records.contains(Uid);
    TSyncRecord& Record = m_State.Records[Uid];
    Record.Href = Fetched->Href;
    Record.ETag = Fetched->ETag;
    Record.Text = Fetched->Todo.Text();
    if (!Known)
      Record.Fields = Fetched->Todo.Fields();
  }
  if (Plan.Remote == TRemoteAction::None && m_State.Records.contains(Uid))
    m_State.Records[Uid].Fields = Plan.Fields;
}

void TSyncEngine::PushNext() {
  if (m_Pushes.isEmpty())
    return Finish(m_Result.Error);
  Push(m_Pushes.takeFirst());
}

void TSyncEngine::Push(const TPush& Next) {
  const auto Record = m_State.Records.constFind(Next.Uid);
  const bool Recorded = Record != m_State.Records.cend();
  if (Next.Plan.Remote == TRemoteAction::Delete) {
    return m_Client.Delete(UrlOf(Record->Href), Record->ETag,
                           [this, Next](const TDavReply& Reply) { Pushed(Next, {}, {}, Reply); });
  }
  QString Error;
  const std::optional<TIcsTodo> Base =
      Recorded ? TIcsTodo::Parse(Record->Text, Error) : std::nullopt;
  const QDateTime Now = QDateTime::currentDateTimeUtc();
  const QByteArray Text = Base ? Base->WithFields(Next.Plan.Fields, Now)
                               : TIcsTodo::NewText(Next.Uid, Next.Plan.Fields, Now);
  const bool Create = Next.Plan.Remote == TRemoteAction::Create || !Recorded;
  if (!Create && Text == Record->Text) {
    m_State.Records[Next.Uid].Fields = Next.Plan.Fields;
    if (SavePushes())
      PushNext();
    return;
  }
  const QString Href = Recorded ? Record->Href : NewHref(Next.Uid);
  m_Client.Put(
      UrlOf(Href), Text, Create ? QByteArray() : Record->ETag,
      [this, Next, Href, Text](const TDavReply& Reply) { Pushed(Next, Href, Text, Reply); });
}

void TSyncEngine::Pushed(const TPush& Done, const QString& Href, const QByteArray& Text,
                         const TDavReply& Reply) {
  const bool Deleting = Done.Plan.Remote == TRemoteAction::Delete;
  if (Reply.Status == 412 || (Reply.Status == 409 && !Deleting))
    return Retry(Reply.Status);
  if (!Reply.Succeeded() && !(Deleting && Reply.Status == 404))
    return Finish(Reply.Error);
  if (Deleting)
    m_State.Records.remove(Done.Uid);
  else
    m_State.Records.insert(Done.Uid, {Href, Reply.ETag, Text, Done.Plan.Fields});
  ++m_Result.Pushed;
  if (SavePushes())
    PushNext();
}

// The server's item changed between the read and the write (412), or another href already
// holds the UID (409): read again, merge again, write again.
void TSyncEngine::Retry(int Status) {
  m_Pushes.clear();
  if (++m_Round >= MaxRounds)
    return Finish(
        QStringLiteral("The server's list kept changing during the sync; the rest "
                       "follows at the next one."));
  m_ListEverything = m_ListEverything || Status == 409;
  Pull();
}

bool TSyncEngine::SaveState() {
  QString Error;
  if (m_State.Save(m_Folder, Error)) {
    m_Unsaved = false;
    m_SinceSave.start();
    return true;
  }
  Finish(Error);
  return false;
}

// Writing the whole state after each of a thousand pushes would cost more than the pushes: it
// is written at most once a second while they go on, and when they end. A cycle cut off in
// between repeats the unrecorded pushes, which find their own writes and change nothing.
bool TSyncEngine::SavePushes() {
  if (!m_Pushes.isEmpty() && m_SinceSave.isValid() && !m_SinceSave.hasExpired(1000)) {
    m_Unsaved = true;
    return true;
  }
  return SaveState();
}

void TSyncEngine::Finish(const QString& Error) {
  m_Pushes.clear();
  QString SaveError;
  if (m_Unsaved)
    m_State.Save(m_Folder, SaveError);
  m_Unsaved = false;
  m_Running = false;
  m_Result.Error = Error.isEmpty() ? SaveError : Error;
  m_Result.InStep = Error.isEmpty();
  emit CycleFinished(m_Result);
}

QString TSyncEngine::NewHref(const QString& Uid) const {
  QString Folder = m_Account.Calendar.path();
  if (!Folder.endsWith(QLatin1Char('/')))
    Folder += QLatin1Char('/');
  const QString Name =
      IsSafeFileName(Uid) ? Uid : QUuid::createUuid().toString(QUuid::WithoutBraces);
  return Folder + Name + QStringLiteral(".ics");
}

QUrl TSyncEngine::UrlOf(const QString& Href) const {
  QUrl Url = m_Account.Calendar;
  Url.setPath(Href);
  return Url;
}
