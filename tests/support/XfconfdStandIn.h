#pragma once

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QThread>
#include <QVariantMap>
#include <algorithm>
#include <utility>

// Stands in for xfconfd on the session bus where a test needs one that is slow to answer:
// GetAllProperties is answered with the properties given, or held unanswered while the test
// wants; SetProperty is taken and kept. Its own thread serves the bus, so that a caller that
// waits on the test's thread is still answered.
class TXfconfdStandIn : public QDBusVirtualObject {
  Q_OBJECT
public:
  explicit TXfconfdStandIn(const QVariantMap& Properties)
      : m_Properties(Properties),
        m_Bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, ConnectionName)) {
    m_Thread.start();
    moveToThread(&m_Thread);
    m_Bus.registerVirtualObject(QStringLiteral("/org/xfce/Xfconf"), this);
    m_Bus.interface()->registerService(QStringLiteral("org.xfce.Xfconf"));
  }
  ~TXfconfdStandIn() override {
    m_Bus.interface()->unregisterService(QStringLiteral("org.xfce.Xfconf"));
    m_Bus.unregisterObject(QStringLiteral("/org/xfce/Xfconf"));
    QDBusConnection::disconnectFromBus(ConnectionName);
    m_Thread.quit();
    m_Thread.wait();
  }
  TXfconfdStandIn(const TXfconfdStandIn&) = delete;
  TXfconfdStandIn& operator=(const TXfconfdStandIn&) = delete;

  // From now on each read is held until Answer.
  void Hold() {
    const QMutexLocker Lock(&m_Mutex);
    m_Holding = true;
  }
  // Answers the reads held, and every later one at once.
  void Answer() {
    const QMutexLocker Lock(&m_Mutex);
    m_Holding = false;
    for (const QDBusMessage& Call : std::exchange(m_Held, {}))
      m_Bus.send(Call.createReply(QVariant(m_Properties)));
  }
  // The reads held of a caller, by its unique name on the bus (xfconf-query reads too).
  qsizetype HeldReadsOf(const QString& Caller) const {
    const QMutexLocker Lock(&m_Mutex);
    return std::count_if(m_Held.cbegin(), m_Held.cend(),
                         [&Caller](const QDBusMessage& Call) { return Call.service() == Caller; });
  }
  // The properties set, in order.
  QStringList SetProperties() const {
    const QMutexLocker Lock(&m_Mutex);
    return m_Set;
  }

  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& Message, const QDBusConnection& Connection) override {
    const QMutexLocker Lock(&m_Mutex);
    if (Message.member() == u"SetProperty") {
      m_Set << Message.arguments().value(1).toString();
      Connection.send(Message.createReply());
    } else if (Message.member() != u"GetAllProperties") {
      Connection.send(Message.createErrorReply(QDBusError::UnknownMethod, Message.member()));
    } else if (m_Holding) {
      m_Held << Message;
    } else {
      Connection.send(Message.createReply(QVariant(m_Properties)));
    }
    return true;
  }

private:
  static inline const QString ConnectionName = QStringLiteral("xfconfd-stand-in");
  const QVariantMap m_Properties;
  QDBusConnection m_Bus;
  QThread m_Thread;
  mutable QMutex m_Mutex;
  bool m_Holding = false;
  QList<QDBusMessage> m_Held;
  QStringList m_Set;
};
