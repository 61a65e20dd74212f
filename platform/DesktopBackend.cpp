#include "platform/DesktopBackend.h"

#include "platform/DesktopBackendChoice.h"

namespace {
std::unique_ptr<TDesktopBackend>& CurrentBackend() {
  static std::unique_ptr<TDesktopBackend> Backend;
  return Backend;
}
}  // namespace

bool TDesktopBackend::IsStarting() const { return !m_StartWait.hasExpired() && !IsReady(); }

TDesktopBackend& DesktopBackend() {
  auto& Backend = CurrentBackend();
  if (!Backend)
    Backend = CreateDesktopBackend();
  return *Backend;
}

void SetDesktopBackend(std::unique_ptr<TDesktopBackend> Backend) {
  CurrentBackend() = std::move(Backend);
}
