#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

// The logical lines of an iCalendar text (a folded line with its continuations, byte for byte)
// without those whose property is one of Names: what a writer of Names must leave as it was.
inline QList<QByteArray> IcsLinesExcept(const QByteArray& Text, const QStringList& Names) {
  QList<QByteArray> Lines;
  for (const QByteArray& Raw : Text.split('\n')) {
    if (Raw.isEmpty())
      continue;
    if ((Raw.startsWith(' ') || Raw.startsWith('\t')) && !Lines.isEmpty())
      Lines.last() += '\n' + Raw;
    else
      Lines.append(Raw);
  }
  QList<QByteArray> Kept;
  for (const QByteArray& Line : std::as_const(Lines)) {
    qsizetype End = 0;
    while (End < Line.size() && Line[End] != ':' && Line[End] != ';')
      ++End;
    if (!Names.contains(QString::fromUtf8(Line.left(End))))
      Kept.append(Line);
  }
  return Kept;
}
