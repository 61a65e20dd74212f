#pragma once

#include <QApplication>

// The program's application object, and the one place where a failure that nobody nearer
// handled is told. Errors are C++ exceptions derived from std::exception whose what() is the
// message for the user. A handler that needs its own answer to a failure (a window whose failed
// save keeps it open, a step that goes on after a failed composition) catches it itself; every
// other failure leaves its handler and is caught here, where the event that ran the handler is
// delivered, and shown in the standard error box. The box waits for nobody: event delivery
// happens at any depth, inside a paint or a close as well, where running an event loop for a box
// would let other work in half-way. So no connection, however plain, can end the program.
class TApplication : public QApplication {
public:
  using QApplication::QApplication;

  bool notify(QObject* Receiver, QEvent* Event) override;
};
