#include "model/ProfileFile.h"

#include <QFile>
#include <QStringDecoder>
#include <cstring>
#include <optional>

#include "model/AtomicFile.h"

namespace ProfileFile {
namespace {

// Longest part of a line that is kept: room for a cut text value in any encoding and its key.
constexpr qsizetype LineKeep = 4 * MaxTextLength + 256;
// Pieces a file is read in: small enough to stay in the processor's cache while parsed.
constexpr qsizetype ChunkSize = 256 << 10;

bool IsBlank(char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\v' || C == '\f'; }

// Run for every line of a long list: the bounds move, the view is made once.
inline QByteArrayView Trimmed(QByteArrayView Text) {
  const char* Begin = Text.data();
  const char* End = Begin + Text.size();
  while (Begin < End && IsBlank(*Begin))
    ++Begin;
  while (End > Begin && IsBlank(End[-1]))
    --End;
  return QByteArrayView(Begin, End - Begin);
}

bool IsQuote(char C) { return C == '"' || C == '\''; }

// A line as the reader sees it: its head (at most LineKeep bytes) and, for a longer line, the
// last non-blank byte of the whole line, which decides whether a quote encloses the value.
struct TLine {
  QByteArrayView Head;
  bool Cut = false;
  char LastNonBlank = 0;
};

class TSectionParser {
public:
  TSectionParser(QByteArrayView Section, const TEntryHandler& Handler)
      : m_Section(Section), m_Handler(Handler) {}

  // False once the wanted section has ended: nothing after it matters.
  bool Line(const TLine& Line) {
    const QByteArrayView Text = Trimmed(Line.Head);
    if (Text.startsWith('[')) {
      if (m_InSection)
        return false;  // only the first section of that name counts
      m_InSection = SameName(SectionName(Text), m_Section);
      return true;
    }
    if (m_InSection)
      Entry(Line, Text);
    return true;
  }

private:
  static QByteArrayView SectionName(QByteArrayView Text) {
    const qsizetype Close = Text.indexOf(']');
    return Trimmed(Text.sliced(1, (Close < 0 ? Text.size() : Close) - 1));
  }

  void Entry(const TLine& Line, QByteArrayView Text) {
    const auto* EqualsSign = static_cast<const char*>(std::memchr(Text.data(), '=', Text.size()));
    const qsizetype Equals = EqualsSign ? EqualsSign - Text.data() : -1;
    if (Equals <= 0)
      return;
    const QByteArrayView Key = Trimmed(Text.first(Equals));
    QByteArrayView Value = Text.sliced(Equals + 1);
    while (!Value.isEmpty() && IsBlank(Value.front()))
      Value = Value.sliced(1);
    if (!Line.Cut) {
      if (Value.size() >= 2 && IsQuote(Value.front()) && Value.back() == Value.front())
        Value = Value.sliced(1, Value.size() - 2);
    } else if (!Value.isEmpty() && IsQuote(Value.front()) && Line.LastNonBlank == Value.front()) {
      Value = Value.sliced(1);  // the closing quote lies beyond the kept head
    }
    m_Handler(Key, Value);
  }

  QByteArrayView m_Section;
  const TEntryHandler& m_Handler;
  bool m_InSection = false;
};

// Splits a file into lines chunk by chunk; only a line that crosses a chunk boundary is copied.
class TLineSplitter {
public:
  explicit TLineSplitter(TSectionParser& Parser) : m_Parser(Parser) {}

  bool Feed(QByteArrayView Chunk) {
    while (!Chunk.isEmpty()) {
      const auto* End = static_cast<const char*>(std::memchr(Chunk.data(), '\n', Chunk.size()));
      const qsizetype NewLine = End ? End - Chunk.data() : -1;
      const QByteArrayView Piece = NewLine < 0 ? Chunk : Chunk.first(NewLine);
      Chunk = NewLine < 0 ? QByteArrayView() : Chunk.sliced(NewLine + 1);
      if (NewLine < 0) {
        Carry(Piece);
      } else if (m_Carry.isEmpty() && !m_CarryCut) {
        if (!Emit(Piece))
          return false;
      } else {
        Carry(Piece);
        if (!EmitCarry())
          return false;
      }
    }
    return true;
  }

  bool Finish() { return m_Carry.isEmpty() && !m_CarryCut ? true : EmitCarry(); }

private:
  bool Emit(QByteArrayView Piece) {
    TLine Line{Piece.first(std::min(Piece.size(), LineKeep)), Piece.size() > LineKeep, 0};
    if (Line.Cut)
      Line.LastNonBlank = LastNonBlank(Piece.sliced(LineKeep), 0);
    return m_Parser.Line(Line);
  }

  void Carry(QByteArrayView Piece) {
    const qsizetype Room = std::max<qsizetype>(0, LineKeep - m_Carry.size());
    m_Carry.append(Piece.first(std::min(Room, Piece.size())));
    if (Piece.size() > Room) {
      m_CarryCut = true;
      m_LastNonBlank = LastNonBlank(Piece.sliced(Room), m_LastNonBlank);
    }
  }

  bool EmitCarry() {
    const bool More = m_Parser.Line(TLine{m_Carry, m_CarryCut, m_LastNonBlank});
    m_Carry.clear();
    m_CarryCut = false;
    m_LastNonBlank = 0;
    return More;
  }

  static char LastNonBlank(QByteArrayView Tail, char Before) {
    for (qsizetype I = Tail.size(); I > 0; --I) {
      if (!IsBlank(Tail[I - 1]))
        return Tail[I - 1];
    }
    return Before;
  }

  TSectionParser& m_Parser;
  QByteArray m_Carry;
  bool m_CarryCut = false;
  char m_LastNonBlank = 0;
};

QByteArrayView WithoutByteOrderMark(QByteArrayView Chunk) {
  return Chunk.startsWith("\xEF\xBB\xBF") ? Chunk.sliced(3) : Chunk;
}

enum class TEncoding { Utf8, Windows1252, Utf16 };

// How many bytes at the end of Bytes begin a character that the end cuts short.
qsizetype CutCharacterAtEnd(QByteArrayView Bytes) {
  for (qsizetype Back = 1; Back <= std::min<qsizetype>(3, Bytes.size()); ++Back) {
    const auto Byte = static_cast<uchar>(Bytes[Bytes.size() - Back]);
    if ((Byte & 0xC0) == 0x80)
      continue;
    const int Length = Byte >= 0xF0 ? 4 : Byte >= 0xE0 ? 3 : Byte >= 0xC0 ? 2 : 1;
    return Length > Back ? Back : 0;
  }
  return 0;
}

// A UTF-16 file starts with its byte order mark. Any other file is UTF-8 when all of it is, and
// otherwise comes from Windows, where the program wrote its files in the ANSI code page.
// Checked piece by piece in one buffer; a character that a piece's end cuts short is checked
// with the next piece, and one that the end of the file cuts short leaves the file UTF-8.
TEncoding FileEncoding(QFile& File) {
  const QByteArray Head = File.peek(2);
  if (Head == "\xFF\xFE" || Head == "\xFE\xFF")
    return TEncoding::Utf16;
  constexpr qsizetype LongestCut = 3;
  QByteArray Chunk(ChunkSize + LongestCut, Qt::Uninitialized);
  qsizetype Carried = 0;
  bool Valid = true;
  for (qint64 Got; Valid && (Got = File.read(Chunk.data() + Carried, ChunkSize)) > 0;) {
    const QByteArrayView Bytes(Chunk.constData(), Carried + Got);
    Carried = CutCharacterAtEnd(Bytes);
    Valid = Bytes.chopped(Carried).isValidUtf8();
    std::memmove(Chunk.data(), Bytes.data() + Bytes.size() - Carried, size_t(Carried));
  }
  File.seek(0);
  return Valid ? TEncoding::Utf8 : TEncoding::Windows1252;
}

// Windows-1252 is Latin-1 but for these 32 codes; the five it leaves undefined keep their value,
// as Windows converts them.
constexpr char16_t Windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString FromWindows1252(QByteArrayView Bytes) {
  QString Text(Bytes.size(), Qt::Uninitialized);
  QChar* Out = Text.data();
  for (const char Byte : Bytes) {
    const auto Code = static_cast<uchar>(Byte);
    *Out++ = QChar(Code >= 0x80 && Code < 0xA0 ? Windows1252High[Code - 0x80] : char16_t(Code));
  }
  return Text;
}

// Turns a file's bytes, chunk by chunk, into the UTF-8 the readers work on.
class TUtf8Feed {
public:
  explicit TUtf8Feed(TEncoding Encoding)
      : m_Encoding(Encoding),
        m_Utf16(QStringDecoder::Utf16) {}  // the byte order mark tells which end comes first

  QByteArrayView operator()(QByteArrayView Chunk) {
    switch (m_Encoding) {
      case TEncoding::Utf8:
        return Chunk;
      case TEncoding::Windows1252:
        m_Converted = FromWindows1252(Chunk).toUtf8();
        break;
      case TEncoding::Utf16:
        m_Converted = QString(m_Utf16.decode(Chunk)).toUtf8();
        break;
    }
    return m_Converted;
  }

private:
  TEncoding m_Encoding;
  QStringDecoder m_Utf16;
  QByteArray m_Converted;
};

// One to nine decimal digits and nothing else, or nothing.
std::optional<qint32> ShortDecimal(QByteArrayView Digits) {
  if (Digits.isEmpty() || Digits.size() > 9)
    return std::nullopt;
  qint32 Number = 0;
  for (const char C : Digits) {
    if (C < '0' || C > '9')
      return std::nullopt;
    Number = Number * 10 + (C - '0');
  }
  return Number;
}

// What ReadInteger takes beyond short decimals: longer ones, and hexadecimal after "0x" or "$".
std::optional<qint32> LongerInteger(QByteArrayView Value, bool Negative) {
  int Base = 10;
  if (Value.startsWith("0x") || Value.startsWith("0X")) {
    Value = Value.sliced(2);
    Base = 16;
  } else if (Value.startsWith('$')) {
    Value = Value.sliced(1);
    Base = 16;
  }
  if (Value.isEmpty() || Value.size() > 10)
    return std::nullopt;
  qint64 Number = 0;
  for (const char C : Value) {
    const int Digit = C >= '0' && C <= '9'                 ? C - '0'
                      : Base == 16 && C >= 'a' && C <= 'f' ? C - 'a' + 10
                      : Base == 16 && C >= 'A' && C <= 'F' ? C - 'A' + 10
                                                           : -1;
    if (Digit < 0)
      return std::nullopt;
    Number = Number * Base + Digit;
  }
  if (Negative)
    Number = -Number;
  // Hexadecimal covers the full 32 bits, as the platform's integer reader does.
  if (Base == 16 && Number >= 0 && Number <= 0xFFFFFFFFLL)
    return qint32(quint32(Number));
  if (Number < std::numeric_limits<qint32>::min() || Number > std::numeric_limits<qint32>::max())
    return std::nullopt;
  return qint32(Number);
}

// As FileEncoding decides, on the whole content.
TEncoding ContentEncoding(QByteArrayView Content) {
  if (Content.startsWith("\xFF\xFE") || Content.startsWith("\xFE\xFF"))
    return TEncoding::Utf16;
  return Content.chopped(CutCharacterAtEnd(Content)).isValidUtf8() ? TEncoding::Utf8
                                                                   : TEncoding::Windows1252;
}

// A whole file's content, in the encoding it was written in, turned into UTF-8.
void ToUtf8(QByteArray& Content) {
  const TEncoding Encoding = ContentEncoding(Content);
  if (Encoding != TEncoding::Utf8)
    Content = TUtf8Feed(Encoding)(Content).toByteArray();
}

// The content of an existing file as UTF-8, for rewriting it; empty when there is no file.
bool ReadExisting(const QString& Path, QByteArray& Content, QString& ErrorText) {
  QFile File(Path);
  if (!File.exists())
    return true;
  if (!File.open(QIODevice::ReadOnly)) {
    ErrorText = File.errorString();
    return false;
  }
  Content = File.readAll();
  ToUtf8(Content);
  return true;
}

bool IsSectionLine(QByteArrayView Line, QByteArrayView Section) {
  const QByteArrayView Text = Trimmed(Line);
  if (!Text.startsWith('['))
    return false;
  const qsizetype Close = Text.indexOf(']');
  return SameName(Trimmed(Text.sliced(1, (Close < 0 ? Text.size() : Close) - 1)), Section);
}

}  // namespace

bool SameName(QByteArrayView A, QByteArrayView B) {
  return A.size() == B.size() && qstrnicmp(A.data(), A.size(), B.data(), B.size()) == 0;
}

bool ReadSection(const QString& Path, QByteArrayView Section, const TEntryHandler& Handler,
                 QString* ErrorText) {
  QFile File(Path);
  if (!File.exists())
    return true;
  const auto Failed = [&File, ErrorText] {
    if (ErrorText)
      *ErrorText = File.errorString();
    return false;
  };
  if (!File.open(QIODevice::ReadOnly))
    return Failed();
  TSectionParser Parser(Section, Handler);
  TLineSplitter Splitter(Parser);
  TUtf8Feed ToUtf8(FileEncoding(File));
  QByteArray Chunk(ChunkSize, Qt::Uninitialized);
  bool First = true;
  for (;;) {
    const qint64 Got = File.read(Chunk.data(), ChunkSize);
    if (Got < 0)
      return Failed();
    if (Got == 0)
      break;
    QByteArrayView View = ToUtf8(QByteArrayView(Chunk.constData(), Got));
    if (First)
      View = WithoutByteOrderMark(View);
    First = false;
    if (!Splitter.Feed(View))
      return true;
  }
  Splitter.Finish();
  return true;
}

QString ReadText(QByteArrayView Value) {
  QString Text = QString::fromUtf8(Value);
  // No more bytes than the most characters kept: nothing to cut.
  if (Value.size() <= MaxTextLength)
    return Text;
  // Count characters, not UTF-16 units, so a cut never splits a surrogate pair.
  qsizetype Units = 0;
  for (int Characters = 0; Units < Text.size() && Characters < MaxTextLength; ++Characters)
    Units += Text.at(Units).isHighSurrogate() && Units + 1 < Text.size() ? 2 : 1;
  Text.truncate(Units);
  return Text;
}

qint32 ReadInteger(QByteArrayView Value, qint32 Default) {
  const bool Negative = Value.startsWith('-');
  if (Negative)
    Value = Value.sliced(1);
  // Most values are short decimal numbers, as the program writes them: nine digits never leave
  // 32 bits.
  if (const std::optional<qint32> Short = ShortDecimal(Value))
    return Negative ? -*Short : *Short;
  return LongerInteger(Value, Negative).value_or(Default);
}

void AppendEntry(QByteArray& Body, QByteArrayView Key, QByteArrayView Value) {
  Body.append(Key).append('=').append(Value).append("\r\n");
}

bool FileWithSection(const QString& Path, QByteArrayView Section, QByteArrayView Body,
                     QByteArray& Out, QString& ErrorText) {
  QByteArray Existing;
  if (!ReadExisting(Path, Existing, ErrorText))
    return false;
  Out.clear();
  Out.reserve(Existing.size() + Body.size() + Section.size() + 4);
  const QByteArrayView Lines = WithoutByteOrderMark(Existing);
  Out.append(QByteArrayView(Existing).first(Existing.size() - Lines.size()));
  bool InSection = false;
  for (QByteArrayView Rest = Lines; !Rest.isEmpty();) {
    const qsizetype NewLine = Rest.indexOf('\n');
    QByteArrayView Line = NewLine < 0 ? Rest : Rest.first(NewLine);
    Rest = NewLine < 0 ? QByteArrayView() : Rest.sliced(NewLine + 1);
    if (Line.endsWith('\r'))
      Line.chop(1);
    if (Trimmed(Line).startsWith('['))
      InSection = IsSectionLine(Line, Section);
    if (!InSection)
      Out.append(Line).append("\r\n");
  }
  Out.append('[').append(Section).append("]\r\n").append(Body);
  return true;
}

bool WriteSection(const QString& Path, QByteArrayView Section, QByteArrayView Body,
                  QString& ErrorText, TFileStamp* Written) {
  QByteArray Out;
  return FileWithSection(Path, Section, Body, Out, ErrorText) &&
         WriteFileAtomically(Path, Out, ErrorText, Written);
}

}  // namespace ProfileFile
