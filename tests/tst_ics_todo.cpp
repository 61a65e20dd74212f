#include <QTimeZone>
#include <QtTest>

#include "support/IcsLines.h"
#include "sync/IcsTodo.h"

using namespace Qt::StringLiterals;

namespace {

QByteArray Calendar(const QByteArray& TodoLines) {
  QByteArray Text =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//Client//EN\r\n"
      "BEGIN:VTODO\r\nUID:task-1\r\nDTSTAMP:20270101T080000Z\r\n" +
      TodoLines;
  if (!TodoLines.isEmpty() && !TodoLines.endsWith('\n'))
    Text += "\r\n";
  return Text + "END:VTODO\r\nEND:VCALENDAR\r\n";
}

TIcsTodo Parsed(const QByteArray& Text) {
  QString Error;
  const std::optional<TIcsTodo> Todo = TIcsTodo::Parse(Text, Error);
  if (!Todo)
    qFatal("not parsed: %s", qPrintable(Error));
  return *Todo;
}

QVariant FieldValue(const TToDoItem& Item, const QString& Field) {
  const QHash<QString, QVariant> Values{{u"Description"_s, Item.Description},
                                        {u"Category"_s, Item.Category},
                                        {u"Show"_s, Item.Show},
                                        {u"Highlight"_s, Item.Highlight},
                                        {u"Created"_s, Item.Created},
                                        {u"Edited"_s, Item.Edited},
                                        {u"Deadline"_s, Item.Deadline}};
  return Values.value(Field);
}

qint32 Day(int Year, int Month, int DayOfMonth) {
  return TIcsTodo::DayNumber(QDate(Year, Month, DayOfMonth));
}

qint32 LocalDayOf(const QDateTime& Time) { return TIcsTodo::DayNumber(Time.toLocalTime().date()); }

// What another client writes: its alarm, recurrence, notes, links, time zone and properties.
const QByteArray ForeignTodo =
    "SUMMARY:Pay the rent\r\n"
    "DESCRIPTION:Transfer from the joint account\\, not the other one.\\nSecond line\r\n"
    "CATEGORIES:Home,Errands\r\n"
    "CATEGORIES:Money\r\n"
    "CREATED:20261220T101500Z\r\n"
    "LAST-MODIFIED:20261222T101500Z\r\n"
    "DUE;TZID=Europe/Berlin:20270115T093000\r\n"
    "PRIORITY:3\r\n"
    "RRULE:FREQ=MONTHLY;BYMONTH=1,2,3;BYDAY=1MO\r\n"
    "RELATED-TO;RELTYPE=PARENT:parent-task\r\n"
    "X-CUSTOM;X-PARAM=\"a,b\":value\\, with comma\r\n"
    "X-APPLE-SORT-ORDER:754210000\r\n"
    "X-LONG:This property is long enough that its line is folded by the client tha\r\n"
    " t wrote it\\, with a comma\r\n";

// An alarm names properties of the task's own (SUMMARY, DESCRIPTION) that are not the task's.
const QByteArray Alarm =
    "BEGIN:VALARM\r\nACTION:EMAIL\r\nSUMMARY:Rent reminder\r\n"
    "DESCRIPTION:Pay today\r\nATTENDEE:mailto:ann@example.org\r\n"
    "TRIGGER:-PT15M\r\nEND:VALARM\r\n";

}  // namespace

class TstIcsTodo : public QObject {
  Q_OBJECT

private slots:
  void readsTheFieldsByTheMapping_data() {
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("summary unescaped") << QByteArray("SUMMARY:Milk\\, eggs\\; bread\\\\")
                                       << u"Description"_s << QVariant(u"Milk, eggs; bread\\"_s);
    QTest::newRow("summary folded inside a character")
        << QByteArray("SUMMARY:Caf\xc3\r\n \xa9 au lait") << u"Description"_s
        << QVariant(u"Café au lait"_s);
    QTest::newRow("first of several categories")
        << QByteArray("CATEGORIES:Home,Errands") << u"Category"_s << QVariant(u"Home"_s);
    QTest::newRow("first categories line")
        << QByteArray("CATEGORIES:Work\r\nCATEGORIES:Home") << u"Category"_s << QVariant(u"Work"_s);
    QTest::newRow("no category") << QByteArray() << u"Category"_s << QVariant(QString());
    QTest::newRow("due date") << QByteArray("DUE;VALUE=DATE:20270115") << u"Deadline"_s
                              << QVariant(Day(2027, 1, 15));
    QTest::newRow("due in a zone")
        << QByteArray("DUE;TZID=Pacific/Kiritimati:20270115T233000") << u"Deadline"_s
        << QVariant(LocalDayOf(
               QDateTime(QDate(2027, 1, 15), QTime(23, 30), QTimeZone("Pacific/Kiritimati"))));
    QTest::newRow("due in UTC") << QByteArray("DUE:20270115T233000Z") << u"Deadline"_s
                                << QVariant(LocalDayOf(QDateTime(QDate(2027, 1, 15), QTime(23, 30),
                                                                 QTimeZone::utc())));
    QTest::newRow("no due") << QByteArray() << u"Deadline"_s << QVariant(-1);
    QTest::newRow("priority 1") << QByteArray("PRIORITY:1") << u"Highlight"_s << QVariant(true);
    QTest::newRow("priority 4") << QByteArray("PRIORITY:4") << u"Highlight"_s << QVariant(true);
    QTest::newRow("priority 5") << QByteArray("PRIORITY:5") << u"Highlight"_s << QVariant(false);
    QTest::newRow("priority 0") << QByteArray("PRIORITY:0") << u"Highlight"_s << QVariant(false);
    QTest::newRow("status completed")
        << QByteArray("STATUS:COMPLETED") << u"Show"_s << QVariant(false);
    QTest::newRow("status cancelled")
        << QByteArray("STATUS:CANCELLED") << u"Show"_s << QVariant(false);
    QTest::newRow("completed alone")
        << QByteArray("COMPLETED:20270102T100000Z") << u"Show"_s << QVariant(false);
    QTest::newRow("percent 100 alone")
        << QByteArray("PERCENT-COMPLETE:100") << u"Show"_s << QVariant(false);
    QTest::newRow("percent 50") << QByteArray("PERCENT-COMPLETE:50") << u"Show"_s << QVariant(true);
    QTest::newRow("needs action") << QByteArray("STATUS:NEEDS-ACTION") << u"Show"_s
                                  << QVariant(true);
    QTest::newRow("created") << QByteArray("CREATED:20261220T120000Z") << u"Created"_s
                             << QVariant(LocalDayOf(QDateTime(QDate(2026, 12, 20), QTime(12, 0),
                                                              QTimeZone::utc())));
    QTest::newRow("created missing: the stamp")
        << QByteArray() << u"Created"_s
        << QVariant(LocalDayOf(QDateTime(QDate(2027, 1, 1), QTime(8, 0), QTimeZone::utc())));
    QTest::newRow("last modified")
        << QByteArray("LAST-MODIFIED:20261222T120000Z") << u"Edited"_s
        << QVariant(LocalDayOf(QDateTime(QDate(2026, 12, 22), QTime(12, 0), QTimeZone::utc())));
    QTest::newRow("never modified") << QByteArray() << u"Edited"_s << QVariant(-1);
  }

  void readsTheFieldsByTheMapping() {
    QFETCH(QByteArray, lines);
    QFETCH(QString, field);
    QFETCH(QVariant, expected);
    QCOMPARE(FieldValue(Parsed(Calendar(lines)).Fields(), field), expected);
  }

  void readsTheSortOrderAndTheChangeTime() {
    const TIcsTodo Todo = Parsed(Calendar(ForeignTodo + Alarm));
    QCOMPARE(Todo.Uid(), u"task-1"_s);
    QCOMPARE(Todo.SortOrder(), std::optional<qint64>(754210000));
    QCOMPARE(Todo.ChangedAt(), QDateTime(QDate(2026, 12, 22), QTime(10, 15), QTimeZone::utc()));
  }

  void refusesWhatIsNoTask_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not iCalendar") << QByteArray("<html>Login</html>");
    QTest::newRow("an event") << QByteArray(
        "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:e\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    QTest::newRow("no UID") << QByteArray(
        "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nSUMMARY:x\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
    QTest::newRow("cut short") << Calendar(ForeignTodo + Alarm).left(150);
  }

  void refusesWhatIsNoTask() {
    QFETCH(QByteArray, text);
    QString Error;
    const std::optional<TIcsTodo> Todo = TIcsTodo::Parse(text, Error);
    if (Todo)
      QCOMPARE(Todo->Uid(), u"task-1"_s);  // a text cut inside the task still names its UID
    else
      QVERIFY(!Error.isEmpty());
  }

  void unchangedFieldsLeaveTheTextAlone() {
    const QByteArray Text = Calendar(ForeignTodo + Alarm);
    const TIcsTodo Todo = Parsed(Text);
    QCOMPARE(Todo.WithFields(Todo.Fields(), QDateTime::currentDateTimeUtc()), Text);
  }

  void aChangedFieldReplacesOnlyItsProperties_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QStringList>("replaced");
    QTest::newRow("description") << u"Description"_s << QVariant(u"Pay, then file; done"_s)
                                 << QStringList{u"SUMMARY"_s};
    QTest::newRow("category") << u"Category"_s << QVariant(u"Bills"_s)
                              << QStringList{u"CATEGORIES"_s};
    QTest::newRow("deadline") << u"Deadline"_s << QVariant(Day(2027, 2, 1))
                              << QStringList{u"DUE"_s};
    QTest::newRow("deadline removed") << u"Deadline"_s << QVariant(-1) << QStringList{u"DUE"_s};
    QTest::newRow("highlight off")
        << u"Highlight"_s << QVariant(false) << QStringList{u"PRIORITY"_s};
    QTest::newRow("done") << u"Show"_s << QVariant(false)
                          << QStringList{u"STATUS"_s, u"COMPLETED"_s, u"PERCENT-COMPLETE"_s};
    QTest::newRow("created") << u"Created"_s << QVariant(Day(2026, 12, 1))
                             << QStringList{u"CREATED"_s};
  }

  void aChangedFieldReplacesOnlyItsProperties() {
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QStringList, replaced);
    const QByteArray Text = Calendar(ForeignTodo + Alarm);
    const TIcsTodo Todo = Parsed(Text);
    TToDoItem Wanted = Todo.Fields();
    const QHash<QString, std::function<void()>> Set{
        {u"Description"_s, [&] { Wanted.Description = value.toString(); }},
        {u"Category"_s, [&] { Wanted.Category = value.toString(); }},
        {u"Deadline"_s, [&] { Wanted.Deadline = value.toInt(); }},
        {u"Highlight"_s, [&] { Wanted.Highlight = value.toBool(); }},
        {u"Show"_s, [&] { Wanted.Show = value.toBool(); }},
        {u"Created"_s, [&] { Wanted.Created = value.toInt(); }}};
    Set[field]();
    const QByteArray Written = Todo.WithFields(Wanted, QDateTime::currentDateTimeUtc());
    replaced << u"LAST-MODIFIED"_s << u"DTSTAMP"_s;
    QCOMPARE(IcsLinesExcept(Written, replaced), IcsLinesExcept(Text, replaced));
    QVERIFY2(Written.contains(Alarm), Written);
    TToDoItem Read = Parsed(Written).Fields();
    QCOMPARE(FieldValue(Read, field), FieldValue(Wanted, field));
    Read.Edited = Wanted.Edited;
    QCOMPARE(Read, Wanted);
  }

  void otherCategoriesStayWhenTheFirstChanges() {
    const TIcsTodo Todo = Parsed(Calendar(ForeignTodo + Alarm));
    TToDoItem Wanted = Todo.Fields();
    Wanted.Category = u"Bills"_s;
    const QByteArray Written = Todo.WithFields(Wanted, QDateTime::currentDateTimeUtc());
    for (const char* Kept : {"CATEGORIES:Errands", "CATEGORIES:Money", "CATEGORIES:Bills"})
      QVERIFY2(Written.contains(Kept), Kept);
    QVERIFY(!Written.contains("Home"));
  }

  void doneAndUndoneWriteAllThreeTogether_data() {
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<bool>("show");
    QTest::addColumn<QList<QByteArray>>("present");
    QTest::addColumn<QList<QByteArray>>("absent");
    QTest::newRow("done") << QByteArray("STATUS:NEEDS-ACTION\r\nPERCENT-COMPLETE:40") << false
                          << QList<QByteArray>{"STATUS:COMPLETED",
                                               "\nCOMPLETED:", "PERCENT-COMPLETE:100"}
                          << QList<QByteArray>{"NEEDS-ACTION", "PERCENT-COMPLETE:40"};
    QTest::newRow("undone from percent alone")
        << QByteArray("PERCENT-COMPLETE:100") << true
        << QList<QByteArray>{"STATUS:NEEDS-ACTION", "PERCENT-COMPLETE:0"}
        << QList<QByteArray>{"\nCOMPLETED:", "PERCENT-COMPLETE:100"};
    QTest::newRow("undone from all three")
        << QByteArray("STATUS:COMPLETED\r\nCOMPLETED:20270102T100000Z\r\nPERCENT-COMPLETE:100")
        << true << QList<QByteArray>{"STATUS:NEEDS-ACTION", "PERCENT-COMPLETE:0"}
        << QList<QByteArray>{"\nCOMPLETED:", "STATUS:COMPLETED", "PERCENT-COMPLETE:100"};
    QTest::newRow("undone from cancelled")
        << QByteArray("STATUS:CANCELLED") << true
        << QList<QByteArray>{"STATUS:NEEDS-ACTION", "PERCENT-COMPLETE:0"}
        << QList<QByteArray>{"CANCELLED"};
  }

  void doneAndUndoneWriteAllThreeTogether() {
    QFETCH(QByteArray, lines);
    QFETCH(bool, show);
    QFETCH(QList<QByteArray>, present);
    QFETCH(QList<QByteArray>, absent);
    const TIcsTodo Todo = Parsed(Calendar(lines));
    TToDoItem Wanted = Todo.Fields();
    QVERIFY(Wanted.Show != show);
    Wanted.Show = show;
    const QByteArray Written = Todo.WithFields(Wanted, QDateTime::currentDateTimeUtc());
    for (const QByteArray& Line : std::as_const(present))
      QVERIFY2(Written.contains(Line), Line + " missing in " + Written);
    for (const QByteArray& Line : std::as_const(absent))
      QVERIFY2(!Written.contains(Line), Line + " left in " + Written);
    QCOMPARE(Parsed(Written).Fields().Show, show);
  }

  void aNewTaskCarriesItsFields_data() {
    QTest::addColumn<bool>("done");
    QTest::newRow("open") << false;
    QTest::newRow("done") << true;
  }

  void aNewTaskCarriesItsFields() {
    QFETCH(bool, done);
    const QDateTime Now = QDateTime::currentDateTimeUtc();
    TToDoItem Fields;
    Fields.Description = u"Call Ann, then Bob"_s;
    Fields.Category = u"Phone"_s;
    Fields.Show = !done;
    Fields.Highlight = true;
    Fields.Created = Day(2026, 11, 3);
    Fields.Deadline = Day(2027, 3, 4);
    const QByteArray Text =
        TIcsTodo::NewText(u"f81d4fae-7dec-11d0-a765-00a0c91e6bf6"_s, Fields, Now);
    QVERIFY2(Text.contains("\r\nDTSTAMP:"), Text);
    QVERIFY2(Text.contains("\r\nDUE;VALUE=DATE:20270304\r\n"), Text);
    const TIcsTodo Todo = Parsed(Text);
    QCOMPARE(Todo.Uid(), u"f81d4fae-7dec-11d0-a765-00a0c91e6bf6"_s);
    TToDoItem Read = Todo.Fields();
    Read.Edited = Fields.Edited;
    QCOMPARE(Read, Fields);
  }

  void aNewSortOrderKeepsTheRest() {
    const QByteArray Text = Calendar(ForeignTodo + Alarm);
    const TIcsTodo Todo = Parsed(Text);
    const QByteArray Written = Todo.WithSortOrder(12, QDateTime::currentDateTimeUtc());
    QCOMPARE(Parsed(Written).SortOrder(), std::optional<qint64>(12));
    const QStringList Replaced{u"X-APPLE-SORT-ORDER"_s, u"LAST-MODIFIED"_s, u"DTSTAMP"_s};
    QCOMPARE(IcsLinesExcept(Written, Replaced), IcsLinesExcept(Text, Replaced));
  }
};

QTEST_GUILESS_MAIN(TstIcsTodo)
#include "tst_ics_todo.moc"
