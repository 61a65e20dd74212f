#include "common/ListCommands.h"

#include <QCommandLineParser>
#include <QLatin1StringView>
#include <array>
#include <limits>
#include <memory>

#include "common/Common.h"

namespace {

using TKind = TListCommand::TKind;

struct TCommandInfo {
  TKind Kind;
  QLatin1StringView Name;
  QLatin1StringView Description;
  QLatin1StringView Argument;  // the positional argument after the name, if any
  QLatin1StringView ArgumentDescription;
};

const std::array<TCommandInfo, 6> Commands{{
    {TKind::Add, QLatin1StringView("add"), QLatin1StringView("Adds an item to the list."),
     QLatin1StringView("TEXT"), QLatin1StringView("The item's description.")},
    {TKind::List,
     QLatin1StringView("list"),
     QLatin1StringView("Lists the items with their numbers."),
     {},
     {}},
    {TKind::Done, QLatin1StringView("done"),
     QLatin1StringView("Marks item N done: it no longer shows on the desktop."),
     QLatin1StringView("N"), QLatin1StringView("The item's number, as list prints it.")},
    {TKind::Undone, QLatin1StringView("undone"),
     QLatin1StringView("Marks item N not done: it shows on the desktop again."),
     QLatin1StringView("N"), QLatin1StringView("The item's number, as list prints it.")},
    {TKind::Remove, QLatin1StringView("remove"), QLatin1StringView("Removes item N from the list."),
     QLatin1StringView("N"), QLatin1StringView("The item's number, as list prints it.")},
    {TKind::Show,
     QLatin1StringView("show"),
     QLatin1StringView("Opens the Manage To-Do List window."),
     {},
     {}},
}};

const TCommandInfo* FindCommand(const QString& Name) {
  for (const TCommandInfo& Info : Commands) {
    if (Info.Name == Name)
      return &Info;
  }
  return nullptr;
}

QString Line(const QString& Text) { return Text + QLatin1Char('\n'); }

TCommandAnswer UsageError(const QString& Text, const TCommandInfo& Info) {
  return {TCommandAnswer::UsageError,
          {},
          Line(Text) + Line(FormatText(QStringLiteral("Try \"tasklume %s --help\"."),
                                       {QString(Info.Name)}))};
}

TCommandAnswer Refusal(const QString& Text) { return {TCommandAnswer::Refused, {}, Line(Text)}; }

// Digits written straight into the text, in one piece: "list" writes a few numbers for each of
// many items.
void AppendDigits(QString& Text, quint32 Number, int MinimumDigits = 1) {
  char Digits[10];
  int First = int(sizeof Digits);
  do {
    Digits[--First] = char('0' + Number % 10);
    Number /= 10;
  } while (Number > 0 || int(sizeof Digits) - First < MinimumDigits);
  Text += QLatin1StringView(Digits + First, qsizetype(sizeof Digits) - First);
}

// Day numbers above 0, written out without a date formatter.
void AppendIsoDate(QString& Text, qint32 Day) {
  int Year = 0;
  int Month = 0;
  int DayOfMonth = 0;
  DayZero.addDays(Day).getDate(&Year, &Month, &DayOfMonth);
  AppendDigits(Text, quint32(Year), 4);
  const char Rest[6] = {'-', char('0' + Month / 10),      char('0' + Month % 10),
                        '-', char('0' + DayOfMonth / 10), char('0' + DayOfMonth % 10)};
  Text += QLatin1StringView(Rest, 6);
}

// A character JSON strings must not hold as it is, escaped.
void AppendJsonEscape(QString& Text, char16_t C) {
  switch (C) {
    case u'"':
      Text += QLatin1StringView("\\\"");
      break;
    case u'\\':
      Text += QLatin1StringView("\\\\");
      break;
    case u'\b':
      Text += QLatin1StringView("\\b");
      break;
    case u'\f':
      Text += QLatin1StringView("\\f");
      break;
    case u'\n':
      Text += QLatin1StringView("\\n");
      break;
    case u'\r':
      Text += QLatin1StringView("\\r");
      break;
    case u'\t':
      Text += QLatin1StringView("\\t");
      break;
    default:
      Text += QLatin1StringView("\\u00");
      Text += QLatin1Char("0123456789abcdef"[C >> 4]);
      Text += QLatin1Char("0123456789abcdef"[C & 0xF]);
  }
}

// JSON written straight into the text: a list of many items in QJsonObjects costs many times
// more. Strings keep their characters but for the quotation mark, the backslash and the
// control characters, which are escaped; the runs between them go in whole.
void AppendJsonString(QString& Text, QStringView Value) {
  Text += QLatin1Char('"');
  qsizetype RunStart = 0;
  for (qsizetype I = 0; I < Value.size(); ++I) {
    const char16_t C = Value[I].unicode();
    if (C >= 0x20 && C != u'"' && C != u'\\')
      continue;
    Text += Value.sliced(RunStart, I - RunStart);
    AppendJsonEscape(Text, C);
    RunStart = I + 1;
  }
  Text += Value.sliced(RunStart);
  Text += QLatin1Char('"');
}

void AppendJsonDate(QString& Text, qint32 Day) {
  if (Day <= 0) {
    Text += QLatin1StringView("null");
    return;
  }
  Text += QLatin1Char('"');
  AppendIsoDate(Text, Day);
  Text += QLatin1Char('"');
}

QLatin1StringView JsonBool(bool Value) {
  return Value ? QLatin1StringView("true") : QLatin1StringView("false");
}

// The item as one JSON object, its names in alphabetical order.
void AppendItemObject(QString& Text, const TToDoItem& Item, int Number) {
  Text += QLatin1StringView("{\"category\":");
  AppendJsonString(Text, Item.Category);
  Text += QLatin1StringView(",\"created\":");
  AppendJsonDate(Text, Item.Created);
  Text += QLatin1StringView(",\"deadline\":");
  AppendJsonDate(Text, Item.Deadline);
  Text += QLatin1StringView(",\"done\":");
  Text += JsonBool(!Item.Show);
  Text += QLatin1StringView(",\"edited\":");
  AppendJsonDate(Text, Item.Edited);
  Text += QLatin1StringView(",\"highlight\":");
  Text += JsonBool(Item.Highlight);
  Text += QLatin1StringView(",\"number\":");
  AppendDigits(Text, quint32(Number));
  Text += QLatin1StringView(",\"text\":");
  AppendJsonString(Text, Item.Description);
  Text += QLatin1Char('}');
}

// "3. [ ] Buy milk  (Home; due 2027-01-31; highlighted)": the box is ticked once done.
void AppendItemLine(QString& Text, const TToDoItem& Item, int Number) {
  AppendDigits(Text, quint32(Number));
  Text += Item.Show ? QLatin1StringView(". [ ] ") : QLatin1StringView(". [x] ");
  Text += Item.Description;
  QLatin1StringView Separator("  (");
  const auto StartExtra = [&Text, &Separator] {
    Text += Separator;
    Separator = QLatin1StringView("; ");
  };
  if (!Item.Category.isEmpty()) {
    StartExtra();
    Text += Item.Category;
  }
  if (Item.Deadline > 0) {
    StartExtra();
    Text += QLatin1StringView("due ");
    AppendIsoDate(Text, Item.Deadline);
  }
  if (Item.Highlight) {
    StartExtra();
    Text += QLatin1StringView("highlighted");
  }
  if (Separator != QLatin1StringView("  ("))
    Text += QLatin1Char(')');
  Text += QLatin1Char('\n');
}

TCommandAnswer ItemAnswer(const TListCommand& Command, int Index, const QString& What) {
  const TToDoItem& Item = *ToDoList->Item(Index);
  QString Text;
  if (Command.Json) {
    AppendItemObject(Text, Item, Index + 1);
    Text += QLatin1Char('\n');
  } else {
    Text = What;
    AppendItemLine(Text, Item, Index + 1);
  }
  return {TCommandAnswer::Done, Text, {}};
}

QString CategoryOf(const QString& Value) { return CategoryFromCaption(TrimText(Value)); }

// The text "list" answers with, made item by item: lines, or one JSON array. With a writer, the
// text goes to it piece by piece as it is made, so that a long list is never held whole.
class TListText {
public:
  TListText(const TListCommand& Command, const TListTextWriter& Write)
      : m_Json(Command.Json), m_Write(Write) {
    if (Command.Category)
      m_Category = CategoryOf(*Command.Category);
    if (m_Json)
      m_Text += QLatin1Char('[');
  }

  void Item(const TToDoItem& Item, int Number) {
    if (m_Category && Item.Category.compare(*m_Category, Qt::CaseInsensitive) != 0)
      return;
    if (!m_Json) {
      AppendItemLine(m_Text, Item, Number);
    } else {
      if (m_Listed)
        m_Text += QLatin1Char(',');
      AppendItemObject(m_Text, Item, Number);
    }
    m_Listed = true;
    if (m_Write && m_Text.size() >= PieceLength)
      WritePiece();
  }

  // What is left of the text once every item was given; empty when a writer took it all.
  QString Finish() {
    if (m_Json)
      m_Text += QLatin1StringView("]\n");
    if (m_Write)
      WritePiece();
    return std::move(m_Text);
  }

private:
  static constexpr qsizetype PieceLength = 32 << 10;

  void WritePiece() {
    m_Write(m_Text);
    m_Text.resize(0);  // keeps the room for the next piece
  }

  bool m_Json;
  TListTextWriter m_Write;
  std::optional<QString> m_Category;
  bool m_Listed = false;
  QString m_Text;
};

TCommandAnswer ListItems(const TListCommand& Command) {
  TListText Text(Command, {});
  for (int Index = 0; Index < ToDoList->Count(); ++Index)
    Text.Item(*ToDoList->Item(Index), Index + 1);
  return {TCommandAnswer::Done, Text.Finish(), {}};
}

void SaveList(TListCommandResult& Result) {
  Result.ListChanged = true;
  try {
    ToDoList->Save();
  } catch (const std::exception& Failure) {
    Result.Answer.Status = TCommandAnswer::Refused;
    Result.Answer.Error += Line(QString::fromUtf8(Failure.what()));
  }
}

TListCommandResult AddItem(const TListCommand& Command) {
  TListCommandResult Result;
  auto Item = std::make_unique<TToDoItem>();
  Item->Description = Command.Text;
  if (Command.Category) {
    const QString Category = CategoryOf(*Command.Category);
    if (!Category.isEmpty()) {
      const int Before = int(Settings->Categories().size());
      Item->Category = JoinCategory(Category);
      Result.CategoriesChanged = Settings->Categories().size() != Before;
    }
  }
  Item->Created = LastDay;
  Item->Deadline = Command.Deadline;
  Item->Highlight = Command.Highlight;
  const int Index = Settings->AddToFront() ? 0 : ToDoList->Count();
  ToDoList->Insert(Index, Item.release());
  SaveList(Result);
  Result.Answer.Output = ItemAnswer(Command, Index, QStringLiteral("Added: ")).Output;
  return Result;
}

TListCommandResult ChangeItem(const TListCommand& Command) {
  const int Index = Command.Number - 1;
  if (Index >= ToDoList->Count())
    return {Refusal(FormatText(QStringLiteral("There is no item %d: the list holds %d items."),
                               {Command.Number, ToDoList->Count()})),
            false, false};
  TListCommandResult Result;
  if (Command.Kind == TKind::Remove) {
    // The answer names the item while it is still there.
    Result.Answer = ItemAnswer(Command, Index, QStringLiteral("Removed: "));
    ToDoList->DeleteItem(Index);
  } else {
    ToDoList->Item(Index)->Show = Command.Kind == TKind::Undone;
    Result.Answer = ItemAnswer(Command, Index, QString());
  }
  SaveList(Result);
  return Result;
}

void AddOptions(QCommandLineParser& Parser, const TCommandInfo& Info) {
  if (Info.Kind == TKind::Add || Info.Kind == TKind::List)
    Parser.addOption({QStringLiteral("category"),
                      Info.Kind == TKind::Add
                          ? QStringLiteral("The item's category; a new one joins the list "
                                           "of categories.")
                          : QStringLiteral("Only the items of this category (\"(none)\": "
                                           "those of none)."),
                      QStringLiteral("NAME")});
  if (Info.Kind == TKind::Add) {
    Parser.addOption(
        {QStringLiteral("deadline"),
         QStringLiteral("The item's deadline: 2027-01-31, today, tomorrow or +N days."),
         QStringLiteral("DATE")});
    Parser.addOption({QStringLiteral("highlight"), QStringLiteral("Always highlight the item.")});
  }
  if (Info.Kind != TKind::Show)
    Parser.addOption({QStringLiteral("json"), QStringLiteral("Answer in JSON.")});
}

std::variant<TListCommand, TCommandAnswer> CommandOf(const QCommandLineParser& Parser,
                                                     const TCommandInfo& Info, qint32 Today) {
  TListCommand Command;
  Command.Kind = Info.Kind;
  const QStringList Words = Parser.positionalArguments().mid(1);
  if (Info.Kind == TKind::Add) {
    Command.Text = TrimText(Words.join(QLatin1Char(' ')));
    if (Command.Text.isEmpty())
      return UsageError(QStringLiteral("Give the item's description."), Info);
    if (Parser.isSet(QStringLiteral("deadline"))) {
      const QString Date = Parser.value(QStringLiteral("deadline"));
      const std::optional<qint32> Deadline = ParseDeadline(Date, Today);
      if (!Deadline)
        return UsageError(
            FormatText(QStringLiteral("\"%s\" is no date: give 2027-01-31, today, tomorrow or +N."),
                       {Date}),
            Info);
      Command.Deadline = *Deadline;
    }
    Command.Highlight = Parser.isSet(QStringLiteral("highlight"));
  } else if (!Info.Argument.isEmpty()) {
    bool IsNumber = false;
    Command.Number = Words.size() == 1 ? Words.constFirst().toInt(&IsNumber) : 0;
    if (!IsNumber || Command.Number < 1)
      return UsageError(QStringLiteral("Give one item number, as list prints it."), Info);
  } else if (!Words.isEmpty()) {
    return UsageError(
        FormatText(QStringLiteral("Unexpected argument \"%s\"."), {Words.constFirst()}), Info);
  }
  if (Info.Kind == TKind::Add || Info.Kind == TKind::List) {
    if (Parser.isSet(QStringLiteral("category")))
      Command.Category = Parser.value(QStringLiteral("category"));
  }
  Command.Json = Info.Kind != TKind::Show && Parser.isSet(QStringLiteral("json"));
  return Command;
}

}  // namespace

bool IsListCommandName(const QString& Word) { return FindCommand(Word) != nullptr; }

std::optional<qint32> ParseDeadline(const QString& Text, qint32 Today) {
  const QString Word = Text.trimmed().toLower();
  qint64 Day = -1;
  if (Word == QLatin1String("today")) {
    Day = Today;
  } else if (Word == QLatin1String("tomorrow")) {
    Day = qint64(Today) + 1;
  } else if (Word.startsWith(QLatin1Char('+'))) {
    bool IsNumber = false;
    const qint64 Days = Word.mid(1).toLongLong(&IsNumber);
    if (IsNumber && Word.at(1).isDigit())
      Day = qint64(Today) + Days;
  } else if (const QDate Date = QDate::fromString(Word, Qt::ISODate); Date.isValid()) {
    Day = DayZero.daysTo(Date);
  }
  // A deadline counts only above day 0, and a day number is 32 bits wide.
  if (Day <= 0 || Day > std::numeric_limits<qint32>::max())
    return std::nullopt;
  return qint32(Day);
}

std::variant<TListCommand, TCommandAnswer> ParseListCommand(const QStringList& Arguments,
                                                            qint32 Today) {
  const TCommandInfo* Info = Arguments.isEmpty() ? nullptr : FindCommand(Arguments.constFirst());
  if (!Info) {
    return TCommandAnswer{
        TCommandAnswer::UsageError,
        {},
        Line(FormatText(QStringLiteral("Unknown command \"%s\"; try \"tasklume --help\"."),
                        {Arguments.value(0)}))};
  }
  QCommandLineParser Parser;
  Parser.setApplicationDescription(QString(Info->Description));
  Parser.addHelpOption();
  Parser.addPositionalArgument(QString(Info->Name), QString(Info->Description),
                               QString(Info->Name));
  if (!Info->Argument.isEmpty())
    Parser.addPositionalArgument(QString(Info->Argument), QString(Info->ArgumentDescription));
  AddOptions(Parser, *Info);
  if (!Parser.parse(QStringList{QStringLiteral("tasklume")} + Arguments))
    return UsageError(Parser.errorText(), *Info);
  if (Parser.isSet(QStringLiteral("help")))
    return TCommandAnswer{TCommandAnswer::Done, Parser.helpText(), {}};
  return CommandOf(Parser, *Info, Today);
}

bool ChangesData(const TListCommand& Command) {
  return Command.Kind != TKind::List && Command.Kind != TKind::Show;
}

TListCommandResult ApplyListCommand(const TListCommand& Command) {
  switch (Command.Kind) {
    case TKind::Add:
      return AddItem(Command);
    case TKind::List:
      return {ListItems(Command), false, false};
    case TKind::Done:
    case TKind::Undone:
    case TKind::Remove:
      return ChangeItem(Command);
    case TKind::Show:
      break;
  }
  return {};
}

TCommandAnswer ListFileItems(const TListCommand& Command, const QString& Path,
                             const TListTextWriter& Write) {
  TListText Text(Command, Write);
  int Number = 0;
  QString ReadError;
  TToDoList::ReadFileItems(
      Path, [&Text, &Number](std::unique_ptr<TToDoItem>& Item) { Text.Item(*Item, ++Number); },
      &ReadError);
  // What was not written yet stays unwritten: a list cut short must not look whole.
  if (!ReadError.isEmpty())
    return Refusal(FormatText(QStringLiteral("%s could not be read: %s."), {Path, ReadError}));
  Text.Finish();
  return {};
}
