#include "platform/DesktopBackendChoice.h"

#include <array>

#include "platform/GnomeDesktop.h"
#include "platform/NoDesktop.h"
#include "platform/X11Desktop.h"

namespace {
struct TDesktopName {
  QLatin1String Name;  // as in XDG_CURRENT_DESKTOP or DESKTOP_SESSION, compared without case
  TDesktopKind Kind;
};

// Most specific first: Budgie and Unity sessions list GNOME as well. Desktops that draw their
// own desktop window hide the root window, so they get no backend rather than a wrong one.
constexpr std::array<TDesktopName, 16> DesktopNames{{
    {QLatin1String("KDE"), TDesktopKind::None},
    {QLatin1String("plasma"), TDesktopKind::None},
    {QLatin1String("X-Cinnamon"), TDesktopKind::Cinnamon},
    {QLatin1String("Cinnamon"), TDesktopKind::Cinnamon},
    {QLatin1String("MATE"), TDesktopKind::Mate},
    {QLatin1String("XFCE"), TDesktopKind::None},
    {QLatin1String("LXQt"), TDesktopKind::None},
    {QLatin1String("LXDE"), TDesktopKind::None},
    {QLatin1String("Budgie"), TDesktopKind::Gnome},
    {QLatin1String("budgie-desktop"), TDesktopKind::Gnome},
    {QLatin1String("Unity"), TDesktopKind::Gnome},
    {QLatin1String("ubuntu"), TDesktopKind::Gnome},
    {QLatin1String("GNOME"), TDesktopKind::Gnome},
    {QLatin1String("gnome-xorg"), TDesktopKind::Gnome},
    {QLatin1String("sway"), TDesktopKind::None},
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
    case TDesktopKind::Gnome: return &GnomeSchema();
    case TDesktopKind::Cinnamon: return &CinnamonSchema();
    case TDesktopKind::Mate: return &MateSchema();
    default: return nullptr;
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
  if (Environment.contains(QStringLiteral("SWAYSOCK")) ||
      Environment.contains(QStringLiteral("HYPRLAND_INSTANCE_SIGNATURE")))
    return TDesktopKind::None;
  const QStringList Session{Environment.value(QStringLiteral("DESKTOP_SESSION")),
                            Environment.value(QStringLiteral("XDG_SESSION_DESKTOP"))};
  if (FindDesktop(Session, Kind))
    return Kind;
  return TDesktopKind::X11;
}

std::unique_ptr<TDesktopBackend> CreateBackend(TDesktopKind Kind) {
  std::unique_ptr<TDesktopBackend> Backend;
  if (Kind == TDesktopKind::X11)
    Backend = std::make_unique<TX11Desktop>();
  else if (const TBackgroundSchema* Schema = SchemaOf(Kind))
    Backend = std::make_unique<TGnomeDesktop>(*Schema);
  if (!Backend || !Backend->IsAvailable())
    Backend = std::make_unique<TNoDesktop>();
  return Backend;
}
}  // namespace

TDesktopKind ChooseDesktopKind(const QProcessEnvironment& Environment,
                               const QStringList& InstalledSchemas) {
  TDesktopKind Kind = NamedDesktop(Environment);
  // A GNOME-family session without its schema (a bare WM that borrowed the name) is plain X11.
  if (const TBackgroundSchema* Schema = SchemaOf(Kind);
      Schema && !InstalledSchemas.contains(Schema->Id))
    Kind = TDesktopKind::X11;
  if (Kind == TDesktopKind::X11 && !IsX11Session(Environment))
    Kind = TDesktopKind::None;
  return Kind;
}

std::unique_ptr<TDesktopBackend> CreateDesktopBackend() {
  const QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
  // Only a GNOME-family session needs to know the installed schemas.
  const QStringList Schemas =
      SchemaOf(NamedDesktop(Environment)) ? InstalledSchemas() : QStringList();
  return CreateBackend(ChooseDesktopKind(Environment, Schemas));
}
