#pragma once

#include <QProcessEnvironment>
#include <QStringList>
#include <memory>

#include "platform/DesktopBackend.h"

// The desktop families that have a backend; None covers every other desktop.
// Swaybg: another wlroots compositor whose background a swaybg of the session draws.
enum class TDesktopKind { None, X11, Gnome, Cinnamon, Mate, Kde, Xfce, Lxqt, Lxde, Sway, Swaybg };

// Which backend fits a session with this environment and these installed GSettings schemas;
// SwaybgRuns tells whether a swaybg of this session is running.
TDesktopKind ChooseDesktopKind(const QProcessEnvironment& Environment,
                               const QStringList& InstalledSchemas, bool SwaybgRuns = false);

// The backend for the running desktop; a backend that is not available when none fits.
std::unique_ptr<TDesktopBackend> CreateDesktopBackend();
