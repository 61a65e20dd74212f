#include "platform/ShellWords.h"

namespace {
// Reads the words of one line in one syntax, a character at a time.
class TWordReader {
public:
  TWordReader(QStringView Line, TWordSyntax Syntax) : m_Line(Line), m_Syntax(Syntax) {
    m_Read.End = Line.size();
  }

  TLineWords Read() {
    for (qsizetype I = 0; I < m_Line.size(); ++I) {
      const QChar C = m_Line[I];
      if (C == u'\'' || C == u'"') {
        I = ReadQuoted(I);
      } else if (C == u'\\' && I + 1 < m_Line.size()) {
        Take(m_Line[++I]);
      } else if (EndsWords(C)) {
        m_Read.End = I;
        break;
      } else if (IsBlank(C)) {
        EndWord();
      } else {
        Take(C);
      }
    }
    EndWord();
    return m_Read;
  }

private:
  // The quoted text that opens at Open joins the word; returns where it closed.
  qsizetype ReadQuoted(qsizetype Open) {
    const QChar Quote = m_Line[Open];
    m_InWord = true;
    qsizetype I = Open + 1;
    for (; I < m_Line.size() && m_Line[I] != Quote; ++I) {
      if (m_Line[I] == u'\\' && I + 1 < m_Line.size() && IsEscapedInQuotes(Quote, m_Line[I + 1]))
        ++I;
      m_Word += m_Line[I];
    }
    if (I >= m_Line.size())
      m_Read.Closed = false;
    return I;
  }

  // Both split at ASCII blanks only: a no-break space in a name is part of it.
  static bool IsBlank(QChar C) { return QStringView(u" \t\n\v\f\r").contains(C); }

  bool IsEscapedInQuotes(QChar Quote, QChar Next) const {
    if (m_Syntax == TWordSyntax::SwayConfig)
      return true;
    return Quote == u'"' && QStringView(u"$`\"\\").contains(Next);
  }

  bool EndsWords(QChar C) const {
    if (m_Syntax == TWordSyntax::SwayConfig)
      return C == u'#' && !m_InWord && m_Read.Words.isEmpty();
    return (C == u'#' && !m_InWord) || QStringView(u";&|<>\n").contains(C);
  }

  void Take(QChar C) {
    m_Word += C;
    m_InWord = true;
  }

  void EndWord() {
    if (m_InWord)
      m_Read.Words << m_Word;
    m_Word.clear();
    m_InWord = false;
  }

  QStringView m_Line;
  TWordSyntax m_Syntax;
  TLineWords m_Read;
  QString m_Word;
  bool m_InWord = false;
};
}  // namespace

TLineWords SplitWords(QStringView Line, TWordSyntax Syntax) {
  return TWordReader(Line, Syntax).Read();
}
