#include "common/ListCommands.h"

#include <QCommandLineParser>
#include <QLatin1StringView>
#include <QStringEncoder>
#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "common/Globals.h"
#include "common/ListChange.h"
#include "common/Text.h"
#include "model/ProfileFile.h"

namespace {

using TKind = TListCommand::TKind;
using namespace std::string_view_literals;

struct TCommandInfo {
  TKind Kind;
  QLatin1StringView Name;
  QLatin1StringView Description;
  QLatin1StringView Argument;  // the positional argument after the name, if any
  QLatin1StringView ArgumentDescription;
};

// Fewer characters of an id would too often name more than one item.
constexpr int MinimumIdPrefix = 8;

constexpr QLatin1StringView ItemArgumentDescription(
    "The item's number, as list prints it, or its id as list --json prints it (its first 8 "
    "characters or more, while they name one item).");

const std::array<TCommandInfo, 7> Commands{{
    {TKind::Add, QLatin1StringView("add"), QLatin1StringView("Adds an item to the list."),
     QLatin1StringView("TEXT"), QLatin1StringView("The item's description.")},
    {TKind::List,
     QLatin1StringView("list"),
     QLatin1StringView("Lists the items with their numbers."),
     {},
     {}},
    {TKind::Done, QLatin1StringView("done"),
     QLatin1StringView("Marks item N (or ID) done: it no longer shows on the desktop."),
     QLatin1StringView("N|ID"), ItemArgumentDescription},
    {TKind::Undone, QLatin1StringView("undone"),
     QLatin1StringView("Marks item N (or ID) not done: it shows on the desktop again."),
     QLatin1StringView("N|ID"), ItemArgumentDescription},
    {TKind::Remove, QLatin1StringView("remove"),
     QLatin1StringView("Removes item N (or ID) from the list."), QLatin1StringView("N|ID"),
     ItemArgumentDescription},
    {TKind::Show,
     QLatin1StringView("show"),
     QLatin1StringView("Opens the Manage To-Do List window."),
     {},
     {}},
    {TKind::RestoreWallpaper,
     QLatin1StringView("restore-wallpaper"),
     QLatin1StringView("Gives the desktop your own wallpaper back, in your own mode, and hides "
                       "the list until you display it again."),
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

// The text "list" and the other commands answer with is made in UTF-8, as it is printed: made
// in UTF-16 and converted, a long list's answer took an eighth longer.
QString Utf8Text(const std::string& Text) {
  return QString::fromUtf8(Text.data(), qsizetype(Text.size()));
}

void AppendUtf8(std::string& Text, QStringView Value) {
  const size_t Start = Text.size();
  // Each text on its own: half a surrogate pair at its end is no character.
  QStringEncoder ToUtf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
  Text.resize(Start + size_t(ToUtf8.requiredSpace(Value.size())));
  Text.resize(size_t(ToUtf8.appendToBuffer(Text.data() + Start, Value) - Text.data()));
}

// Digits written straight into the text, in one piece: "list" writes a few numbers for each of
// many items.
void AppendDigits(std::string& Text, quint32 Number, int MinimumDigits = 1) {
  char Digits[10];
  int First = int(sizeof Digits);
  do {
    Digits[--First] = char('0' + Number % 10);
    Number /= 10;
  } while (Number > 0 || int(sizeof Digits) - First < MinimumDigits);
  Text.append(Digits + First, sizeof Digits - size_t(First));
}

// Day numbers above 0, written out without a date formatter: "list" writes a date for many
// items, and QDate's conversion cost a tenth of a long list's answer. The Gregorian calendar
// repeats every 400 years, 146,097 days; its years are counted from March, so that the leap day
// ends them.
void AppendIsoDate(std::string& Text, qint32 Day) {
  // 32 bits without sign hold every day number from there.
  constexpr quint32 DaysFromMarch0000ToDayZero = 693899;  // to 1899-12-30
  const quint32 Days = quint32(Day) + DaysFromMarch0000ToDayZero;
  const quint32 Era = Days / 146097;
  const quint32 DayOfEra = Days % 146097;
  const quint32 YearOfEra =
      (DayOfEra - DayOfEra / 1460 + DayOfEra / 36524 - DayOfEra / 146096) / 365;
  const quint32 DayOfYear = DayOfEra - (365 * YearOfEra + YearOfEra / 4 - YearOfEra / 100);
  const quint32 MonthFromMarch = (5 * DayOfYear + 2) / 153;
  const quint32 DayOfMonth = DayOfYear - (153 * MonthFromMarch + 2) / 5 + 1;
  const quint32 Month = MonthFromMarch < 10 ? MonthFromMarch + 3 : MonthFromMarch - 9;
  const quint32 Year = Era * 400 + YearOfEra + (Month <= 2);
  AppendDigits(Text, Year, 4);
  const char Rest[6] = {'-', char('0' + Month / 10),      char('0' + Month % 10),
                        '-', char('0' + DayOfMonth / 10), char('0' + DayOfMonth % 10)};
  Text.append(Rest, sizeof Rest);
}

// A character JSON strings must not hold as it is, escaped: by its letter where JSON names one.
void AppendJsonEscape(std::string& Text, char16_t C) {
  constexpr std::string_view Named = "\"\\\b\f\n\r\t";
  constexpr std::string_view Letters = "\"\\bfnrt";
  if (const size_t At = Named.find(char(C)); At != std::string_view::npos) {
    Text += '\\';
    Text += Letters[At];
    return;
  }
  Text += "\\u00"sv;
  Text += "0123456789abcdef"[C >> 4];
  Text += "0123456789abcdef"[C & 0xF];
}

// Value in UTF-8, the characters that Escaped picks written by Escape; the runs between them go
// in whole.
template <class TPick, class TEscape>
void AppendEscaped(std::string& Text, QStringView Value, TPick Escaped, TEscape Escape) {
  qsizetype RunStart = 0;
  for (qsizetype I = 0; I < Value.size(); ++I) {
    const char16_t C = Value[I].unicode();
    if (!Escaped(C))
      continue;
    AppendUtf8(Text, Value.sliced(RunStart, I - RunStart));
    Escape(Text, C);
    RunStart = I + 1;
  }
  AppendUtf8(Text, Value.sliced(RunStart));
}

// JSON written straight into the text: a list of many items in QJsonObjects costs many times
// more. Strings keep their characters but for the quotation mark, the backslash and the
// control characters, which are escaped.
void AppendJsonString(std::string& Text, QStringView Value) {
  Text += '"';
  AppendEscaped(
      Text, Value, [](char16_t C) { return C < 0x20 || C == u'"' || C == u'\\'; },
      AppendJsonEscape);
  Text += '"';
}

// The characters that a terminal takes as commands rather than shows: the C0 controls, DEL and
// the C1 controls (U+009B begins a control sequence as ESC [ does).
bool IsTerminalControl(char16_t C) { return C < 0x20 || (C >= 0x7F && C <= 0x9F); }

// A terminal control written as ls writes it: a C escape where C names one, else the octal
// escapes of its UTF-8 bytes ("\033", "\302\233").
void AppendTerminalEscape(std::string& Text, char16_t C) {
  constexpr std::string_view Named("\a\b\t\n\v\f\r");
  constexpr std::string_view Letters = "abtnvfr";
  if (const size_t At = C < 0x20 ? Named.find(char(C)) : std::string_view::npos;
      At != std::string_view::npos) {
    Text += '\\';
    Text += Letters[At];
    return;
  }
  const auto AppendOctal = [&Text](unsigned Byte) {
    const char Escape[4] = {'\\', char('0' + (Byte >> 6)), char('0' + ((Byte >> 3) & 7)),
                            char('0' + (Byte & 7))};
    Text.append(Escape, sizeof Escape);
  };
  if (C >= 0x80)
    AppendOctal(0xC0 | (C >> 6));
  AppendOctal(C < 0x80 ? C : 0x80 | (C & 0x3F));
}

// Text for people, printed on their terminal: a description that came from another program
// must not drive it.
void AppendShownText(std::string& Text, QStringView Value) {
  AppendEscaped(Text, Value, IsTerminalControl, AppendTerminalEscape);
}

void AppendJsonDate(std::string& Text, qint32 Day) {
  if (Day <= 0) {
    Text += "null"sv;
    return;
  }
  Text += '"';
  AppendIsoDate(Text, Day);
  Text += '"';
}

std::string_view JsonBool(bool Value) { return Value ? "true"sv : "false"sv; }

// The item as one JSON object, its names in alphabetical order.
void AppendItemObject(std::string& Text, const TToDoItem& Item, int Number) {
  Text += "{\"category\":"sv;
  AppendJsonString(Text, Item.Category);
  Text += ",\"created\":"sv;
  AppendJsonDate(Text, Item.Created);
  Text += ",\"deadline\":"sv;
  AppendJsonDate(Text, Item.Deadline);
  Text += ",\"done\":"sv;
  Text += JsonBool(!Item.Show);
  Text += ",\"edited\":"sv;
  AppendJsonDate(Text, Item.Edited);
  Text += ",\"highlight\":"sv;
  Text += JsonBool(Item.Highlight);
  Text += ",\"id\":"sv;
  if (Item.Uid.isEmpty())
    Text += "null"sv;
  else
    AppendJsonString(Text, Item.Uid);
  Text += ",\"number\":"sv;
  AppendDigits(Text, quint32(Number));
  Text += ",\"text\":"sv;
  AppendJsonString(Text, Item.Description);
  Text += '}';
}

// "3. Buy milk  (Home; due 2027-01-31; highlighted)", "4. Call Bob  (done)": a word rather than a
// box, whose tick would mean done here and shown on the desktop in the Manage window.
void AppendItemLine(std::string& Text, const TToDoItem& Item, int Number) {
  AppendDigits(Text, quint32(Number));
  Text += ". "sv;
  AppendShownText(Text, Item.Description);
  std::string_view Separator("  (");
  const auto StartExtra = [&Text, &Separator] {
    Text += Separator;
    Separator = "; "sv;
  };
  if (!Item.Show) {
    StartExtra();
    Text += "done"sv;
  }
  if (!Item.Category.isEmpty()) {
    StartExtra();
    AppendShownText(Text, Item.Category);
  }
  if (Item.Deadline > 0) {
    StartExtra();
    Text += "due "sv;
    AppendIsoDate(Text, Item.Deadline);
  }
  if (Item.Highlight) {
    StartExtra();
    Text += "highlighted"sv;
  }
  if (Separator != "  ("sv)
    Text += ')';
  Text += '\n';
}

TCommandAnswer ItemAnswer(const TListCommand& Command, int Index, const QString& What) {
  const TToDoItem& Item = *ToDoList->Item(Index);
  std::string Text;
  if (Command.Json) {
    AppendItemObject(Text, Item, Index + 1);
    Text += '\n';
    return {TCommandAnswer::Done, Utf8Text(Text), {}};
  }
  AppendItemLine(Text, Item, Index + 1);
  return {TCommandAnswer::Done, What + Utf8Text(Text), {}};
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
      m_Text += '[';
  }

  void Item(const TToDoItem& Item, int Number) {
    if (m_Category && Item.Category.compare(*m_Category, Qt::CaseInsensitive) != 0)
      return;
    if (!m_Json) {
      AppendItemLine(m_Text, Item, Number);
    } else {
      if (m_Listed)
        m_Text += ',';
      AppendItemObject(m_Text, Item, Number);
    }
    m_Listed = true;
    if (m_Write && m_Text.size() >= PieceLength)
      WritePiece();
  }

  // What is left of the text once every item was given; empty when a writer took it all.
  std::string Finish() {
    if (m_Json)
      m_Text += "]\n"sv;
    if (m_Write)
      WritePiece();
    return std::move(m_Text);
  }

private:
  static constexpr size_t PieceLength = 32 << 10;

  void WritePiece() {
    m_Write(QByteArrayView(m_Text.data(), qsizetype(m_Text.size())));
    m_Text.clear();  // keeps the room for the next piece
  }

  bool m_Json;
  TListTextWriter m_Write;
  std::optional<QString> m_Category;
  bool m_Listed = false;
  std::string m_Text;
};

TCommandAnswer ListItems(const TListCommand& Command) {
  TListText Text(Command, {});
  for (int Index = 0; Index < ToDoList->Count(); ++Index)
    Text.Item(*ToDoList->Item(Index), Index + 1);
  return {TCommandAnswer::Done, Utf8Text(Text.Finish()), {}};
}

// The failure's text when Save throws, none when it did its work.
std::optional<QString> FailureOf(const std::function<void()>& Save) {
  try {
    Save();
  } catch (const std::exception& Failure) {
    return QString::fromUtf8(Failure.what());
  }
  return std::nullopt;
}

// Makes Change and saves the list (SaveListChange), which takes another program's version in
// first. A save that fails takes the change back with Undo: a failed command leaves the list as
// it was, so that giving it again does it once, and it answers with the failure alone. True
// when the change was made and saved.
bool ChangeAndSave(TListCommandResult& Result, const std::function<bool()>& Change,
                   const std::function<void()>& Undo) {
  bool Made = false;
  if (const std::optional<QString> Failure = SaveListChangeOrUndo(Change, Undo, Made))
    Result.Answer = Refusal(*Failure);
  return Made;
}

TListCommandResult AddItem(const TListCommand& Command, TSettingsSave SettingsSave) {
  const QStringList CategoriesBefore = Settings->Categories();
  TToDoItem Item;
  Item.Description = Command.Text;
  if (Command.Category) {
    const QString Category = CategoryOf(*Command.Category);
    if (!Category.isEmpty())
      Item.Category = JoinCategory(Category);
  }
  const bool CategoriesChanged = Settings->Categories() != CategoriesBefore;
  const auto UndoCategories = [&CategoriesBefore] { Settings->SetCategories(CategoriesBefore); };
  if (CategoriesChanged && SettingsSave == TSettingsSave::BeforeTheList) {
    if (const std::optional<QString> Failure = FailureOf([] { Settings->Save(); })) {
      UndoCategories();
      return {Refusal(*Failure)};
    }
  }
  Item.Created = LastDay;
  Item.Deadline = Command.Deadline;
  Item.Highlight = Command.Highlight;
  TListCommandResult Result;
  int Index = 0;
  const bool Made = ChangeAndSave(
      Result,
      [&Item, &Index] {
        Index = Settings->AddToFront() ? 0 : ToDoList->Count();
        ToDoList->Insert(Index, new TToDoItem(Item));
        return true;
      },
      [&Index] { ToDoList->DeleteItem(Index); });
  if (Made)
    Result.Answer = ItemAnswer(Command, Index, QStringLiteral("Added: "));
  else
    UndoCategories();
  return Result;
}

// Where the item that Index named now is: there still, or elsewhere when another program's
// version of the list moved it; -1 when that version no longer holds it as it was.
int IndexOfNamed(const TToDoItem& Named, int Index) {
  if (Index < ToDoList->Count() && *ToDoList->Item(Index) == Named)
    return Index;
  for (int Other = 0; Other < ToDoList->Count(); ++Other) {
    if (*ToDoList->Item(Other) == Named)
      return Other;
  }
  return -1;
}

TListCommandResult ChangeItemAt(const TListCommand& Command, int Index) {
  TListCommandResult Result;
  const TToDoItem Named = *ToDoList->Item(Index);
  // What the change replaced, for taking it back when the save fails.
  int At = -1;
  std::unique_ptr<TToDoItem> Removed;
  bool ShownBefore = Named.Show;
  const bool Made = ChangeAndSave(
      Result,
      [&] {
        At = IndexOfNamed(Named, Index);
        if (At < 0)
          return false;
        if (Command.Kind == TKind::Remove) {
          // The answer names the item while it is still there.
          Result.Answer = ItemAnswer(Command, At, QStringLiteral("Removed: "));
          Removed.reset(ToDoList->Item(At));
          ToDoList->Delete(At);
        } else {
          TToDoItem& Item = *ToDoList->Item(At);
          ShownBefore = Item.Show;
          Item.Show = Command.Kind == TKind::Undone;
          ToDoList->ItemChanged(At);
          Result.Answer = ItemAnswer(Command, At, QString());
        }
        return true;
      },
      [&] {
        if (Removed) {
          ToDoList->Insert(At, Removed.release());
        } else {
          ToDoList->Item(At)->Show = ShownBefore;
          ToDoList->ItemChanged(At);
        }
      });
  if (!Made && Result.Answer.Status == TCommandAnswer::Done)
    Result.Answer = Refusal(FormatText(
        QStringLiteral("Another program changed or removed item %d meanwhile; nothing was "
                       "changed. Check with \"tasklume list\"."),
        {Index + 1}));
  return Result;
}

// Where the item that Id names, whole or by a unique prefix, stands; a refusal when no item or
// more than one has it.
std::variant<int, TCommandAnswer> IndexOfId(const QString& Id) {
  int Found = -1;
  for (int Index = 0; Index < ToDoList->Count(); ++Index) {
    const QString& Uid = ToDoList->Item(Index)->Uid;
    if (!Uid.startsWith(Id, Qt::CaseInsensitive))
      continue;
    if (Uid.size() == Id.size())
      return Index;
    if (Found >= 0)
      return Refusal(FormatText(
          QStringLiteral("More than one item has an id that starts with \"%s\"; nothing was "
                         "changed. Give more of the id."),
          {Id}));
    Found = Index;
  }
  if (Found < 0)
    return Refusal(FormatText(
        QStringLiteral("No item has the id \"%s\"; nothing was changed. See the ids with "
                       "\"tasklume list --json\"."),
        {Id}));
  return Found;
}

// The item a command names by its number or its id.
std::variant<int, TCommandAnswer> IndexOfNamedItem(const TListCommand& Command) {
  if (!Command.Id.isEmpty())
    return IndexOfId(Command.Id);
  if (Command.Number > ToDoList->Count())
    return Refusal(FormatText(QStringLiteral("There is no item %d: the list holds %d items."),
                              {Command.Number, ToDoList->Count()}));
  return Command.Number - 1;
}

TListCommandResult ChangeItem(const TListCommand& Command) {
  const auto Named = IndexOfNamedItem(Command);
  if (const auto* Refused = std::get_if<TCommandAnswer>(&Named))
    return {*Refused};
  return ChangeItemAt(Command, std::get<int>(Named));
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
  if (!Info.Argument.isEmpty())
    Parser.addOption({QStringLiteral("id"), QStringLiteral("Take the argument for an id, or the "
                                                           "start of one, even if all digits.")});
  if (Info.Kind != TKind::Show && Info.Kind != TKind::RestoreWallpaper)
    Parser.addOption({QStringLiteral("json"), QStringLiteral("Answer in JSON.")});
}

// Characters as the list file counts them: a surrogate pair is one.
qsizetype CharacterCount(QStringView Text) {
  qsizetype Count = Text.size();
  for (qsizetype I = 1; I < Text.size(); ++I) {
    if (Text[I].isLowSurrogate() && Text[I - 1].isHighSurrogate())
      --Count;
  }
  return Count;
}

// A text longer than list.cfg keeps would come back cut at the next start: refused as it comes.
std::optional<TCommandAnswer> TooLong(const QString& What, const QString& Text,
                                      const TCommandInfo& Info) {
  if (Text.size() <= ProfileFile::MaxTextLength)
    return std::nullopt;
  const qsizetype Count = CharacterCount(Text);
  if (Count <= ProfileFile::MaxTextLength)
    return std::nullopt;
  return UsageError(
      FormatText(QStringLiteral("The %s holds %d characters; the list keeps at most %d."),
                 {What, qlonglong(Count), ProfileFile::MaxTextLength}),
      Info);
}

// A new item's texts, which the list file keeps.
std::optional<TCommandAnswer> TooLongForTheList(const TListCommand& Command,
                                                const TCommandInfo& Info) {
  if (Command.Kind != TKind::Add)
    return std::nullopt;
  if (auto Refused = TooLong(QStringLiteral("description"), Command.Text, Info))
    return Refused;
  return Command.Category ? TooLong(QStringLiteral("category"), CategoryOf(*Command.Category), Info)
                          : std::nullopt;
}

// A word of digits only is an item's number, unless taken for an id; any other word its id or
// the start of it.
bool NameItem(const QString& Word, bool TakenForId, TListCommand& Command) {
  const bool AllDigits =
      !Word.isEmpty() && std::all_of(Word.cbegin(), Word.cend(), [](QChar Character) {
        return Character >= u'0' && Character <= u'9';
      });
  if (TakenForId || !AllDigits) {
    Command.Id = Word;
    return Word.size() >= MinimumIdPrefix;
  }
  bool IsNumber = false;
  Command.Number = Word.toInt(&IsNumber);
  return IsNumber && Command.Number >= 1;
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
    if (Words.size() != 1)
      return UsageError(QStringLiteral("Give one item number or id, as list prints it."), Info);
    if (!NameItem(Words.constFirst(), Parser.isSet(QStringLiteral("id")), Command))
      return UsageError(
          FormatText(QStringLiteral("Give one item number (from 1), or at least the first %d "
                                    "characters of its id, as list prints them."),
                     {MinimumIdPrefix}),
          Info);
  } else if (!Words.isEmpty()) {
    return UsageError(
        FormatText(QStringLiteral("Unexpected argument \"%s\"."), {Words.constFirst()}), Info);
  }
  if (Info.Kind == TKind::Add || Info.Kind == TKind::List) {
    if (Parser.isSet(QStringLiteral("category")))
      Command.Category = Parser.value(QStringLiteral("category"));
  }
  Command.Json = Info.Kind != TKind::Show && Info.Kind != TKind::RestoreWallpaper &&
                 Parser.isSet(QStringLiteral("json"));
  if (std::optional<TCommandAnswer> Refused = TooLongForTheList(Command, Info))
    return *Refused;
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

TListCommandResult ApplyListCommand(const TListCommand& Command, TSettingsSave SettingsSave) {
  switch (Command.Kind) {
    case TKind::Add:
      return AddItem(Command, SettingsSave);
    case TKind::List:
      return {ListItems(Command)};
    case TKind::Done:
    case TKind::Undone:
    case TKind::Remove:
      return ChangeItem(Command);
    case TKind::Show:
    case TKind::RestoreWallpaper:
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
