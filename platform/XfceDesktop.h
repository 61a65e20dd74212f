#pragma once

#include <QHash>
#include <QStringList>
#include <QVariantMap>
#include <optional>

#include "platform/DesktopBackend.h"

class QProcess;

// image-style of xfdesktop -> wallpaper style; 0 (no picture) is left to the caller.
quint8 StyleFromXfceImageStyle(int ImageStyle);

// Xfce: xfdesktop's properties in the xfce4-desktop channel of xfconf, read and written on
// xfconfd's D-Bus interface and watched through xfconf-query's monitor.
// Each monitor and workspace has a picture of its own; ours goes into the primary monitor's.
// At a login xfconfd may come after us, or be too busy to answer: it is asked in the background
// until it does, and no one waits for it meanwhile.
class TXfceDesktop : public TDesktopBackend {
  Q_OBJECT
public:
  // One property of the channel as an install sets it.
  struct TPropertySet {
    QString Property;
    QVariant Value;
  };

  explicit TXfceDesktop(QObject* Parent = nullptr);
  ~TXfceDesktop() override;

  bool IsAvailable() const override;
  bool IsReady() const override;
  void ReadDesktopLater(std::function<void()> Ready) override;
  TWallpaper ReadWallpaper(bool ActiveDesktop) const override;
  void InstallWallpaper(const QString& Path, bool ActiveDesktop) override;
  void InstallComposedWallpaper(const QString& Path, const QImage& Picture,
                                const QString& UsersPicture, bool ActiveDesktop) override;
  void InstallComposedWallpaperLater(const QString& Path, const QImage& Picture,
                                     const QString& UsersPicture, bool ActiveDesktop,
                                     TInstallDone Done) override;
  TColor BackgroundColor() const override;
  TMonitorLayout MonitorLayout(quint8 Style) const override;

private:
  void Install(const QString& Path, const std::optional<QString>& OthersPicture);
  QList<TPropertySet> PlannedSets(const QString& Path,
                                  const std::optional<QString>& OthersPicture) const;
  bool Backdrop(QVariantMap& Properties) const;
  void AskInBackground();
  void Answered(const QVariantMap& Properties);
  void SendProperties(const QList<TPropertySet>& Sets, const TInstallDone& Done);
  void SetProperty(const TPropertySet& Set);
  void RecordSet(const TPropertySet& Set);
  void WatchChannel();
  void MonitorOutput();

  bool m_Available = false;         // xfconf-query is installed
  bool m_Answered = false;          // xfconfd has answered once: it is asked directly from then on
  QHash<QString, QString> m_Known;  // picture and style properties, last seen or written
  // The channel as the last read ahead found it, with our writes since; it serves instead of
  // asking xfconfd until the monitor reports a change. Unanswered: that read had no answer.
  struct TReadAhead {
    bool Answered = false;
    QVariantMap Properties;
  };
  std::optional<TReadAhead> m_ReadAhead;
  QProcess* m_Monitor = nullptr;
  mutable bool m_ForeignReported = false;  // the user was told that no picture is named
};
