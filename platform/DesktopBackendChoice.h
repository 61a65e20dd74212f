#pragma once

#include <QProcessEnvironment>
#include <QStringList>
#include <memory>

#include "platform/DesktopBackend.h"

// The desktop families that have a backend; None covers every other desktop.
enum class TDesktopKind { None, X11, Gnome, Cinnamon, Mate, Kde, Xfce, Lxqt, Lxde, Sway };

// Which backend fits a session with this environment and these installed GSettings schemas.
TDesktopKind ChooseDesktopKind(const QProcessEnvironment& Environment,
                               const QStringList& InstalledSchemas);

// The backend for the running desktop; a backend that is not available when none fits.
std::unique_ptr<TDesktopBackend> CreateDesktopBackend();
