#pragma once

#include <QObject>
#include <QTime>

struct TToDoItem;

// Desktop notifications for the items due today and those overdue: at start-up, at the change of
// day and when the time of day the user chose passes; each item once a day. The notice offers
// "Done" and "Tomorrow", and a click on it opens the Manage window at its item. The choice and
// what was sent live in a small INI file of their own beside pref.cfg, which keeps its format.
class TDeadlineReminders : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;

  static QString FileName();  // in UserDir

  // Run at every tick of the refresh timer, after it has taken the day.
  void Tick();

private:
  void RemindDueItems();
  void Remind(const TToDoItem& Item);
  void Answer(const QString& ItemKey, const QString& Action);

  bool m_Started = false;
  qint32 m_CheckedDay = 0;
  QTime m_CheckedTime;
};
