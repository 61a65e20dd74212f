#pragma once

#include <QHash>
#include <QStringList>
#include <memory>

#include "platform/DesktopBackend.h"

// GLib's headers stay out of this header: they name struct members "signals", a word moc's
// keywords take over.
struct _GSettings;
class TMutterDisplayConfig;

// Where one GNOME-family desktop keeps its wallpaper in GSettings.
struct TBackgroundSchema {
  QString Id;                // e.g. org.gnome.desktop.background
  QString PictureKey;        // picture-uri, or MATE's picture-filename
  QString DarkPictureKey;    // used where the installed schema has it
  bool PictureIsUri = true;  // MATE keeps a plain path
};

const TBackgroundSchema& GnomeSchema();  // GNOME, Unity, Budgie
const TBackgroundSchema& CinnamonSchema();
const TBackgroundSchema& MateSchema();

// The ids of the GSettings schemas installed here.
QStringList InstalledSchemas();
// picture-options nick -> wallpaper style; stretch for a nick it does not know.
quint8 StyleFromPictureOptions(const QString& Nick);
// Wallpaper style -> picture-options nick; zoom for a style GNOME has no nick of.
QString PictureOptionsOfStyle(quint8 Style);

// GNOME-family desktops, through GSettings in this process; changes arrive on GLib's main
// context, which Qt's event loop runs.
class TGnomeDesktop : public TDesktopBackend {
  Q_OBJECT
public:
  explicit TGnomeDesktop(const TBackgroundSchema& Schema, QObject* Parent = nullptr);
  ~TGnomeDesktop() override;

  bool IsAvailable() const override;
  // Ready once mutter has told its monitors, or is found missing.
  bool IsReady() const override;
  TWallpaper ReadWallpaper(bool ActiveDesktop) const override;
  void InstallWallpaper(const QString& Path, bool ActiveDesktop) override;
  void RestoreWallpaper(const TUsersOwnWallpaper& Users) override;
  TColor BackgroundColor() const override;
  // The shell draws one picture on every monitor in the user's style, so with several monitors
  // ours is installed "spanned", over the bounding box, the user's own style drawn into it.
  TMonitorLayout MonitorLayout(quint8 Style) const override;
  // GNOME's monitors as mutter has them: Qt's guess of the primary and of the pixels can differ.
  std::optional<TDesktopMonitors> Monitors() const override;

private:
  struct TUnref {
    void operator()(_GSettings* Settings) const;
  };
  using TSettingsPtr = std::unique_ptr<_GSettings, TUnref>;

  void Watch(_GSettings* Settings, const QStringList& Keys);
  void KeyChanged(_GSettings* Settings, const QString& Key);
  void Set(const QString& Key, const QString& Value);
  QString PictureKeyShown() const;
  QString PathOf(const QString& Key) const;
  QString ValueOf(const QString& Path) const;
  QString OptionsShown() const;
  bool SpansMonitors() const;
  void SetOptionsFor(const QString& Options);
  QStringList WatchedKeys() const;

  TBackgroundSchema m_Schema;
  TSettingsPtr m_Background;        // the schema's own settings; null when not installed
  TSettingsPtr m_Interface;         // the colour scheme, where a dark picture exists
  QHash<QString, QString> m_Known;  // the watched keys' values, last seen or written
  std::unique_ptr<TMutterDisplayConfig> m_Displays;  // GNOME's own schema only
  QString m_UsersOptions;  // the user's picture-options while ours span the monitors
  // A span that may be ours over a mode of the user's this run has not seen.
  bool m_SpanMayBeOurs = false;
};
