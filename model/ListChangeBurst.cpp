#include "model/ListChangeBurst.h"

void TListChangeBurst::Add(const TListChange& Change) {
  for (const QString& Uid : Change.Added)
    Name(Uid, TState::Added);
  for (const QString& Uid : Change.Changed)
    Name(Uid, TState::Changed);
  for (const QString& Uid : Change.Removed)
    Name(Uid, TState::Removed);
}

void TListChangeBurst::Name(const QString& Uid, TState Event) {
  const auto Found = m_States.find(Uid);
  if (Found == m_States.end()) {
    m_Order.append(Uid);
    m_States.insert(Uid, Event);
    return;
  }
  TState& State = *Found;
  switch (Event) {
    case TState::Added:
      State = State == TState::Removed ? TState::Changed : TState::Added;
      break;
    case TState::Removed:
      State = State == TState::Added ? TState::Gone : TState::Removed;
      break;
    case TState::Changed:  // an item added or changed within the burst stays so
    case TState::Gone:
      break;
  }
}

TListChange TListChangeBurst::Take() {
  TListChange Change;
  for (const QString& Uid : std::as_const(m_Order)) {
    switch (m_States.value(Uid)) {
      case TState::Added:
        Change.Added.append(Uid);
        break;
      case TState::Changed:
        Change.Changed.append(Uid);
        break;
      case TState::Removed:
        Change.Removed.append(Uid);
        break;
      case TState::Gone:
        break;
    }
  }
  m_Order.clear();
  m_States.clear();
  return Change;
}
