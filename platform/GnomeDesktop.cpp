#include "platform/GnomeDesktop.h"

#include <QAbstractEventDispatcher>
#include <QColor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>
#include <algorithm>
#include <stdexcept>

#include "platform/DesktopColor.h"
#include "platform/MutterDisplayConfig.h"

// GLib names struct members "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace {
const QString OptionsKey = QStringLiteral("picture-options");
const QString ColorKey = QStringLiteral("primary-color");
const QString InterfaceSchema = QStringLiteral("org.gnome.desktop.interface");
const QString ColorSchemeKey = QStringLiteral("color-scheme");
const QString Spanned = QStringLiteral("spanned");

struct TSchemaUnref {
  void operator()(GSettingsSchema* Schema) const { g_settings_schema_unref(Schema); }
};
using TSchemaPtr = std::unique_ptr<GSettingsSchema, TSchemaUnref>;

struct TVariantUnref {
  void operator()(GVariant* Value) const { g_variant_unref(Value); }
};

// Null when the schema is not installed: GSettings aborts the program for an unknown schema.
TSchemaPtr LookUpSchema(const QString& Id) {
  GSettingsSchemaSource* Source = g_settings_schema_source_get_default();
  if (!Source)
    return nullptr;
  return TSchemaPtr(g_settings_schema_source_lookup(Source, Id.toUtf8().constData(), TRUE));
}

bool HasKey(const TSchemaPtr& Schema, const QString& Key) {
  return Schema && g_settings_schema_has_key(Schema.get(), Key.toUtf8().constData());
}

// A key that holds no string (a schema of another version) reads as empty.
QString StringValue(GSettings* Settings, const QString& Key) {
  const std::unique_ptr<GVariant, TVariantUnref> Value(
      g_settings_get_value(Settings, Key.toUtf8().constData()));
  if (!g_variant_is_of_type(Value.get(), G_VARIANT_TYPE_STRING))
    return {};
  return QString::fromUtf8(g_variant_get_string(Value.get(), nullptr));
}

QString KeyId(const QString& Schema, const QString& Key) { return Schema + u'/' + Key; }

// A URI as the shell reads it: file:// URIs and, as some tools write them, bare paths.
QString LocalPath(const QString& Uri) {
  const QUrl Url(Uri);
  if (Url.isLocalFile())
    return Url.toLocalFile();
  return Uri.startsWith(u'/') ? Uri : QString();
}

// GSettings reports changes on GLib's default main context; only Qt's GLib event dispatcher
// (the default on Linux, unless QT_NO_GLIB is set) runs it.
void WarnUnlessGlibEventLoop() {
  const QAbstractEventDispatcher* Dispatcher = QAbstractEventDispatcher::instance();
  if (Dispatcher && !Dispatcher->inherits("QEventDispatcherGlib"))
    qWarning("The event loop does not run GLib's; later wallpaper changes go unnoticed.");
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

QStringList InstalledSchemas() {
  GSettingsSchemaSource* Source = g_settings_schema_source_get_default();
  if (!Source)
    return {};
  gchar** Fixed = nullptr;
  gchar** Relocatable = nullptr;
  g_settings_schema_source_list_schemas(Source, TRUE, &Fixed, &Relocatable);
  QStringList Ids;
  for (gchar** Id = Fixed; *Id; ++Id)
    Ids << QString::fromUtf8(*Id);
  g_strfreev(Fixed);
  g_strfreev(Relocatable);
  return Ids;
}

QString PictureOptionsOfStyle(quint8 Style) {
  static const QHash<quint8, QString> Nicks{
      {wsCenter, QStringLiteral("centered")},   {wsTile, QStringLiteral("wallpaper")},
      {wsStretch, QStringLiteral("stretched")}, {wsFit, QStringLiteral("scaled")},
      {wsFill, QStringLiteral("zoom")},         {wsSpan, Spanned}};
  return Nicks.value(Style, QStringLiteral("zoom"));
}

quint8 StyleFromPictureOptions(const QString& Nick) {
  static const QHash<QString, quint8> Styles{
      {QStringLiteral("centered"), wsCenter},   {QStringLiteral("wallpaper"), wsTile},
      {QStringLiteral("stretched"), wsStretch}, {QStringLiteral("scaled"), wsFit},
      {QStringLiteral("zoom"), wsFill},         {QStringLiteral("spanned"), wsSpan}};
  return Styles.value(Nick, wsStretch);
}

void TGnomeDesktop::TUnref::operator()(GSettings* Settings) const { g_object_unref(Settings); }

TGnomeDesktop::TGnomeDesktop(const TBackgroundSchema& Schema, QObject* Parent)
    : TDesktopBackend(Parent), m_Schema(Schema) {
  const TSchemaPtr Background = LookUpSchema(m_Schema.Id);
  // picture-uri-dark came with GNOME 42; older schemas have the one picture only.
  if (!HasKey(Background, m_Schema.DarkPictureKey))
    m_Schema.DarkPictureKey.clear();
  const QStringList Keys = WatchedKeys();
  if (!std::all_of(Keys.begin(), Keys.end(),
                   [&Background](const QString& Key) { return HasKey(Background, Key); }))
    return;
  WarnUnlessGlibEventLoop();
  m_Background.reset(g_settings_new_full(Background.get(), nullptr, nullptr));
  Watch(m_Background.get(), Keys);
  // A span found at start-up may be one an earlier run installed over the user's own mode.
  m_SpanMayBeOurs = StringValue(m_Background.get(), OptionsKey) == Spanned;
  const TSchemaPtr Interface = LookUpSchema(InterfaceSchema);
  if (!m_Schema.DarkPictureKey.isEmpty() && HasKey(Interface, ColorSchemeKey)) {
    m_Interface.reset(g_settings_new_full(Interface.get(), nullptr, nullptr));
    Watch(m_Interface.get(), {ColorSchemeKey});
  }
  // Cinnamon's and MATE's window managers have no DisplayConfig of mutter's.
  if (m_Schema.Id == GnomeSchema().Id) {
    m_Displays = std::make_unique<TMutterDisplayConfig>();
    connect(m_Displays.get(), &TMutterDisplayConfig::MonitorsChanged, this,
            &TDesktopBackend::WallpaperChanged);
  }
}

TGnomeDesktop::~TGnomeDesktop() {
  for (GSettings* Settings : {m_Background.get(), m_Interface.get()})
    if (Settings)
      g_signal_handlers_disconnect_by_data(Settings, this);
  // Writes still under way would be lost with a process that ends now.
  g_settings_sync();
}

bool TGnomeDesktop::IsAvailable() const { return m_Background != nullptr; }

bool TGnomeDesktop::IsReady() const { return !m_Displays || m_Displays->IsKnown(); }

std::optional<TDesktopMonitors> TGnomeDesktop::Monitors() const {
  return m_Displays ? m_Displays->Monitors() : std::nullopt;
}

TWallpaper TGnomeDesktop::ReadWallpaper(bool) const {
  TWallpaper Wallpaper;
  if (!m_Background) {
    Wallpaper.Origin = TWallpaperOrigin::Unknown;
    return Wallpaper;
  }
  const QString Shown = PictureKeyShown();
  const QString Options = OptionsShown();
  const QString Path = PathOf(Shown);
  if (Path.isEmpty() || Options == u"none")
    return Wallpaper;
  Wallpaper.Path = Path;
  Wallpaper.Style = StyleFromPictureOptions(Options);
  Wallpaper.StyleInstalledByUs = Options == Spanned && m_SpanMayBeOurs;
  if (!m_Schema.DarkPictureKey.isEmpty()) {
    Wallpaper.DarkStyle = Shown == m_Schema.DarkPictureKey;
    Wallpaper.OtherStylePath =
        PathOf(Wallpaper.DarkStyle ? m_Schema.PictureKey : m_Schema.DarkPictureKey);
  }
  return Wallpaper;
}

QString TGnomeDesktop::PathOf(const QString& Key) const {
  const QString Picture = StringValue(m_Background.get(), Key);
  return m_Schema.PictureIsUri ? LocalPath(Picture) : Picture;
}

QString TGnomeDesktop::ValueOf(const QString& Path) const {
  if (Path.isEmpty())
    return {};
  const QString File = QFileInfo(Path).absoluteFilePath();
  return m_Schema.PictureIsUri ? QUrl::fromLocalFile(File).toString(QUrl::FullyEncoded) : File;
}

// Writing the same URI again is dropped by GSettings and reports no change. Nothing more is
// needed for that: GNOME Shell, gnome-bg (Unity, Budgie, Cinnamon) and mate-bg watch the picture
// file itself and reload on the CHANGES_DONE_HINT that the composer's rename over it causes.
void TGnomeDesktop::InstallWallpaper(const QString& Path, bool) {
  if (!m_Background)
    throw std::runtime_error("The wallpaper could not be set: the desktop's settings are missing");
  const QString Value = ValueOf(Path);
  Set(m_Schema.PictureKey, Value);
  // The shell shows the dark picture in dark mode; writing only the light one would leave the
  // stock dark picture on screen.
  if (!m_Schema.DarkPictureKey.isEmpty())
    Set(m_Schema.DarkPictureKey, Value);
  SetOptionsFor(OptionsShown());
}

// Both styles' pictures and the user's own mode, in place of ours and of our span.
void TGnomeDesktop::RestoreWallpaper(const TUsersOwnWallpaper& Users) {
  if (!m_Background)
    throw std::runtime_error(
        "The wallpaper could not be given back: the desktop's settings are missing");
  Set(m_Schema.PictureKey, ValueOf(Users.Path));
  if (!m_Schema.DarkPictureKey.isEmpty())
    Set(m_Schema.DarkPictureKey, ValueOf(Users.DarkPath.isEmpty() ? Users.Path : Users.DarkPath));
  const QString Options = PictureOptionsOfStyle(Users.Style);
  m_UsersOptions.clear();
  m_SpanMayBeOurs = false;
  if (StringValue(m_Background.get(), OptionsKey) != Options)
    Set(OptionsKey, Options);
}

// With "none" the desktop would hide our picture and with it the list. With several monitors
// ours holds all of them, the panel on the primary alone, and must span them; back on one
// monitor, the user's own style returns.
void TGnomeDesktop::SetOptionsFor(const QString& Options) {
  const QString Users = Options == u"none" ? QStringLiteral("zoom") : Options;
  const QString Installed = SpansMonitors() ? Spanned : Users;
  if (Installed == Spanned && Users != Spanned) {
    m_UsersOptions = Users;
    m_SpanMayBeOurs = false;
  } else {
    m_UsersOptions.clear();
  }
  if (StringValue(m_Background.get(), OptionsKey) != Installed)
    Set(OptionsKey, Installed);
}

TMonitorLayout TGnomeDesktop::MonitorLayout(quint8 Style) const {
  return Style == wsSpan || SpansMonitors() ? TMonitorLayout::BoundingBox
                                            : TMonitorLayout::EachMonitor;
}

bool TGnomeDesktop::SpansMonitors() const {
  const std::optional<TDesktopMonitors> Shown = Monitors();
  return (Shown ? Shown->Screens.size() : QGuiApplication::screens().size()) > 1;
}

TColor TGnomeDesktop::BackgroundColor() const {
  if (!m_Background)
    return 0;
  const QColor Color(StringValue(m_Background.get(), ColorKey));
  return Color.isValid() ? ToDesktopColor(Color) : 0;
}

// GSettings only reports a key read once while its handler was connected.
void TGnomeDesktop::Watch(GSettings* Settings, const QStringList& Keys) {
  const auto Changed = +[](GSettings* Sender, const gchar* Key, gpointer Self) {
    static_cast<TGnomeDesktop*>(Self)->KeyChanged(Sender, QString::fromUtf8(Key));
  };
  g_signal_connect(Settings, "changed", G_CALLBACK(Changed), this);
  const QString Schema = Settings == m_Interface.get() ? InterfaceSchema : m_Schema.Id;
  for (const QString& Key : Keys)
    m_Known.insert(KeyId(Schema, Key), StringValue(Settings, Key));
}

// The values we wrote ourselves, and repeats of a known value, are no change of the user's.
void TGnomeDesktop::KeyChanged(GSettings* Settings, const QString& Key) {
  const bool IsInterface = Settings == m_Interface.get();
  const QStringList Watched = IsInterface ? QStringList{ColorSchemeKey} : WatchedKeys();
  if (!Watched.contains(Key))
    return;
  const QString Value = StringValue(Settings, Key);
  QString& Known = m_Known[KeyId(IsInterface ? InterfaceSchema : m_Schema.Id, Key)];
  if (Known == Value)
    return;
  Known = Value;
  // The user chose a style of their own over the span of ours.
  if (Key == OptionsKey) {
    m_UsersOptions.clear();
    m_SpanMayBeOurs = false;
  }
  emit WallpaperChanged();
}

// GSettings writes to its backend in the background; a key the administrator locked is refused.
// dconf sends a write of the value a key holds all the same, and one that reaches it after the
// user's new choice undoes that choice for good, its report then reading as ours. So a key is
// written only when it holds something else than ours, and only while it holds what was last
// seen: another value is a change of the user's whose report is still on its way, and it leads
// to a composition of its own.
void TGnomeDesktop::Set(const QString& Key, const QString& Value) {
  const QString Id = KeyId(m_Schema.Id, Key);
  const QString Current = StringValue(m_Background.get(), Key);
  if (Current == Value || (m_Known.contains(Id) && Current != m_Known.value(Id)))
    return;
  m_Known.insert(Id, Value);
  const QByteArray Text = Value.toUtf8();
  if (!g_settings_set_value(m_Background.get(), Key.toUtf8().constData(),
                            g_variant_new_string(Text.constData())))
    throw std::runtime_error(QStringLiteral("The wallpaper could not be set: %1 %2 is locked")
                                 .arg(m_Schema.Id, Key)
                                 .toStdString());
}

// The key GNOME Shell reads: the dark picture when the user prefers dark.
QString TGnomeDesktop::PictureKeyShown() const {
  if (m_Interface && StringValue(m_Interface.get(), ColorSchemeKey) == u"prefer-dark")
    return m_Schema.DarkPictureKey;
  return m_Schema.PictureKey;
}

// The user's style where ours spans the monitors in its stead.
QString TGnomeDesktop::OptionsShown() const {
  const QString Options = StringValue(m_Background.get(), OptionsKey);
  return Options == Spanned && !m_UsersOptions.isEmpty() ? m_UsersOptions : Options;
}

QStringList TGnomeDesktop::WatchedKeys() const {
  QStringList Keys{m_Schema.PictureKey, OptionsKey, ColorKey};
  if (!m_Schema.DarkPictureKey.isEmpty())
    Keys << m_Schema.DarkPictureKey;
  return Keys;
}
