#include "sync/ContentLines.h"

namespace {

bool IsContinuation(const QByteArray& Text, qsizetype Index) {
  return Index < Text.size() && (Text[Index] == ' ' || Text[Index] == '\t');
}

QByteArray PropertyName(const QByteArray& Line) {
  qsizetype End = 0;
  while (End < Line.size() && Line[End] != ':' && Line[End] != ';' && Line[End] != '\r' &&
         Line[End] != '\n')
    ++End;
  return Line.left(End).trimmed().toUpper();
}

QByteArray PropertyValue(const QByteArray& Line) {
  const qsizetype Colon = Line.indexOf(':');
  return Colon < 0 ? QByteArray() : Line.mid(Colon + 1).trimmed().toUpper();
}

bool IsBoundary(const QByteArray& Line, const char* Kind, const QByteArray& Component) {
  return PropertyName(Line) == Kind && (Component.isEmpty() || PropertyValue(Line) == Component);
}

}  // namespace

TContentLines::TContentLines(const QByteArray& Text) {
  qsizetype Start = 0;
  while (Start < Text.size()) {
    qsizetype End = Start;
    do {
      const qsizetype Newline = Text.indexOf('\n', End);
      End = Newline < 0 ? Text.size() : Newline + 1;
    } while (IsContinuation(Text, End));
    m_Lines.append(Text.mid(Start, End - Start));
    Start = End;
  }
}

bool TContentLines::ReplaceTodoProperties(const QSet<QByteArray>& Names,
                                          const QByteArray& NewLines) {
  QList<QByteArray> Lines = m_Lines;
  qsizetype Begin = 0;
  while (Begin < Lines.size() && !IsBoundary(Lines[Begin], "BEGIN", "VTODO"))
    ++Begin;
  if (Begin == Lines.size())
    return false;
  int Depth = 0;
  qsizetype InsertAt = -1;
  for (qsizetype Index = Begin + 1; Index < Lines.size();) {
    const QByteArray& Line = Lines[Index];
    if (IsBoundary(Line, "BEGIN", {})) {
      ++Depth;
    } else if (IsBoundary(Line, "END", {})) {
      if (Depth == 0) {
        Lines.insert(InsertAt < 0 ? Index : InsertAt, NewLines);
        m_Lines = std::move(Lines);
        return true;
      }
      --Depth;
    } else if (Depth == 0 && Names.contains(PropertyName(Line))) {
      if (InsertAt < 0)
        InsertAt = Index;
      Lines.removeAt(Index);
      continue;
    }
    ++Index;
  }
  return false;
}

QByteArray TContentLines::Text() const { return m_Lines.join(); }
