#pragma once

#include <memory>

#include "platform/DesktopBackend.h"

// The backend for the running desktop; a backend that is not available when none fits.
std::unique_ptr<TDesktopBackend> CreateDesktopBackend();
