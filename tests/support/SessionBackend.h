#pragma once

#include <QtGlobal>
#include <memory>

#include "platform/DesktopBackendChoice.h"

// The backend the program chooses in a session that XDG_CURRENT_DESKTOP names Desktop.
inline std::unique_ptr<TDesktopBackend> SessionBackend(const char* Desktop) {
  const QByteArray Saved = qgetenv("XDG_CURRENT_DESKTOP");
  qputenv("XDG_CURRENT_DESKTOP", Desktop);
  std::unique_ptr<TDesktopBackend> Backend = CreateDesktopBackend();
  qputenv("XDG_CURRENT_DESKTOP", Saved);
  return Backend;
}
