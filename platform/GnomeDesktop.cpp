#include "platform/GnomeDesktop.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <stdexcept>

#include "platform/DesktopColor.h"

namespace {
// gsettings answers at once; a hung one must not freeze the user-interface thread for long.
constexpr int GsettingsTimeoutMs = 3000;
const QString OptionsKey = QStringLiteral("picture-options");
const QString ColorKey = QStringLiteral("primary-color");
const QString InterfaceSchema = QStringLiteral("org.gnome.desktop.interface");
const QString ColorSchemeKey = QStringLiteral("color-scheme");

QString GsettingsProgram() { return QStandardPaths::findExecutable(QStringLiteral("gsettings")); }

// Runs gsettings; true with its output when it ended well, else false with the reason.
bool RunGsettings(const QStringList& Arguments, QString& Output) {
  const QString Program = GsettingsProgram();
  if (Program.isEmpty()) {
    Output = QStringLiteral("the gsettings tool is not installed");
    return false;
  }
  QProcess Process;
  Process.start(Program, Arguments);
  if (!Process.waitForFinished(GsettingsTimeoutMs)) {
    Process.kill();
    Process.waitForFinished();
    Output = QStringLiteral("gsettings did not answer");
    return false;
  }
  const bool Ok = Process.exitStatus() == QProcess::NormalExit && Process.exitCode() == 0;
  Output = QString::fromUtf8(Ok ? Process.readAllStandardOutput() : Process.readAllStandardError())
               .trimmed();
  return Ok;
}

QString KeyId(const QString& Schema, const QString& Key) { return Schema + u'/' + Key; }

// A URI as the shell reads it: file:// URIs and, as some tools write them, bare paths.
QString LocalPath(const QString& Uri) {
  const QUrl Url(Uri);
  if (Url.isLocalFile())
    return Url.toLocalFile();
  return Uri.startsWith(u'/') ? Uri : QString();
}
}  // namespace

const TBackgroundSchema& GnomeSchema() {
  static const TBackgroundSchema Schema{QStringLiteral("org.gnome.desktop.background"),
                                        QStringLiteral("picture-uri"),
                                        QStringLiteral("picture-uri-dark"), true};
  return Schema;
}

const TBackgroundSchema& CinnamonSchema() {
  static const TBackgroundSchema Schema{QStringLiteral("org.cinnamon.desktop.background"),
                                        QStringLiteral("picture-uri"), QString(), true};
  return Schema;
}

const TBackgroundSchema& MateSchema() {
  static const TBackgroundSchema Schema{QStringLiteral("org.mate.background"),
                                        QStringLiteral("picture-filename"), QString(), false};
  return Schema;
}

QString UnquoteGVariantString(const QString& Text) {
  if (Text.size() < 2 || (Text[0] != u'\'' && Text[0] != u'"') || !Text.endsWith(Text[0]))
    return Text;
  const QStringView Body = QStringView(Text).mid(1, Text.size() - 2);
  QString Value;
  for (qsizetype I = 0; I < Body.size(); ++I) {
    if (Body[I] != u'\\' || I + 1 == Body.size()) {
      Value += Body[I];
      continue;
    }
    const QChar Escaped = Body[++I];
    const qsizetype Digits = Escaped == u'u' ? 4 : Escaped == u'U' ? 8 : 0;
    bool Ok = false;
    if (Digits > 0 && I + Digits < Body.size()) {
      const char32_t Code = Body.mid(I + 1, Digits).toUInt(&Ok, 16);
      if (Ok) {
        Value += QString::fromUcs4(&Code, 1);
        I += Digits;
        continue;
      }
    }
    static const QString Letters = QStringLiteral("abfnrtv");
    static const QString Controls = QStringLiteral("\a\b\f\n\r\t\v");
    const qsizetype Control = Letters.indexOf(Escaped);
    Value += Control >= 0 ? Controls[Control] : Escaped;
  }
  return Value;
}

QString QuoteGVariantString(const QString& Value) {
  QString Quoted = QStringLiteral("'");
  for (const QChar C : Value) {
    if (C == u'\\' || C == u'\'')
      Quoted += u'\\';
    if (C == u'\n')
      Quoted += QLatin1String("\\n");
    else
      Quoted += C;
  }
  return Quoted + u'\'';
}

quint8 StyleFromPictureOptions(const QString& Nick) {
  static const QHash<QString, quint8> Styles{
      {QStringLiteral("centered"), wsCenter},   {QStringLiteral("wallpaper"), wsTile},
      {QStringLiteral("stretched"), wsStretch}, {QStringLiteral("scaled"), wsFit},
      {QStringLiteral("zoom"), wsFill},         {QStringLiteral("spanned"), wsSpan}};
  return Styles.value(Nick, wsStretch);
}

TGnomeDesktop::TGnomeDesktop(const TBackgroundSchema& Schema, QObject* Parent)
    : TDesktopBackend(Parent), m_Schema(Schema) {
  QString Keys;
  m_Available = RunGsettings({QStringLiteral("list-keys"), m_Schema.Id}, Keys);
  if (!m_Available)
    return;
  // picture-uri-dark came with GNOME 42; older schemas have the one picture only.
  if (!Keys.split(u'\n').contains(m_Schema.DarkPictureKey))
    m_Schema.DarkPictureKey.clear();
  for (const QString& Key : WatchedKeys())
    m_Known.insert(KeyId(m_Schema.Id, Key), Get(m_Schema.Id, Key));
  Monitor(m_Schema.Id, QString());
  if (!m_Schema.DarkPictureKey.isEmpty()) {
    m_Known.insert(KeyId(InterfaceSchema, ColorSchemeKey), Get(InterfaceSchema, ColorSchemeKey));
    Monitor(InterfaceSchema, ColorSchemeKey);
  }
}

TGnomeDesktop::~TGnomeDesktop() {
  for (QProcess* Process : m_Monitors) {
    Process->disconnect(this);
    Process->kill();
    Process->waitForFinished();
  }
}

bool TGnomeDesktop::IsAvailable() const { return m_Available; }

TWallpaper TGnomeDesktop::ReadWallpaper(bool) const {
  TWallpaper Wallpaper;
  if (!m_Available) {
    Wallpaper.Origin = TWallpaperOrigin::Unknown;
    return Wallpaper;
  }
  const QString Picture = Get(m_Schema.Id, PictureKeyShown());
  const QString Options = Get(m_Schema.Id, OptionsKey);
  const QString Path = m_Schema.PictureIsUri ? LocalPath(Picture) : Picture;
  if (Path.isEmpty() || Options == u"none")
    return Wallpaper;
  Wallpaper.Path = Path;
  Wallpaper.Style = StyleFromPictureOptions(Options);
  return Wallpaper;
}

// Writing the same URI again is dropped by GSettings and reports no change. Nothing more is
// needed for that: GNOME Shell, gnome-bg (Unity, Budgie, Cinnamon) and mate-bg watch the picture
// file itself and reload on the CHANGES_DONE_HINT that the composer's rename over it causes.
void TGnomeDesktop::InstallWallpaper(const QString& Path, bool) {
  const QString File = QFileInfo(Path).absoluteFilePath();
  const QString Value =
      m_Schema.PictureIsUri ? QUrl::fromLocalFile(File).toString(QUrl::FullyEncoded) : File;
  Set(m_Schema.PictureKey, Value);
  // The shell shows the dark picture in dark mode; writing only the light one would leave the
  // stock dark picture on screen.
  if (!m_Schema.DarkPictureKey.isEmpty())
    Set(m_Schema.DarkPictureKey, Value);
  // With "none" the desktop would hide our picture and with it the list.
  if (Get(m_Schema.Id, OptionsKey) == u"none")
    Set(OptionsKey, QStringLiteral("zoom"));
}

TColor TGnomeDesktop::BackgroundColor() const {
  const QColor Color(Get(m_Schema.Id, ColorKey));
  return Color.isValid() ? ToDesktopColor(Color) : 0;
}

QString TGnomeDesktop::Get(const QString& Schema, const QString& Key) const {
  QString Output;
  if (!RunGsettings({QStringLiteral("get"), Schema, Key}, Output))
    return {};
  return UnquoteGVariantString(Output);
}

void TGnomeDesktop::Set(const QString& Key, const QString& Value) {
  m_Known.insert(KeyId(m_Schema.Id, Key), Value);
  QString Output;
  if (!RunGsettings({QStringLiteral("set"), m_Schema.Id, Key, QuoteGVariantString(Value)}, Output))
    throw std::runtime_error(QStringLiteral("The wallpaper could not be set: %1 %2: %3")
                                 .arg(m_Schema.Id, Key, Output)
                                 .toStdString());
}

// The key GNOME Shell reads: the dark picture when the user prefers dark.
QString TGnomeDesktop::PictureKeyShown() const {
  if (!m_Schema.DarkPictureKey.isEmpty() && Get(InterfaceSchema, ColorSchemeKey) == u"prefer-dark")
    return m_Schema.DarkPictureKey;
  return m_Schema.PictureKey;
}

QStringList TGnomeDesktop::WatchedKeys() const {
  QStringList Keys{m_Schema.PictureKey, OptionsKey, ColorKey};
  if (!m_Schema.DarkPictureKey.isEmpty())
    Keys << m_Schema.DarkPictureKey;
  return Keys;
}

void TGnomeDesktop::Monitor(const QString& Schema, const QString& Key) {
  auto* Process = new QProcess(this);
  connect(Process, &QProcess::readyReadStandardOutput, this,
          [this, Process, Schema] { MonitorOutput(Process, Schema); });
  QStringList Arguments{QStringLiteral("monitor"), Schema};
  if (!Key.isEmpty())
    Arguments << Key;
  Process->start(GsettingsProgram(), Arguments);
  m_Monitors.push_back(Process);
}

// gsettings monitor prints "key: value" for every change; the values we wrote ourselves, and
// repeats of a known value, are no change of the user's.
void TGnomeDesktop::MonitorOutput(QProcess* Process, const QString& Schema) {
  const QStringList Watched = Schema == m_Schema.Id ? WatchedKeys() : QStringList{ColorSchemeKey};
  bool Changed = false;
  while (Process->canReadLine()) {
    const QString Line = QString::fromUtf8(Process->readLine()).chopped(1);
    const qsizetype Colon = Line.indexOf(QLatin1String(": "));
    const QString Key = Line.left(Colon);
    if (Colon < 0 || !Watched.contains(Key))
      continue;
    const QString Value = UnquoteGVariantString(Line.mid(Colon + 2));
    QString& Known = m_Known[KeyId(Schema, Key)];
    if (Known != Value) {
      Known = Value;
      Changed = true;
    }
  }
  if (Changed)
    emit WallpaperChanged();
}
