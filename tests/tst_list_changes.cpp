// The list names its items by ids that hold for the run, and announces every change by them.

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>
#include <functional>

#include "model/Class_ToDoList.h"
#include "model/ListChangeBurst.h"
#include "support/Files.h"

using namespace Qt::StringLiterals;

namespace {

using TListStep = std::function<void(TToDoList&)>;

TToDoItem* NewItem(const QString& Description) {
  auto* Item = new TToDoItem;
  Item->Description = Description;
  return Item;
}

QStringList Uids(const TToDoList& List) {
  QStringList Found;
  for (int Index = 0; Index < List.Count(); ++Index)
    Found << List.Item(Index)->Uid;
  return Found;
}

QStringList Descriptions(const TToDoList& List) {
  QStringList Found;
  for (int Index = 0; Index < List.Count(); ++Index)
    Found << List.Item(Index)->Description;
  return Found;
}

// Which of the ids Before the change names, by their places there, and how many new ones.
struct TNamed {
  QList<int> Changed;
  QList<int> Removed;
  int Added = 0;
  bool operator==(const TNamed&) const = default;
};

TNamed NamedBy(const TListChange& Change, const QStringList& Before) {
  TNamed Named;
  for (const QString& Uid : Change.Changed)
    Named.Changed << int(Before.indexOf(Uid));
  for (const QString& Uid : Change.Removed)
    Named.Removed << int(Before.indexOf(Uid));
  for (const QString& Uid : Change.Added)
    Named.Added += Before.contains(Uid) ? 100 : 1;  // an old id told as new counts as a fault
  return Named;
}

}  // namespace

Q_DECLARE_METATYPE(TListStep)
Q_DECLARE_METATYPE(TNamed)

namespace QTest {
template <>
char* toString(const TNamed& Named) {
  const auto Text = [](const QList<int>& Places) {
    QStringList Words;
    for (const int Place : Places)
      Words << QString::number(Place);
    return Words.join(u',');
  };
  return qstrdup(QStringLiteral("changed [%1] removed [%2] added %3")
                     .arg(Text(Named.Changed), Text(Named.Removed))
                     .arg(Named.Added)
                     .toUtf8()
                     .constData());
}
}  // namespace QTest

class TestListChanges : public QObject {
  Q_OBJECT

private slots:
  void init() {
    m_List = std::make_unique<TToDoList>(m_Dir.filePath(QStringLiteral("list.cfg")));
    for (const char* Text : {"a", "b", "c", "b"})
      m_List->Add(NewItem(QLatin1String(Text)));
    m_List->Save();
  }

  void everyItemHasItsOwnId() {
    const QStringList Ids = Uids(*m_List);
    QCOMPARE(QSet<QString>(Ids.cbegin(), Ids.cend()).size(), 4);
    for (const QString& Id : Ids) {
      const QUuid Uuid = QUuid::fromString(Id);
      QVERIFY2(!Uuid.isNull() && !Id.startsWith(u'{'), qPrintable(Id));
      QCOMPARE(Uuid.version(), QUuid::Random);
      QCOMPARE(Uuid.variant(), QUuid::DCE);
    }
    TToDoList Loaded(m_List->FileName());
    Loaded.Load();
    QCOMPARE(Uids(Loaded).size(), 4);
    QVERIFY(!Uids(Loaded).contains(QString()));
  }

  // Each change names the items it touched by the ids they had, and as many changes as it made.
  void changesAreAnnouncedByIds_data() {
    QTest::addColumn<TListStep>("Step");
    QTest::addColumn<TNamed>("Expected");
    QTest::newRow("add") << TListStep([](TToDoList& L) { L.Add(NewItem(u"d"_s)); })
                         << TNamed{{}, {}, 1};
    QTest::newRow("insert") << TListStep([](TToDoList& L) { L.Insert(1, NewItem(u"d"_s)); })
                            << TNamed{{}, {}, 1};
    QTest::newRow("exchange") << TListStep([](TToDoList& L) { L.Exchange(0, 2); })
                              << TNamed{{2, 0}, {}, 0};
    QTest::newRow("changed in place") << TListStep([](TToDoList& L) {
      L.Item(1)->Show = false;
      L.ItemChanged(1);
    }) << TNamed{{1}, {}, 0};
    QTest::newRow("delete entry") << TListStep([](TToDoList& L) {
      std::unique_ptr<TToDoItem> Record(L.Item(3));
      L.Delete(3);
    }) << TNamed{{}, {3}, 0};
    QTest::newRow("delete item") << TListStep([](TToDoList& L) { L.DeleteItem(0); })
                                 << TNamed{{}, {0}, 0};
    QTest::newRow("take items") << TListStep([](TToDoList& L) {
      qDeleteAll(L.TakeItems({1, 3}));
    }) << TNamed{{}, {1, 3}, 0};
    QTest::newRow("clear items") << TListStep([](TToDoList& L) { L.ClearItems(); })
                                 << TNamed{{}, {0, 1, 2, 3}, 0};
    QTest::newRow("save") << TListStep([](TToDoList& L) { L.Save(); }) << TNamed{};
  }
  void changesAreAnnouncedByIds() {
    QFETCH(TListStep, Step);
    const QStringList Before = Uids(*m_List);
    QSignalSpy Changed(m_List.get(), &TToDoList::Changed);
    Step(*m_List);
    TListChangeBurst Burst;
    for (const QList<QVariant>& Signal : std::as_const(Changed))
      Burst.Add(Signal.at(0).value<TListChange>());
    QTEST(NamedBy(Burst.Take(), Before), "Expected");
  }

  // A reload of a file that an older copy wrote, without UIDs, keeps the ids of the items still
  // there, the same record first, then the same place: it announces what another program
  // changed, not a whole new list.
  void aReloadKeepsTheIdsOfTheItemsStillThere_data() {
    QTest::addColumn<QStringList>("File");
    QTest::addColumn<TNamed>("Expected");
    QTest::addColumn<QList<int>>("Kept");  // the former place of each item's id, -1 for new
    QTest::newRow("unchanged") << QStringList{u"a"_s, u"b"_s, u"c"_s, u"b"_s} << TNamed{}
                               << QList<int>{0, 1, 2, 3};
    QTest::newRow("one changed") << QStringList{u"a"_s, u"B"_s, u"c"_s, u"b"_s}
                                 << TNamed{{1}, {}, 0} << QList<int>{0, 1, 2, 3};
    QTest::newRow("one inserted") << QStringList{u"new"_s, u"a"_s, u"b"_s, u"c"_s, u"b"_s}
                                  << TNamed{{}, {}, 1} << QList<int>{-1, 0, 1, 2, 3};
    QTest::newRow("one removed") << QStringList{u"a"_s, u"c"_s, u"b"_s} << TNamed{{}, {3}, 0}
                                 << QList<int>{0, 2, 1};
    QTest::newRow("sorted elsewhere")
        << QStringList{u"c"_s, u"b"_s, u"b"_s, u"a"_s} << TNamed{} << QList<int>{2, 1, 3, 0};
    QTest::newRow("emptied") << QStringList{} << TNamed{{}, {0, 1, 2, 3}, 0} << QList<int>{};
  }
  void aReloadKeepsTheIdsOfTheItemsStillThere() {
    QFETCH(QStringList, File);
    QFETCH(QList<int>, Kept);
    const QStringList Before = Uids(*m_List);
    TToDoList Other(m_List->FileName());
    for (const QString& Text : File)
      Other.Add(NewItem(Text));
    Other.Save();
    QByteArrayList Lines = ReadBytes(Other.FileName()).split('\n');
    Lines.removeIf([](const QByteArray& Line) { return Line.contains(".UID="); });
    WriteBytes(Other.FileName(), Lines.join('\n'));
    QSignalSpy Changed(m_List.get(), &TToDoList::Changed);
    m_List->Load();
    QCOMPARE(Descriptions(*m_List), File);
    QList<int> Places;
    for (const QString& Uid : Uids(*m_List))
      Places << int(Before.indexOf(Uid));
    QCOMPARE(Places, Kept);
    QFETCH(TNamed, Expected);
    QCOMPARE(Changed.size(), Expected == TNamed() ? 0 : 1);
    if (!Changed.isEmpty())
      QCOMPARE(NamedBy(Changed.constFirst().at(0).value<TListChange>(), Before), Expected);
  }

  // The file keeps the ids, so a new one is a change to save; a comparison of records does not
  // see them.
  void idsGoToTheFileButNotIntoComparisons() {
    const QByteArray Saved = ReadBytes(m_List->FileName());
    QVERIFY(Saved.contains("\r\n0.UID=" + m_List->Item(0)->Uid.toUtf8() + "\r\n"));
    m_List->Item(0)->Uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QVERIFY(m_List->IsModified());
    TToDoItem Copy = *m_List->Item(0);
    Copy.Uid.clear();
    QCOMPARE(Copy, *m_List->Item(0));
  }

  void storedFollowsEveryLoadAndSaveOfTheListFile() {
    QSignalSpy Stored(m_List.get(), &TToDoList::Stored);
    m_List->Load();
    m_List->Save();
    m_List->SaveOver(FileStampOf(m_List->FileName()));
    QCOMPARE(Stored.size(), 3);
    m_List->SaveToFile(m_Dir.filePath(QStringLiteral("export.tlm")));
    m_List->Add(NewItem(u"unsaved"_s));
    QCOMPARE(Stored.size(), 3);
  }

  // A burst tells what it did as a whole.
  void aBurstSumsItsChanges_data() {
    QTest::addColumn<QList<TListChange>>("Changes");
    QTest::addColumn<TListChange>("Sum");
    const TListChange AddX{{u"x"_s}, {}, {}};
    const TListChange ChangeX{{}, {u"x"_s}, {}};
    const TListChange RemoveX{{}, {}, {u"x"_s}};
    QTest::newRow("added and changed") << QList{AddX, ChangeX} << AddX;
    QTest::newRow("added and removed") << QList{AddX, RemoveX} << TListChange();
    QTest::newRow("removed and put back") << QList{RemoveX, AddX} << ChangeX;
    QTest::newRow("changed and removed") << QList{ChangeX, RemoveX} << RemoveX;
    QTest::newRow("changed twice") << QList{ChangeX, ChangeX} << ChangeX;
    QTest::newRow("others apart") << QList{AddX, TListChange{{}, {u"y"_s}, {u"z"_s}}}
                                  << TListChange{{u"x"_s}, {u"y"_s}, {u"z"_s}};
  }
  void aBurstSumsItsChanges() {
    QFETCH(QList<TListChange>, Changes);
    TListChangeBurst Burst;
    for (const TListChange& Change : std::as_const(Changes))
      Burst.Add(Change);
    QTEST(Burst.Take(), "Sum");
    QVERIFY(Burst.IsEmpty());
  }

private:
  QTemporaryDir m_Dir;
  std::unique_ptr<TToDoList> m_List;
};

QTEST_GUILESS_MAIN(TestListChanges)
#include "tst_list_changes.moc"
