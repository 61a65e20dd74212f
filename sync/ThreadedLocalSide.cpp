#include "sync/ThreadedLocalSide.h"

#include <QThread>

TThreadedLocalSide::TThreadedLocalSide(TSyncLocalSide& Target, QObject* Context)
    : m_Target(Target), m_Context(Context) {}

template <class TCall>
void TThreadedLocalSide::OnContext(TCall&& Call) const {
  if (QThread::currentThread() == m_Context->thread())
    Call();
  else
    QMetaObject::invokeMethod(m_Context, std::forward<TCall>(Call), Qt::BlockingQueuedConnection);
}

QList<TLocalItem> TThreadedLocalSide::Items() const {
  QList<TLocalItem> Items;
  OnContext([&] { Items = m_Target.Items(); });
  return Items;
}

bool TThreadedLocalSide::Add(const QString& Uid, const TToDoItem& Fields, QString& Error) {
  bool Done = false;
  OnContext([&] { Done = m_Target.Add(Uid, Fields, Error); });
  return Done;
}

bool TThreadedLocalSide::Change(const QString& Uid, const TToDoItem& Fields, QString& Error) {
  bool Done = false;
  OnContext([&] { Done = m_Target.Change(Uid, Fields, Error); });
  return Done;
}

bool TThreadedLocalSide::Remove(const QString& Uid, QString& Error) {
  bool Done = false;
  OnContext([&] { Done = m_Target.Remove(Uid, Error); });
  return Done;
}
