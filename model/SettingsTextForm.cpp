#include "model/SettingsTextForm.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <string_view>

namespace {

struct TIdentEntry {
  int Value;
  const char* Name;
};

constexpr TColor SystemColor(int Index) { return TColors::SystemColorBase | Index; }

const TIdentEntry ColorNames[] = {
    {0x000000, "clBlack"},
    {0x000080, "clMaroon"},
    {0x008000, "clGreen"},
    {0x008080, "clOlive"},
    {0x800000, "clNavy"},
    {0x800080, "clPurple"},
    {0x808000, "clTeal"},
    {0x808080, "clGray"},
    {0xC0C0C0, "clSilver"},
    {0x0000FF, "clRed"},
    {0x00FF00, "clLime"},
    {0x00FFFF, "clYellow"},
    {0xFF0000, "clBlue"},
    {0xFF00FF, "clFuchsia"},
    {0xFFFF00, "clAqua"},
    {0xFFFFFF, "clWhite"},
    {0xC0DCC0, "clMoneyGreen"},
    {0xF0CAA6, "clSkyBlue"},
    {0xF0FBFF, "clCream"},
    {0xA4A0A0, "clMedGray"},
    {SystemColor(0), "clScrollBar"},
    {SystemColor(1), "clBackground"},
    {SystemColor(2), "clActiveCaption"},
    {SystemColor(3), "clInactiveCaption"},
    {SystemColor(4), "clMenu"},
    {SystemColor(5), "clWindow"},
    {SystemColor(6), "clWindowFrame"},
    {SystemColor(7), "clMenuText"},
    {SystemColor(8), "clWindowText"},
    {SystemColor(9), "clCaptionText"},
    {SystemColor(10), "clActiveBorder"},
    {SystemColor(11), "clInactiveBorder"},
    {SystemColor(12), "clAppWorkSpace"},
    {SystemColor(13), "clHighlight"},
    {SystemColor(14), "clHighlightText"},
    {SystemColor(15), "clBtnFace"},
    {SystemColor(16), "clBtnShadow"},
    {SystemColor(17), "clGrayText"},
    {SystemColor(18), "clBtnText"},
    {SystemColor(19), "clInactiveCaptionText"},
    {SystemColor(20), "clBtnHighlight"},
    {SystemColor(21), "cl3DDkShadow"},
    {SystemColor(22), "cl3DLight"},
    {SystemColor(23), "clInfoText"},
    {SystemColor(24), "clInfoBk"},
    {SystemColor(26), "clHotLight"},
    {SystemColor(27), "clGradientActiveCaption"},
    {SystemColor(28), "clGradientInactiveCaption"},
    {SystemColor(29), "clMenuHighlight"},
    {SystemColor(30), "clMenuBar"},
    {TColors::clNone, "clNone"},
    {TColors::clDefault, "clDefault"},
};

const TIdentEntry CharsetNames[] = {
    {0, "ANSI_CHARSET"},     {1, "DEFAULT_CHARSET"},      {2, "SYMBOL_CHARSET"},
    {77, "MAC_CHARSET"},     {128, "SHIFTJIS_CHARSET"},   {129, "HANGEUL_CHARSET"},
    {130, "JOHAB_CHARSET"},  {134, "GB2312_CHARSET"},     {136, "CHINESEBIG5_CHARSET"},
    {161, "GREEK_CHARSET"},  {162, "TURKISH_CHARSET"},    {177, "HEBREW_CHARSET"},
    {178, "ARABIC_CHARSET"}, {186, "BALTIC_CHARSET"},     {204, "RUSSIAN_CHARSET"},
    {222, "THAI_CHARSET"},   {238, "EASTEUROPE_CHARSET"}, {255, "OEM_CHARSET"},
};

// In the order the file lists the members of a style set.
const TIdentEntry FontStyleNames[] = {
    {fsBold, "fsBold"},
    {fsItalic, "fsItalic"},
    {fsUnderline, "fsUnderline"},
    {fsStrikeOut, "fsStrikeOut"},
};

const TIdentEntry FontPitchNames[] = {
    {fpDefault, "fpDefault"},
    {fpVariable, "fpVariable"},
    {fpFixed, "fpFixed"},
};

const TIdentEntry BooleanNames[] = {{0, "False"}, {1, "True"}};

const char* NameOf(std::span<const TIdentEntry> Table, int Value) {
  for (const TIdentEntry& Entry : Table)
    if (Entry.Value == Value)
      return Entry.Name;
  return nullptr;
}

// Identifiers of the text form compare without regard to letter case.
bool ValueOf(std::span<const TIdentEntry> Table, QStringView Name, int& Value) {
  for (const TIdentEntry& Entry : Table) {
    if (Name.compare(QLatin1String(Entry.Name), Qt::CaseInsensitive) == 0) {
      Value = Entry.Value;
      return true;
    }
  }
  return false;
}

QString NameOrNumber(std::span<const TIdentEntry> Table, int Value) {
  const char* Name = NameOf(Table, Value);
  return Name ? QLatin1String(Name) : QString::number(Value);
}

constexpr int LineLength = 64;

bool IsPlainCharacter(QChar Char) {
  return Char.unicode() >= 32 && Char.unicode() <= 127 && Char != u'\'';
}

// Fixed point with 18 decimals of the value rounded to 16 significant digits. Done on the
// decimal digits: printing the rounded double would show its binary tail (0.630596999...).
QString RealToText(double Value) {
  std::array<char, 400> Buffer{};
  const auto Scientific = std::to_chars(Buffer.data(), Buffer.data() + Buffer.size(), Value,
                                        std::chars_format::scientific, 15);
  const std::string_view Text(Buffer.data(), Scientific.ptr);
  const bool Negative = Text.front() == '-';
  const std::string_view Unsigned = Text.substr(Negative ? 1 : 0);
  int Exponent = 0;
  const std::string_view ExponentText = Unsigned.substr(Unsigned.find('e') + 1);
  std::from_chars(ExponentText.data() + (ExponentText.front() == '+' ? 1 : 0),
                  ExponentText.data() + ExponentText.size(), Exponent);

  std::string Fixed;
  if (Exponent < -3) {
    // 16 digits would need more than 18 decimals; the 18 decimals are the limit then.
    const auto End = std::to_chars(Buffer.data(), Buffer.data() + Buffer.size(), std::fabs(Value),
                                   std::chars_format::fixed, 18);
    Fixed.assign(Buffer.data(), End.ptr);
    if (Fixed.find_first_not_of("0.") == std::string::npos)
      return QString::fromStdString(Fixed);
  } else {
    const std::string Digits =
        std::string(Unsigned.substr(0, 1)) + std::string(Unsigned.substr(2, 15));
    if (Exponent >= 0) {
      const std::size_t IntegerDigits = std::size_t(Exponent) + 1;
      Fixed = IntegerDigits >= Digits.size()
                  ? Digits + std::string(IntegerDigits - Digits.size(), '0') + '.'
                  : Digits.substr(0, IntegerDigits) + '.' + Digits.substr(IntegerDigits);
    } else {
      Fixed = "0." + std::string(std::size_t(-Exponent - 1), '0') + Digits;
    }
    Fixed.append(18 - (Fixed.size() - Fixed.find('.') - 1), '0');
  }
  return QString::fromStdString(Negative ? '-' + Fixed : Fixed);
}

}  // namespace

// ---- Writer ----

TTextFormWriter::TTextFormWriter(QLatin1String ClassName) : m_Text(QStringLiteral("object ")) {
  m_Text += ClassName;
}

void TTextFormWriter::StartProperty(const QString& Name) {
  NewLine(1);
  m_Text += Name;
  m_Text += u" = ";
}

void TTextFormWriter::NewLine(int Level) {
  m_Text += u"\r\n";
  m_Text += QString(Level * 2, u' ');
}

void TTextFormWriter::WriteValue(const QString& Name, const QString& ValueText) {
  StartProperty(Name);
  m_Text += ValueText;
}

void TTextFormWriter::WriteString(const QString& Name, QStringView Value) {
  StartProperty(Name);
  AppendString(Value, 1);
}

void TTextFormWriter::WriteStrings(const QString& Name, const QStringList& Lines) {
  StartProperty(Name);
  m_Text += u'(';
  for (const QString& Line : Lines) {
    NewLine(2);
    AppendString(Line, 2);
  }
  m_Text += u')';
}

// Runs of plain characters in apostrophes, other characters as #codes; a string longer than a
// line starts one level deeper and breaks with " +" after every LineLength characters.
void TTextFormWriter::AppendString(QStringView Value, int Level) {
  if (Value.isEmpty()) {
    m_Text += u"''";
    return;
  }
  ++Level;
  if (Value.size() > LineLength)
    NewLine(Level);
  qsizetype Index = 0;
  qsizetype LineStart = 0;
  while (Index < Value.size()) {
    if (IsPlainCharacter(Value[Index])) {
      const qsizetype RunStart = Index;
      do
        ++Index;
      while (Index < Value.size() && IsPlainCharacter(Value[Index]) &&
             Index - LineStart < LineLength);
      m_Text += u'\'';
      m_Text += Value.mid(RunStart, Index - RunStart);
      m_Text += u'\'';
    } else {
      m_Text += u'#';
      m_Text += QString::number(Value[Index].unicode());
      ++Index;
    }
    if (Index - LineStart >= LineLength && Index < Value.size()) {
      m_Text += u" +";
      NewLine(Level);
      LineStart = Index;
    }
  }
}

QByteArray TTextFormWriter::Finish() {
  NewLine(0);
  m_Text += u"end\r\n";
  return m_Text.toUtf8();
}

// ---- Reader ----

namespace {

// A scanner over the whole text. It recurses only from a list into its items, and an item is
// never a list, so hostile nesting cannot deepen the stack.
class TTextFormReader {
public:
  explicit TTextFormReader(QStringView Text) : m_Text(Text) {}

  // Apply null: checks the form only. Returns whether the text is of the form (and, with Apply,
  // whether Apply took every property).
  bool Read(const TTextPropertyHandler* Apply);

private:
  QChar Peek() const { return m_Pos < m_Text.size() ? m_Text[m_Pos] : QChar(); }
  bool TakeChar(QChar Char);
  void SkipBlanks();
  bool ReadIdentifier(QString& Name);
  bool ReadPropertyName(const QString& First, QString& Name);
  bool ReadValue(TTextValue& Value, bool InList);
  bool ReadNumber(TTextValue& Value);
  bool ReadHexNumber(TTextValue& Value);
  bool ReadString(QString& Text);
  bool ReadStringToken(QString& Text);
  bool ReadCharCode(QString& Text);
  bool ReadQuotedPiece(QString& Text);
  bool ReadSet(TTextValue& Value);
  bool ReadList(TTextValue& Value);

  QStringView m_Text;
  qsizetype m_Pos = 0;
};

bool IsIdentifierStart(QChar Char) {
  return (Char >= u'A' && Char <= u'Z') || (Char >= u'a' && Char <= u'z') || Char == u'_';
}

bool IsDigit(QChar Char) { return Char >= u'0' && Char <= u'9'; }

int HexDigitValue(QChar Char) {
  if (IsDigit(Char))
    return Char.unicode() - u'0';
  if (Char >= u'a' && Char <= u'f')
    return Char.unicode() - u'a' + 10;
  if (Char >= u'A' && Char <= u'F')
    return Char.unicode() - u'A' + 10;
  return -1;
}

bool TTextFormReader::TakeChar(QChar Char) {
  if (m_Pos >= m_Text.size() || m_Text[m_Pos] != Char)
    return false;
  ++m_Pos;
  return true;
}

// Codes 1 to 32 are blanks, line breaks included; a NUL is no blank.
void TTextFormReader::SkipBlanks() {
  while (m_Pos < m_Text.size() && m_Text[m_Pos].unicode() >= 1 && m_Text[m_Pos].unicode() <= 32)
    ++m_Pos;
}

bool TTextFormReader::ReadIdentifier(QString& Name) {
  if (!IsIdentifierStart(Peek()))
    return false;
  const qsizetype Start = m_Pos;
  while (IsIdentifierStart(Peek()) || IsDigit(Peek()))
    ++m_Pos;
  Name = m_Text.mid(Start, m_Pos - Start).toString();
  return true;
}

// "TitleFont.Height", with blanks allowed around the full stops.
bool TTextFormReader::ReadPropertyName(const QString& First, QString& Name) {
  Name = First;
  for (;;) {
    SkipBlanks();
    if (!TakeChar(u'.'))
      return true;
    SkipBlanks();
    QString Part;
    if (!ReadIdentifier(Part))
      return false;
    Name += u'.';
    Name += Part;
  }
}

bool TTextFormReader::Read(const TTextPropertyHandler* Apply) {
  TakeChar(QChar(char16_t(0xFEFF)));  // a byte-order mark left by an editor
  SkipBlanks();
  QString Word;
  if (!ReadIdentifier(Word) || Word.compare(u"object", Qt::CaseInsensitive) != 0)
    return false;
  SkipBlanks();
  if (!ReadIdentifier(Word))
    return false;
  SkipBlanks();
  // "object Name: TClass" names the object first; both names are ignored.
  if (TakeChar(u':')) {
    SkipBlanks();
    if (!ReadIdentifier(Word))
      return false;
  }
  for (;;) {
    SkipBlanks();
    if (!ReadIdentifier(Word))
      return false;
    if (Word.compare(u"end", Qt::CaseInsensitive) == 0)
      return true;
    QString Name;
    TTextValue Value;
    if (!ReadPropertyName(Word, Name) || !TakeChar(u'='))
      return false;
    SkipBlanks();
    if (!ReadValue(Value, false))
      return false;
    if (Apply && !(*Apply)(Name, Value))
      return false;
  }
}

bool TTextFormReader::ReadValue(TTextValue& Value, bool InList) {
  const QChar Char = Peek();
  if (Char == u'\'' || Char == u'#') {
    Value.Kind = TTextValue::vkString;
    return ReadString(Value.Text);
  }
  if (Char == u'-' || IsDigit(Char))
    return ReadNumber(Value);
  if (Char == u'$')
    return ReadHexNumber(Value);
  if (Char == u'[')
    return ReadSet(Value);
  if (Char == u'(' && !InList)
    return ReadList(Value);
  Value.Kind = TTextValue::vkIdentifier;
  return ReadIdentifier(Value.Text);
}

bool TTextFormReader::ReadNumber(TTextValue& Value) {
  const qsizetype Start = m_Pos;
  TakeChar(u'-');
  const auto SkipDigits = [this] {
    const qsizetype From = m_Pos;
    while (IsDigit(Peek()))
      ++m_Pos;
    return m_Pos > From;
  };
  if (!SkipDigits())
    return false;
  bool IsReal = false;
  if (TakeChar(u'.')) {
    IsReal = true;
    SkipDigits();
  }
  if (Peek() == u'e' || Peek() == u'E') {
    IsReal = true;
    ++m_Pos;
    if (!TakeChar(u'+'))
      TakeChar(u'-');
    if (!SkipDigits())
      return false;
  }
  const QByteArray Token = m_Text.mid(Start, m_Pos - Start).toLatin1();
  const char* End = Token.constData() + Token.size();
  if (IsReal) {
    Value.Kind = TTextValue::vkReal;
    const auto Result = std::from_chars(Token.constData(), End, Value.Real);
    return Result.ec == std::errc() && Result.ptr == End && std::isfinite(Value.Real);
  }
  Value.Kind = TTextValue::vkInteger;
  const auto Result = std::from_chars(Token.constData(), End, Value.Integer);
  return Result.ec == std::errc() && Result.ptr == End;
}

// "$" and up to 16 hex digits. Up to 8 digits are a 32-bit pattern, so that $FF000000 is the
// negative colour value it stands for; beyond that they are a 64-bit one.
bool TTextFormReader::ReadHexNumber(TTextValue& Value) {
  ++m_Pos;
  quint64 Number = 0;
  int Digits = 0;
  for (int Digit; (Digit = HexDigitValue(Peek())) >= 0; ++m_Pos) {
    if (Number >> 60)
      return false;
    Number = Number << 4 | quint64(Digit);
    ++Digits;
  }
  if (Digits == 0)
    return false;
  Value.Kind = TTextValue::vkInteger;
  Value.Integer = Number <= 0xFFFFFFFFu ? qint64(qint32(quint32(Number))) : qint64(Number);
  return true;
}

// String tokens joined by "+", with blanks and line breaks free around it.
bool TTextFormReader::ReadString(QString& Text) {
  Text.clear();
  if (!ReadStringToken(Text))
    return false;
  for (;;) {
    const qsizetype Before = m_Pos;
    SkipBlanks();
    if (!TakeChar(u'+')) {
      m_Pos = Before;
      return true;
    }
    SkipBlanks();
    if (!ReadStringToken(Text))
      return false;
  }
}

// Quoted pieces and #codes with nothing between them.
bool TTextFormReader::ReadStringToken(QString& Text) {
  if (Peek() != u'\'' && Peek() != u'#')
    return false;
  for (;;) {
    if (Peek() == u'#') {
      if (!ReadCharCode(Text))
        return false;
    } else if (Peek() == u'\'') {
      if (!ReadQuotedPiece(Text))
        return false;
    } else {
      return true;
    }
  }
}

// Every #code is a UTF-16 code, and the text in apostrophes is UTF-8, the system code page here.
// Codes below 128 mean the same either way, so the "byte values" of the older form stay exact.
bool TTextFormReader::ReadCharCode(QString& Text) {
  ++m_Pos;
  uint Code = 0;
  if (!IsDigit(Peek()))
    return false;
  for (; IsDigit(Peek()); ++m_Pos) {
    Code = Code * 10 + uint(Peek().unicode() - u'0');
    if (Code > 0xFFFF)
      return false;
  }
  Text += QChar(char16_t(Code));
  return true;
}

bool TTextFormReader::ReadQuotedPiece(QString& Text) {
  ++m_Pos;
  for (;;) {
    const qsizetype Start = m_Pos;
    while (m_Pos < m_Text.size() && m_Text[m_Pos] != u'\'' && m_Text[m_Pos] != u'\r' &&
           m_Text[m_Pos] != u'\n' && m_Text[m_Pos] != QChar(0))
      ++m_Pos;
    Text += m_Text.mid(Start, m_Pos - Start);
    if (!TakeChar(u'\''))
      return false;  // the line or the text ended inside the string
    if (!TakeChar(u'\''))
      return true;
    Text += u'\'';
  }
}

bool TTextFormReader::ReadSet(TTextValue& Value) {
  ++m_Pos;
  Value.Kind = TTextValue::vkSet;
  SkipBlanks();
  if (TakeChar(u']'))
    return true;
  for (;;) {
    QString Member;
    if (!ReadIdentifier(Member))
      return false;
    Value.Strings += Member;
    SkipBlanks();
    if (TakeChar(u']'))
      return true;
    if (!TakeChar(u','))
      return false;
    SkipBlanks();
  }
}

bool TTextFormReader::ReadList(TTextValue& Value) {
  ++m_Pos;
  Value.Kind = TTextValue::vkStringList;
  for (;;) {
    SkipBlanks();
    if (TakeChar(u')'))
      return true;
    TTextValue Item;
    if (!ReadValue(Item, true))
      return false;
    if (Item.Kind == TTextValue::vkString)
      Value.Strings += Item.Text;
    else
      Value.Kind = TTextValue::vkOtherList;
  }
}

}  // namespace

bool ReadTextForm(QStringView Text, const TTextPropertyHandler& Apply) {
  // The whole text is checked before the first property is applied, so a damaged file changes
  // nothing rather than half of the settings.
  return TTextFormReader(Text).Read(nullptr) && TTextFormReader(Text).Read(&Apply);
}

// ---- Value kinds ----

namespace {

bool ReadInt32(const TTextValue& Value, qint32& Result) {
  if (Value.Kind != TTextValue::vkInteger || Value.Integer < std::numeric_limits<qint32>::min() ||
      Value.Integer > std::numeric_limits<qint32>::max())
    return false;
  Result = qint32(Value.Integer);
  return true;
}

// An integer, or one of the names in Table.
bool ReadNamedInt32(std::span<const TIdentEntry> Table, const TTextValue& Value, qint32& Result) {
  return Value.Kind == TTextValue::vkIdentifier ? ValueOf(Table, Value.Text, Result)
                                                : ReadInt32(Value, Result);
}

QString FontStyleText(TFontStyles Style) {
  QStringList Members;
  for (const TIdentEntry& Entry : FontStyleNames)
    if (Style & Entry.Value)
      Members += QLatin1String(Entry.Name);
  return QStringLiteral("[%1]").arg(Members.join(u", "));
}

bool ReadFontStyle(const TTextValue& Value, TFontStyles& Result) {
  if (Value.Kind != TTextValue::vkSet)
    return false;
  TFontStyles Style = 0;
  for (const QString& Member : Value.Strings) {
    int Flag = 0;
    if (!ValueOf(FontStyleNames, Member, Flag))
      return false;
    Style |= Flag;
  }
  Result = Style;
  return true;
}

}  // namespace

const TTextKind<qint32> IntegerKind{
    [](TTextFormWriter& Writer, const QString& Name, const qint32& Value) {
      Writer.WriteValue(Name, QString::number(Value));
    },
    ReadInt32};

const TTextKind<TColor> ColorKind{
    [](TTextFormWriter& Writer, const QString& Name, const TColor& Value) {
      Writer.WriteValue(Name, NameOrNumber(ColorNames, Value));
    },
    [](const TTextValue& Value, TColor& Result) {
      return ReadNamedInt32(ColorNames, Value, Result);
    }};

const TTextKind<int> CharsetKind{
    [](TTextFormWriter& Writer, const QString& Name, const int& Value) {
      Writer.WriteValue(Name, NameOrNumber(CharsetNames, Value));
    },
    [](const TTextValue& Value, int& Result) {
      return ReadNamedInt32(CharsetNames, Value, Result);
    }};

const TTextKind<bool> BooleanKind{
    [](TTextFormWriter& Writer, const QString& Name, const bool& Value) {
      Writer.WriteValue(Name, QLatin1String(NameOf(BooleanNames, Value)));
    },
    [](const TTextValue& Value, bool& Result) {
      int Flag = 0;
      if (Value.Kind != TTextValue::vkIdentifier || !ValueOf(BooleanNames, Value.Text, Flag))
        return false;
      Result = Flag != 0;
      return true;
    }};

// Zero is not stored; neither is a value that is not finite, which no reader could take back.
const TTextKind<double> RealKind{
    [](TTextFormWriter& Writer, const QString& Name, const double& Value) {
      if (Value != 0 && std::isfinite(Value))
        Writer.WriteValue(Name, RealToText(Value));
    },
    [](const TTextValue& Value, double& Result) {
      if (Value.Kind == TTextValue::vkReal)
        Result = Value.Real;
      else if (Value.Kind == TTextValue::vkInteger)
        Result = double(Value.Integer);
      else
        return false;
      return true;
    }};

const TTextKind<QString> StringKind{
    [](TTextFormWriter& Writer, const QString& Name, const QString& Value) {
      if (!Value.isEmpty())
        Writer.WriteString(Name, Value);
    },
    [](const TTextValue& Value, QString& Result) {
      if (Value.Kind != TTextValue::vkString)
        return false;
      Result = Value.Text;
      return true;
    }};

const TTextKind<QStringList> StringListKind{
    [](TTextFormWriter& Writer, const QString& Name, const QStringList& Value) {
      if (!Value.isEmpty())
        Writer.WriteStrings(Name, Value);
    },
    [](const TTextValue& Value, QStringList& Result) {
      if (Value.Kind != TTextValue::vkStringList)
        return false;
      Result = Value.Strings;
      return true;
    }};

const TTextKind<TFontStyles> FontStyleKind{
    [](TTextFormWriter& Writer, const QString& Name, const TFontStyles& Value) {
      Writer.WriteValue(Name, FontStyleText(Value));
    },
    ReadFontStyle};

const TTextKind<TFontPitch> FontPitchKind{
    [](TTextFormWriter& Writer, const QString& Name, const TFontPitch& Value) {
      if (Value != fpDefault && NameOf(FontPitchNames, Value))
        Writer.WriteValue(Name, QLatin1String(NameOf(FontPitchNames, Value)));
    },
    [](const TTextValue& Value, TFontPitch& Result) {
      int Pitch = 0;
      if (Value.Kind != TTextValue::vkIdentifier || !ValueOf(FontPitchNames, Value.Text, Pitch))
        return false;
      Result = TFontPitch(Pitch);
      return true;
    }};
