#include "platform/KdeDesktop.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>
#include <cmath>
#include <utility>

#include "platform/DesktopColor.h"

namespace {
const QString Desktop = QStringLiteral("KDE Plasma");
const QString Service = QStringLiteral("org.kde.plasmashell");
const QString ImagePlugin = QStringLiteral("org.kde.image");
const QString ColorPlugin = QStringLiteral("org.kde.color");
// Plasma's own default when a containment names no picture.
constexpr int DefaultFillMode = 2;

QString CurrentActivity() {
  const TKeyFileGroups Groups =
      ReadKeyFile(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                  QStringLiteral("/kactivitymanagerdrc"));
  return Groups.value(QStringLiteral("main")).value(QStringLiteral("currentActivity"));
}

bool IsDesktopContainment(const QHash<QString, QString>& Group) {
  // The panels are containments with a wallpaper plugin too, but another form factor.
  const QString Plugin = Group.value(QStringLiteral("plugin"));
  return Group.value(QStringLiteral("formfactor"), QStringLiteral("0")) == u"0" &&
         (Plugin == u"org.kde.plasma.folder" || Plugin == u"org.kde.desktopcontainment");
}

// The containment on the first screen in the current activity, else the first desktop one.
QString ShownContainment(const TKeyFileGroups& Groups) {
  static const QRegularExpression Containment(QStringLiteral("^Containments\\]\\[(\\d+)$"));
  const QString Activity = CurrentActivity();
  QString Best;
  int BestRank = -1, BestNumber = 0;
  for (auto It = Groups.begin(); It != Groups.end(); ++It) {
    const QRegularExpressionMatch Match = Containment.match(It.key());
    if (!Match.hasMatch() || !IsDesktopContainment(It.value()))
      continue;
    const int Number = Match.captured(1).toInt();
    const int Rank = (It.value().value(QStringLiteral("lastScreen")) == u"0" ? 2 : 0) +
                     (It.value().value(QStringLiteral("activityId")) == Activity ? 1 : 0);
    if (Rank > BestRank || (Rank == BestRank && Number < BestNumber)) {
      Best = It.key();
      BestRank = Rank;
      BestNumber = Number;
    }
  }
  return Best;
}

// A wallpaper package: a folder with the picture in several sizes; the largest serves best.
QString PackagePicture(const QString& Folder) {
  static const QRegularExpression Size(QStringLiteral("^(\\d+)x(\\d+)\\."));
  const QFileInfoList Files =
      QDir(Folder + QStringLiteral("/contents/images")).entryInfoList(QDir::Files);
  QString Best;
  qint64 BestArea = -1;
  for (const QFileInfo& File : Files) {
    const QRegularExpressionMatch Match = Size.match(File.fileName());
    const qint64 Area =
        Match.hasMatch() ? Match.captured(1).toLongLong() * Match.captured(2).toLongLong() : 0;
    if (Area > BestArea) {
      Best = File.absoluteFilePath();
      BestArea = Area;
    }
  }
  return Best;
}

// Image holds a file:// URL, a plain path or a package folder; empty means Plasma's default.
QString PicturePath(const QString& Image) {
  QString Path = Image.isEmpty() ? QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                          QStringLiteral("wallpapers/Next"),
                                                          QStandardPaths::LocateDirectory)
                                 : Image;
  const QUrl Url(Path);
  if (Url.isLocalFile())
    Path = Url.toLocalFile();
  if (!Path.startsWith(u'/'))
    return {};
  return QFileInfo(Path).isDir() ? PackagePicture(Path) : Path;
}

QString Described(const TKdeDesktop::TShown& Shown) {
  return Shown.Wallpaper.Path + u'\n' + QString::number(Shown.Wallpaper.Style) + u'\n' +
         Shown.Color + u'\n' + QString::number(int(Shown.Wallpaper.Origin));
}

// A JavaScript string literal holding Text, whatever it contains.
QString ScriptString(const QString& Text) {
  const QByteArray Array = QJsonDocument(QJsonArray{Text}).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(Array.mid(1, Array.size() - 2));
}

QString FileUrl(const QString& Path) {
  return QUrl::fromLocalFile(Path).toString(QUrl::FullyEncoded);
}

// The start of the loop's body for a desktop on a screen other than the primary: one that shows
// our Picture (by any of its names, as a URL or a path) gets Others; it is then done with.
QString OtherScreenScript(const QString& Picture, const QString& Others) {
  QJsonArray Ours;
  const QStringList Names = AlternateNames(Picture) << Picture;
  for (const QString& Name : Names)
    Ours << Name << FileUrl(Name);
  return QStringLiteral(
             " if (d.screen > 0) {"
             " if (d.wallpaperPlugin === 'org.kde.image') {"
             " d.currentConfigGroup = ['Wallpaper', 'org.kde.image', 'General'];"
             " if (%1.includes(String(d.readConfig('Image'))))"
             " d.writeConfig('Image', %2); }"
             " continue; }")
      .arg(QString::fromUtf8(QJsonDocument(Ours).toJson(QJsonDocument::Compact)),
           ScriptString(Others.isEmpty() ? QString() : FileUrl(Others)));
}
QDBusMessage ShellScript(const QString& Script) {
  QDBusMessage Call = QDBusMessage::createMethodCall(Service, QStringLiteral("/PlasmaShell"),
                                                     QStringLiteral("org.kde.PlasmaShell"),
                                                     QStringLiteral("evaluateScript"));
  Call << Script;
  return Call;
}

// Plasma on X11 takes its scale from the session's QT_SCREEN_SCALE_FACTORS, as Qt does here.
qreal ShellScale() {
  const QScreen* Primary = QGuiApplication::primaryScreen();
  return Primary ? Primary->devicePixelRatio() : 1;
}

// Why the shell did not take the script, in words for the user: the bus's own text names
// services and files a user has never heard of.
QString ShellFailure(const QDBusMessage& Reply) {
  const QDBusError Error(Reply);
  switch (Error.type()) {
    case QDBusError::ServiceUnknown:
      return QStringLiteral("the Plasma shell is not running");
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
      return QStringLiteral("the Plasma shell did not answer");
    default:
      return Error.message().isEmpty() ? Error.name() : Error.message();
  }
}

}  // namespace

QString KdeScreensScript() {
  return QStringLiteral(
      "const s = []; for (let i = 0; i < screenCount; ++i) {"
      " const g = screenGeometry(i); s.push([g.x, g.y, g.width, g.height]); }"
      " print(JSON.stringify(s));");
}

// Shells before Plasma 5.23 answer nothing; a screen of no size would not take the panel.
std::optional<TDesktopMonitors> KdeMonitors(const QString& Answer, qreal Scale) {
  const qreal Factor = std::isfinite(Scale) && Scale > 0 ? Scale : 1;
  const auto Scaled = [Factor](const QJsonValue& Value) {
    return static_cast<int>(std::lround(Value.toDouble() * Factor));
  };
  TDesktopMonitors Found{{}, 0, Factor};
  const QJsonArray Screens = QJsonDocument::fromJson(Answer.toUtf8()).array();
  for (const QJsonValue Screen : Screens) {
    const QJsonArray Geometry = Screen.toArray();
    const QRect Rect(Scaled(Geometry[0]), Scaled(Geometry[1]), Scaled(Geometry[2]),
                     Scaled(Geometry[3]));
    if (Rect.isEmpty())
      return std::nullopt;
    Found.Screens.append(Rect);
  }
  if (Found.Screens.isEmpty())
    return std::nullopt;
  return Found;
}

TKdeScreens KdeScreensHere() {
  return QGuiApplication::platformName() == u"xcb" ? TKdeScreens::Shells : TKdeScreens::Qts;
}

quint8 StyleFromKdeFillMode(int FillMode) {
  switch (FillMode) {
    case 0:
      return wsStretch;
    case 1:
      return wsFit;
    case 3:
    case 4:
    case 5:
      return wsTile;
    case 6:
      return wsCenter;
    default:
      return wsFill;
  }
}

TKdeDesktop::TKdeDesktop(TKdeScreens Screens, QObject* Parent)
    : TDesktopBackend(Parent), m_AsksScreens(Screens == TKdeScreens::Shells) {
  const TShown Now = Shown();
  m_Known = Described(Now);
  m_Installed = Now.Wallpaper.Path;
  auto* Watch = new TSettingsFileWatch(ConfigPath(), this);
  connect(Watch, &TSettingsFileWatch::Changed, this, &TKdeDesktop::ConfigChanged);
  if (m_AsksScreens)
    FollowScreens();
}

QString TKdeDesktop::ConfigPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/plasma-org.kde.plasma.desktop-appletsrc");
}

// The session names Plasma; a shell that starts after us is waited for, not taken for none.
bool TKdeDesktop::IsAvailable() const { return true; }

// The shell is on the bus and has saved a desktop: its picture can be read and ours set.
bool TKdeDesktop::IsReady() const {
  const QDBusConnection Bus = QDBusConnection::sessionBus();
  return Bus.isConnected() && Bus.interface()->isServiceRegistered(Service) &&
         !ShownContainment(ReadKeyFile(ConfigPath())).isEmpty() &&
         (!m_AsksScreens || m_ScreensKnown);
}

TWallpaper TKdeDesktop::ReadWallpaper(bool) const { return Shown().Wallpaper; }

TKdeDesktop::TShown TKdeDesktop::Shown() const {
  TShown Now;
  const TKeyFileGroups Groups = ReadKeyFile(ConfigPath());
  const QString Containment = ShownContainment(Groups);
  if (Containment.isEmpty()) {
    // Plasma has not saved a desktop yet: what it will show is unknown.
    Now.Wallpaper.Origin = TWallpaperOrigin::Unknown;
    return Now;
  }
  const QString Plugin =
      Groups.value(Containment).value(QStringLiteral("wallpaperplugin"), ImagePlugin);
  const QHash<QString, QString> Settings = Groups.value(
      Containment + QStringLiteral("][Wallpaper][") + Plugin + QStringLiteral("][General"));
  Now.Color = Settings.value(QStringLiteral("Color"));
  if (Plugin == ColorPlugin)
    return Now;
  const QString Path = PicturePath(Settings.value(QStringLiteral("Image")));
  if (Plugin != ImagePlugin || Path.isEmpty()) {
    // A slide show, another plugin or a package without pictures: nothing to draw the list on.
    Now.Wallpaper.Origin = TWallpaperOrigin::Foreign;
    return Now;
  }
  bool Ok = false;
  const int FillMode = Settings.value(QStringLiteral("FillMode")).toInt(&Ok);
  Now.Wallpaper.Path = Path;
  Now.Wallpaper.Style = StyleFromKdeFillMode(Ok ? FillMode : DefaultFillMode);
  return Now;
}

// Plasma ignores a re-set of the path it shows and does not watch the file: each install names
// the other of two links, so the shell loads the picture anew.
void TKdeDesktop::InstallWallpaper(const QString& Path, bool) { Install(Path, std::nullopt); }

void TKdeDesktop::InstallComposedWallpaper(const QString& Path, const QImage&,
                                           const QString& UsersPicture, bool) {
  Install(Path, UsersPicture);
}

// Ours goes to the primary screen's desktops (Plasma numbers the primary 0) and to those on no
// screen now; with OthersPicture, another screen's desktop that shows ours gets that instead.
TKdeDesktop::TPlannedInstall TKdeDesktop::PlannedInstall(
    const QString& Path, const std::optional<QString>& OthersPicture) const {
  TShown Expected = Shown();
  const QString Picture = QFileInfo(Path).absoluteFilePath();
  const QString Link = AlternateLink(Desktop, Picture, m_Installed);
  const QString Script =
      QStringLiteral(
          "for (const d of desktops()) {%1"
          " d.wallpaperPlugin = 'org.kde.image';"
          " d.currentConfigGroup = ['Wallpaper', 'org.kde.image', 'General'];"
          " d.writeConfig('Image', %2); }")
          .arg(OthersPicture ? OtherScreenScript(Picture, *OthersPicture) : QString(),
               ScriptString(FileUrl(Link)));
  // The shell saves its configuration a moment later; that change is ours.
  Expected.Wallpaper = {Link, Expected.Wallpaper.Style};
  return {Script, Described(Expected), Link};
}

void TKdeDesktop::Install(const QString& Path, const std::optional<QString>& OthersPicture) {
  const TPlannedInstall Planned = PlannedInstall(Path, OthersPicture);
  const QDBusMessage Reply = QDBusConnection::sessionBus().call(ShellScript(Planned.Script),
                                                                QDBus::Block, DesktopToolTimeoutMs);
  if (Reply.type() == QDBusMessage::ErrorMessage)
    ThrowNotSet(Desktop, ShellFailure(Reply));
  m_Known = Planned.Known;
  m_Installed = Planned.Link;
}

// Known at once: the shell may save its configuration before its answer is read here.
void TKdeDesktop::InstallComposedWallpaperLater(const QString& Path, const QImage&,
                                                const QString& UsersPicture, bool,
                                                TInstallDone Done) {
  const TPlannedInstall Planned = PlannedInstall(Path, UsersPicture);
  const QString Before = std::exchange(m_Known, Planned.Known);
  const QString InstalledBefore = std::exchange(m_Installed, Planned.Link);
  auto* Answer = new QDBusPendingCallWatcher(
      QDBusConnection::sessionBus().asyncCall(ShellScript(Planned.Script), DesktopToolTimeoutMs),
      this);
  connect(Answer, &QDBusPendingCallWatcher::finished, this,
          [this, Answer, Before, InstalledBefore, Done = std::move(Done)] {
            Answer->deleteLater();
            const QDBusMessage Reply = Answer->reply();
            if (Reply.type() != QDBusMessage::ErrorMessage) {
              Done({});
              return;
            }
            m_Known = Before;
            m_Installed = InstalledBefore;
            Done(NotSetMessage(Desktop, ShellFailure(Reply)));
          });
}

TColor TKdeDesktop::BackgroundColor() const {
  const QString Color = Shown().Color;
  // KConfig keeps a colour as written: "#rrggbb" or "r,g,b".
  const QStringList Parts = Color.split(u',');
  const QColor Value = Parts.size() >= 3
                           ? QColor(Parts[0].toInt(), Parts[1].toInt(), Parts[2].toInt())
                           : QColor(Color);
  return Value.isValid() ? ToDesktopColor(Value) : 0;
}

// Each screen has a containment of its own; Plasma spans no picture.
TMonitorLayout TKdeDesktop::MonitorLayout(quint8) const { return TMonitorLayout::EachMonitor; }

std::optional<TDesktopMonitors> TKdeDesktop::Monitors() const { return m_Screens; }

// Plasma tells of no change of its screens. They are asked again when the shell comes, when Qt
// sees the monitors change and when the shell saves its configuration, as it does for a screen
// that comes or goes.
void TKdeDesktop::FollowScreens() {
  auto* Shell = new QDBusServiceWatcher(Service, QDBusConnection::sessionBus(),
                                        QDBusServiceWatcher::WatchForRegistration, this);
  connect(Shell, &QDBusServiceWatcher::serviceRegistered, this, &TKdeDesktop::AskScreens);
  const auto WatchScreen = [this](const QScreen* Screen) {
    connect(Screen, &QScreen::geometryChanged, this, &TKdeDesktop::AskScreens);
  };
  for (const QScreen* Screen : QGuiApplication::screens())
    WatchScreen(Screen);
  connect(qGuiApp, &QGuiApplication::screenAdded, this, [this, WatchScreen](QScreen* Screen) {
    WatchScreen(Screen);
    AskScreens();
  });
  connect(qGuiApp, &QGuiApplication::screenRemoved, this, &TKdeDesktop::AskScreens);
  connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &TKdeDesktop::AskScreens);
  AskScreens();
}

void TKdeDesktop::AskScreens() {
  const QDBusConnection Bus = QDBusConnection::sessionBus();
  auto* Answer = new QDBusPendingCallWatcher(Bus.asyncCall(ShellScript(KdeScreensScript())), this);
  connect(Answer, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* Call) {
    Call->deleteLater();
    const QDBusPendingReply<QString> Reply = *Call;
    // A shell not there yet is asked when it comes; one that refuses scripts leaves Qt's screens.
    if (Reply.isError() && Reply.error().type() == QDBusError::ServiceUnknown)
      return;
    TakeScreens(Reply.isError() ? std::nullopt : KdeMonitors(Reply.value(), ShellScale()));
  });
}

void TKdeDesktop::TakeScreens(const std::optional<TDesktopMonitors>& Screens) {
  const bool Changed = !m_ScreensKnown || Screens != m_Screens;
  m_ScreensKnown = true;
  m_Screens = Screens;
  if (Changed)
    emit WallpaperChanged();
}

// The shell rewrites its whole configuration for any change of panels or widgets; only a changed
// wallpaper counts, and the one our install named is no change of the user's.
void TKdeDesktop::ConfigChanged() {
  if (m_AsksScreens)
    AskScreens();
  const QString Value = Described(Shown());
  if (Value == m_Known)
    return;
  m_Known = Value;
  emit WallpaperChanged();
}
