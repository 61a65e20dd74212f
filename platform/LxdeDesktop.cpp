#include "platform/LxdeDesktop.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <utility>

#include "platform/DesktopTool.h"
#include "platform/PcmanfmSettings.h"

namespace {
const QString Desktop = QStringLiteral("LXDE");
const QString Tool = QStringLiteral("pcmanfm");
const QString Profile = QStringLiteral("LXDE");
const QString SettingsName = QStringLiteral("pcmanfm/%1/desktop-items-0.conf").arg(Profile);

// The user's file, else the system's defaults (XDG_CONFIG_DIRS) that pcmanfm starts from; empty
// when neither is there yet.
QString SettingsFile() {
  const QString Path = TLxdeDesktop::SettingsPath();
  return QFileInfo::exists(Path)
             ? Path
             : QStandardPaths::locate(QStandardPaths::GenericConfigLocation, SettingsName);
}

TPcmanfmSettings ReadSettings() {
  const QHash<QString, QString> Group = ReadKeyFile(SettingsFile()).value(QStringLiteral("*"));
  return {Group.value(QStringLiteral("wallpaper")), Group.value(QStringLiteral("wallpaper_mode")),
          Group.value(QStringLiteral("desktop_bg"))};
}

// pcmanfm's modes; "color" shows the colour alone.
constexpr TPcmanfmMode Modes[] = {
    {QLatin1String("stretch"), wsStretch}, {QLatin1String("fit"), wsFit},
    {QLatin1String("crop"), wsFill},       {QLatin1String("center"), wsCenter},
    {QLatin1String("tile"), wsTile},       {QLatin1String("screen"), wsSpan},
};

struct TPlannedInstall {
  QStringList Arguments;
  QString Known;  // the settings once pcmanfm stored the picture
};

TPlannedInstall PlannedInstall(const QString& Path) {
  TPcmanfmSettings Settings = ReadSettings();
  const QString Mode = ModeToInstallIn(Settings, Modes);
  const QString File = QFileInfo(Path).absoluteFilePath();
  Settings.Wallpaper = File;
  Settings.Mode = Mode;
  return {{QStringLiteral("--profile"), Profile, QStringLiteral("--set-wallpaper=%1").arg(File),
           QStringLiteral("--wallpaper-mode=%1").arg(Mode)},
          Settings.Described()};
}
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
  return WallpaperOfSettings(ReadSettings(), Modes);
}

// pcmanfm reloads a picture that is set again under the same path.
void TLxdeDesktop::InstallWallpaper(const QString& Path, bool) {
  const TPlannedInstall Planned = PlannedInstall(Path);
  RunDesktopToolOrThrow(Desktop, Tool, Planned.Arguments);
  m_Known = Planned.Known;
}

// Known at once: pcmanfm's write of its settings may be seen before its end.
void TLxdeDesktop::InstallComposedWallpaperLater(const QString& Path, const QImage&, const QString&,
                                                 bool, TInstallDone Done) {
  const TPlannedInstall Planned = PlannedInstall(Path);
  const QString Before = std::exchange(m_Known, Planned.Known);
  RunInstallToolLater(
      Desktop, Tool, Planned.Arguments,
      [this, Before](bool Installed) {
        if (!Installed)
          m_Known = Before;
      },
      std::move(Done));
}

TColor TLxdeDesktop::BackgroundColor() const { return ColorOfSettings(ReadSettings()); }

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
