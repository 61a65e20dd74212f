#include "app/Application.h"

#include <stdexcept>

#include "common/Messages.h"

bool TApplication::notify(QObject* Receiver, QEvent* Event) {
  try {
    return QApplication::notify(Receiver, Event);
  } catch (const std::exception& Failure) {
    ShowFailureWithoutWaiting(Failure);
  } catch (...) {
    // Nothing of ours throws anything else; a library's odd exception still ends no run.
    ShowFailureWithoutWaiting(std::runtime_error("An unexpected error occurred."));
  }
  return false;
}
