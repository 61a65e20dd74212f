#include "platform/DesktopBackend.h"

#include "platform/DesktopBackendChoice.h"
#include "platform/DesktopTool.h"

namespace {
std::unique_ptr<TDesktopBackend>& CurrentBackend() {
  static std::unique_ptr<TDesktopBackend> Backend;
  return Backend;
}
}  // namespace

bool TDesktopBackend::IsStarting() const { return !m_StartWait.hasExpired() && !IsReady(); }

void TDesktopBackend::InstallComposedWallpaperLater(
    const QString& Path, const QImage& Picture, const QString& UsersPicture, bool ActiveDesktop,
    // By value: an override keeps it for an answer that comes later.
    TInstallDone Done) {  // NOLINT(performance-unnecessary-value-param)
  InstallComposedWallpaper(Path, Picture, UsersPicture, ActiveDesktop);
  Done({});
}

void TDesktopBackend::RunInstallToolLater(const QString& Desktop, const QString& Tool,
                                          const QStringList& Arguments,
                                          std::function<void(bool)> Settle, TInstallDone Done) {
  RunDesktopToolLater(
      Tool, Arguments, this,
      [Desktop, Settle = std::move(Settle), Done = std::move(Done)](const TToolResult& Result) {
        Settle(Result.Ok);
        Done(Result.Ok ? QString() : NotSetMessage(Desktop, Result.Error));
      });
}

TDesktopBackend& DesktopBackend() {
  auto& Backend = CurrentBackend();
  if (!Backend)
    Backend = CreateDesktopBackend();
  return *Backend;
}

void SetDesktopBackend(std::unique_ptr<TDesktopBackend> Backend) {
  CurrentBackend() = std::move(Backend);
}
