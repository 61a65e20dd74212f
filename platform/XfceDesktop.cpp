#include "platform/XfceDesktop.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>

#include "platform/DesktopColor.h"
#include "platform/DesktopTool.h"

namespace {
const QString Desktop = QStringLiteral("Xfce");
const QString Tool = QStringLiteral("xfconf-query");
const QString Channel = QStringLiteral("xfce4-desktop");
const QString PictureName = QStringLiteral("/last-image");
const QString StyleName = QStringLiteral("/image-style");
// xfdesktop's default style for a property it has not written yet.
constexpr int DefaultImageStyle = 5;

QStringList ChannelArguments(const QString& Property) {
  return {QStringLiteral("-c"), Channel, QStringLiteral("-p"), Property};
}

// The monitor's part of a prefix: /backdrop/screen0/monitorHDMI-1 of .../monitorHDMI-1/workspace0.
QString MonitorOf(const QString& Prefix) { return Prefix.left(Prefix.lastIndexOf(u'/')); }

// The prefix of /backdrop/screen0/monitorHDMI-1/workspace0/last-image: monitor and workspace.
QString PrefixOf(const QString& PictureProperty) {
  return PictureProperty.chopped(PictureName.size());
}

// xfdesktop names a monitor by its connector, as Qt's screen name gives it, without spaces.
QString MonitorName(const QScreen* Screen) {
  return Screen ? Screen->name().remove(QRegularExpression(QStringLiteral("\\s"))) : QString();
}
}  // namespace

quint8 StyleFromXfceImageStyle(int ImageStyle) {
  switch (ImageStyle) {
    case 1:
      return wsCenter;
    case 2:
      return wsTile;
    case 3:
      return wsStretch;
    case 4:
      return wsFit;
    case 6:
      return wsSpan;
    default:
      return wsFill;
  }
}

TXfceDesktop::TXfceDesktop(QObject* Parent) : TDesktopBackend(Parent) {
  QString Value;
  m_Available = !QStandardPaths::findExecutable(Tool).isEmpty() &&
                RunDesktopTool(Tool, {QStringLiteral("-c"), Channel, QStringLiteral("-l")}).Ok;
  if (!m_Available)
    return;
  for (const QString& Prefix : PicturePrefixes())
    for (const QString& Name : {PictureName, StyleName})
      if (Query(Prefix + Name, Value))
        m_Known.insert(Prefix + Name, Value);
  WatchChannel();
}

TXfceDesktop::~TXfceDesktop() {
  if (!m_Monitor)
    return;
  m_Monitor->disconnect(this);
  m_Monitor->kill();
  m_Monitor->waitForFinished();
}

bool TXfceDesktop::IsAvailable() const { return m_Available; }

TWallpaper TXfceDesktop::ReadWallpaper(bool) const {
  TWallpaper Wallpaper;
  const QStringList Prefixes = PicturePrefixes();
  QString Picture, Style;
  m_ForeignReported = m_ForeignReported && Prefixes.isEmpty();
  if (!m_Available || Prefixes.isEmpty() || !Query(ShownPrefix(Prefixes) + PictureName, Picture)) {
    // xfdesktop has not named its picture (or cannot be asked): what it shows is unknown.
    Wallpaper.Origin =
        m_Available && Prefixes.isEmpty() ? TWallpaperOrigin::Foreign : TWallpaperOrigin::Unknown;
    Wallpaper.FirstNotice = !m_ForeignReported;
    m_ForeignReported = Wallpaper.Origin == TWallpaperOrigin::Foreign;
    return Wallpaper;
  }
  bool Ok = false;
  int ImageStyle = Query(ShownPrefix(Prefixes) + StyleName, Style) ? Style.toInt(&Ok) : 0;
  if (!Ok)
    ImageStyle = DefaultImageStyle;
  if (ImageStyle == 0 || Picture.isEmpty())
    return Wallpaper;  // a plain colour
  Wallpaper.Path = Picture;
  Wallpaper.Style = StyleFromXfceImageStyle(ImageStyle);
  return Wallpaper;
}

// A same-name write is dropped by xfconfd, and xfdesktop 4.20 does not watch the file (fixed in
// 4.21): a new name each time makes every monitor reload.
void TXfceDesktop::InstallWallpaper(const QString& Path, bool) { Install(Path, std::nullopt); }

void TXfceDesktop::InstallComposedWallpaper(const QString& Path, const QImage&,
                                            const QString& UsersPicture, bool) {
  Install(Path, UsersPicture);
}

// Ours goes to every workspace of the primary monitor; with OthersPicture, another monitor that
// shows ours gets that instead, and one that shows the user's own keeps it.
void TXfceDesktop::Install(const QString& Path, const std::optional<QString>& OthersPicture) {
  if (!m_Available)
    ThrowNotSet(Desktop, QStringLiteral("xfconf cannot be reached"));
  const QStringList Prefixes = PicturePrefixes();
  if (Prefixes.isEmpty())
    ThrowNotSet(Desktop, QStringLiteral("xfdesktop has no picture property to set"));
  const QString Primary = ShownPrefix(Prefixes);
  QString Shown;
  Query(Primary + PictureName, Shown);
  const QString Picture = QFileInfo(Path).absoluteFilePath();
  const QString Link = AlternateLink(Desktop, Picture, Shown);
  for (const QString& Prefix : Prefixes) {
    if (OthersPicture && MonitorOf(Prefix) != MonitorOf(Primary)) {
      if (Query(Prefix + PictureName, Shown) && IsSamePicture(Shown, Picture))
        Set(Prefix + PictureName, QStringLiteral("string"), *OthersPicture);
      continue;
    }
    QString Style;
    // With no picture shown, ours would stay hidden too.
    if (!Query(Prefix + StyleName, Style) || Style == u"0")
      Set(Prefix + StyleName, QStringLiteral("int"), QString::number(DefaultImageStyle));
    Set(Prefix + PictureName, QStringLiteral("string"), Link);
  }
}

// rgba1 prints as "Value is an array with 4 items:" and then one number a line.
TColor TXfceDesktop::BackgroundColor() const {
  const QStringList Prefixes = PicturePrefixes();
  QString Value;
  if (Prefixes.isEmpty() || !Query(ShownPrefix(Prefixes) + QStringLiteral("/rgba1"), Value))
    return 0;
  QStringList Lines = Value.split(u'\n', Qt::SkipEmptyParts);
  if (Lines.size() < 4)
    return 0;
  Lines = Lines.mid(Lines.size() - 4);
  QColor Color;
  Color.setRgbF(Lines[0].toFloat(), Lines[1].toFloat(), Lines[2].toFloat());
  return Color.isValid() ? ToDesktopColor(Color) : 0;
}

// Each monitor has properties of its own; "spanning screens" lays one over all.
TMonitorLayout TXfceDesktop::MonitorLayout(quint8 Style) const {
  return Style == wsSpan ? TMonitorLayout::BoundingBox : TMonitorLayout::EachMonitor;
}

QStringList TXfceDesktop::PicturePrefixes() const {
  static const QRegularExpression Picture(
      QStringLiteral("^/backdrop/screen\\d+/monitor[^/]*/workspace\\d+/last-image$"));
  const TToolResult Result =
      RunDesktopTool(Tool, {QStringLiteral("-c"), Channel, QStringLiteral("-l")});
  QStringList Prefixes;
  for (const QString& Property : Result.Output.split(u'\n', Qt::SkipEmptyParts))
    if (Picture.match(Property.trimmed()).hasMatch())
      Prefixes << PrefixOf(Property.trimmed());
  return Prefixes;
}

// The primary monitor's picture, on the workspace that applies to all when single-workspace-mode
// is on (its default); otherwise the first workspace stands for the rest.
QString TXfceDesktop::ShownPrefix(const QStringList& Prefixes) const {
  QString Single, Number;
  const bool SingleMode =
      !Query(QStringLiteral("/backdrop/single-workspace-mode"), Single) || Single == u"true";
  const int Workspace =
      SingleMode && Query(QStringLiteral("/backdrop/single-workspace-number"), Number)
          ? Number.toInt()
          : 0;
  const QString Wanted = QStringLiteral("/backdrop/screen0/monitor%1/workspace%2")
                             .arg(MonitorName(QGuiApplication::primaryScreen()))
                             .arg(Workspace);
  return Prefixes.contains(Wanted) ? Wanted : Prefixes.first();
}

bool TXfceDesktop::Query(const QString& Property, QString& Value) const {
  const TToolResult Result = RunDesktopTool(Tool, ChannelArguments(Property));
  Value = Result.Output;
  return Result.Ok;
}

void TXfceDesktop::Set(const QString& Property, const QString& Type, const QString& Value) {
  m_Known.insert(Property, Value);
  RunDesktopToolOrThrow(Desktop, Tool,
                        ChannelArguments(Property) << QStringLiteral("-n") << QStringLiteral("-t")
                                                   << Type << QStringLiteral("-s") << Value);
}

void TXfceDesktop::WatchChannel() {
  m_Monitor = new QProcess(this);
  connect(m_Monitor, &QProcess::readyReadStandardOutput, this, &TXfceDesktop::MonitorOutput);
  m_Monitor->start(QStandardPaths::findExecutable(Tool),
                   {QStringLiteral("-c"), Channel, QStringLiteral("-m"), QStringLiteral("-v")});
}

// The monitor prints "set: PROPERTY (VALUE)" and "reset: PROPERTY"; the values we wrote
// ourselves, and repeats of a known value, are no change of the user's.
void TXfceDesktop::MonitorOutput() {
  static const QRegularExpression Line(
      QStringLiteral("^(set|reset): (/backdrop/\\S+)(?: \\((.*)\\))?$"));
  bool Changed = false;
  while (m_Monitor->canReadLine()) {
    const QRegularExpressionMatch Match =
        Line.match(QString::fromUtf8(m_Monitor->readLine()).chopped(1));
    if (!Match.hasMatch())
      continue;
    const QString Property = Match.captured(2);
    if (!Property.endsWith(PictureName) && !Property.endsWith(StyleName)) {
      // The colours: never written by us.
      Changed = Changed || Property.contains(QLatin1String("/rgba")) ||
                Property.endsWith(QLatin1String("/color-style"));
      continue;
    }
    const QString Value = Match.captured(1) == u"set" ? Match.captured(3) : QString();
    QString& Known = m_Known[Property];
    if (Known != Value) {
      Known = Value;
      Changed = true;
    }
  }
  if (Changed)
    emit WallpaperChanged();
}
