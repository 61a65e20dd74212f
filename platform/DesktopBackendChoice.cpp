#include "platform/DesktopBackendChoice.h"

#include <array>

#include "platform/GnomeDesktop.h"
#include "platform/KdeDesktop.h"
#include "platform/LxdeDesktop.h"
#include "platform/LxqtDesktop.h"
#include "platform/NoDesktop.h"
#include "platform/SwayDesktop.h"
#include "platform/X11Desktop.h"
#include "platform/XfceDesktop.h"

namespace {
struct TDesktopName {
  QLatin1String Name;  // as in XDG_CURRENT_DESKTOP or DESKTOP_SESSION, compared without case
  TDesktopKind Kind;
};

// Most specific first: Budgie and Unity sessions list GNOME as well. Desktops that draw their
// own desktop window hide the root window, so a desktop without a backend gets none rather than
// the root window's.
constexpr std::array<TDesktopName, 17> DesktopNames{{
    {QLatin1String("KDE"), TDesktopKind::Kde},
    {QLatin1String("plasma"), TDesktopKind::Kde},
    {QLatin1String("X-Cinnamon"), TDesktopKind::Cinnamon},
    {QLatin1String("Cinnamon"), TDesktopKind::Cinnamon},
    {QLatin1String("MATE"), TDesktopKind::Mate},
    {QLatin1String("XFCE"), TDesktopKind::Xfce},
    {QLatin1String("LXQt"), TDesktopKind::Lxqt},
    {QLatin1String("LXDE"), TDesktopKind::Lxde},
    {QLatin1String("Budgie"), TDesktopKind::Gnome},
    {QLatin1String("budgie-desktop"), TDesktopKind::Gnome},
    {QLatin1String("Unity"), TDesktopKind::Gnome},
    {QLatin1String("ubuntu"), TDesktopKind::Gnome},
    {QLatin1String("GNOME"), TDesktopKind::Gnome},
    {QLatin1String("gnome-xorg"), TDesktopKind::Gnome},
    {QLatin1String("sway"), TDesktopKind::Sway},
    {QLatin1String("plasmawayland"), TDesktopKind::Kde},
    {QLatin1String("Hyprland"), TDesktopKind::None},
}};

bool FindDesktop(const QStringList& Names, TDesktopKind& Kind) {
  for (const TDesktopName& Known : DesktopNames)
    if (Names.contains(Known.Name, Qt::CaseInsensitive)) {
      Kind = Known.Kind;
      return true;
    }
  return false;
}

const TBackgroundSchema* SchemaOf(TDesktopKind Kind) {
  switch (Kind) {
    case TDesktopKind::Gnome:
      return &GnomeSchema();
    case TDesktopKind::Cinnamon:
      return &CinnamonSchema();
    case TDesktopKind::Mate:
      return &MateSchema();
    default:
      return nullptr;
  }
}

// An X server whose root window is what the user sees: not Xwayland under a compositor.
bool IsX11Session(const QProcessEnvironment& Environment) {
  return !Environment.value(QStringLiteral("DISPLAY")).isEmpty() &&
         Environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty() &&
         Environment.value(QStringLiteral("XDG_SESSION_TYPE"))
                 .compare(u"wayland", Qt::CaseInsensitive) != 0;
}

TDesktopKind NamedDesktop(const QProcessEnvironment& Environment) {
  TDesktopKind Kind = TDesktopKind::X11;
  const QStringList Current =
      Environment.value(QStringLiteral("XDG_CURRENT_DESKTOP")).split(u':', Qt::SkipEmptyParts);
  if (FindDesktop(Current, Kind))
    return Kind;
  if (Environment.contains(QStringLiteral("SWAYSOCK")))
    return TDesktopKind::Sway;
  if (Environment.contains(QStringLiteral("HYPRLAND_INSTANCE_SIGNATURE")))
    return TDesktopKind::None;
  const QStringList Session{Environment.value(QStringLiteral("DESKTOP_SESSION")),
                            Environment.value(QStringLiteral("XDG_SESSION_DESKTOP"))};
  if (FindDesktop(Session, Kind))
    return Kind;
  if (Environment.value(QStringLiteral("KDE_FULL_SESSION")) == u"true")
    return TDesktopKind::Kde;
  return TDesktopKind::X11;
}

std::unique_ptr<TDesktopBackend> CreateBackend(TDesktopKind Kind) {
  std::unique_ptr<TDesktopBackend> Backend;
  if (const TBackgroundSchema* Schema = SchemaOf(Kind))
    Backend = std::make_unique<TGnomeDesktop>(*Schema);
  switch (Kind) {
    case TDesktopKind::X11:
      Backend = std::make_unique<TX11Desktop>();
      break;
    case TDesktopKind::Kde:
      Backend = std::make_unique<TKdeDesktop>();
      break;
    case TDesktopKind::Xfce:
      Backend = std::make_unique<TXfceDesktop>();
      break;
    case TDesktopKind::Lxqt:
      Backend = std::make_unique<TLxqtDesktop>();
      break;
    case TDesktopKind::Lxde:
      Backend = std::make_unique<TLxdeDesktop>();
      break;
    case TDesktopKind::Sway:
      Backend = std::make_unique<TSwayDesktop>();
      break;
    case TDesktopKind::Swaybg:
      Backend = std::make_unique<TSwayDesktop>(TSwaybgOwner::Session);
      break;
    default:
      break;
  }
  if (!Backend || !Backend->IsAvailable())
    Backend = std::make_unique<TNoDesktop>();
  return Backend;
}
}  // namespace

TDesktopKind ChooseDesktopKind(const QProcessEnvironment& Environment,
                               const QStringList& InstalledSchemas, bool SwaybgRuns) {
  TDesktopKind Kind = NamedDesktop(Environment);
  // A GNOME-family session without its schema (a bare WM that borrowed the name) is plain X11.
  if (const TBackgroundSchema* Schema = SchemaOf(Kind);
      Schema && !InstalledSchemas.contains(Schema->Id))
    Kind = TDesktopKind::X11;
  if (Kind == TDesktopKind::X11 && !IsX11Session(Environment))
    Kind = TDesktopKind::None;
  // Most wlroots compositors (wayfire, labwc, river, Hyprland) leave the background to a swaybg
  // the session starts, which can be replaced as sway replaces its own.
  if (Kind == TDesktopKind::None && SwaybgRuns)
    Kind = TDesktopKind::Swaybg;
  return Kind;
}

std::unique_ptr<TDesktopBackend> CreateDesktopBackend() {
  const QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
  // Only a GNOME-family session needs to know the installed schemas.
  const QStringList Schemas =
      SchemaOf(NamedDesktop(Environment)) ? InstalledSchemas() : QStringList();
  // Only a session no backend knows by name needs a look for its swaybg.
  const bool SwaybgRuns =
      ChooseDesktopKind(Environment, Schemas) == TDesktopKind::None && IsSessionSwaybgRunning();
  return CreateBackend(ChooseDesktopKind(Environment, Schemas, SwaybgRuns));
}
