#include "sync/SyncMerge.h"

#include <QVariant>

namespace {

template <class TValue>
void MergeField(TValue TToDoItem::*Field, const char* Name, const QString& Uid,
                const std::optional<TToDoItem>& Base, const TSideItem& Local,
                const TSideItem& Remote, TFieldMerge& Merge) {
  const TValue& Mine = Local.Fields.*Field;
  const TValue& Theirs = Remote.Fields.*Field;
  if (Mine == Theirs || (Base && (*Base).*Field == Theirs)) {
    Merge.Fields.*Field = Mine;
    return;
  }
  if (Base && (*Base).*Field == Mine) {
    Merge.Fields.*Field = Theirs;
    return;
  }
  // Ties go to the server's value, so that every machine settles the same conflict alike.
  const bool LocalWins = Local.ChangedAt.isValid() &&
                         (!Remote.ChangedAt.isValid() || Local.ChangedAt > Remote.ChangedAt);
  Merge.Fields.*Field = LocalWins ? Mine : Theirs;
  Merge.Conflicts.append({Uid, QString::fromLatin1(Name),
                          QVariant::fromValue(LocalWins ? Theirs : Mine).toString(),
                          LocalWins ? Local.ChangedAt : Remote.ChangedAt});
}

using TLocalAction = TItemPlan::TLocalAction;
using TRemoteAction = TItemPlan::TRemoteAction;

TItemPlan Plan(TLocalAction Local, TRemoteAction Remote, const TToDoItem& Fields) {
  TItemPlan Result;
  Result.Local = Local;
  Result.Remote = Remote;
  Result.Fields = Fields;
  return Result;
}

TItemPlan Forgotten() {
  TItemPlan Result;
  Result.Forget = true;
  return Result;
}

TItemPlan MergedPlan(const QString& Uid, const std::optional<TToDoItem>& Base,
                     const TSideItem& Local, const TSideItem& Remote) {
  TFieldMerge Merge = MergeFields(Uid, Base, Local, Remote);
  // A newer stamp alone (another client's edit of what this side does not show) changes
  // nothing here.
  const bool ChangedHere = OwnFieldsDiffer(Merge.Fields, Local.Fields);
  if (!ChangedHere)
    Merge.Fields.Edited = Local.Fields.Edited;
  TItemPlan Result = Plan(
      ChangedHere ? TLocalAction::Change : TLocalAction::None,
      OwnFieldsDiffer(Merge.Fields, Remote.Fields) ? TRemoteAction::Update : TRemoteAction::None,
      Merge.Fields);
  Result.Conflicts = std::move(Merge.Conflicts);
  return Result;
}

TItemPlan PlanWithoutBase(const QString& Uid, const std::optional<TSideItem>& Local,
                          TRemoteChange Change, const std::optional<TSideItem>& Remote) {
  const bool RemoteHere = Change == TRemoteChange::Changed && Remote;
  if (Local && RemoteHere)
    return MergedPlan(Uid, std::nullopt, *Local, *Remote);
  if (Local)
    return Plan(TLocalAction::None, TRemoteAction::Create, Local->Fields);
  if (RemoteHere)
    return Plan(TLocalAction::Add, TRemoteAction::None, Remote->Fields);
  return {};
}

TItemPlan PlanLocallyDeleted(const TToDoItem& Base, TRemoteChange Change,
                             const std::optional<TSideItem>& Remote) {
  if (Change == TRemoteChange::Deleted)
    return Forgotten();
  if (Change == TRemoteChange::Changed && Remote && OwnFieldsDiffer(Remote->Fields, Base))
    return Plan(TLocalAction::Add, TRemoteAction::None, Remote->Fields);
  return Plan(TLocalAction::None, TRemoteAction::Delete, Base);
}

}  // namespace

TFieldMerge MergeFields(const QString& Uid, const std::optional<TToDoItem>& Base,
                        const TSideItem& Local, const TSideItem& Remote) {
  TFieldMerge Merge;
  MergeField(&TToDoItem::Description, "Description", Uid, Base, Local, Remote, Merge);
  MergeField(&TToDoItem::Category, "Category", Uid, Base, Local, Remote, Merge);
  MergeField(&TToDoItem::Show, "Show", Uid, Base, Local, Remote, Merge);
  MergeField(&TToDoItem::Highlight, "Highlight", Uid, Base, Local, Remote, Merge);
  MergeField(&TToDoItem::Created, "Created", Uid, Base, Local, Remote, Merge);
  MergeField(&TToDoItem::Deadline, "Deadline", Uid, Base, Local, Remote, Merge);
  Merge.Fields.Edited = std::max(Local.Fields.Edited, Remote.Fields.Edited);
  return Merge;
}

bool OwnFieldsDiffer(const TToDoItem& One, const TToDoItem& Other) {
  TToDoItem Same = Other;
  Same.Edited = One.Edited;
  return !(One == Same);
}

TItemPlan PlanItem(const QString& Uid, const std::optional<TToDoItem>& Base,
                   const std::optional<TSideItem>& Local, TRemoteChange Change,
                   const std::optional<TSideItem>& Remote) {
  if (!Base)
    return PlanWithoutBase(Uid, Local, Change, Remote);
  if (!Local)
    return PlanLocallyDeleted(*Base, Change, Remote);
  const bool LocalChanged = !(Local->Fields == *Base);
  switch (Change) {
    case TRemoteChange::Deleted:
      return LocalChanged ? Plan(TLocalAction::None, TRemoteAction::Create, Local->Fields)
                          : Plan(TLocalAction::Remove, TRemoteAction::None, *Base);
    case TRemoteChange::Changed:
      if (Remote)
        return MergedPlan(Uid, Base, *Local, *Remote);
      [[fallthrough]];
    case TRemoteChange::Unchanged:
      break;
  }
  return Plan(TLocalAction::None, LocalChanged ? TRemoteAction::Update : TRemoteAction::None,
              Local->Fields);
}

bool IsMassDeletion(int Deletions, int Items) {
  return Deletions >= 2 && (Deletions * 3 > Items || Deletions > 10);
}
