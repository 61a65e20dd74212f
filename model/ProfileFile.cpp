#include "model/ProfileFile.h"

#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cerrno>
#include <cstring>
#include <optional>

#include "model/AtomicFile.h"
#include "model/FileReading.h"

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

// A UTF-16 file starts with its byte order mark. Any other file is UTF-8 when all of it is, and
// otherwise comes from Windows, where the program wrote its files in the ANSI code page.
// Checked piece by piece in one buffer; a character that a piece's end cuts short is checked
// with the next piece, and one that the end of the file cuts short leaves the file UTF-8.
TTextEncoding FileEncoding(QFile& File) {
  const QByteArray Head = File.peek(2);
  if (Head == "\xFF\xFE" || Head == "\xFE\xFF")
    return TTextEncoding::Utf16;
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
  return Valid ? TTextEncoding::Utf8 : TTextEncoding::Windows1252;
}

// Turns a file's bytes, chunk by chunk, into the UTF-8 the readers work on.
class TUtf8Feed {
public:
  explicit TUtf8Feed(TTextEncoding Encoding)
      : m_Encoding(Encoding),
        m_Utf16(QStringDecoder::Utf16) {}  // the byte order mark tells which end comes first

  QByteArrayView operator()(QByteArrayView Chunk) {
    switch (m_Encoding) {
      case TTextEncoding::Utf8:
        return Chunk;
      case TTextEncoding::Windows1252:
        m_Converted = FromWindows1252(Chunk).toUtf8();
        break;
      case TTextEncoding::Utf16:
        m_Converted = QString(m_Utf16.decode(Chunk)).toUtf8();
        break;
    }
    return m_Converted;
  }

private:
  TTextEncoding m_Encoding;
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

bool IsSectionLine(QByteArrayView Line, QByteArrayView Section) {
  const QByteArrayView Text = Trimmed(Line);
  if (!Text.startsWith('['))
    return false;
  const qsizetype Close = Text.indexOf(']');
  return SameName(Trimmed(Text.sliced(1, (Close < 0 ? Text.size() : Close) - 1)), Section);
}

// The lines of an existing file outside the section being replaced, gathered to be written back
// as far as they fit in MaxKeptText: other programs' text stays, but a file of garbage is not
// carried along from save to save. Fed the file's bytes in pieces; only a line that crosses
// pieces is copied, and of a line never more than could be kept.
class TKeptLines {
public:
  explicit TKeptLines(QByteArrayView Section) : m_Section(Section) {}

  // False once the lines to keep no longer fit.
  bool Feed(QByteArrayView Chunk) {
    while (!Chunk.isEmpty()) {
      const auto* End = static_cast<const char*>(std::memchr(Chunk.data(), '\n', Chunk.size()));
      if (!End) {
        Carry(Chunk);
        return true;
      }
      const QByteArrayView Piece = Chunk.first(End - Chunk.data());
      Chunk = Chunk.sliced(Piece.size() + 1);
      if (m_Line.isEmpty() && !m_LineCut) {
        if (!Line(Piece, false))
          return false;
      } else {
        Carry(Piece);
        if (!CarriedLine())
          return false;
      }
    }
    return true;
  }

  bool Finish() { return m_Line.isEmpty() && !m_LineCut ? true : CarriedLine(); }

  QByteArray& Lines() { return m_Kept; }

private:
  void Carry(QByteArrayView Piece) {
    const qsizetype Room = std::max<qsizetype>(0, MaxKeptText + 1 - m_Line.size());
    m_Line.append(Piece.first(std::min(Room, Piece.size())));
    m_LineCut = m_LineCut || Piece.size() > Room;
  }

  bool CarriedLine() {
    const bool Fits = Line(m_Line, m_LineCut);
    m_Line.clear();
    m_LineCut = false;
    return Fits;
  }

  bool Line(QByteArrayView Text, bool Cut) {
    if (Text.endsWith('\r'))
      Text.chop(1);
    const QByteArrayView Head = Text.first(std::min(Text.size(), LineKeep));
    if (Trimmed(Head).startsWith('['))
      m_InSection = IsSectionLine(Head, m_Section);
    if (m_InSection)
      return true;
    if (Cut || m_Kept.size() + Text.size() + 2 > MaxKeptText)
      return false;
    m_Kept.append(Text).append("\r\n");
    return true;
  }

  QByteArrayView m_Section;
  QByteArray m_Kept;
  QByteArray m_Line;
  bool m_LineCut = false;
  bool m_InSection = false;
};

// Whether the bytes fed so far, piece by piece, are all valid UTF-8, each piece checked where it
// lies: only a character that a piece's end cuts short is carried to the next. One that the end
// of the file cuts short leaves the file UTF-8, as TextEncodingOf decides.
class TUtf8Check {
public:
  void Feed(QByteArrayView Chunk) {
    if (!m_Valid)
      return;
    qsizetype Lead = 0;
    while (!m_Pending.isEmpty() && Lead < std::min<qsizetype>(3, Chunk.size()) &&
           (static_cast<uchar>(Chunk[Lead]) & 0xC0) == 0x80)
      ++Lead;
    m_Pending.append(Chunk.first(Lead));
    Chunk = Chunk.sliced(Lead);
    if (Chunk.isEmpty())
      return;
    m_Valid = IsValid();
    const qsizetype Cut = CutCharacterAtEnd(Chunk);
    m_Valid = m_Valid && Chunk.chopped(Cut).isValidUtf8();
    m_Pending = Chunk.last(Cut).toByteArray();
  }

  bool IsValid() const {
    return m_Valid && QByteArrayView(m_Pending).chopped(CutCharacterAtEnd(m_Pending)).isValidUtf8();
  }

private:
  QByteArray m_Pending;
  bool m_Valid = true;
};

enum class TKeptRead { Fits, TooLarge, Failed };

// Reads the lines of the file at Path outside Section, as UTF-8, into Kept; a missing file has
// none. Reading stops as soon as they are known not to fit.
TKeptRead ReadKeptLines(const QString& Path, QByteArrayView Section, QByteArray& Kept,
                        QString& ErrorText) {
  QFile File(Path);
  if (!File.exists())
    return TKeptRead::Fits;
  if (!OpenRegularFile(File, &ErrorText))
    return TKeptRead::Failed;
  const QByteArray Head = File.peek(2);
  // UTF-16 is turned into UTF-8 before its lines are split; other files are split as they are
  // and their kept lines turned into UTF-8 once the whole file has told its encoding.
  const bool Utf16 = Head == "\xFF\xFE" || Head == "\xFE\xFF";
  TUtf8Feed ToUtf8(Utf16 ? TTextEncoding::Utf16 : TTextEncoding::Utf8);
  TUtf8Check Check;
  TKeptLines Lines(Section);
  QByteArray Chunk(ChunkSize, Qt::Uninitialized);
  QByteArray ByteOrderMark;
  for (bool First = true;; First = false) {
    const qint64 Got = File.read(Chunk.data(), ChunkSize);
    if (Got < 0) {
      ErrorText = File.errorString();
      return TKeptRead::Failed;
    }
    if (Got == 0)
      break;
    QByteArrayView View = ToUtf8(QByteArrayView(Chunk.constData(), Got));
    Check.Feed(View);
    if (First && View.startsWith("\xEF\xBB\xBF")) {
      ByteOrderMark = View.first(3).toByteArray();
      View = View.sliced(3);
    }
    if (!Lines.Feed(View))
      return TKeptRead::TooLarge;
  }
  if (!Lines.Finish())
    return TKeptRead::TooLarge;
  Kept =
      ByteOrderMark + (Check.IsValid() ? Lines.Lines() : FromWindows1252(Lines.Lines()).toUtf8());
  return TKeptRead::Fits;
}

// The file at Path, a symbolic link's target, is given a second name beside it, so that a save
// that cannot write back what it holds besides the list loses none of it. No byte is copied.
bool KeepAside(const QString& Path, QString& ErrorText) {
  const QFileInfo Info(Path);
  const QString Target = Info.isSymLink() ? Info.canonicalFilePath() : Path;
  const QByteArray From = QFile::encodeName(Target);
  for (int Number = 1;; ++Number) {
    const QString Name =
        Target + KeptSuffix + (Number == 1 ? QString() : QStringLiteral("-%1").arg(Number));
    if (::link(From.constData(), QFile::encodeName(Name).constData()) == 0)
      return true;
    if (errno != EEXIST) {
      ErrorText = QStringLiteral(
                      "%1 holds more text besides the list than is written back, "
                      "and it could not be kept as %2: %3")
                      .arg(Path, Name, qt_error_string(errno));
      return false;
    }
  }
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
  if (!OpenRegularFile(File, ErrorText))
    return false;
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

TReplaceOutcome WriteSectionUnlessChanged(const QString& Path, QByteArrayView Section,
                                          QByteArrayView Body,
                                          const std::optional<TFileStamp>& Expected,
                                          QString& ErrorText, TFileStamp* Written) {
  QByteArray Kept;
  switch (ReadKeptLines(Path, Section, Kept, ErrorText)) {
    case TKeptRead::Failed:
      return TReplaceOutcome::Failed;
    case TKeptRead::TooLarge:
      if (!KeepAside(Path, ErrorText))
        return TReplaceOutcome::Failed;
      break;
    case TKeptRead::Fits:
      break;
  }
  const QByteArray SectionLine = '[' + Section.toByteArray() + "]\r\n";
  const auto Write = [&](int Handle, QString& WriteError) {
    const QByteArrayView Pieces[] = {Kept, SectionLine, Body};
    return WriteAll(Handle, Pieces, WriteError);
  };
  return WriteFileUnlessChanged(Path, Write, Expected, ErrorText, Written);
}

bool WriteSection(const QString& Path, QByteArrayView Section, QByteArrayView Body,
                  QString& ErrorText, TFileStamp* Written) {
  return WriteSectionUnlessChanged(Path, Section, Body, std::nullopt, ErrorText, Written) ==
         TReplaceOutcome::Replaced;
}

}  // namespace ProfileFile
