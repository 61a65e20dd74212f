#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "app/Form_Main.h"
#include "common/Forms.h"
#include "common/Globals.h"
#include "common/ListCommands.h"
#include "forms/Form_ToDo.h"
#include "forms/ToDoListModel.h"
#include "forms/ToDoListView.h"
#include "support/FileSizeLimit.h"
#include "support/ModalAnswer.h"
#include "support/ProgramApplication.h"
#include "support/TourSeen.h"
#include "support/Unprivileged.h"
#include "support/WindowsValuesDesktop.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qint32 Today = 46000;
const QString NoTrayRecord = QStringLiteral("notray.flag");

QByteArray FileText(const QString& Path) {
  QFile File(Path);
  return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

}  // namespace

// The list commands as the running program applies them: to the shared list, as the Manage
// window would, with open windows kept current.
class TestListCommands : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() {
    MarkTourSeenBesideTests();
    QStandardPaths::setTestModeEnabled(true);
    qputenv("HOME", m_Home.path().toUtf8());
  }

  void init() {
    auto Desktop = std::make_unique<TWindowsValuesDesktop>();
    m_Desktop = Desktop.get();
    SetDesktopBackend(std::move(Desktop));
    m_Main = std::make_unique<TFrmMain>();
    m_Data = std::make_unique<QTemporaryDir>();
    UserDir = m_Data->path() + QLatin1Char('/');
    Settings = std::make_unique<TSettings>(UserDir + QStringLiteral("pref.cfg"));
    ToDoList->ClearItems();
    ToDoList = std::make_unique<TToDoList>(UserDir + QStringLiteral("list.cfg"));
    m_Main->FollowChanges();
    LastDay = Today;
    QFile Told(UserDir + NoTrayRecord);
    QVERIFY(Told.open(QIODevice::WriteOnly));
  }

  void cleanup() {
    m_Main.reset();
    SetDesktopBackend(nullptr);
  }

  void deadlines_data() {
    QTest::addColumn<QString>("Text");
    QTest::addColumn<qint32>("Day");  // -1: no date
    QTest::newRow("iso") << QStringLiteral("2027-01-31")
                         << qint32(DayZero.daysTo(QDate(2027, 1, 31)));
    QTest::newRow("today") << QStringLiteral("today") << Today;
    QTest::newRow("tomorrow in capitals") << QStringLiteral("Tomorrow") << Today + 1;
    QTest::newRow("in days") << QStringLiteral("+10") << Today + 10;
    QTest::newRow("in no days") << QStringLiteral("+0") << Today;
    QTest::newRow("no such day") << QStringLiteral("2027-02-30") << -1;
    QTest::newRow("day zero") << QStringLiteral("1899-12-30") << -1;
    QTest::newRow("other order") << QStringLiteral("31/01/2027") << -1;
    QTest::newRow("bare plus") << QStringLiteral("+") << -1;
    QTest::newRow("plus minus") << QStringLiteral("+-3") << -1;
    QTest::newRow("past every day number") << QStringLiteral("+99999999999") << -1;
    QTest::newRow("word") << QStringLiteral("soon") << -1;
  }
  void deadlines() {
    QFETCH(QString, Text);
    QFETCH(qint32, Day);
    QCOMPARE(ParseDeadline(Text, Today).value_or(-1), Day);
  }

  // JSON for scripts: every character of an item's text comes back as it is, the quotation mark,
  // the backslash and the control characters escaped, whatever else it holds kept.
  void jsonKeepsEveryCharacter_data() {
    QTest::addColumn<QString>("Text");
    QTest::addColumn<QString>("Written");  // as the JSON text holds it
    QTest::newRow("quotation marks") << u"say \"hi\""_s << u"\"say \\\"hi\\\"\""_s;
    QTest::newRow("backslashes") << u"C:\\tmp\\"_s << u"\"C:\\\\tmp\\\\\""_s;
    QTest::newRow("control characters")
        << u"a\tb\nc\rd\be\ff\u0001g\u001Fh"_s << u"\"a\\tb\\nc\\rd\\be\\ff\\u0001g\\u001fh\""_s;
    QTest::newRow("not ASCII") << u"Caf\u00E9 \u20AC \U0001F600 \u007F"_s
                               << u"\"Caf\u00E9 \u20AC \U0001F600 \u007F\""_s;
    QTest::newRow("slash stays") << u"a/b"_s << u"\"a/b\""_s;
  }
  void jsonKeepsEveryCharacter() {
    QFETCH(QString, Text);
    QFETCH(QString, Written);
    auto* Item = new TToDoItem;
    Item->Description = Text;
    Item->Category = Text;
    Item->Created = Today;
    ToDoList->Add(Item);
    for (const QStringList& Arguments :
         {QStringList{u"list"_s, u"--json"_s}, QStringList{u"done"_s, u"1"_s, u"--json"_s}}) {
      const TCommandAnswer Answer =
          ApplyListCommand(std::get<TListCommand>(ParseListCommand(Arguments, Today))).Answer;
      QVERIFY2(Answer.Output.contains(u"\"text\":"_s + Written), qPrintable(Answer.Output));
      QJsonParseError Error;
      const QJsonDocument Document = QJsonDocument::fromJson(Answer.Output.toUtf8(), &Error);
      QCOMPARE(Error.error, QJsonParseError::NoError);
      const QJsonObject Object =
          Document.isArray() ? Document.array().at(0).toObject() : Document.object();
      QCOMPARE(Object.value(u"text"_s).toString(), Text);
      QCOMPARE(Object.value(u"category"_s).toString(), Text);
      QCOMPARE(Object.value(u"number"_s).toInt(), 1);
      QCOMPARE(Object.value(u"created"_s).toString(), u"2025-12-09"_s);
      QVERIFY(Object.value(u"deadline"_s).isNull());
    }
  }

  // The lines for people carry no character that would drive the terminal they are printed on:
  // each control is written escaped, as ls writes it, from the running program's list and from
  // the file alike; other characters stay as they are.
  void linesShowControlCharactersEscaped_data() {
    QTest::addColumn<QByteArray>("Stored");  // the description in list.cfg
    QTest::addColumn<QByteArray>("Shown");
    QTest::newRow("escape sequence") << QByteArray(
                                            "a\x1B]0;owned\x07"
                                            "b")
                                     << QByteArray("a\\033]0;owned\\ab");
    QTest::newRow("nul") << QByteArray("a\0b", 3) << QByteArray("a\\000b");
    QTest::newRow("named ones") << QByteArray("a\bb\tc\vd\fe") << QByteArray("a\\bb\\tc\\vd\\fe");
    QTest::newRow("delete") << QByteArray(
                                   "a\x7F"
                                   "b")
                            << QByteArray("a\\177b");
    QTest::newRow("c1 control sequence") << QByteArray(
                                                "a\xC2\x9B"
                                                "31mb")
                                         << QByteArray("a\\302\\23331mb");
    QTest::newRow("other characters stay")
        << QByteArray("Caf\xC3\xA9 \\ \xF0\x9F\x98\x80 \xC2\xA0")
        << QByteArray("Caf\xC3\xA9 \\ \xF0\x9F\x98\x80 \xC2\xA0");
  }
  void linesShowControlCharactersEscaped() {
    QFETCH(QByteArray, Stored);
    QFETCH(QByteArray, Shown);
    QFile File(ToDoList->FileName());
    QVERIFY(File.open(QIODevice::WriteOnly));
    File.write("[ToDoList]\r\nCount=1\r\n0.Description=" + Stored + "\r\n0.Category=" + Stored +
               "\r\n");
    File.close();
    const QByteArray Line = "1. " + Shown + "  (" + Shown + ")\n";
    const TListCommand List = std::get<TListCommand>(ParseListCommand({u"list"_s}, Today));
    QByteArray Printed;
    QCOMPARE(ListFileItems(List, ToDoList->FileName(),
                           [&Printed](QByteArrayView Piece) { Printed += Piece; })
                 .Status,
             int(TCommandAnswer::Done));
    QCOMPARE(Printed, Line);
    ToDoList->Load();
    QCOMPARE(ApplyListCommand(List).Answer.Output.toUtf8(), Line);
    QCOMPARE(m_Main->RunCommand({u"done"_s, u"1"_s}).Output.toUtf8(),
             "1. " + Shown + "  (done; " + Shown + ")\n");
  }

  // Deadlines are written out by the list's own calendar arithmetic: it agrees with QDate's
  // at the century rules, past year 9999 and at the last day number.
  void datesAsTheCalendarHasThem_data() {
    QTest::addColumn<QDate>("Date");
    for (const QDate Date :
         {QDate(1899, 12, 31), QDate(1900, 2, 28), QDate(1900, 3, 1), QDate(1999, 12, 31),
          QDate(2000, 2, 29), QDate(2000, 3, 1), QDate(2027, 1, 31), QDate(2100, 2, 28),
          QDate(2100, 3, 1), QDate(2400, 2, 29), QDate(9999, 12, 31), QDate(10000, 1, 1),
          DayZero.addDays(std::numeric_limits<qint32>::max())})
      QTest::newRow(
          qPrintable(QString::number(Date.year()) + u'/' + QString::number(Date.dayOfYear())))
          << Date;
  }
  void datesAsTheCalendarHasThem() {
    QFETCH(QDate, Date);
    auto* Item = new TToDoItem;
    Item->Description = u"due then"_s;
    Item->Deadline = qint32(DayZero.daysTo(Date));
    ToDoList->Add(Item);
    const QString Written =
        QString::asprintf("%04d-%02d-%02d", Date.year(), Date.month(), Date.day());
    const TCommandAnswer Answer =
        ApplyListCommand(std::get<TListCommand>(ParseListCommand({u"list"_s}, Today))).Answer;
    QCOMPARE(Answer.Output, u"1. due then  (due "_s + Written + u")\n"_s);
  }

  // With no instance, "list" prints from the file as it reads it, in pieces; what it prints is
  // what the running program answers for the same list, for a list far longer than a piece.
  void listFromTheFileAnswersAsTheProgram_data() {
    QTest::addColumn<QStringList>("Arguments");
    QTest::newRow("lines") << QStringList{u"list"_s};
    QTest::newRow("json") << QStringList{u"list"_s, u"--json"_s};
    QTest::newRow("one category") << QStringList{u"list"_s, u"--category"_s, u"home"_s};
    QTest::newRow("one category in json")
        << QStringList{u"list"_s, u"--category"_s, u"Home"_s, u"--json"_s};
    QTest::newRow("no items listed") << QStringList{u"list"_s, u"--category"_s, u"none"_s};
    QTest::newRow("no items listed in json")
        << QStringList{u"list"_s, u"--category"_s, u"none"_s, u"--json"_s};
  }
  void listFromTheFileAnswersAsTheProgram() {
    QFETCH(QStringList, Arguments);
    for (int I = 0; I < 3000; ++I) {
      auto* Item = new TToDoItem;
      Item->Description = u"Item \u00E9 %1 \"q\""_s.arg(I);
      Item->Category = I % 3 ? u"Work"_s : u"Home"_s;
      Item->Show = I % 5 != 0;
      Item->Highlight = I % 7 == 0;
      Item->Created = Today - I;
      Item->Deadline = I % 2 ? Today + I : -1;
      ToDoList->Add(Item);
    }
    ToDoList->Save();
    const TListCommand Command = std::get<TListCommand>(ParseListCommand(Arguments, Today));
    QByteArray Printed;
    int Pieces = 0;
    const TCommandAnswer Answer =
        ListFileItems(Command, ToDoList->FileName(), [&](QByteArrayView Piece) {
          Printed += Piece;
          ++Pieces;
        });
    QCOMPARE(Answer.Status, int(TCommandAnswer::Done));
    // The file keeps each item's id, so both name the items alike.
    QCOMPARE(QString::fromUtf8(Printed), ApplyListCommand(Command).Answer.Output);
    QVERIFY(Pieces > (Command.Category ? 0 : 1));
  }

  // A list file the user cannot read is no empty list: "list" says so, and prints nothing.
  void listOfAnUnreadableFileIsRefused() {
    ToDoList->Add(new TToDoItem{u"kept"_s, {}, true, false, Today, -1, -1});
    ToDoList->Save();
    QVERIFY(QFile::setPermissions(ToDoList->FileName(), QFile::WriteOwner));
    const TUnprivileged AsUser(QStringList{m_Data->path(), ToDoList->FileName()});
    const TListCommand Command =
        std::get<TListCommand>(ParseListCommand({u"list"_s, u"--json"_s}, Today));
    QByteArray Printed;
    const TCommandAnswer Answer = ListFileItems(
        Command, ToDoList->FileName(), [&Printed](QByteArrayView Piece) { Printed += Piece; });
    QCOMPARE(Answer.Status, int(TCommandAnswer::Refused));
    QVERIFY2(Answer.Error.startsWith(ToDoList->FileName() + u" could not be read: "_s),
             qPrintable(Answer.Error));
    QCOMPARE(Printed, QByteArray());
  }

  // A new item goes where the Manage window's Add puts it, dated today; a category is taken in
  // the letter case the settings list it, and a new one joins them.
  void addFollowsTheSettings_data() {
    QTest::addColumn<bool>("AddToFront");
    QTest::addColumn<QString>("Category");
    QTest::addColumn<QStringList>("Categories");
    QTest::newRow("at the end, known category")
        << false << QStringLiteral("home") << QStringList{QStringLiteral("Home")};
    QTest::newRow("in front, new category")
        << true << QStringLiteral(" Work ")
        << QStringList{QStringLiteral("Home"), QStringLiteral("Work")};
    QTest::newRow("no category") << false << QStringLiteral("(none)")
                                 << QStringList{QStringLiteral("Home")};
  }
  void addFollowsTheSettings() {
    QFETCH(bool, AddToFront);
    QFETCH(QString, Category);
    QFETCH(QStringList, Categories);
    Settings->SetAddToFront(AddToFront);
    Settings->SetCategories({QStringLiteral("Home")});
    ToDoList->Add(new TToDoItem{QStringLiteral("old"), {}, true, false, 1, -1, -1});
    const TCommandAnswer Answer = m_Main->RunCommand(
        {QStringLiteral("add"), QStringLiteral("--category"), Category, QStringLiteral("new")});
    QCOMPARE(Answer.Status, 0);
    const int Index = AddToFront ? 0 : 1;
    QCOMPARE(ToDoList->Count(), 2);
    const TToDoItem& Item = *ToDoList->Item(Index);
    QCOMPARE(Item.Description, QStringLiteral("new"));
    QCOMPARE(Item.Category,
             Category == QStringLiteral("(none)") ? QString() : Categories.constLast());
    QCOMPARE(Item.Created, Today);
    QCOMPARE(Item.Deadline, -1);
    QVERIFY(Item.Show);
    QVERIFY(Answer.Output.startsWith(QStringLiteral("Added: %1. new").arg(Index + 1)));
    QCOMPARE(Settings->Categories(), Categories);
    QVERIFY(
        FileText(ToDoList->FileName()).contains(QByteArray::number(Index) + ".Description=new"));
  }

  // An open Manage window shows each change at once, and the desktop is composed after it.
  void theOpenManageWindowFollows() {
    QCOMPARE(m_Main->RunCommand({QStringLiteral("show")}).Status, 0);
    auto* Form = FindOpenForm<TFrmToDo>();
    QVERIFY(Form);
    QVERIFY(QTest::qWaitForWindowExposed(Form));
    const qsizetype Installs = m_Desktop->Installs.size();
    QCOMPARE(m_Main->RunCommand({QStringLiteral("add"), QStringLiteral("first")}).Status, 0);
    QCOMPARE(m_Main->RunCommand({QStringLiteral("add"), QStringLiteral("second")}).Status, 0);
    QCOMPARE(Form->LVModel->rowCount(), 2);
    // One composition for the burst.
    QTRY_COMPARE(m_Desktop->Installs.size(), Installs + 1);
    Form->LV->selectAll();
    QCOMPARE(m_Main->RunCommand({QStringLiteral("remove"), QStringLiteral("2")}).Status, 0);
    QCOMPARE(Form->LVModel->rowCount(), 1);
    QVERIFY(Form->LV->selectionModel()->selectedRows().isEmpty());
    QCOMPARE(m_Main->RunCommand({QStringLiteral("done"), QStringLiteral("1")}).Status, 0);
    QVERIFY(!ToDoList->Item(0)->Show);
    Form->close();
  }

  void aNumberPastTheEndIsRefused_data() {
    QTest::addColumn<QString>("Command");
    for (const char* Command : {"done", "undone", "remove"})
      QTest::newRow(Command) << QString::fromLatin1(Command);
  }

  // The items count from 1 to the list's length; the one after the last names no item.
  void aNumberPastTheEndIsRefused() {
    QFETCH(QString, Command);
    ToDoList->Add(new TToDoItem{u"only"_s, {}, true, false, 1, -1, -1});
    const TCommandAnswer Answer = m_Main->RunCommand({Command, u"2"_s});
    QCOMPARE(Answer.Status, int(TCommandAnswer::Refused));
    QCOMPARE(Answer.Error.trimmed(), u"There is no item 2: the list holds 1 items."_s);
    QCOMPARE(ToDoList->Count(), 1);
    QVERIFY(ToDoList->Item(0)->Show);
  }

  // An item named by its id or a unique start of it, however the list moved around it; an id
  // that names no item or more than one changes nothing.
  void itemsAreNamedByTheirIds_data() {
    QTest::addColumn<QStringList>("Words");
    QTest::addColumn<int>("Status");
    QTest::addColumn<QString>("Done");  // the item done, if any
    QTest::newRow("whole id") << QStringList{u"aaaaaaaa-2222-4000-8000-000000000000"_s} << 0
                              << u"second"_s;
    QTest::newRow("unique start") << QStringList{u"aaaaaaaa-2"_s} << 0 << u"second"_s;
    QTest::newRow("in other letter case") << QStringList{u"AAAAAAAA-1"_s} << 0 << u"first"_s;
    QTest::newRow("ambiguous start") << QStringList{u"aaaaaaaa"_s} << 1 << QString();
    QTest::newRow("unknown id") << QStringList{u"cccccccc"_s} << 1 << QString();
    QTest::newRow("too short a start") << QStringList{u"aaaa"_s} << 2 << QString();
    QTest::newRow("digits taken for an id")
        << QStringList{u"--id"_s, u"12345678"_s} << 0 << u"third"_s;
    QTest::newRow("digits alone are a number") << QStringList{u"12345678"_s} << 1 << QString();
  }
  void itemsAreNamedByTheirIds() {
    QFETCH(QStringList, Words);
    for (const auto& [Text, Uid] :
         {std::pair{u"first"_s, u"aaaaaaaa-1111-4000-8000-000000000000"_s},
          std::pair{u"second"_s, u"aaaaaaaa-2222-4000-8000-000000000000"_s},
          std::pair{u"third"_s, u"12345678-3333-4000-8000-000000000000"_s}}) {
      auto* Item = new TToDoItem{Text, {}, true, false, 1, -1, -1};
      Item->Uid = Uid;
      ToDoList->Add(Item);
    }
    // The ids hold over a sort and an item put in before them.
    ToDoList->Exchange(0, 1);
    ToDoList->Insert(0, new TToDoItem{u"new"_s, {}, true, false, 1, -1, -1});
    ToDoList->Save();
    const QByteArray Before = FileText(ToDoList->FileName());
    const TCommandAnswer Answer = m_Main->RunCommand(QStringList{u"done"_s} + Words);
    QTEST(int(Answer.Status), "Status");
    QFETCH(QString, Done);
    QStringList Hidden;
    for (int Index = 0; Index < ToDoList->Count(); ++Index)
      if (!ToDoList->Item(Index)->Show)
        Hidden << ToDoList->Item(Index)->Description;
    QCOMPARE(Hidden, Done.isEmpty() ? QStringList() : QStringList{Done});
    if (Done.isEmpty())
      QCOMPARE(FileText(ToDoList->FileName()), Before);
  }

  // A list file that cannot be written makes the command a refused one, with the reason.
  void aFailedSaveIsReported() {
    QVERIFY(QDir().mkpath(ToDoList->FileName()));  // a folder where the file should be
    const TCommandAnswer Answer =
        m_Main->RunCommand({QStringLiteral("add"), QStringLiteral("lost?")});
    QCOMPARE(Answer.Status, 1);
    QVERIFY2(Answer.Error.contains(QStringLiteral("Unable to write")), qPrintable(Answer.Error));
  }

  // A command whose save fails answers with the failure alone, no success, and leaves the list
  // and the categories as they were: given again once the disk has room, it does its work once.
  void aFailedSaveChangesNothing_data() {
    QTest::addColumn<QStringList>("Arguments");
    QTest::addColumn<bool>("DiskFull");  // else a folder stands where the file should be
    const QList<QStringList> Commands{{u"add"_s, u"--category"_s, u"Work"_s, u"new"_s},
                                      {u"add"_s, u"--json"_s, u"new"_s},
                                      {u"remove"_s, u"1"_s},
                                      {u"done"_s, u"1"_s},
                                      {u"undone"_s, u"--json"_s, u"2"_s}};
    for (const QStringList& Arguments : Commands) {
      QTest::addRow("%s, full disk", qPrintable(Arguments.join(u' '))) << Arguments << true;
      QTest::addRow("%s, folder in the way", qPrintable(Arguments.join(u' ')))
          << Arguments << false;
    }
  }
  void aFailedSaveChangesNothing() {
    QFETCH(QStringList, Arguments);
    QFETCH(bool, DiskFull);
    Settings->SetCategories({u"Home"_s});
    ToDoList->Add(new TToDoItem{u"first"_s, u"Home"_s, true, false, 1, -1, -1});
    ToDoList->Add(new TToDoItem{u"second"_s, {}, false, false, 2, -1, -1});
    const auto Items = [] {
      QList<TToDoItem> Copies;
      for (int Index = 0; Index < ToDoList->Count(); ++Index)
        Copies << *ToDoList->Item(Index);
      return Copies;
    };
    const QList<TToDoItem> Before = Items();
    if (DiskFull)
      ToDoList->Save();
    else
      QVERIFY(QDir().mkpath(ToDoList->FileName()));
    const QByteArray Stored = FileText(ToDoList->FileName());
    {
      // No list file fits: not even its first line.
      std::optional<TFileSizeLimit> Full;
      if (DiskFull)
        QVERIFY(Full.emplace(16).Active());
      const TCommandAnswer Answer = m_Main->RunCommand(Arguments);
      QCOMPARE(Answer.Status, int(TCommandAnswer::Refused));
      QCOMPARE(Answer.Output, QString());
      QVERIFY2(Answer.Error.startsWith(u"Unable to write to "_s), qPrintable(Answer.Error));
    }
    QCOMPARE(Items(), Before);
    QCOMPARE(Settings->Categories(), QStringList{u"Home"_s});
    QCOMPARE(FileText(ToDoList->FileName()), Stored);
    QCOMPARE(m_Desktop->Installs.size(), 0);
    if (!DiskFull)
      QVERIFY(QDir(ToDoList->FileName()).removeRecursively());
    const TCommandAnswer Again = m_Main->RunCommand(Arguments);
    QCOMPARE(Again.Status, int(TCommandAnswer::Done));
    QVERIFY(!Again.Output.isEmpty());
    QCOMPARE(ToDoList->Count(), Before.size() + (Arguments.constFirst() == u"add"_s) -
                                    (Arguments.constFirst() == u"remove"_s));
  }

  // A new item's description and category are taken only as long as list.cfg keeps them, so
  // that the next start shows what was stored: counted in characters, a longer one is a usage
  // error that says so and changes nothing.
  void textsTheListCannotKeepAreRefused_data() {
    QTest::addColumn<QString>("Description");
    QTest::addColumn<QString>("Category");
    QTest::addColumn<QString>("Refusal");  // empty: taken
    const QString Longest(2047, u'd');
    const QString Emoji = u"\U0001F600"_s;
    QTest::newRow("longest description") << Longest << QString() << QString();
    QTest::newRow("longest of pairs") << Emoji.repeated(2047) << QString() << QString();
    QTest::newRow("longest category") << u"x"_s << Longest << QString();
    QTest::newRow("description one longer")
        << Longest + u'd' << QString()
        << u"The description holds 2048 characters; the list keeps at most 2047.\n"_s;
    QTest::newRow("pairs one longer")
        << Emoji.repeated(2048) << QString()
        << u"The description holds 2048 characters; the list keeps at most 2047.\n"_s;
    QTest::newRow("ten megabytes")
        << QString(10 << 20, u'd') << QString()
        << u"The description holds 10485760 characters; the list keeps at most 2047.\n"_s;
    QTest::newRow("category of 5000")
        << u"x"_s << QString(5000, u'c')
        << u"The category holds 5000 characters; the list keeps at most 2047.\n"_s;
  }
  void textsTheListCannotKeepAreRefused() {
    QFETCH(QString, Description);
    QFETCH(QString, Category);
    QFETCH(QString, Refusal);
    QStringList Arguments{u"add"_s, Description};
    if (!Category.isEmpty())
      Arguments << u"--category"_s << Category;
    const TCommandAnswer Answer = m_Main->RunCommand(Arguments);
    if (!Refusal.isEmpty()) {
      QCOMPARE(Answer.Status, int(TCommandAnswer::UsageError));
      QCOMPARE(Answer.Output, QString());
      QCOMPARE(Answer.Error, Refusal + u"Try \"tasklume add --help\".\n"_s);
      QCOMPARE(ToDoList->Count(), 0);
      QVERIFY(Settings->Categories().isEmpty());
      QVERIFY(!QFile::exists(ToDoList->FileName()));
      return;
    }
    QCOMPARE(Answer.Status, int(TCommandAnswer::Done));
    TToDoList Loaded(ToDoList->FileName());
    Loaded.Load();
    QCOMPARE(Loaded.Count(), 1);
    QCOMPARE(Loaded.Item(0)->Description, Description);
    QCOMPARE(Loaded.Item(0)->Category, Category);
    Loaded.ClearItems();
  }

  // While a dialog is up it may hold an item: changes are refused, and reading goes on.
  void anOpenDialogHoldsChangesBack() {
    ToDoList->Add(new TToDoItem{QStringLiteral("held"), {}, true, false, 1, -1, -1});
    TCommandAnswer Removed;
    TCommandAnswer Listed;
    WhenModalShows([&](QWidget* Modal) {
      Removed = m_Main->RunCommand({QStringLiteral("remove"), QStringLiteral("1")});
      Listed = m_Main->RunCommand({QStringLiteral("list")});
      static_cast<QDialog*>(Modal)->reject();
    });
    QDialog Dialog;
    Dialog.exec();
    QCOMPARE(Removed.Status, 1);
    QVERIFY(!Removed.Error.isEmpty());
    QCOMPARE(Listed.Output, QStringLiteral("1. held\n"));
    QCOMPARE(ToDoList->Count(), 1);
  }

private:
  QTemporaryDir m_Home;
  std::unique_ptr<QTemporaryDir> m_Data;
  TWindowsValuesDesktop* m_Desktop = nullptr;
  std::unique_ptr<TFrmMain> m_Main;
};

TASKLUME_PROGRAM_TEST_MAIN(TestListCommands)
#include "tst_list_commands.moc"
