#include "platform/LxdeDesktop.h"

#include <QFileInfo>
#include <QStandardPaths>

#include "platform/DesktopColor.h"
#include "platform/DesktopTool.h"

namespace {
const QString Desktop = QStringLiteral("LXDE");
const QString Tool = QStringLiteral("pcmanfm");
const QString Profile = QStringLiteral("LXDE");
const QString SettingsName = QStringLiteral("pcmanfm/%1/desktop-items-0.conf").arg(Profile);

struct TDesktopSettings {
  QString Wallpaper;
  QString Mode;
  QString Color;

  QString Described() const { return Wallpaper + u'\n' + Mode + u'\n' + Color; }
};

// The user's file, else the system's defaults (XDG_CONFIG_DIRS) that pcmanfm starts from; empty
// when neither is there yet.
QString SettingsFile() {
  const QString Path = TLxdeDesktop::SettingsPath();
  return QFileInfo::exists(Path)
             ? Path
             : QStandardPaths::locate(QStandardPaths::GenericConfigLocation, SettingsName);
}

TDesktopSettings ReadSettings() {
  const QHash<QString, QString> Group = ReadKeyFile(SettingsFile()).value(QStringLiteral("*"));
  return {Group.value(QStringLiteral("wallpaper")), Group.value(QStringLiteral("wallpaper_mode")),
          Group.value(QStringLiteral("desktop_bg"))};
}

// pcmanfm's modes; "color" shows the colour alone.
struct TMode {
  QLatin1String Name;
  quint8 Style;
};
constexpr TMode Modes[] = {
    {QLatin1String("stretch"), wsStretch}, {QLatin1String("fit"), wsFit},
    {QLatin1String("crop"), wsFill},       {QLatin1String("center"), wsCenter},
    {QLatin1String("tile"), wsTile},       {QLatin1String("screen"), wsSpan},
};
}  // namespace

TLxdeDesktop::TLxdeDesktop(QObject* Parent)
    : TDesktopBackend(Parent), m_Known(ReadSettings().Described()) {
  auto* Watch = new TSettingsFileWatch(SettingsPath(), this);
  connect(Watch, &TSettingsFileWatch::Changed, this, &TLxdeDesktop::SettingsChanged);
}

QString TLxdeDesktop::SettingsPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' +
         SettingsName;
}

bool TLxdeDesktop::IsAvailable() const { return !QStandardPaths::findExecutable(Tool).isEmpty(); }

// Before the desktop first saves its settings, and without defaults, what it shows is unknown.
bool TLxdeDesktop::IsReady() const { return !SettingsFile().isEmpty(); }

TWallpaper TLxdeDesktop::ReadWallpaper(bool) const {
  TWallpaper Wallpaper;
  if (!IsReady()) {
    Wallpaper.Origin = TWallpaperOrigin::Unknown;
    return Wallpaper;
  }
  const TDesktopSettings Settings = ReadSettings();
  for (const TMode& Mode : Modes)
    if (Settings.Mode == Mode.Name && !Settings.Wallpaper.isEmpty()) {
      Wallpaper.Path = Settings.Wallpaper;
      Wallpaper.Style = Mode.Style;
    }
  return Wallpaper;
}

// pcmanfm reloads a picture that is set again under the same path. The user's mode is handed
// on, as it is what the next read reports; with the colour alone ours would stay hidden.
void TLxdeDesktop::InstallWallpaper(const QString& Path, bool) {
  TDesktopSettings Settings = ReadSettings();
  QString Mode = QStringLiteral("stretch");
  for (const TMode& Known : Modes)
    if (Settings.Mode == Known.Name)
      Mode = Known.Name;
  const QString File = QFileInfo(Path).absoluteFilePath();
  RunDesktopToolOrThrow(
      Desktop, Tool,
      {QStringLiteral("--profile"), Profile, QStringLiteral("--set-wallpaper=%1").arg(File),
       QStringLiteral("--wallpaper-mode=%1").arg(Mode)});
  Settings.Wallpaper = File;
  Settings.Mode = Mode;
  m_Known = Settings.Described();
}

TColor TLxdeDesktop::BackgroundColor() const {
  const QColor Color(ReadSettings().Color);
  return Color.isValid() ? ToDesktopColor(Color) : 0;
}

// pcmanfm draws each monitor on its own; its "screen" mode lays one picture over all.
TMonitorLayout TLxdeDesktop::MonitorLayout(quint8 Style) const {
  return Style == wsSpan ? TMonitorLayout::BoundingBox : TMonitorLayout::EachMonitor;
}

void TLxdeDesktop::SettingsChanged() {
  const QString Now = ReadSettings().Described();
  if (Now == m_Known)
    return;
  m_Known = Now;
  emit WallpaperChanged();
}
