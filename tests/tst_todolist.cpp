#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <functional>
#include <optional>

#include "model/Class_ToDoList.h"
#include "model/ProfileFile.h"
#include "support/Files.h"
#include "support/OddFiles.h"
#include "support/Unprivileged.h"

using namespace Qt::StringLiterals;

namespace {

TToDoItem* NewItem(const QString& Description, const QString& Category = QString()) {
  auto* Item = new TToDoItem;
  Item->Description = Description;
  Item->Category = Category;
  return Item;
}

const char* const SaveLoopVariable = "TASKLUME_TEST_SAVE_LOOP";

// Run as a child: save two different lists to one file over and over until killed. Each writes
// over the other's version, as Save would refuse to.
int SaveLoop(const QString& Path) {
  TToDoList Small(Path), Large(Path);
  Small.Add(NewItem(QStringLiteral("small")));
  for (int I = 0; I < 20000; ++I)
    Large.Add(NewItem(QStringLiteral("large item %1").arg(I)));
  for (int Round = 0;; ++Round)
    (Round % 2 ? Large : Small).SaveToFile(Path);
}

const char* const AddOnceVariable = "TASKLUME_TEST_ADD_ONCE";

// Run as a child: one add as the program makes it (load, add, save), then the most memory the
// child held (its resident high-water mark), in kilobytes, on standard output.
int AddOnce(const QString& Path) {
  TToDoList List(Path);
  List.Load();
  List.Add(NewItem(QStringLiteral("added")));
  try {
    List.Save();
  } catch (const std::exception& Error) {
    fprintf(stderr, "%s\n", Error.what());
    return 1;
  }
  // The mark of this program image alone: getrusage's would count the parent's memory too.
  QFile Status(u"/proc/self/status"_s);
  if (!Status.open(QIODevice::ReadOnly))
    return 1;
  for (const QByteArray& Line : Status.readAll().split('\n')) {
    if (Line.startsWith("VmHWM:"))
      printf("%s\n", Line.mid(6).trimmed().chopped(3).constData());  // "... kB"
  }
  return 0;
}

}  // namespace

class TestToDoList : public QObject {
  Q_OBJECT

private slots:
  void init() { QVERIFY(m_Dir.isValid()); }

  void savesTheDocumentedLayout() {
    const QString Path = m_Dir.filePath(QStringLiteral("one.cfg"));
    TToDoList List(Path);
    auto* Item = NewItem(QStringLiteral("Call the bank"), QStringLiteral("Home"));
    Item->Created = 38483;
    Item->Uid = u"5b1e0c9a-8f3d-4c2b-9e7a-1d2c3b4a5f60"_s;
    List.Add(Item);
    List.Save();
    // The seven keys of the record as ever, in their order; the UID after them.
    QCOMPARE(ReadBytes(Path), QByteArray("[ToDoList]\r\nCount=1\r\n0.Description=Call the bank\r\n"
                                         "0.Category=Home\r\n0.Show=1\r\n0.Highlight=0\r\n"
                                         "0.Created=38483\r\n0.Edited=-1\r\n0.Deadline=-1\r\n"
                                         "0.UID=5b1e0c9a-8f3d-4c2b-9e7a-1d2c3b4a5f60\r\n"));
  }

  // What a file names as an item's UID; "*" in Expected for a fresh one, unlike every other.
  void uidsFromTheFile_data() {
    QTest::addColumn<QByteArray>("Entries");
    QTest::addColumn<QStringList>("Expected");
    const auto Record = [](int Index, const char* Uid) {
      const QByteArray Key = QByteArray::number(Index) + '.';
      QByteArray Entries = Key + "Description=d" + QByteArray::number(Index) + "\n" + Key +
                           "Category=\n" + Key + "Show=1\n" + Key + "Highlight=0\n" + Key +
                           "Created=5\n" + Key + "Edited=-1\n" + Key + "Deadline=-1\n";
      if (Uid)
        Entries += Key + "UID=" + Uid + "\n";
      return Entries;
    };
    QTest::newRow("each its own") << "Count=2\n" + Record(0, "a-1") + Record(1, "B-2")
                                  << QStringList{u"a-1"_s, u"B-2"_s};
    QTest::newRow("older layout, none")
        << "Count=2\n" + Record(0, nullptr) + Record(1, nullptr) << QStringList{u"*"_s, u"*"_s};
    QTest::newRow("only some") << "Count=3\n" + Record(0, nullptr) + Record(1, "x") +
                                      Record(2, nullptr)
                               << QStringList{u"*"_s, u"x"_s, u"*"_s};
    QTest::newRow("the same twice, the second gets one")
        << "Count=3\n" + Record(0, "x") + Record(1, "y") + Record(2, "x")
        << QStringList{u"x"_s, u"y"_s, u"*"_s};
    QTest::newRow("empty") << "Count=1\n" + Record(0, "") << QStringList{u"*"_s};
    QTest::newRow("before the record")
        << "Count=2\n0.UID=first\n" + Record(0, nullptr) + "1.UID=second\n" + Record(1, nullptr)
        << QStringList{u"first"_s, u"second"_s};
    QTest::newRow("named twice, the first wins")
        << "Count=1\n" + Record(0, "first") + "0.UID=second\n"
        << QStringList{u"first"_s};
  }

  void uidsFromTheFile() {
    QFETCH(QByteArray, Entries);
    QFETCH(QStringList, Expected);
    const QString Path = m_Dir.filePath(u"uids.cfg"_s);
    WriteBytes(Path, "[ToDoList]\n" + Entries);
    TToDoList List(Path);
    List.Load();
    QCOMPARE(List.Count(), Expected.size());
    QSet<QString> Uids;
    for (int Index = 0; Index < List.Count(); ++Index) {
      const QString& Uid = List.Item(Index)->Uid;
      QVERIFY(!Uid.isEmpty());
      Uids.insert(Uid);
      if (Expected.at(Index) != u"*"_s)
        QCOMPARE(Uid, Expected.at(Index));
      QCOMPARE(List.Item(Index)->Description, u"d%1"_s.arg(Index));
    }
    QCOMPARE(Uids.size(), List.Count());
    // Opening a file does not rewrite it, even when it gave fresh UIDs; the next save keeps them.
    QVERIFY(!List.IsModified());
    QCOMPARE(ReadBytes(Path), "[ToDoList]\n" + Entries);
    List.Save();
    TToDoList Again(Path);
    Again.Load();
    for (int Index = 0; Index < List.Count(); ++Index)
      QCOMPARE(Again.Item(Index)->Uid, List.Item(Index)->Uid);
  }

  // A reader of the seven keys alone sees the same list in a file with UIDs: each item's keys
  // together and in their order, the UID last.
  void sevenKeyReaderSeesTheSameList() {
    const QString Path = m_Dir.filePath(u"seven.cfg"_s);
    TToDoList List(Path);
    List.Add(NewItem(u"first"_s, u"Home"_s));
    List.Add(NewItem(u"second"_s));
    List.Save();
    QByteArrayList Lines = ReadBytes(Path).split('\n');
    const qsizetype Before = Lines.size();
    Lines.removeIf([](const QByteArray& Line) { return Line.contains(".UID="); });
    QCOMPARE(Lines.size(), Before - 2);
    QCOMPARE(Lines.join('\n'),
             QByteArray("[ToDoList]\r\nCount=2\r\n0.Description=first\r\n0.Category=Home\r\n"
                        "0.Show=1\r\n0.Highlight=0\r\n0.Created=0\r\n0.Edited=-1\r\n"
                        "0.Deadline=-1\r\n1.Description=second\r\n1.Category=\r\n1.Show=1\r\n"
                        "1.Highlight=0\r\n1.Created=0\r\n1.Edited=-1\r\n1.Deadline=-1\r\n"));
    QVERIFY(ReadBytes(Path).contains("\r\n0.Deadline=-1\r\n0.UID=" + List.Item(0)->Uid.toUtf8() +
                                     "\r\n1.Description="));
  }

  // Items of a backup of the list taken into it again: beside the list's own they are other
  // items with UIDs of their own; in place of them they are the same items.
  void importedItemsWithTheListsUids_data() {
    QTest::addColumn<bool>("Replace");
    QTest::addColumn<bool>("SameUids");
    QTest::newRow("beside the list") << false << false;
    QTest::newRow("in place of it") << true << true;
  }

  void importedItemsWithTheListsUids() {
    QFETCH(bool, Replace);
    QFETCH(bool, SameUids);
    TToDoList List(m_Dir.filePath(u"import.cfg"_s));
    List.Add(NewItem(u"first"_s));
    List.Add(NewItem(u"second"_s));
    const QString Backup = m_Dir.filePath(u"backup.tlm"_s);
    List.SaveToFile(Backup);
    QStringList Own;
    for (int Index = 0; Index < List.Count(); ++Index)
      Own << List.Item(Index)->Uid;
    TToDoList Imported(Backup);
    Imported.Load();
    QCOMPARE(Imported.Item(1)->Uid, Own.at(1));
    QList<TToDoItem*> Items{Imported.Item(0), Imported.Item(1)};
    Imported.Clear();
    if (Replace)
      List.ClearItems();
    for (int Offset = 0; Offset < Items.size(); ++Offset)
      List.Insert(Offset, Items.at(Offset));
    QSet<QString> Uids;
    for (int Index = 0; Index < List.Count(); ++Index)
      Uids.insert(List.Item(Index)->Uid);
    QCOMPARE(Uids.size(), List.Count());
    QCOMPARE(Items.at(0)->Uid == Own.at(0), SameUids);
    QCOMPARE(Items.at(1)->Uid == Own.at(1), SameUids);
  }

  void emptyListSavesCountOnly() {
    const QString Path = m_Dir.filePath(QStringLiteral("empty.cfg"));
    TToDoList List(Path);
    List.Save();
    QCOMPARE(ReadBytes(Path), QByteArray("[ToDoList]\r\nCount=0\r\n"));
    List.Add(NewItem(QStringLiteral("stale")));
    List.Load();
    QCOMPARE(List.Count(), 0);
  }

  void roundTripKeepsEveryField() {
    const QString Path = m_Dir.filePath(QStringLiteral("round.cfg"));
    TToDoList List(Path);
    auto* Item = NewItem(QStringLiteral("Café ☕ 𝄞 résumé"), QStringLiteral("Wörk"));
    Item->Show = false;
    Item->Highlight = true;
    Item->Created = -5;
    Item->Edited = 45000;
    Item->Deadline = 2147483647;
    List.Add(Item);
    List.Add(NewItem(QString()));
    List.Save();
    TToDoList Loaded(Path);
    Loaded.Load();
    QCOMPARE(Loaded.Count(), 2);
    const TToDoItem& Back = *Loaded.Item(0);
    QCOMPARE(Back.Description, Item->Description);
    QCOMPARE(Back.Category, Item->Category);
    QCOMPARE(Back.Show, false);
    QCOMPARE(Back.Highlight, true);
    QCOMPARE(Back.Created, -5);
    QCOMPARE(Back.Edited, 45000);
    QCOMPARE(Back.Deadline, 2147483647);
  }

  // A line break typed or imported into a description must not turn into further keys.
  void lineBreakInValueCannotInjectKeys() {
    const QString Path = m_Dir.filePath(QStringLiteral("inject.cfg"));
    TToDoList List(Path);
    List.Add(NewItem(QStringLiteral("a\r\nCount=99\n0.Highlight=1")));
    List.Save();
    List.Load();
    QCOMPARE(List.Count(), 1);
    QCOMPARE(List.Item(0)->Highlight, false);
    QCOMPARE(List.Item(0)->Description, QStringLiteral("a  Count=99 0.Highlight=1"));
  }

  void keepsOtherSections() {
    const QString Path = m_Dir.filePath(QStringLiteral("other.cfg"));
    WriteBytes(Path,
               "[Before]\r\na=1\r\n[todolist]\r\nCount=5\r\n0.Description=old\r\n"
               "[After]\nb = 2 \n; a comment\n[TODOLIST]\r\nCount=7\r\n");
    TToDoList List(Path);
    List.Add(NewItem(QStringLiteral("new")));
    List.Item(0)->Uid = u"u"_s;
    List.Save();
    QCOMPARE(ReadBytes(Path),
             QByteArray("[Before]\r\na=1\r\n[After]\r\nb = 2 \r\n; a comment\r\n"
                        "[ToDoList]\r\nCount=1\r\n0.Description=new\r\n0.Category=\r\n0.Show=1\r\n"
                        "0.Highlight=0\r\n0.Created=0\r\n0.Edited=-1\r\n0.Deadline=-1\r\n"
                        "0.UID=u\r\n"));
  }

  // An editor may have put a byte order mark before the section; the new content must win.
  void savesOverAByteOrderMark() {
    const QString Path = m_Dir.filePath(QStringLiteral("bom.cfg"));
    WriteBytes(Path, "\xEF\xBB\xBF[ToDoList]\r\nCount=5\r\n");
    TToDoList List(Path);
    List.Add(NewItem(QStringLiteral("new")));
    List.Save();
    QVERIFY(ReadBytes(Path).startsWith("\xEF\xBB\xBF[ToDoList]\r\nCount=1\r\n"));
    List.Load();
    QCOMPARE(List.Count(), 1);
  }

  void readingRules_data() {
    QTest::addColumn<QByteArray>("Entries");
    QTest::addColumn<QString>("Description");
    QTest::addColumn<bool>("Show");
    QTest::addColumn<bool>("Highlight");
    QTest::addColumn<int>("Created");
    QTest::addColumn<int>("Deadline");

    const QString Long(3000, QLatin1Char('x'));
    // text reader
    QTest::newRow("blanks dropped")
        << QByteArray("0.Description= \t spaced \t ") << "spaced" << true << false << 0 << -1;
    QTest::newRow("double quotes")
        << QByteArray("0.Description=\" quoted \"") << " quoted " << true << false << 0 << -1;
    QTest::newRow("single quotes")
        << QByteArray("0.Description='x'") << "x" << true << false << 0 << -1;
    QTest::newRow("one pair only")
        << QByteArray("0.Description=\"\"x\"\"") << "\"x\"" << true << false << 0 << -1;
    QTest::newRow("unmatched quotes")
        << QByteArray("0.Description=\"x'") << "\"x'" << true << false << 0 << -1;
    QTest::newRow("lone quote") << QByteArray("0.Description=\"") << "\"" << true << false << 0
                                << -1;
    QTest::newRow("3000 characters")
        << "0.Description=" + Long.toLatin1() << Long.left(2047) << true << false << 0 << -1;
    QTest::newRow("quoted long value") << "0.Description=\"" + Long.toLatin1() + "\""
                                       << Long.left(2047) << true << false << 0 << -1;
    QTest::newRow("cut never splits a character")
        << "0.Description=" + QString(3000, QChar(0x00E9)).toUtf8() << QString(2047, QChar(0x00E9))
        << true << false << 0 << -1;
    const QString Clefs = QString::fromUtf8("\xF0\x9D\x84\x9E").repeated(2100);
    QTest::newRow("cut never splits a surrogate pair")
        << "0.Description=" + Clefs.toUtf8() << Clefs.left(2 * 2047) << true << false << 0 << -1;
    QTest::newRow("bytes that are not UTF-8") << QByteArray(
                                                     "0.Description=a\xFF\xFE\x80"
                                                     "b")
                                              << QStringLiteral(
                                                     "a\u00FF\u00FE\u20AC"
                                                     "b")
                                              << true << false << 0 << -1;
    // integer reader
    QTest::newRow("decimal") << QByteArray("0.Created=38483") << "" << true << false << 38483 << -1;
    QTest::newRow("negative") << QByteArray("0.Created=-12") << "" << true << false << -12 << -1;
    QTest::newRow("0x hex") << QByteArray("0.Created=0x1F") << "" << true << false << 31 << -1;
    QTest::newRow("0X hex") << QByteArray("0.Created=0X1f") << "" << true << false << 31 << -1;
    QTest::newRow("dollar hex") << QByteArray("0.Created=$10") << "" << true << false << 16 << -1;
    QTest::newRow("hex all bits") << QByteArray("0.Created=$FFFFFFFF") << "" << true << false << -1
                                  << -1;
    QTest::newRow("fraction") << QByteArray("0.Created=38483.5") << "" << true << false << 0 << -1;
    QTest::newRow("trailing text")
        << QByteArray("0.Created=12abc") << "" << true << false << 0 << -1;
    QTest::newRow("plus sign") << QByteArray("0.Created=+5") << "" << true << false << 0 << -1;
    QTest::newRow("empty") << QByteArray("0.Created=") << "" << true << false << 0 << -1;
    QTest::newRow("overflow") << QByteArray("0.Created=2147483648") << "" << true << false << 0
                              << -1;
    QTest::newRow("lowest") << QByteArray("0.Created=-2147483648") << "" << true << false
                            << int(-2147483648LL) << -1;
    QTest::newRow("quoted number")
        << QByteArray("0.Deadline=\"40000\"") << "" << true << false << 0 << 40000;
    // Boolean reader
    QTest::newRow("show 5") << QByteArray("0.Show=5") << "" << true << false << 0 << -1;
    QTest::newRow("show 0") << QByteArray("0.Show=0") << "" << false << false << 0 << -1;
    QTest::newRow("show yes") << QByteArray("0.Show=yes") << "" << true << false << 0 << -1;
    QTest::newRow("highlight yes")
        << QByteArray("0.Highlight=yes") << "" << true << false << 0 << -1;
    QTest::newRow("highlight -1") << QByteArray("0.Highlight=-1") << "" << true << true << 0 << -1;
    // key and section names
    QTest::newRow("key in other case")
        << QByteArray("0.DESCRIPTION=up") << "up" << true << false << 0 << -1;
    QTest::newRow("first key wins") << QByteArray("0.Description=first\n0.description=second")
                                    << "first" << true << false << 0 << -1;
    QTest::newRow("unreadable first key still wins")
        << QByteArray("0.Created=x\n0.Created=7") << "" << true << false << 0 << -1;
    QTest::newRow("blanks around key")
        << QByteArray("  0.Description  =k") << "k" << true << false << 0 << -1;
    QTest::newRow("leading zero is another key")
        << QByteArray("00.Description=no") << "" << true << false << 0 << -1;
    QTest::newRow("index followed by more than its dot")
        << QByteArray("0x.Description=no\n0.1.Description=no") << "" << true << false << 0 << -1;
    QTest::newRow("no index") << QByteArray(".Description=no\nDescription.0=no") << "" << true
                              << false << 0 << -1;
    QTest::newRow("index of ten digits")
        << QByteArray("0000000000.Description=no") << "" << true << false << 0 << -1;
    QTest::newRow("second section ignored")
        << QByteArray("0.Created=1\n[ToDoList]\n0.Created=2\n0.Description=late") << "" << true
        << false << 1 << -1;
  }

  void readingRules() {
    QFETCH(QByteArray, Entries);
    const QString Path = m_Dir.filePath(QStringLiteral("rules.cfg"));
    WriteBytes(Path, "[ToDoList]\r\nCount=1\r\n" + Entries + "\r\n");
    TToDoList List(Path);
    List.Load();
    QCOMPARE(List.Count(), 1);
    const TToDoItem& Item = *List.Item(0);
    QTEST(Item.Description, "Description");
    QCOMPARE(Item.Category, QString());
    QTEST(Item.Show, "Show");
    QTEST(Item.Highlight, "Highlight");
    QTEST(Item.Created, "Created");
    QCOMPARE(Item.Edited, -1);
    QTEST(Item.Deadline, "Deadline");
  }

  // Rules that hold for the whole file: its encoding, decided on every byte of it, and each
  // item's own text whatever the items before it held.
  void wholeFileRules_data() {
    QTest::addColumn<QByteArray>("Content");
    QTest::addColumn<QStringList>("Descriptions");
    QTest::addColumn<QStringList>("Categories");
    const QByteArray Head = "[ToDoList]\r\nCount=2\r\n0.Description=caf\xC3\xA9\r\n";
    QTest::newRow("character cut short by the end of the file")
        << Head + "1.Description=caf\xC3" << QStringList{u"caf\u00E9"_s, u"caf\uFFFD"_s}
        << QStringList{QString(), QString()};
    // Far beyond the first megabyte: one byte that is no UTF-8 makes all of the file Windows-1252.
    QTest::newRow("byte that is no UTF-8 far into the file")
        << Head + "[Pad]\r\n" + QByteArray(3 << 20, 'x') +
               "\r\n[ToDoList]\r\n1.Description=\xE9t\xE9"
        << QStringList{u"caf\u00C3\u00A9"_s, QString()} << QStringList{QString(), QString()};
    QTest::newRow("character across a megabyte")
        << "[ToDoList]\r\nCount=1\r\n0.Category=" + QByteArray((1 << 20) - 33, 'c') +
               "\xC3\xA9\r\n0.Description=\xC3\xA9"
        << QStringList{u"\u00E9"_s} << QStringList{QString(2047, u'c')};
    QTest::newRow("categories in other case and empty")
        << QByteArray(
               "[ToDoList]\r\nCount=4\r\n0.Category=Work\r\n1.Category=Work\r\n"
               "2.Category=work\r\n3.Category=\r\n")
        << QStringList{QString(), QString(), QString(), QString()}
        << QStringList{u"Work"_s, u"Work"_s, u"work"_s, QString()};
  }

  void wholeFileRules() {
    QFETCH(QByteArray, Content);
    QFETCH(QStringList, Descriptions);
    QFETCH(QStringList, Categories);
    const QString Path = m_Dir.filePath(QStringLiteral("whole.cfg"));
    WriteBytes(Path, Content);
    TToDoList List(Path);
    List.Load();
    QCOMPARE(List.Count(), Descriptions.size());
    for (int Index = 0; Index < List.Count(); ++Index) {
      QCOMPARE(List.Item(Index)->Description, Descriptions.at(Index));
      QCOMPARE(List.Item(Index)->Category, Categories.at(Index));
    }
  }

  // Items are handed over as soon as they are whole; a file that names an item's fields apart,
  // or twice, must read as if it were read whole first.
  void fieldsInAnyOrder_data() {
    QTest::addColumn<QByteArray>("Entries");
    QTest::addColumn<QStringList>("Descriptions");
    QTest::addColumn<QList<bool>>("Shown");
    const auto Whole = [](int Index, const char* Description) {
      const QByteArray Key = QByteArray::number(Index) + '.';
      return Key + "Description=" + Description + "\n" + Key + "Category=c\n" + Key + "Show=1\n" +
             Key + "Highlight=0\n" + Key + "Created=5\n" + Key + "Edited=-1\n" + Key +
             "Deadline=-1\n";
    };
    QTest::newRow("a field of a whole item named again")
        << "Count=2\n" + Whole(0, "a") + "0.Description=late\n0.Show=0\n" + Whole(1, "b")
        << QStringList{u"a"_s, u"b"_s} << QList<bool>{true, true};
    QTest::newRow("the first item's last field after the second item")
        << "Count=2\n" + Whole(0, "a").replace("0.Show=1\n", "") + Whole(1, "b") + "0.Show=0\n"
        << QStringList{u"a"_s, u"b"_s} << QList<bool>{false, true};
    QTest::newRow("items backwards") << "Count=2\n" + Whole(1, "b") + Whole(0, "a")
                                     << QStringList{u"a"_s, u"b"_s} << QList<bool>{true, true};
    QTest::newRow("count after whole items")
        << Whole(0, "a") + Whole(1, "b") + "Count=2\n0.Description=late\n"
        << QStringList{u"a"_s, u"b"_s} << QList<bool>{true, true};
    QTest::newRow("an item named in part after a whole one")
        << "Count=2\n" + Whole(0, "a") + "1.Description=b\n"
        << QStringList{u"a"_s, u"b"_s} << QList<bool>{true, true};
    QTest::newRow("an item missing between whole ones")
        << "Count=3\n" + Whole(0, "a") + Whole(2, "c") << QStringList{u"a"_s, QString(), u"c"_s}
        << QList<bool>{true, true, true};
  }

  void fieldsInAnyOrder() {
    QFETCH(QByteArray, Entries);
    const QString Path = m_Dir.filePath(QStringLiteral("order.cfg"));
    WriteBytes(Path, "[ToDoList]\n" + Entries);
    QList<TToDoItem> Items;
    QStringList Descriptions;
    QList<bool> Shown;
    // The taker keeps nothing: every record it sees is one the reader uses again, and must hold
    // nothing of the item it held before.
    QVERIFY(TToDoList::ReadFileItems(Path, [&](std::unique_ptr<TToDoItem>& Item) {
      Items << *Item;
      Descriptions << Item->Description;
      Shown << Item->Show;
    }));
    QTEST(Descriptions, "Descriptions");
    QTEST(Shown, "Shown");
    TToDoList List(Path);
    List.Load();
    QCOMPARE(List.Count(), Items.size());
    for (int Index = 0; Index < List.Count(); ++Index)
      QVERIFY2(*List.Item(Index) == Items.at(Index), qPrintable(QString::number(Index)));
  }

  void countDecidesTheNumberOfItems_data() {
    QTest::addColumn<QByteArray>("Content");
    QTest::addColumn<int>("Expected");
    QTest::newRow("three with no keys") << QByteArray("[ToDoList]\nCount=3\n") << 3;
    QTest::newRow("not a number") << QByteArray("[ToDoList]\nCount=many\n0.Description=a\n") << 0;
    QTest::newRow("hexadecimal") << QByteArray("[ToDoList]\nCount=0x2\n") << 2;
    QTest::newRow("negative") << QByteArray("[ToDoList]\nCount=-4\n") << 0;
    QTest::newRow("keys beyond count ignored")
        << QByteArray("[ToDoList]\nCount=1\n1.Description=b\n5.Show=0\n") << 1;
    QTest::newRow("count after the items")
        << QByteArray("[todolist]\n0.Description=a\ncount=2\n") << 2;
    QTest::newRow("no section") << QByteArray("[Other]\nCount=3\n") << 0;
    QTest::newRow("empty file") << QByteArray() << 0;
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[ToDoList]\r\nCount=2\r\n") << 2;
    // An item needs at least one line: a few bytes cannot hold two billion items.
    QTest::newRow("huge count is bounded by the file")
        << QByteArray("[ToDoList]\nCount=2147483647\n") << 28;
  }

  void countDecidesTheNumberOfItems() {
    QFETCH(QByteArray, Content);
    const QString Path = m_Dir.filePath(QStringLiteral("count.cfg"));
    WriteBytes(Path, Content);
    TToDoList List(Path);
    List.Load();
    QTEST(List.Count(), "Expected");
    if (List.Count() > 0) {
      const TToDoItem& Last = *List.Item(List.Count() - 1);
      QCOMPARE(Last.Show, true);
      QCOMPARE(Last.Edited, -1);
      QCOMPARE(Last.Deadline, -1);
    }
  }

  // Outside files (imports) may hold anything; loading must stay quick, bounded and whole.
  void hostileFilesLoad_data() {
    QTest::addColumn<QByteArray>("Content");
    QTest::addColumn<int>("Expected");
    QByteArray HugeLine = "[ToDoList]\nCount=2\n0.Description=\"";
    HugeLine += QByteArray(100 * 1024 * 1024, 'y') + "\"\n1.Description=after\n";
    QTest::newRow("100 MB line") << HugeLine << 2;
    QByteArray Garbage(4 * 1024 * 1024, '\0');
    for (qsizetype I = 0; I < Garbage.size(); ++I)
      Garbage[I] = char((I * 7919 + (I >> 5)) & 0xFF);
    QTest::newRow("binary garbage") << Garbage << 0;
    QTest::newRow("garbage after section") << "[ToDoList]\nCount=1\n" + Garbage << 1;
    QTest::newRow("far index") << QByteArray(
                                      "[ToDoList]\nCount=1\n199999.Show=0\n999999999.Show=0\n")
                               << 1;
  }

  void hostileFilesLoad() {
    QFETCH(QByteArray, Content);
    const QString Path = m_Dir.filePath(QStringLiteral("hostile.cfg"));
    WriteBytes(Path, Content);
    TToDoList List(Path);
    List.Load();
    QTEST(List.Count(), "Expected");
    if (QByteArrayView(QTest::currentDataTag()) == "100 MB line") {
      QCOMPARE(List.Item(0)->Description, QString(2047, QLatin1Char('y')));
      QCOMPARE(List.Item(1)->Description, QStringLiteral("after"));
    }
  }

  // A real list is never cut, however long; no fixed bound below the file's own size applies.
  void longListLoadsAndSavesWhole() {
    const QString Path = m_Dir.filePath(QStringLiteral("long.cfg"));
    constexpr int Items = 200001;
    {
      TToDoList List(Path);
      for (int I = 0; I < Items; ++I)
        List.Add(NewItem(QString::number(I)));
      List.Save();
    }
    TToDoList List(Path);
    List.Load();
    QCOMPARE(List.Count(), Items);
    QCOMPARE(List.Item(Items - 1)->Description, QString::number(Items - 1));
    QVERIFY(!List.IsCut());
    List.Save();
    List.Load();
    QCOMPARE(List.Count(), Items);
  }

  // A list the program could not load whole is never written back over its file.
  void cutListIsNotSavedOver() {
    const QString Path = m_Dir.filePath(QStringLiteral("cut.cfg"));
    const QByteArray Content = "[ToDoList]\r\nCount=5000\r\n4999.Description=far\r\n";
    WriteBytes(Path, Content);
    TToDoList List(Path);
    List.Load();
    QVERIFY(List.IsCut());
    QVERIFY(List.Count() <= Content.size());
    try {
      List.Save();
      QFAIL("Save reported success");
    } catch (const std::exception& Error) {
      QVERIFY2(QString::fromUtf8(Error.what()).contains(QLatin1String("not saved")), Error.what());
    }
    QCOMPARE(ReadBytes(Path), Content);
    // Elsewhere, the items it holds can still be saved, and a whole file clears the mark.
    const QString Elsewhere = m_Dir.filePath(QStringLiteral("elsewhere.cfg"));
    List.SaveToFile(Elsewhere);
    List.LoadFromFile(Elsewhere);
    QVERIFY(!List.IsCut());
  }

  // A list file the program cannot read loads as no items; saving the next change over it would
  // lose all of them.
  void unreadableListIsNotSavedOver() {
    const QString Path = m_Dir.filePath(QStringLiteral("unreadable.cfg"));
    const QByteArray Content = "[ToDoList]\r\nCount=1\r\n0.Description=kept\r\n";
    WriteBytes(Path, Content);
    QVERIFY(QFile::setPermissions(Path, QFile::WriteOwner));
    {
      const TUnprivileged AsUser(QStringList{m_Dir.path(), Path});
      TToDoList List(Path);
      List.Load();
      QVERIFY(List.IsCut());
      QVERIFY(!List.ReadError().isEmpty());
      QVERIFY(!TToDoList::ReadFileItems(Path, [](std::unique_ptr<TToDoItem>&) {}));
      List.Add(NewItem(QStringLiteral("new")));
      try {
        List.Save();
        QFAIL("Save reported success");
      } catch (const std::exception& Error) {
        QCOMPARE(QString::fromUtf8(Error.what()),
                 QStringLiteral("The list was not saved: %1 could not be read (%2), and saving "
                                "would lose its items.")
                     .arg(Path, List.ReadError()));
      }
    }
    QVERIFY(QFile::setPermissions(Path, QFile::ReadOwner | QFile::WriteOwner));
    QCOMPARE(ReadBytes(Path), Content);
  }

  // A name that leads to a FIFO, a device or a folder is no list: loading neither waits nor
  // reads without end, and no save replaces it.
  void listThatIsNoFileIsNotSavedOver_data() {
    QTest::addColumn<TOddFile>("kind");
    QTest::newRow("a FIFO") << TOddFile::Fifo;
    QTest::newRow("a device") << TOddFile::Device;
    QTest::newRow("a folder") << TOddFile::Folder;
  }

  void listThatIsNoFileIsNotSavedOver() {
    QFETCH(TOddFile, kind);
    const QString Path = m_Dir.filePath(u"odd-%1.cfg"_s.arg(int(kind)));
    MakeOddFile(kind, Path);
    const QFileInfo Before(Path);
    // As root a save that went wrong would replace the device itself.
    const TUnprivileged AsUser(QStringList{m_Dir.path()});
    TToDoList List(Path);
    List.Load();
    QCOMPARE(List.Count(), 0);
    QVERIFY(List.IsCut());
    QVERIFY2(List.ReadError().contains(u"no regular file"_s), qPrintable(List.ReadError()));
    List.Add(NewItem(u"new"_s));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, List.Save());
    QString Error;
    QVERIFY(!ProfileFile::WriteSection(Path, "ToDoList", "Count=0\r\n", Error));
    QVERIFY2(Error.contains(u"no regular file"_s), qPrintable(Error));
    const QFileInfo After(Path);
    QCOMPARE(After.isSymLink(), Before.isSymLink());
    QCOMPARE(After.isDir(), Before.isDir());
    QCOMPARE(After.isFile(), Before.isFile());
  }

  // Another program's text beside the list is written back up to a bound; a file holding more
  // (here a gigabyte of zero bytes that takes no disk, as a damaged disk leaves files) keeps its
  // name and gets a second one beside it, and the list goes on in a file of its own size. An add
  // then costs the memory of the list, not of the file.
  void foreignTextIsBounded_data() {
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<int>("itemsAfter");
    QTest::addColumn<bool>("keptAside");
    QTest::newRow("zero bytes only") << QByteArray() << 1 << true;
    QTest::newRow("zero bytes in another section") << QByteArray("[Other]\r\nx=") << 1 << true;
    QTest::newRow("zero bytes inside the list")
        << QByteArray("[Before]\r\na=1\r\n[ToDoList]\r\nCount=1\r\n0.Description=old\r\n") << 2
        << false;
  }

  void foreignTextIsBounded() {
    QFETCH(QByteArray, head);
    QFETCH(int, itemsAfter);
    QFETCH(bool, keptAside);
    QTemporaryDir Dir(m_Dir.filePath(u"bounded-XXXXXX"_s));
    const QString Path = Dir.filePath(u"list.cfg"_s);
    constexpr qint64 Gigabyte = qint64(1) << 30;
    MakeSparseFile(Path, Gigabyte, head);
    QProcess Child;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QLatin1String(AddOnceVariable), Path);
    Child.setProcessEnvironment(Environment);
    Child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(Child.waitForFinished(120000));
    QVERIFY2(Child.exitCode() == 0, Child.readAllStandardError().constData());
    const qint64 PeakKilobytes = Child.readAllStandardOutput().trimmed().toLongLong();
    QVERIFY2(PeakKilobytes > 0 && PeakKilobytes < 64 * 1024,
             qPrintable(u"peak memory %1 KB"_s.arg(PeakKilobytes)));
    QVERIFY(QFileInfo(Path).size() < 4096);
    QVERIFY(DiskBytes(Path) < 64 * 1024);
    const QString Kept = Path + ProfileFile::KeptSuffix;
    QCOMPARE(QFileInfo::exists(Kept), keptAside);
    if (keptAside) {
      QCOMPARE(QFileInfo(Kept).size(), Gigabyte);
      QVERIFY(DiskBytes(Kept) < 64 * 1024);
      QCOMPARE(ReadBytes(Kept).left(head.size()), head);
    }
    TToDoList List(Path);
    List.Load();
    QCOMPARE(List.Count(), itemsAfter);
    QCOMPARE(List.Item(itemsAfter - 1)->Description, u"added"_s);
    QVERIFY(ReadBytes(Path).startsWith(head.left(head.indexOf("[ToDoList]"))));
  }

  // Text kept beside the list up to the bound, and a file over it kept whole under the next
  // free name.
  void foreignTextBound() {
    const QString Path = m_Dir.filePath(u"bound.cfg"_s);
    const QByteArray Fits =
        "[Other]\r\nx=" + QByteArray(ProfileFile::MaxKeptText - 13, 'a') + "\r\n";
    WriteBytes(Path, Fits);
    TToDoList List(Path);
    List.SaveToFile(Path);
    QVERIFY(ReadBytes(Path).startsWith(Fits + "[ToDoList]\r\n"));
    QVERIFY(!QFileInfo::exists(Path + ProfileFile::KeptSuffix));
    const QByteArray Over = "[Other]\r\nx=" + QByteArray(ProfileFile::MaxKeptText, 'b') + "\r\n";
    WriteBytes(Path + ProfileFile::KeptSuffix, "taken");
    WriteBytes(Path, Over);
    List.SaveToFile(Path);
    QCOMPARE(ReadBytes(Path), QByteArray("[ToDoList]\r\nCount=0\r\n"));
    QCOMPARE(ReadBytes(Path + ProfileFile::KeptSuffix), QByteArray("taken"));
    QCOMPARE(ReadBytes(Path + ProfileFile::KeptSuffix + u"-2"_s), Over);
  }

  // Lists and backups written on Windows are in its ANSI code page; a UTF-16 file has a byte
  // order mark. Their letters must survive loading and come back from a save as UTF-8.
  void otherEncodingsLoadAndSaveAsUtf8_data() {
    QTest::addColumn<QString>("Fixture");
    QTest::newRow("Windows-1252") << QStringLiteral("list_windows1252.cfg");
    QTest::newRow("UTF-16 little-endian") << QStringLiteral("list_utf16le_bom.cfg");
    QTest::newRow("UTF-16 big-endian") << QStringLiteral("list_utf16be_bom.cfg");
  }

  void otherEncodingsLoadAndSaveAsUtf8() {
    QFETCH(QString, Fixture);
    const QString Path = m_Dir.filePath(Fixture);
    WriteBytes(Path, ReadBytes(QStringLiteral(TEST_DATA_DIR "/") + Fixture));
    const auto CheckItems = [](const TToDoList& List) {
      QCOMPARE(List.Count(), 3);
      QCOMPARE(List.Item(0)->Description, QStringLiteral("Caf\u00E9 au lait \u2013 \u20AC5"));
      QCOMPARE(List.Item(0)->Category, QStringLiteral("K\u00FCche"));
      QCOMPARE(List.Item(1)->Description,
               QStringLiteral("na\u00EFve r\u00E9sum\u00E9 \u201Cquoted\u201D"));
      QCOMPARE(List.Item(2)->Description, QStringLiteral("Stra\u00DFe"));
    };
    TToDoList List(Path);
    List.Load();
    CheckItems(List);
    List.Save();
    const QByteArray Saved = ReadBytes(Path);
    QVERIFY(Saved.startsWith("[Notes]\r\nOwner=Zo\xC3\xAB\r\n[ToDoList]\r\n"));  // other lines too
    QVERIFY(Saved.contains(QStringLiteral("Caf\u00E9 au lait \u2013 \u20AC5").toUtf8()));
    List.Load();
    CheckItems(List);
  }

  void saveFailures_data() {
    QTest::addColumn<QString>("Name");
    QTest::newRow("missing folder") << QStringLiteral("missing/list.cfg");
    QTest::newRow("read-only file") << QStringLiteral("readonly.cfg");
  }

  void saveFailures() {
    QFETCH(QString, Name);
    const QString Path = m_Dir.filePath(Name);
    const bool ReadOnly = Name == QLatin1String("readonly.cfg");
    if (ReadOnly) {
      WriteBytes(Path, "[ToDoList]\r\nCount=0\r\n");
      QVERIFY(QFile::setPermissions(Path, QFile::ReadOwner));
    }
    TToDoList List(Path);
    List.Add(NewItem(QStringLiteral("x")));
    {
      std::optional<TUnprivileged> AsUser;
      if (ReadOnly) {
        AsUser.emplace(QStringList{m_Dir.path(), Path});
        QVERIFY(QFileInfo(Path).isReadable() && !QFileInfo(Path).isWritable());
      }
      try {
        List.Save();
        QFAIL("Save reported success");
      } catch (const std::exception& Error) {
        QVERIFY(QString::fromUtf8(Error.what())
                    .startsWith(QStringLiteral("Unable to write to %1: ").arg(Path)));
      }
    }
    if (QFileInfo::exists(Path))
      QCOMPARE(ReadBytes(Path), QByteArray("[ToDoList]\r\nCount=0\r\n"));
  }

  void killDuringSaveLeavesALoadableFile() {
    const QString Path = m_Dir.filePath(QStringLiteral("killed.cfg"));
    for (int Round = 0; Round < 5; ++Round) {
      QProcess Child;
      QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
      Environment.insert(QLatin1String(SaveLoopVariable), Path);
      Child.setProcessEnvironment(Environment);
      Child.start(QCoreApplication::applicationFilePath(), {});
      QVERIFY(Child.waitForStarted());
      QTRY_VERIFY(QFileInfo(Path).size() > 0);
      QTest::qWait(20 + 37 * Round);
      // A child that ended has no process id, and a kill of id 0 would end this whole group.
      QCOMPARE(Child.state(), QProcess::Running);
      ::kill(pid_t(Child.processId()), SIGKILL);
      QVERIFY(Child.waitForFinished());
      TToDoList List(Path);
      List.Load();
      QVERIFY2(List.Count() == 1 || List.Count() == 20000,
               qPrintable(QString::number(List.Count())));
      QCOMPARE(List.Item(List.Count() - 1)->Description,
               List.Count() == 1 ? QStringLiteral("small") : QStringLiteral("large item 19999"));
    }
  }

  void ownershipRules() {
    TToDoItem Kept;
    auto* Freed = NewItem(QStringLiteral("freed"));
    TToDoList List(QString{});
    List.Add(&Kept);
    List.Insert(0, Freed);
    List.Insert(2, NewItem(QStringLiteral("last")));
    QCOMPARE(List.Item(1), &Kept);
    List.Exchange(0, 2);
    QCOMPARE(List.Item(2), Freed);
    List.Delete(1);  // only the entry goes; Kept lives on the stack
    QCOMPARE(List.Count(), 2);
    List.DeleteItem(1);
    QCOMPARE(List.Count(), 1);
    // Moving records to another list and dropping the first leaves them alive.
    TToDoList Other(QString{});
    Other.Add(List.Item(0));
    List.Clear();
    QCOMPARE(Other.Item(0)->Description, QStringLiteral("last"));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, List.Item(0));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, Other.Item(-1));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, Other.Insert(2, &Kept));
  }

  // A list frees the records it still holds when it goes (the sanitizer build sees a leak);
  // records whose entries were dropped first live on with their new holder.
  void endOfListFreesOnlyWhatItHolds() {
    TToDoList Holder(QString{});
    {
      TToDoList Passing(QString{});
      Passing.Add(NewItem(QStringLiteral("moved")));
      Passing.Add(NewItem(QStringLiteral("freed with the list")));
      Holder.Add(Passing.Item(0));
      Passing.Delete(0);
    }
    QCOMPARE(Holder.Item(0)->Description, QStringLiteral("moved"));
  }

  void takeItemsHandsOverTheRowsGiven_data() {
    QTest::addColumn<int>("Count");
    QTest::addColumn<QList<int>>("Indices");
    QTest::addColumn<QStringList>("Left");
    QTest::newRow("none") << 3 << QList<int>{} << QStringList{u"0"_s, u"1"_s, u"2"_s};
    QTest::newRow("first") << 3 << QList<int>{0} << QStringList{u"1"_s, u"2"_s};
    QTest::newRow("last") << 3 << QList<int>{2} << QStringList{u"0"_s, u"1"_s};
    QTest::newRow("scattered") << 6 << QList<int>{1, 3, 4} << QStringList{u"0"_s, u"2"_s, u"5"_s};
    QTest::newRow("all") << 4 << QList<int>{0, 1, 2, 3} << QStringList{};
  }

  void takeItemsHandsOverTheRowsGiven() {
    QFETCH(int, Count);
    QFETCH(QList<int>, Indices);
    QFETCH(QStringList, Left);
    TToDoList List(QString{});
    for (int Index = 0; Index < Count; ++Index)
      List.Add(NewItem(QString::number(Index)));
    QStringList Taken;
    for (TToDoItem* Item : List.TakeItems(Indices)) {
      const std::unique_ptr<TToDoItem> Owned(Item);
      Taken.append(Item->Description);
    }
    QStringList Kept;
    for (int Index = 0; Index < List.Count(); ++Index)
      Kept.append(List.Item(Index)->Description);
    QCOMPARE(Kept, Left);
    QStringList Wanted;
    for (const int Index : std::as_const(Indices))
      Wanted.append(QString::number(Index));
    QCOMPARE(Taken, Wanted);
  }

  // Indices out of range, repeated or out of order take nothing.
  void takeItemsRefusesBadIndices_data() {
    QTest::addColumn<QList<int>>("Indices");
    QTest::newRow("beyond") << QList<int>{1, 3};
    QTest::newRow("negative") << QList<int>{-1};
    QTest::newRow("repeated") << QList<int>{1, 1};
    QTest::newRow("descending") << QList<int>{2, 0};
  }

  void takeItemsRefusesBadIndices() {
    QFETCH(QList<int>, Indices);
    TToDoList List(QString{});
    for (int Index = 0; Index < 3; ++Index)
      List.Add(NewItem(QString::number(Index)));
    QVERIFY_THROWS_EXCEPTION(std::logic_error, List.TakeItems(Indices));
    QCOMPARE(List.Count(), 3);
    QCOMPARE(List.Item(2)->Description, u"2"_s);
  }

  // What the list last read or wrote is told from what another program put there since.
  void tellsOwnFileFromAnotherProgramsVersion() {
    const QString Path = m_Dir.filePath(QStringLiteral("watched.cfg"));
    TToDoList List(Path);
    WriteBytes(Path, "[ToDoList]\r\nCount=0\r\n");
    QVERIFY(!List.FileChangedOnDisk());  // never read: nothing to take over
    QVERIFY(QFile::remove(Path));
    List.Load();
    QVERIFY(!List.FileChangedOnDisk());  // none then, none now
    List.Add(NewItem(QStringLiteral("one")));
    QVERIFY(List.IsModified());
    List.Save();
    QVERIFY(!List.FileChangedOnDisk());
    QVERIFY(!List.IsModified());
    List.Item(0)->Highlight = true;
    QVERIFY(List.IsModified());
    List.Item(0)->Highlight = false;
    QVERIFY(!List.IsModified());

    WriteBytes(Path, ReadBytes(Path).replace("one", "three"));  // in place
    QVERIFY(List.FileChangedOnDisk());
    List.Load();
    QVERIFY(!List.FileChangedOnDisk());
    QCOMPARE(List.Item(0)->Description, QStringLiteral("three"));
    QVERIFY(QFile::remove(Path));
    QVERIFY(!List.FileChangedOnDisk());  // nothing to take over
    // Saving elsewhere (an export) leaves the record of the list's own file alone.
    List.SaveToFile(m_Dir.filePath(QStringLiteral("export.tlm")));
    List.Item(0)->Show = false;
    QVERIFY(List.IsModified());
  }

  // Every field and the order count as a change, and undoing the change undoes it.
  void anyChangeShowsAsModified_data() {
    QTest::addColumn<std::function<void(TToDoList&)>>("Change");
    using TChange = std::function<void(TToDoList&)>;
    QTest::newRow("description") << TChange([](TToDoList& L) { L.Item(0)->Description += u'x'; });
    QTest::newRow("category") << TChange([](TToDoList& L) { L.Item(0)->Category = u"c"_s; });
    QTest::newRow("show") << TChange([](TToDoList& L) { L.Item(0)->Show ^= true; });
    QTest::newRow("highlight") << TChange([](TToDoList& L) { L.Item(0)->Highlight ^= true; });
    QTest::newRow("created") << TChange([](TToDoList& L) { L.Item(0)->Created += 1; });
    QTest::newRow("edited") << TChange([](TToDoList& L) { L.Item(0)->Edited += 1; });
    QTest::newRow("deadline") << TChange([](TToDoList& L) { L.Item(0)->Deadline += 1; });
    QTest::newRow("order") << TChange([](TToDoList& L) { L.Exchange(0, 1); });
    // A UID given anew, as sync matches an item to the task it was, must reach the file.
    QTest::newRow("uid") << TChange([](TToDoList& L) { L.Item(0)->Uid = u"other"_s; });
    // The text moves from one field to the next: the same characters, another list.
    QTest::newRow("text between fields") << TChange([](TToDoList& L) {
      L.Item(1)->Category = L.Item(1)->Description.right(1);
      L.Item(1)->Description.chop(1);
    });
  }

  void anyChangeShowsAsModified() {
    QFETCH(std::function<void(TToDoList&)>, Change);
    TToDoList List(m_Dir.filePath(u"modified.cfg"_s));
    List.Add(NewItem(u"first"_s));
    List.Add(NewItem(u"second"_s));
    List.Save();
    TToDoList Stored(List.FileName());
    Stored.Load();
    Change(List);
    QVERIFY(List.IsModified());
    for (int Index = 0; Index < List.Count(); ++Index)
      *List.Item(Index) = *Stored.Item(Index);
    QVERIFY(!List.IsModified());
  }

  void itemKey() {
    QCOMPARE(TToDoList::ItemKey(12, QStringLiteral("Deadline")), QStringLiteral("12.Deadline"));
  }

private:
  QTemporaryDir m_Dir;
};

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsSet(SaveLoopVariable))
    return SaveLoop(qEnvironmentVariable(SaveLoopVariable));
  if (qEnvironmentVariableIsSet(AddOnceVariable))
    return AddOnce(qEnvironmentVariable(AddOnceVariable));
  QCoreApplication App(argc, argv);
  TestToDoList Test;
  return QTest::qExec(&Test, argc, argv);
}

#include "tst_todolist.moc"
