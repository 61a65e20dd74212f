#include <QRandomGenerator>
#include <QtTest>

#include "forms/ToDoSort.h"
#include "model/Class_ToDoList.h"
#include "support/ReferenceSelectionSort.h"

// The fast sort against the plain selection sort, on lists where equal keys abound.
class TestToDoSort : public QObject {
  Q_OBJECT

private slots:
  void matchesTheSelectionSort_data() {
    QTest::addColumn<int>("Count");
    QTest::addColumn<int>("Distinct");
    QTest::addColumn<bool>("Ascending");
    for (const bool Ascending : {true, false}) {
      const char* Order = Ascending ? "ascending" : "descending";
      for (const auto& [Count, Distinct] :
           {std::pair{0, 1}, {1, 1}, {2, 1}, {7, 2}, {50, 3}, {300, 5}, {1000, 40}, {1000, 1000}})
        QTest::addRow("%d items, %d keys, %s", Count, Distinct, Order)
            << Count << Distinct << Ascending;
    }
  }

  void matchesTheSelectionSort() {
    QFETCH(int, Count);
    QFETCH(int, Distinct);
    QFETCH(bool, Ascending);
    QRandomGenerator Random(quint32(Count * 31 + Distinct));
    for (int Round = 0; Round < 20; ++Round) {
      QList<qint64> Keys(Count);
      for (qint64& Key : Keys)
        Key = Random.bounded(Distinct) - 1;
      QList<qint64> Sorted = Keys;
      const auto Expected = ReferenceSelectionSort(Sorted, Ascending);
      QCOMPARE(SelectionSortExchanges(Keys, Ascending), Expected);
    }
  }

  void extremeKeysStillSort() {
    const qint64 Max = std::numeric_limits<qint32>::max();
    const qint64 Min = std::numeric_limits<qint32>::min();
    for (const bool Ascending : {true, false}) {
      QList<qint64> Keys{Max, Min, Max, 0, Min, Max};
      QList<qint64> Sorted = Keys;
      const auto Expected = ReferenceSelectionSort(Sorted, Ascending);
      QCOMPARE(SelectionSortExchanges(Keys, Ascending), Expected);
    }
  }

  // Text columns compare bytes as unsigned values: upper case before lower, a prefix first, and
  // letters beyond ASCII after all of them.
  void textColumnsCompareBytes() {
    using namespace Qt::StringLiterals;
    TToDoList List(QString{});
    const QStringList Texts{u"b"_s, u"é"_s, u"B"_s, u"ab"_s, u"a"_s, u""_s, u"b"_s};
    QList<TToDoItem*> Items;
    for (const QString& Text : Texts) {
      Items.append(new TToDoItem);
      Items.last()->Description = Text;
      Items.last()->Category = Text;
      List.Add(Items.last());
    }
    for (const TToDoColumn Column : {ClmDescription, ClmCategory}) {
      SortToDoList(List, Column, true);
      QStringList Order;
      for (int Index = 0; Index < List.Count(); ++Index)
        Order.append(List.Item(Index)->Description);
      QCOMPARE(Order, (QStringList{u""_s, u"B"_s, u"a"_s, u"ab"_s, u"b"_s, u"b"_s, u"é"_s}));
    }
    List.ClearItems();
  }
};

QTEST_GUILESS_MAIN(TestToDoSort)
#include "tst_todo_sort.moc"
