#pragma once

#include <QObject>

#include "sync/SyncLocalSide.h"

// A local side for an engine on a thread of its own: each call runs on the thread of Context,
// where Target lives, and waits for it there. Context outlives the engine, and its thread serves
// these calls while it waits for the engine's thread to end.
class TThreadedLocalSide : public TSyncLocalSide {
public:
  TThreadedLocalSide(TSyncLocalSide& Target, QObject* Context);

  QList<TLocalItem> Items() const override;
  bool Add(const QString& Uid, const TToDoItem& Fields, QString& Error) override;
  bool Change(const QString& Uid, const TToDoItem& Fields, QString& Error) override;
  bool Remove(const QString& Uid, QString& Error) override;

private:
  template <class TCall>
  void OnContext(TCall&& Call) const;

  TSyncLocalSide& m_Target;
  QObject* m_Context;
};
