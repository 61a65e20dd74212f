#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <exception>
#include <functional>
#include <type_traits>

// Message boxes and the standard error box (Messages.cpp).

QWidget* DialogOwnerHandle();
void ShowError(const QString& Format, const QVariantList& Args = {});
bool AskConfirmation(const QString& Format, const QVariantList& Args = {});
// The standard error box for a failure that escaped a command: application title, error icon.
void ShowFailure(const std::exception& Failure);
// The same error box, shown without waiting for it: for work that runs again on its own.
void ShowFailureWithoutWaiting(const std::exception& Failure);
// A box of the program's caption that nobody waits on; it frees itself when closed.
QMessageBox* ShowMessageWithoutWaiting(QMessageBox::Icon Icon, const QString& Text);
// Runs a command, the timer's work or a window's closing; a failure ends it in the error box.
void RunGuarded(const std::function<void()>& Work);

// Connects a signal to a command that runs under the standard error box. The command is a
// member function of Receiver or a callable, taking the signal's arguments or none. Only for a
// handler that needs its own answer to a failure: one whose caller goes on after it, or one in
// a modal dialog, whose failure is answered as its other refusals are, in a box that waits over
// it. Anywhere else a plain connect does, as the application object tells what escapes a
// handler.
template <class TCommand, class TReceiver, class... TArgs>
void InvokeCommand(const TCommand& Command, TReceiver* Receiver, const TArgs&... Args) {
  if constexpr (std::is_invocable_v<TCommand, TReceiver*, const TArgs&...>)
    std::invoke(Command, Receiver, Args...);
  else if constexpr (std::is_invocable_v<TCommand, TReceiver*>)
    std::invoke(Command, Receiver);
  else if constexpr (std::is_invocable_v<TCommand, const TArgs&...>)
    std::invoke(Command, Args...);
  else
    std::invoke(Command);
}

template <class TSender, class TSignal, class TReceiver, class TCommand>
QMetaObject::Connection ConnectGuarded(TSender* Sender, TSignal Signal, TReceiver* Receiver,
                                       TCommand Command) {
  // The explicit return type keeps Qt's argument-count probe from instantiating the body. The
  // choice of call lives outside the nested lambda: clang 14 instantiates the discarded branches
  // of an if constexpr there.
  const auto Run = [Receiver, Command](const auto&... Args) -> void {
    RunGuarded([&] { InvokeCommand(Command, Receiver, Args...); });
  };
  return QObject::connect(Sender, Signal, Receiver, Run);
}
