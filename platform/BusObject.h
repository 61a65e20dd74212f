#pragma once

#include <QDBusContext>
#include <QObject>

#include "platform/CommandAnswer.h"

// The object behind the bus interface of platform/dbus/org.tasklume.Tasklume.xml, whose adaptor
// is generated from that file: each method gives the words of the command line's command, so
// both ways in take the same rules. Answers are the command's JSON; refusals come back as errors.
class TBusObject : public QObject, protected QDBusContext {
  Q_OBJECT
public:
  TBusObject(TCommandHandler Handler, QObject* Parent);

  QString Add(const QString& Text, const QString& Category, const QString& Deadline,
              bool Highlight);
  QString List(const QString& Category);
  QString Done(int Number);
  QString Undone(int Number);
  QString Remove(int Number);
  QString DoneItem(const QString& Id);
  QString UndoneItem(const QString& Id);
  QString RemoveItem(const QString& Id);
  void Show();

signals:
  void ListChanged(const QStringList& Added, const QStringList& Changed,
                   const QStringList& Removed);

private:
  QString RunOnItem(const QString& Name, int Number);
  QString RunOnId(const QString& Name, const QString& Id);
  QString Run(const QStringList& Words);

  TCommandHandler m_Handler;
};
