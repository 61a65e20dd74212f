#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTime>
#include <functional>

class TDesktopNotification;
struct TListChange;
struct TToDoItem;

// Desktop notifications for the items due today and those overdue: at start-up, at the change of
// day and when the time of day the user chose passes; each item once a day. The notice offers
// "Done" and "Tomorrow", and a click on it opens the Manage window at its item. The choice and
// what was sent live in a small INI file of their own beside pref.cfg, which keeps its format.
// When more items than MaxSingleNotices come due at once, one notice tells of them all and opens
// the Manage window: a desktop buried under notices helps nobody, and each notice holds a watch
// on the bus until it is closed.
class TDeadlineReminders : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;

  static QString FileName();  // in UserDir
  static constexpr int MaxSingleNotices = 5;

  // Run at every tick of the refresh timer, after it has taken the day.
  void Tick();
  // Follows every change of ToDoList, whoever made it.
  void ListChanged(const TListChange& Change);

private:
  void RemindDueItems();
  void Remind(const TToDoItem& Item);
  void RemindAll(const QList<const TToDoItem*>& Due);
  TDesktopNotification* Notify(const QString& Summary, const QString& Body,
                               const QStringList& Actions,
                               std::function<void(const QString&)> OnAction);
  // Answers the notice of the item that Uid names.
  void Answer(const QString& Uid, const QString& Action);

  bool m_Started = false;
  qint32 m_CheckedDay = 0;
  QTime m_CheckedTime;
  // The notices of single items still on the screen, by the ids of their items.
  QHash<QString, QPointer<TDesktopNotification>> m_Standing;
};
