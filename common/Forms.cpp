#include "common/Forms.h"
#include "common/Messages.h"
#include "platform/FreeMemory.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QTimer>

QEvent::Type TFormMessage::EventType() {
  static const auto Type = QEvent::Type(QEvent::registerEventType());
  return Type;
}

TFormMessage::TFormMessage(int Message, int WParam)
    : QEvent(EventType()), Message(Message), WParam(WParam) {}

bool IsOpenForm(const QWidget* Form) { return Form->isVisible(); }

void SendFormMessage(QWidget* Form, int Message, int WParam) {
  TFormMessage Event(Message, WParam);
  QCoreApplication::sendEvent(Form, &Event);
}

void BringFormToFront(QWidget* Form) {
  if (Form->isMinimized())
    Form->showNormal();
  Form->raise();
  Form->activateWindow();
}

void GiveBackMemoryWhenGone(QWidget* Form) {
  // Queued: what the window's deletion leaves to later events (its backing store, deferred
  // deletes of its models) is freed by then too.
  QObject::connect(Form, &QObject::destroyed, qApp,
                   [] { QTimer::singleShot(0, qApp, ReleaseFreeMemory); });
}

void ClickIfEnabled(QAbstractButton* Button) {
  if (Button->isEnabled())
    Button->click();
}

bool CloseOpenForms(const QWidget* Except) {
  bool AllClosed = true;
  for (QWidget* Widget : QApplication::topLevelWidgets()) {
    if (Widget != Except && IsOpenForm(Widget))
      AllClosed = Widget->close() && AllClosed;
  }
  return AllClosed;
}

void DeleteOpenForms(const QWidget* Except) {
  // A window's deletion takes its own top-level dialogs with it.
  QList<QPointer<QWidget>> Open;
  for (QWidget* Widget : QApplication::topLevelWidgets()) {
    if (Widget != Except && IsOpenForm(Widget))
      Open.append(Widget);
  }
  for (const QPointer<QWidget>& Widget : std::as_const(Open))
    delete Widget.data();
}
