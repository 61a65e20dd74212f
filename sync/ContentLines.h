#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>

// The content lines of an iCalendar text as a server sent them, each kept byte for byte with its
// folding, so that replacing some properties leaves every other line exactly as it was.
class TContentLines {
public:
  explicit TContentLines(const QByteArray& Text);

  // Replaces the properties named in Names (upper case) that belong to the first VTODO itself,
  // not to a component inside it such as a VALARM, by NewLines (whole folded lines, possibly
  // none). They take the place of the first replaced line, or go last in the VTODO.
  // False when the text holds no whole VTODO.
  bool ReplaceTodoProperties(const QSet<QByteArray>& Names, const QByteArray& NewLines);

  QByteArray Text() const;

private:
  QList<QByteArray> m_Lines;
};
