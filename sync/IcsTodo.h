#pragma once

#include "model/Class_ToDoList.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

// One task of a CalDAV list: a server's iCalendar text read as a list item's fields, and written
// back by replacing only the properties those fields own, so that everything another client
// keeps in the task (alarms, recurrences, notes, its own properties) comes back as it was.
class TIcsTodo {
public:
  // Nullopt with Error set when Text holds no VTODO with a UID.
  static std::optional<TIcsTodo> Parse(const QByteArray& Text, QString& Error);
  // The text of a new task carrying Fields, with its UID and stamped at Now.
  static QByteArray NewText(const QString& Uid, const TToDoItem& Fields, const QDateTime& Now);

  const QString& Uid() const { return m_Uid; }
  const TToDoItem& Fields() const { return m_Fields; }
  // When the task last changed as far as its text tells (LAST-MODIFIED, else DTSTAMP); an
  // invalid date-time when it tells nothing.
  const QDateTime& ChangedAt() const { return m_ChangedAt; }
  // The list position other clients keep (X-APPLE-SORT-ORDER).
  std::optional<qint64> SortOrder() const { return m_SortOrder; }
  const QByteArray& Text() const { return m_Text; }

  // This task's text with Wanted's fields. Only a field that reads differently now has its
  // properties replaced; when any is, LAST-MODIFIED and DTSTAMP take Now. Edited is not written
  // for itself: it is LAST-MODIFIED, which every change stamps.
  QByteArray WithFields(const TToDoItem& Wanted, const QDateTime& Now) const;
  QByteArray WithSortOrder(qint64 Order, const QDateTime& Now) const;

  // Day numbers as the list keeps them and the calendar dates they stand for.
  static qint32 DayNumber(const QDate& Date);
  static QDate DateOfDay(qint32 Day);

private:
  TIcsTodo() = default;

  QByteArray m_Text;
  QString m_Uid;
  TToDoItem m_Fields;
  QStringList m_Categories;
  QDateTime m_ChangedAt;
  std::optional<qint64> m_SortOrder;
};
