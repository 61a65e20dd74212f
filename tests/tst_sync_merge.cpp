#include <QtTest>

#include "sync/SyncMerge.h"
#include "sync/UidMatch.h"

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(TRemoteChange)
Q_DECLARE_METATYPE(TItemPlan::TLocalAction)
Q_DECLARE_METATYPE(TItemPlan::TRemoteAction)

namespace {

using TLocalAction = TItemPlan::TLocalAction;
using TRemoteAction = TItemPlan::TRemoteAction;

const QDateTime Earlier(QDate(2027, 1, 2), QTime(9, 0), QTimeZone::utc());
const QDateTime Later(QDate(2027, 1, 2), QTime(9, 0, 1), QTimeZone::utc());

TToDoItem BaseItem() {
  TToDoItem Item;
  Item.Description = u"Water the plants"_s;
  Item.Category = u"Home"_s;
  Item.Created = 46000;
  Item.Deadline = 46010;
  return Item;
}

void SetField(TToDoItem& Item, const QString& Field, const QVariant& Value) {
  if (Field == u"Description")
    Item.Description = Value.toString();
  else if (Field == u"Category")
    Item.Category = Value.toString();
  else if (Field == u"Show")
    Item.Show = Value.toBool();
  else if (Field == u"Highlight")
    Item.Highlight = Value.toBool();
  else if (Field == u"Created")
    Item.Created = Value.toInt();
  else if (Field == u"Deadline")
    Item.Deadline = Value.toInt();
}

QVariant FieldOf(const TToDoItem& Item, const QString& Field) {
  TToDoItem Probe;
  const QHash<QString, QVariant> Values{{u"Description"_s, Item.Description},
                                        {u"Category"_s, Item.Category},
                                        {u"Show"_s, Item.Show},
                                        {u"Highlight"_s, Item.Highlight},
                                        {u"Created"_s, Item.Created},
                                        {u"Deadline"_s, Item.Deadline}};
  return Values.value(Field);
}

}  // namespace

class TstSyncMerge : public QObject {
  Q_OBJECT

private slots:
  void fieldMerge_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("base");  // none: both sides made the item
    QTest::addColumn<QVariant>("local");
    QTest::addColumn<QVariant>("remote");
    QTest::addColumn<bool>("localLater");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QVariant>("losing");  // none: no conflict
    const QVariant None;
    QTest::newRow("changed here") << u"Description"_s << QVariant(u"a"_s) << QVariant(u"b"_s)
                                  << QVariant(u"a"_s) << false << QVariant(u"b"_s) << None;
    QTest::newRow("changed there") << u"Description"_s << QVariant(u"a"_s) << QVariant(u"a"_s)
                                   << QVariant(u"c"_s) << true << QVariant(u"c"_s) << None;
    QTest::newRow("changed alike") << u"Description"_s << QVariant(u"a"_s) << QVariant(u"b"_s)
                                   << QVariant(u"b"_s) << false << QVariant(u"b"_s) << None;
    QTest::newRow("both, here later")
        << u"Description"_s << QVariant(u"a"_s) << QVariant(u"b"_s) << QVariant(u"c"_s) << true
        << QVariant(u"b"_s) << QVariant(u"c"_s);
    QTest::newRow("both, there later")
        << u"Description"_s << QVariant(u"a"_s) << QVariant(u"b"_s) << QVariant(u"c"_s) << false
        << QVariant(u"c"_s) << QVariant(u"b"_s);
    QTest::newRow("category both")
        << u"Category"_s << QVariant(u"Home"_s) << QVariant(u"Work"_s) << QVariant(u"Shop"_s)
        << false << QVariant(u"Shop"_s) << QVariant(u"Work"_s);
    QTest::newRow("done here") << u"Show"_s << QVariant(true) << QVariant(false) << QVariant(true)
                               << false << QVariant(false) << None;
    QTest::newRow("undone there") << u"Show"_s << QVariant(false) << QVariant(false)
                                  << QVariant(true) << true << QVariant(true) << None;
    QTest::newRow("highlight on both") << u"Highlight"_s << QVariant(false) << QVariant(true)
                                       << QVariant(true) << false << QVariant(true) << None;
    QTest::newRow("deadline both") << u"Deadline"_s << QVariant(10) << QVariant(20) << QVariant(30)
                                   << true << QVariant(20) << QVariant(30);
    QTest::newRow("created there")
        << u"Created"_s << QVariant(5) << QVariant(5) << QVariant(4) << true << QVariant(4) << None;
    QTest::newRow("made on both, alike") << u"Description"_s << None << QVariant(u"x"_s)
                                         << QVariant(u"x"_s) << true << QVariant(u"x"_s) << None;
    QTest::newRow("made on both, there later")
        << u"Description"_s << None << QVariant(u"x"_s) << QVariant(u"y"_s) << false
        << QVariant(u"y"_s) << QVariant(u"x"_s);
    QTest::newRow("made on both, here later")
        << u"Deadline"_s << None << QVariant(7) << QVariant(-1) << true << QVariant(7)
        << QVariant(-1);
  }

  void fieldMerge() {
    QFETCH(QString, field);
    QFETCH(QVariant, base);
    QFETCH(QVariant, local);
    QFETCH(QVariant, remote);
    QFETCH(bool, localLater);
    QFETCH(QVariant, expected);
    QFETCH(QVariant, losing);
    TToDoItem Base = BaseItem();
    SetField(Base, field, base);
    TSideItem Local{BaseItem(), localLater ? Later : Earlier};
    SetField(Local.Fields, field, local);
    TSideItem Remote{BaseItem(), localLater ? Earlier : Later};
    SetField(Remote.Fields, field, remote);
    const TFieldMerge Merge =
        MergeFields(u"u1"_s, base.isValid() ? std::optional(Base) : std::nullopt, Local, Remote);
    QCOMPARE(FieldOf(Merge.Fields, field), expected);
    TToDoItem Others = Merge.Fields;
    SetField(Others, field, FieldOf(BaseItem(), field));
    QCOMPARE(Others, BaseItem());
    QCOMPARE(Merge.Conflicts.size(), losing.isValid() ? 1 : 0);
    if (losing.isValid()) {
      QCOMPARE(Merge.Conflicts[0].Uid, u"u1"_s);
      QCOMPARE(Merge.Conflicts[0].Field, field);
      QCOMPARE(Merge.Conflicts[0].LosingValue, losing.toString());
    }
  }

  void editedTakesTheLaterDay() {
    TSideItem Local{BaseItem(), Earlier};
    TSideItem Remote{BaseItem(), Later};
    Local.Fields.Edited = 46020;
    Remote.Fields.Edited = 46015;
    const TFieldMerge Merge = MergeFields(u"u1"_s, BaseItem(), Local, Remote);
    QCOMPARE(Merge.Fields.Edited, 46020);
    QVERIFY(Merge.Conflicts.isEmpty());
  }

  void planOfOneItem_data() {
    QTest::addColumn<bool>("hasBase");
    QTest::addColumn<int>("local");  // 0 none, 1 as the base, 2 edited here
    QTest::addColumn<TRemoteChange>("change");
    QTest::addColumn<int>("remote");  // 0 none, 1 as the base, 2 edited there
    QTest::addColumn<TLocalAction>("localAction");
    QTest::addColumn<TRemoteAction>("remoteAction");
    QTest::addColumn<bool>("forget");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("category");
    const QString Here = u"here"_s, Base = u"Water the plants"_s, Home = u"Home"_s,
                  There = u"there"_s;
    using C = TRemoteChange;
    using L = TLocalAction;
    using R = TRemoteAction;
    QTest::newRow("new here") << false << 2 << C::Unchanged << 0 << L::None << R::Create << false
                              << Here << Home;
    QTest::newRow("new there") << false << 0 << C::Changed << 2 << L::Add << R::None << false
                               << Base << There;
    QTest::newRow("new on both alike")
        << false << 1 << C::Changed << 1 << L::None << R::None << false << Base << Home;
    QTest::newRow("in step") << true << 1 << C::Unchanged << 0 << L::None << R::None << false
                             << Base << Home;
    QTest::newRow("edited here") << true << 2 << C::Unchanged << 0 << L::None << R::Update << false
                                 << Here << Home;
    QTest::newRow("edited there") << true << 1 << C::Changed << 2 << L::Change << R::None << false
                                  << Base << There;
    QTest::newRow("only its other properties edited there")
        << true << 1 << C::Changed << 1 << L::None << R::None << false << Base << Home;
    QTest::newRow("edited on both")
        << true << 2 << C::Changed << 2 << L::Change << R::Update << false << Here << There;
    QTest::newRow("deleted here") << true << 0 << C::Unchanged << 0 << L::None << R::Delete << false
                                  << Base << Home;
    QTest::newRow("deleted here, edited there")
        << true << 0 << C::Changed << 2 << L::Add << R::None << false << Base << There;
    QTest::newRow("deleted here, restamped there")
        << true << 0 << C::Changed << 1 << L::None << R::Delete << false << Base << Home;
    QTest::newRow("deleted there")
        << true << 1 << C::Deleted << 0 << L::Remove << R::None << false << Base << Home;
    QTest::newRow("deleted there, edited here")
        << true << 2 << C::Deleted << 0 << L::None << R::Create << false << Here << Home;
    QTest::newRow("deleted on both")
        << true << 0 << C::Deleted << 0 << L::None << R::None << true << QString() << QString();
    QTest::newRow("never synced, deleted there")
        << false << 0 << C::Deleted << 0 << L::None << R::None << false << QString() << QString();
  }

  void planOfOneItem() {
    QFETCH(bool, hasBase);
    QFETCH(int, local);
    QFETCH(TRemoteChange, change);
    QFETCH(int, remote);
    QFETCH(TLocalAction, localAction);
    QFETCH(TRemoteAction, remoteAction);
    QFETCH(bool, forget);
    QFETCH(QString, description);
    QFETCH(QString, category);
    std::optional<TSideItem> Local;
    if (local) {
      Local = TSideItem{BaseItem(), Earlier};
      if (local == 2)
        Local->Fields.Description = u"here"_s;
    }
    std::optional<TSideItem> Remote;
    if (remote) {
      Remote = TSideItem{BaseItem(), Later};
      Remote->Fields.Edited = 46030;  // every server write stamps it
      if (remote == 2)
        Remote->Fields.Category = u"there"_s;
    }
    const TItemPlan Plan = PlanItem(u"u1"_s, hasBase ? std::optional(BaseItem()) : std::nullopt,
                                    Local, change, Remote);
    QCOMPARE(Plan.Local, localAction);
    QCOMPARE(Plan.Remote, remoteAction);
    QCOMPARE(Plan.Forget, forget);
    QCOMPARE(Plan.Fields.Description, description);
    QCOMPARE(Plan.Fields.Category, category);
    QVERIFY(Plan.Conflicts.isEmpty());
  }

  void massDeletionStops_data() {
    QTest::addColumn<int>("deletions");
    QTest::addColumn<int>("items");
    QTest::addColumn<bool>("stops");
    QTest::newRow("none") << 0 << 0 << false;
    QTest::newRow("the only item") << 1 << 1 << false;
    QTest::newRow("one of two") << 1 << 2 << false;
    QTest::newRow("two of three") << 2 << 3 << true;
    QTest::newRow("a third") << 3 << 9 << false;
    QTest::newRow("above a third") << 4 << 9 << true;
    QTest::newRow("ten of a hundred") << 10 << 100 << false;
    QTest::newRow("eleven of a hundred") << 11 << 100 << true;
  }

  void massDeletionStops() {
    QFETCH(int, deletions);
    QFETCH(int, items);
    QFETCH(bool, stops);
    QCOMPARE(IsMassDeletion(deletions, items), stops);
  }

  void itemsWithoutUidsTakeTheirSyncedOnes_data() {
    QTest::addColumn<QStringList>("unnamed");   // descriptions of the items without a UID
    QTest::addColumn<QStringList>("taken");     // UIDs other items of the list carry
    QTest::addColumn<QStringList>("expected");  // a record's UID, or "new"
    const QString New = u"new"_s;
    QTest::newRow("each its own") << QStringList{u"Water"_s, u"Call"_s} << QStringList()
                                  << QStringList{u"u-water"_s, u"u-call"_s};
    QTest::newRow("unknown fields") << QStringList{u"Post"_s} << QStringList() << QStringList{New};
    QTest::newRow("two alike, one synced")
        << QStringList{u"Water"_s, u"Water"_s} << QStringList() << QStringList{u"u-water"_s, New};
    QTest::newRow("held by a named item")
        << QStringList{u"Water"_s} << QStringList{u"u-water"_s} << QStringList{New};
    QTest::newRow("none") << QStringList() << QStringList() << QStringList();
  }

  void itemsWithoutUidsTakeTheirSyncedOnes() {
    QFETCH(QStringList, unnamed);
    QFETCH(QStringList, taken);
    QFETCH(QStringList, expected);
    TSyncState State;
    for (const QString& Description : {u"Water"_s, u"Call"_s}) {
      TToDoItem Fields = BaseItem();
      Fields.Description = Description;
      State.Records.insert(u"u-"_s + Description.toLower(), {{}, {}, {}, Fields});
    }
    QList<TToDoItem> Items;
    for (const QString& Description : std::as_const(unnamed)) {
      Items.append(BaseItem());
      Items.last().Description = Description;
      Items.last().Edited = 46999;  // rewritten by the older copy on another day
    }
    const QStringList Uids =
        UidsForUnnamedItems(Items, State, QSet<QString>(taken.cbegin(), taken.cend()));
    QCOMPARE(Uids.size(), expected.size());
    for (qsizetype Index = 0; Index < Uids.size(); ++Index) {
      if (expected[Index] != u"new") {
        QCOMPARE(Uids[Index], expected[Index]);
        continue;
      }
      QVERIFY(!State.Records.contains(Uids[Index]));
      QVERIFY(!QUuid::fromString(Uids[Index]).isNull());
    }
    QCOMPARE(QSet<QString>(Uids.cbegin(), Uids.cend()).size(), Uids.size());
  }
};

QTEST_GUILESS_MAIN(TstSyncMerge)
#include "tst_sync_merge.moc"
