#pragma once

#include <QStringList>

#include "platform/DesktopBackend.h"

// LXQt: the desktop of pcmanfm-qt in the lxqt profile, read from its settings file and set
// through its own --set-wallpaper.
class TLxqtDesktop : public TDesktopBackend {
  Q_OBJECT
public:
  explicit TLxqtDesktop(QObject* Parent = nullptr);

  bool IsAvailable() const override;
  bool IsReady() const override;
  TWallpaper ReadWallpaper(bool ActiveDesktop) const override;
  void InstallWallpaper(const QString& Path, bool ActiveDesktop) override;
  void InstallComposedWallpaperLater(const QString& Path, const QImage& Picture,
                                     const QString& UsersPicture, bool ActiveDesktop,
                                     TInstallDone Done) override;
  TColor BackgroundColor() const override;
  TMonitorLayout MonitorLayout(quint8 Style) const override;

  static QString SettingsPath();

private:
  QString Described() const;
  void SettingsChanged();

  QString m_Known;    // picture, mode and colour, last seen
  QStringList m_Own;  // what the settings hold once our last install is stored
};
