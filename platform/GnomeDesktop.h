#pragma once

#include <QHash>
#include <QStringList>
#include <vector>

#include "platform/DesktopBackend.h"

class QProcess;

// Where one GNOME-family desktop keeps its wallpaper in GSettings.
struct TBackgroundSchema {
  QString Id;                // e.g. org.gnome.desktop.background
  QString PictureKey;        // picture-uri, or MATE's picture-filename
  QString DarkPictureKey;    // used where the installed schema has it
  bool PictureIsUri = true;  // MATE keeps a plain path
};

const TBackgroundSchema& GnomeSchema();     // GNOME, Unity, Budgie
const TBackgroundSchema& CinnamonSchema();
const TBackgroundSchema& MateSchema();

// The value of a GVariant string as gsettings prints it ('…' or "…" with escapes); the text
// itself when it is not quoted.
QString UnquoteGVariantString(const QString& Text);
// Text that gsettings reads back as exactly Value.
QString QuoteGVariantString(const QString& Value);
// picture-options nick -> wallpaper style; stretch for a nick it does not know.
quint8 StyleFromPictureOptions(const QString& Nick);

// GNOME-family desktops, through the gsettings tool.
class TGnomeDesktop : public TDesktopBackend {
  Q_OBJECT
public:
  explicit TGnomeDesktop(const TBackgroundSchema& Schema, QObject* Parent = nullptr);
  ~TGnomeDesktop() override;

  bool IsAvailable() const override;
  TWallpaper ReadWallpaper(bool ActiveDesktop) const override;
  void InstallWallpaper(const QString& Path, bool ActiveDesktop) override;
  TColor BackgroundColor() const override;

private:
  QString Get(const QString& Schema, const QString& Key) const;
  void Set(const QString& Key, const QString& Value);
  QString PictureKeyShown() const;
  QStringList WatchedKeys() const;
  void Monitor(const QString& Schema, const QString& Key);
  void MonitorOutput(QProcess* Process, const QString& Schema);

  TBackgroundSchema m_Schema;
  bool m_Available = false;
  QHash<QString, QString> m_Known;   // the watched keys' values, last seen or written
  std::vector<QProcess*> m_Monitors;
};
