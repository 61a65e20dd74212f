#include "platform/BusService.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>

namespace {

const QString RefusedError = QStringLiteral("org.tasklume.Tasklume.Error.Refused");

}  // namespace

const QString TBusService::ServiceName = QStringLiteral("org.tasklume.Tasklume");
const QString TBusService::ObjectPath = QStringLiteral("/org/tasklume/Tasklume");

// The object on the bus: each method gives the words of the command line's command, so both
// ways in take the same rules. Answers are the command's JSON; refusals come back as errors.
class TBusObject : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.tasklume.Tasklume")
public:
  explicit TBusObject(TCommandHandler Handler, QObject* Parent)
      : QObject(Parent), m_Handler(std::move(Handler)) {}

public slots:
  QString Add(const QString& Text, const QString& Category, const QString& Deadline,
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
  QString List(const QString& Category) {
    QStringList Words{QStringLiteral("list"), QStringLiteral("--json")};
    if (!Category.isEmpty())
      Words << QStringLiteral("--category") << Category;
    return Run(Words);
  }
  QString Done(int Number) { return RunOnItem(QStringLiteral("done"), Number); }
  QString Undone(int Number) { return RunOnItem(QStringLiteral("undone"), Number); }
  QString Remove(int Number) { return RunOnItem(QStringLiteral("remove"), Number); }
  void Show() { Run({QStringLiteral("show")}); }

signals:
  void ListChanged(const QStringList& Added, const QStringList& Changed,
                   const QStringList& Removed);

private:
  QString RunOnItem(const QString& Name, int Number) {
    return Run({Name, QStringLiteral("--json"), QString::number(Number)});
  }
  QString Run(const QStringList& Words) {
    const TCommandAnswer Answer = m_Handler(Words);
    if (Answer.Status != TCommandAnswer::Done)
      sendErrorReply(Answer.Status == TCommandAnswer::UsageError
                         ? QDBusError::errorString(QDBusError::InvalidArgs)
                         : RefusedError,
                     Answer.Error.trimmed());
    return Answer.Output.trimmed();
  }

  TCommandHandler m_Handler;
};

TBusService::TBusService(TCommandHandler Handler, QObject* Parent)
    : QObject(Parent), m_Object(new TBusObject(std::move(Handler), this)) {}

TBusService::~TBusService() = default;

TBusService::TClaim TBusService::Register() {
  QDBusConnection Bus = QDBusConnection::sessionBus();
  if (!Bus.isConnected())
    return TClaim::NoBus;
  if (!Bus.registerObject(ObjectPath, m_Object,
                          QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)) {
    m_RefusalText = QStringLiteral("the object %1 is taken on this connection").arg(ObjectPath);
    return TClaim::Refused;
  }
  connect(Bus.interface(), &QDBusConnectionInterface::serviceRegistered, this,
          [this](const QString& Name) {
            if (Name == ServiceName)
              emit NameAcquired();
          });
  const auto Reply =
      Bus.interface()->registerService(ServiceName, QDBusConnectionInterface::QueueService,
                                       QDBusConnectionInterface::DontAllowReplacement);
  if (!Reply.isValid()) {
    m_RefusalText = Reply.error().message();
    return TClaim::Refused;
  }
  return Reply.value() == QDBusConnectionInterface::ServiceRegistered ? TClaim::Owned
                                                                      : TClaim::Waiting;
}

void TBusService::NotifyListChanged(const QStringList& Added, const QStringList& Changed,
                                    const QStringList& Removed) {
  emit m_Object->ListChanged(Added, Changed, Removed);
}

#include "BusService.moc"
