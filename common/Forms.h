#pragma once

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>
#include <functional>

class QAbstractButton;

// Finding open windows and telling them that shared data changed (Forms.cpp).
enum TFormMessageNumber {
  WM_SETTINGSPAGE = 0x46B,
  WM_LISTCHANGED = 0x479,
  WM_CATEGCHANGED = 0x49C,
};

// A private message to a window, delivered synchronously: the receiver has handled it when
// the sender goes on.
class TFormMessage : public QEvent {
public:
  static QEvent::Type EventType();
  TFormMessage(int Message, int WParam);
  const int Message;
  const int WParam;
};

bool IsOpenForm(const QWidget* Form);
// Closes every open window but one through its own closing, so none drops unsaved work; false
// when a window stayed open, as one whose save failed does.
bool CloseOpenForms(const QWidget* Except);
// Frees the windows that stayed open at CloseOpenForms, when the program ends regardless.
void DeleteOpenForms(const QWidget* Except);
void SendFormMessage(QWidget* Form, int Message, int WParam);
void BringFormToFront(QWidget* Form);

template <class TForm>
TForm* FindOpenForm() {
  for (QWidget* Widget : QApplication::topLevelWidgets()) {
    auto* Form = dynamic_cast<TForm*>(Widget);
    if (Form && IsOpenForm(Form))
      return Form;
  }
  return nullptr;
}

template <class TForm>
bool ActivateOpenForm(bool BringToFront, int Message = 0, int WParam = 0) {
  TForm* Form = FindOpenForm<TForm>();
  if (!Form)
    return false;
  if (Message != 0)
    SendFormMessage(Form, Message, WParam);
  if (BringToFront)
    BringFormToFront(Form);
  return true;
}

// Once Form is gone and the event loop has run on, the memory it held goes back to the system.
void GiveBackMemoryWhenGone(QWidget* Form);

// The one window of its class: an open one comes to the front, else a new one is shown.
template <class TForm>
TForm* ShowSingleForm() {
  if (ActivateOpenForm<TForm>(true))
    return FindOpenForm<TForm>();
  auto* Form = new TForm;
  Form->setAttribute(Qt::WA_DeleteOnClose);
  GiveBackMemoryWhenGone(Form);
  Form->show();
  return Form;
}

void ClickIfEnabled(QAbstractButton* Button);
