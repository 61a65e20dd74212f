#include "platform/BusObject.h"

#include <QDBusError>

namespace {

const QString RefusedError = QStringLiteral("org.tasklume.Tasklume.Error.Refused");

}  // namespace

TBusObject::TBusObject(TCommandHandler Handler, QObject* Parent)
    : QObject(Parent), m_Handler(std::move(Handler)) {}

QString TBusObject::Add(const QString& Text, const QString& Category, const QString& Deadline,
                        bool Highlight) {
  QStringList Words{QStringLiteral("add"), QStringLiteral("--json")};
  if (!Category.isEmpty())
    Words << QStringLiteral("--category") << Category;
  if (!Deadline.isEmpty())
    Words << QStringLiteral("--deadline") << Deadline;
  if (Highlight)
    Words << QStringLiteral("--highlight");
  return Run(Words << QStringLiteral("--") << Text);
}

QString TBusObject::List(const QString& Category) {
  QStringList Words{QStringLiteral("list"), QStringLiteral("--json")};
  if (!Category.isEmpty())
    Words << QStringLiteral("--category") << Category;
  return Run(Words);
}

QString TBusObject::Done(int Number) { return RunOnItem(QStringLiteral("done"), Number); }

QString TBusObject::Undone(int Number) { return RunOnItem(QStringLiteral("undone"), Number); }

QString TBusObject::Remove(int Number) { return RunOnItem(QStringLiteral("remove"), Number); }

QString TBusObject::DoneItem(const QString& Id) { return RunOnId(QStringLiteral("done"), Id); }

QString TBusObject::UndoneItem(const QString& Id) { return RunOnId(QStringLiteral("undone"), Id); }

QString TBusObject::RemoveItem(const QString& Id) { return RunOnId(QStringLiteral("remove"), Id); }

void TBusObject::Show() { Run({QStringLiteral("show")}); }

QString TBusObject::RunOnItem(const QString& Name, int Number) {
  return Run({Name, QStringLiteral("--json"), QString::number(Number)});
}

// An id is never read as an item's number or as an option, whatever its characters.
QString TBusObject::RunOnId(const QString& Name, const QString& Id) {
  return Run({Name, QStringLiteral("--json"), QStringLiteral("--id"), QStringLiteral("--"), Id});
}

QString TBusObject::Run(const QStringList& Words) {
  const TCommandAnswer Answer = m_Handler(Words);
  if (Answer.Status != TCommandAnswer::Done)
    sendErrorReply(Answer.Status == TCommandAnswer::UsageError
                       ? QDBusError::errorString(QDBusError::InvalidArgs)
                       : RefusedError,
                   Answer.Error.trimmed());
  return Answer.Output.trimmed();
}
