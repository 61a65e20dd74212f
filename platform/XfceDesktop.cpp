#include "platform/XfceDesktop.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <memory>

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
constexpr int SpanStyle = 6;
// How soon xfconfd is asked again while it has not answered: as often as the program looks at a
// desktop still starting. An absent one costs the bus little.
constexpr int AskAgainMs = 5000;

// The monitor's part of a prefix: /backdrop/screen0/monitorHDMI-1 of .../monitorHDMI-1/workspace0.
QString MonitorOf(const QString& Prefix) { return Prefix.left(Prefix.lastIndexOf(u'/')); }

// The prefix of /backdrop/screen0/monitorHDMI-1/workspace0/last-image: monitor and workspace.
QString PrefixOf(const QString& PictureProperty) {
  return PictureProperty.chopped(PictureName.size());
}

QDBusMessage XfconfCall(const QString& Method) {
  return QDBusMessage::createMethodCall(QStringLiteral("org.xfce.Xfconf"),
                                        QStringLiteral("/org/xfce/Xfconf"),
                                        QStringLiteral("org.xfce.Xfconf"), Method);
}

// All of xfdesktop's properties in one call to xfconfd, rather than a tool run for each.
QDBusMessage BackdropCall() {
  QDBusMessage Call = XfconfCall(QStringLiteral("GetAllProperties"));
  Call << Channel << QStringLiteral("/backdrop");
  return Call;
}

// A value as xfconfd sends it, with an array (the colours; xfconf's arrays hold variants) as a
// list of its items. Read in place: a copy of the argument would leak its reader.
QVariant Plain(const QVariant& Value) {
  return Value.userType() == qMetaTypeId<QDBusArgument>()
             ? QVariant(qdbus_cast<QVariantList>(Value))
             : Value;
}

// A value as xfconf-query's monitor prints it.
QString Text(const QVariant& Value) { return Value.toString(); }

// The properties in xfconfd's Reply; false when xfconfd did not answer.
bool ReadBackdrop(const QDBusMessage& Reply, QVariantMap& Properties) {
  // A channel without the properties yet is an answer too.
  if (Reply.type() == QDBusMessage::ErrorMessage)
    return Reply.errorName() == u"org.xfce.Xfconf.Error.PropertyNotFound" ||
           Reply.errorName() == u"org.xfce.Xfconf.Error.InvalidChannel";
  const QVariantMap Raw = qdbus_cast<QVariantMap>(Reply.arguments().value(0));
  for (auto It = Raw.begin(); It != Raw.end(); ++It)
    Properties.insert(It.key(), Plain(It.value()));
  return true;
}

// Waits for xfconfd's answer, as long as a desktop tool is given.
bool AskForBackdrop(QVariantMap& Properties) {
  return ReadBackdrop(
      QDBusConnection::sessionBus().call(BackdropCall(), QDBus::Block, DesktopToolTimeoutMs),
      Properties);
}

QStringList PicturePrefixes(const QVariantMap& Properties) {
  static const QRegularExpression Picture(
      QStringLiteral("^/backdrop/screen\\d+/monitor[^/]*/workspace\\d+/last-image$"));
  QStringList Prefixes;
  for (auto It = Properties.begin(); It != Properties.end(); ++It)
    if (Picture.match(It.key()).hasMatch())
      Prefixes << PrefixOf(It.key());
  return Prefixes;
}

// xfdesktop names a monitor by its connector, as Qt's screen name gives it, without spaces.
QString MonitorName(const QScreen* Screen) {
  return Screen ? Screen->name().remove(QRegularExpression(QStringLiteral("\\s"))) : QString();
}

// The primary monitor's picture, on the workspace that applies to all when single-workspace-mode
// is on (its default); otherwise the first workspace stands for the rest.
QString ShownPrefix(const QVariantMap& Properties, const QStringList& Prefixes) {
  const QVariant Single = Properties.value(QStringLiteral("/backdrop/single-workspace-mode"));
  const bool SingleMode = !Single.isValid() || Text(Single) == u"true";
  const int Workspace =
      SingleMode
          ? Text(Properties.value(QStringLiteral("/backdrop/single-workspace-number"))).toInt()
          : 0;
  const QString Wanted = QStringLiteral("/backdrop/screen0/monitor%1/workspace%2")
                             .arg(MonitorName(QGuiApplication::primaryScreen()))
                             .arg(Workspace);
  return Prefixes.contains(Wanted) ? Wanted : Prefixes.first();
}
}  // namespace

namespace {
QDBusMessage SetCall(const TXfceDesktop::TPropertySet& Set) {
  QDBusMessage Call = XfconfCall(QStringLiteral("SetProperty"));
  Call << Channel << Set.Property << QVariant::fromValue(QDBusVariant(Set.Value));
  return Call;
}

QString Refusal(const TXfceDesktop::TPropertySet& Set, const QDBusMessage& Reply) {
  return QStringLiteral("xfconf refused %1: %2")
      .arg(Set.Property, Reply.errorMessage().isEmpty() ? Reply.errorName() : Reply.errorMessage());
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
    case SpanStyle:
      return wsSpan;
    default:
      return wsFill;
  }
}

TXfceDesktop::TXfceDesktop(QObject* Parent) : TDesktopBackend(Parent) {
  m_Available = !QStandardPaths::findExecutable(Tool).isEmpty();
  if (!m_Available)
    return;
  QVariantMap Properties;
  if (AskForBackdrop(Properties))
    Answered(Properties);
  else
    QTimer::singleShot(AskAgainMs, this, &TXfceDesktop::AskInBackground);
  // xfconf-query's monitor hears xfconfd's changes once it comes, however late.
  WatchChannel();
}

TXfceDesktop::~TXfceDesktop() {
  if (!m_Monitor)
    return;
  m_Monitor->disconnect(this);
  m_Monitor->kill();
  m_Monitor->waitForFinished();
}

// The session names Xfce; an xfconfd that answers after us is waited for, not taken for none.
bool TXfceDesktop::IsAvailable() const { return m_Available; }

// xfdesktop names its pictures once it has come up; before that, nothing shown is known.
bool TXfceDesktop::IsReady() const {
  QVariantMap Properties;
  return Backdrop(Properties) && !PicturePrefixes(Properties).isEmpty();
}

// xfconfd is asked without waiting; one that has never answered is not asked here at all.
void TXfceDesktop::ReadDesktopLater(std::function<void()> Ready) {
  if (!m_Answered) {
    Ready();
    return;
  }
  auto* Call = new QDBusPendingCallWatcher(
      QDBusConnection::sessionBus().asyncCall(BackdropCall(), DesktopToolTimeoutMs), this);
  connect(Call, &QDBusPendingCallWatcher::finished, this, [this, Call, Ready = std::move(Ready)] {
    Call->deleteLater();
    TReadAhead Read;
    Read.Answered = ReadBackdrop(Call->reply(), Read.Properties);
    m_ReadAhead = std::move(Read);
    Ready();
  });
}

TWallpaper TXfceDesktop::ReadWallpaper(bool) const {
  TWallpaper Wallpaper;
  QVariantMap Properties;
  const bool Answered = Backdrop(Properties);
  const QStringList Prefixes = PicturePrefixes(Properties);
  m_ForeignReported = m_ForeignReported && Prefixes.isEmpty();
  if (!Answered || Prefixes.isEmpty()) {
    // xfdesktop has not named its picture (or cannot be asked): what it shows is unknown.
    Wallpaper.Origin = Answered ? TWallpaperOrigin::Foreign : TWallpaperOrigin::Unknown;
    Wallpaper.FirstNotice = !m_ForeignReported;
    m_ForeignReported = Wallpaper.Origin == TWallpaperOrigin::Foreign;
    return Wallpaper;
  }
  const QString Shown = ShownPrefix(Properties, Prefixes);
  const QString Picture = Text(Properties.value(Shown + PictureName));
  bool Ok = false;
  int ImageStyle = Text(Properties.value(Shown + StyleName)).toInt(&Ok);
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

// Every property is sent at once; the outcome is told when xfconfd has answered them all.
void TXfceDesktop::InstallComposedWallpaperLater(const QString& Path, const QImage&,
                                                 const QString& UsersPicture, bool,
                                                 TInstallDone Done) {
  // What shows may have changed since the plan read it; xfconfd is not waited for.
  ReadDesktopLater([this, Path, UsersPicture, Done = std::move(Done)] {
    QList<TPropertySet> Sets;
    try {
      Sets = PlannedSets(Path, UsersPicture);
    } catch (const std::runtime_error& Refused) {
      Done(QString::fromUtf8(Refused.what()));
      return;
    }
    SendProperties(Sets, Done);
  });
}

void TXfceDesktop::SendProperties(const QList<TPropertySet>& Sets, const TInstallDone& Done) {
  if (Sets.isEmpty()) {
    Done({});
    return;
  }
  auto Left = std::make_shared<qsizetype>(Sets.size());
  auto Failure = std::make_shared<QString>();
  for (const TPropertySet& Set : Sets) {
    RecordSet(Set);
    auto* Answer = new QDBusPendingCallWatcher(
        QDBusConnection::sessionBus().asyncCall(SetCall(Set), DesktopToolTimeoutMs), this);
    connect(Answer, &QDBusPendingCallWatcher::finished, this, [Answer, Set, Left, Failure, Done] {
      Answer->deleteLater();
      if (Failure->isEmpty() && Answer->isError())
        *Failure = NotSetMessage(Desktop, Refusal(Set, Answer->reply()));
      if (--*Left == 0)
        Done(*Failure);
    });
  }
}

void TXfceDesktop::Install(const QString& Path, const std::optional<QString>& OthersPicture) {
  for (const TPropertySet& Set : PlannedSets(Path, OthersPicture))
    SetProperty(Set);
}

// Ours goes to every workspace of the primary monitor; with OthersPicture, another monitor that
// shows ours gets that instead, and one that shows the user's own keeps it.
QList<TXfceDesktop::TPropertySet> TXfceDesktop::PlannedSets(
    const QString& Path, const std::optional<QString>& OthersPicture) const {
  QVariantMap Properties;
  if (!Backdrop(Properties))
    ThrowNotSet(Desktop, QStringLiteral("xfconf cannot be reached"));
  const QStringList Prefixes = PicturePrefixes(Properties);
  if (Prefixes.isEmpty())
    ThrowNotSet(Desktop, QStringLiteral("xfdesktop has no picture property to set"));
  const QString Primary = ShownPrefix(Properties, Prefixes);
  // "Spanning screens" lays the one picture over all monitors: it belongs on every one of them.
  const bool Spanning = Text(Properties.value(Primary + StyleName)) == QString::number(SpanStyle);
  const QString Picture = QFileInfo(Path).absoluteFilePath();
  const QString Link =
      AlternateLink(Desktop, Picture, Text(Properties.value(Primary + PictureName)));
  QList<TPropertySet> Sets;
  for (const QString& Prefix : Prefixes) {
    if (OthersPicture && !Spanning && MonitorOf(Prefix) != MonitorOf(Primary)) {
      if (IsSamePicture(Text(Properties.value(Prefix + PictureName)), Picture))
        Sets.append({Prefix + PictureName, *OthersPicture});
      continue;
    }
    // With no picture shown, ours would stay hidden too.
    const QVariant Style = Properties.value(Prefix + StyleName);
    if (!Style.isValid() || Text(Style) == u"0")
      Sets.append({Prefix + StyleName, DefaultImageStyle});
    Sets.append({Prefix + PictureName, Link});
  }
  return Sets;
}

TColor TXfceDesktop::BackgroundColor() const {
  QVariantMap Properties;
  if (!Backdrop(Properties))
    return 0;
  const QStringList Prefixes = PicturePrefixes(Properties);
  if (Prefixes.isEmpty())
    return 0;
  const QVariantList Rgba =
      Properties.value(ShownPrefix(Properties, Prefixes) + QStringLiteral("/rgba1")).toList();
  if (Rgba.size() < 3)
    return 0;
  QColor Color;
  Color.setRgbF(Rgba[0].toFloat(), Rgba[1].toFloat(), Rgba[2].toFloat());
  return Color.isValid() ? ToDesktopColor(Color) : 0;
}

// Each monitor has properties of its own; "spanning screens" lays one over all.
TMonitorLayout TXfceDesktop::MonitorLayout(quint8 Style) const {
  return Style == wsSpan ? TMonitorLayout::BoundingBox : TMonitorLayout::EachMonitor;
}

// Until xfconfd has answered, it is not waited for here: false at once.
bool TXfceDesktop::Backdrop(QVariantMap& Properties) const {
  if (m_ReadAhead) {
    Properties = m_ReadAhead->Properties;
    return m_ReadAhead->Answered;
  }
  return m_Answered && AskForBackdrop(Properties);
}

// An absent xfconfd is asked again a moment later; a busy one, once it answered or timed out.
void TXfceDesktop::AskInBackground() {
  auto* Call = new QDBusPendingCallWatcher(
      QDBusConnection::sessionBus().asyncCall(BackdropCall(), DesktopToolTimeoutMs), this);
  connect(Call, &QDBusPendingCallWatcher::finished, this, [this, Call] {
    Call->deleteLater();
    QVariantMap Properties;
    if (!ReadBackdrop(Call->reply(), Properties)) {
      QTimer::singleShot(AskAgainMs, this, &TXfceDesktop::AskInBackground);
      return;
    }
    Answered(Properties);
    // What xfdesktop shows can be known now: a composition put off or refused meanwhile is due.
    emit WallpaperChanged();
  });
}

void TXfceDesktop::Answered(const QVariantMap& Properties) {
  m_Answered = true;
  for (const QString& Prefix : PicturePrefixes(Properties))
    for (const QString& Name : {PictureName, StyleName})
      if (Properties.contains(Prefix + Name))
        m_Known.insert(Prefix + Name, Text(Properties.value(Prefix + Name)));
}

void TXfceDesktop::SetProperty(const TPropertySet& Set) {
  RecordSet(Set);
  const QDBusMessage Reply =
      QDBusConnection::sessionBus().call(SetCall(Set), QDBus::Block, DesktopToolTimeoutMs);
  if (Reply.type() == QDBusMessage::ErrorMessage)
    ThrowNotSet(Desktop, Refusal(Set, Reply));
}

// What we write is known without asking; a refused write reports no change, and the next read
// ahead finds the value xfconfd kept.
void TXfceDesktop::RecordSet(const TPropertySet& Set) {
  m_Known.insert(Set.Property, Text(Set.Value));
  if (m_ReadAhead && m_ReadAhead->Answered)
    m_ReadAhead->Properties.insert(Set.Property, Set.Value);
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
  if (!Changed)
    return;
  m_ReadAhead.reset();
  emit WallpaperChanged();
}
