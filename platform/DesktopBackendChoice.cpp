#include "platform/DesktopBackendChoice.h"

#include "platform/NoDesktop.h"

std::unique_ptr<TDesktopBackend> CreateDesktopBackend() { return std::make_unique<TNoDesktop>(); }
