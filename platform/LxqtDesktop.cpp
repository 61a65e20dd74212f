#include "platform/LxqtDesktop.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "model/FileReading.h"
#include "platform/DesktopTool.h"
#include "platform/PcmanfmSettings.h"

namespace {
const QString Desktop = QStringLiteral("LXQt");
const QString Tool = QStringLiteral("pcmanfm-qt");
const QString Profile = QStringLiteral("lxqt");

// The user's file, else the profile's defaults that pcmanfm-qt starts from; empty when neither
// is there yet.
QString SettingsFile() {
  const QString Path = TLxqtDesktop::SettingsPath();
  return QFileInfo::exists(Path)
             ? Path
             : QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                      QStringLiteral("pcmanfm-qt/%1/settings.conf").arg(Profile));
}

TPcmanfmSettings ReadSettings() {
  const QString Path = SettingsFile();
  // QSettings opens the file plainly and keeps all of it for the run: it is handed only a small
  // regular file, which a FIFO or a huge file put in its place is not.
  constexpr qint64 MaxSettingsSize = 4 * 1024 * 1024;
  QByteArray Content;
  if (ReadSmallFile(Path, MaxSettingsSize, Content) != TSmallFileRead::Read)
    return {};
  QSettings File(Path, QSettings::IniFormat);
  File.beginGroup(QStringLiteral("Desktop"));
  return {File.value(QStringLiteral("Wallpaper")).toString(),
          File.value(QStringLiteral("WallpaperMode")).toString(),
          File.value(QStringLiteral("BgColor")).toString()};
}

// pcmanfm-qt's modes; "none" shows the colour alone.
constexpr TPcmanfmMode Modes[] = {
    {QLatin1String("stretch"), wsStretch}, {QLatin1String("fit"), wsFit},
    {QLatin1String("center"), wsCenter},   {QLatin1String("tile"), wsTile},
    {QLatin1String("zoom"), wsFill},
};

struct TPlannedInstall {
  QStringList Arguments;
  QStringList Own;  // what the settings hold once the install is stored
};

TPlannedInstall PlannedInstall(const QString& Path) {
  const TPcmanfmSettings Settings = ReadSettings();
  const QString Link =
      AlternateLink(Desktop, QFileInfo(Path).absoluteFilePath(), Settings.Wallpaper);
  const QString Mode = ModeToInstallIn(Settings, Modes);
  return {{QStringLiteral("--profile=%1").arg(Profile), QStringLiteral("--set-wallpaper"), Link,
           QStringLiteral("--wallpaper-mode=%1").arg(Mode)},
          {Link + u'\n' + Mode + u'\n' + Settings.Color,
           Link + u'\n' + Settings.Mode + u'\n' + Settings.Color}};
}
}  // namespace

TLxqtDesktop::TLxqtDesktop(QObject* Parent) : TDesktopBackend(Parent), m_Known(Described()) {
  auto* Watch = new TSettingsFileWatch(SettingsPath(), this);
  connect(Watch, &TSettingsFileWatch::Changed, this, &TLxqtDesktop::SettingsChanged);
}

QString TLxqtDesktop::SettingsPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/pcmanfm-qt/%1/settings.conf").arg(Profile);
}

bool TLxqtDesktop::IsAvailable() const { return !QStandardPaths::findExecutable(Tool).isEmpty(); }

// Before the desktop first saves its settings, and without defaults, what it shows is unknown.
bool TLxqtDesktop::IsReady() const { return !SettingsFile().isEmpty(); }

TWallpaper TLxqtDesktop::ReadWallpaper(bool) const {
  TWallpaper Wallpaper;
  if (!IsReady()) {
    Wallpaper.Origin = TWallpaperOrigin::Unknown;
    return Wallpaper;
  }
  const TPcmanfmSettings Settings = ReadSettings();
  Wallpaper = WallpaperOfSettings(Settings, Modes);
  // Before 1.4 (Debian 12 has 1.2) a mode given on the command line is not stored and "none"
  // stays, while the picture is shown: a named picture that exists is taken as shown, stretched.
  if (Settings.Mode == u"none" && QFileInfo(Settings.Wallpaper).isFile())
    Wallpaper.Path = Settings.Wallpaper;
  return Wallpaper;
}

// pcmanfm-qt loads a picture only when its path or its mode differs from the stored ones: a new
// name each time. Before 1.4 pcmanfm-qt took only the first four modes from its command line
// (zoom was ignored and kept).
void TLxqtDesktop::InstallWallpaper(const QString& Path, bool) {
  const TPlannedInstall Planned = PlannedInstall(Path);
  RunDesktopToolOrThrow(Desktop, Tool, Planned.Arguments);
  m_Own = Planned.Own;
}

// Expected at once: pcmanfm-qt's write of its settings may be seen before its end.
void TLxqtDesktop::InstallComposedWallpaperLater(const QString& Path, const QImage&, const QString&,
                                                 bool, TInstallDone Done) {
  const TPlannedInstall Planned = PlannedInstall(Path);
  m_Own = Planned.Own;
  RunInstallToolLater(
      Desktop, Tool, Planned.Arguments,
      [this](bool Installed) {
        if (!Installed)
          m_Own.clear();
      },
      std::move(Done));
}

TColor TLxqtDesktop::BackgroundColor() const { return ColorOfSettings(ReadSettings()); }

// pcmanfm-qt shows the one picture on every screen.
TMonitorLayout TLxqtDesktop::MonitorLayout(quint8) const { return TMonitorLayout::EachMonitor; }

QString TLxqtDesktop::Described() const { return ReadSettings().Described(); }

// pcmanfm-qt before 1.4 never stores the mode it was given: our own picture under the old mode
// is ours as well.
void TLxqtDesktop::SettingsChanged() {
  const QString Now = Described();
  if (Now == m_Known)
    return;
  m_Known = Now;
  if (!m_Own.contains(Now))
    emit WallpaperChanged();
  m_Own.clear();
}
