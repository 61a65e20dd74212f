#pragma once

#include <QHash>
#include <QList>
#include <QPoint>
#include <QStringList>

#include "platform/DesktopBackend.h"
#include "platform/SwayIpc.h"

// One output's background as sway hands it to swaybg.
struct TSwayBackground {
  QString Path;  // empty: a plain colour
  QString Mode;  // stretch, fill, fit, center, tile or solid_color
  QString Color;
  bool operator==(const TSwayBackground&) const = default;
};

// One "-o" group of swaybg's command line: an output's name, or "*" for every other output.
struct TSwayOutputBackground {
  QString Output;
  TSwayBackground Background;
};
using TSwayOutputs = QList<TSwayOutputBackground>;

// Each output's background in swaybg's command line, in its order; options before the first
// "-o" are those of "*", as swaybg takes them.
TSwayOutputs ParseSwaybgOutputs(const QStringList& Arguments);
// The background Output shows by those groups: its own, else that of "*"; for no Output named,
// that of "*", else the first group's.
TSwayBackground BackgroundOf(const TSwayOutputs& Outputs, const QString& Output);
// The last "output … bg" line of a sway configuration file's text; paths as sway expands ~.
TSwayBackground ParseSwayConfig(const QString& Text);
// The output that gets the panel, from sway's answer to get_outputs: the one named as
// the screen Qt calls primary (the picture is composed at that screen's size and scale), else the
// one at that screen's origin, else sway's first active output. Empty when the answer names none.
QString ChooseSwayOutput(const QByteArray& Outputs, const QString& ScreenName, QPoint ScreenOrigin);
// Whether a swaybg of this Wayland session runs: a compositor that is not sway may show one.
bool IsSessionSwaybgRunning();

// Who starts the swaybg that draws the background.
enum class TSwaybgOwner : quint8 {
  Sway,     // sway, told over its IPC socket
  Session,  // the session's own start-up (another wlroots compositor): we replace it ourselves
};

// sway, and other compositors whose background swaybg draws: ours goes to the primary output
// alone, every other output keeps its own.
class TSwayDesktop : public TDesktopBackend {
  Q_OBJECT
public:
  explicit TSwayDesktop(TSwaybgOwner Owner = TSwaybgOwner::Sway, QObject* Parent = nullptr);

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
  // The user's picture on the primary output, every other output that shows ours its own.
  void RestoreWallpaper(const TUsersOwnWallpaper& Users) override;
  TColor BackgroundColor() const override;
  TMonitorLayout MonitorLayout(quint8 Style) const override;

  static QString ConfigPath();
  // Beside our picture: each output's own background, for an output that shows ours once the
  // panel has moved to another one.
  static QString RecordPath(const QString& Picture);

private:
  QString Installable(const QString& Path) const;
  TSwayOutputs Look() const;
  bool IsLookCurrent() const;
  TSwayOutputs Scan() const;
  const TSwayOutputs& LastLook() const;
  QString PrimaryOutput() const;
  // The screen Qt calls primary, and what the primary output is found for.
  struct TPrimaryScreen {
    QString Name;
    QPoint Origin;
    QString Key;
  };
  static TPrimaryScreen PrimaryScreen();
  void TakeOutputs(const TSwayReply& Outputs, const TPrimaryScreen& Screen) const;
  // What installing a composed picture changes, the outputs as they were, and ours.
  struct TComposedInstall {
    TSwayOutputs Changes;
    TSwayOutputs Shown;
    TSwayBackground Ours;
  };
  TComposedInstall PlannedInstall(const QString& Path, const QString& UsersPicture);
  void Apply(const TSwayOutputs& Changes, const TSwayOutputs& Shown);
  void StartSwaybg(const TSwayOutputs& Changes, const TSwayOutputs& Shown);
  void RememberOwnBackgrounds(const TSwayOutputs& Shown, const QString& Picture);
  TSwayOutputs GiveBackOthers(const TSwayOutputs& Shown, const QString& Primary,
                              const QString& Picture, const TSwayBackground& Users) const;
  void ConfigChanged();
  void ShownChanged();
  void CompareShown();

  TSwaybgOwner m_Owner;
  QString m_Known;       // the configured background, last seen
  QString m_KnownShown;  // the background swaybg shows on the primary output, last seen or ours
  // The last look at the running swaybg: a composition reads it once, not at every step.
  mutable TSwayOutputs m_Shown;
  mutable qint64 m_ShownPid = 0;
  mutable qint64 m_LookedAt = -1;  // the newest process id then
  mutable bool m_Looked = false;
  mutable bool m_Ready = false;
  // The primary output, found for the screen Qt called primary as m_PrimaryFor describes it.
  mutable QString m_Primary;
  mutable QString m_PrimaryFor;
  mutable QString m_UnansweredFor;  // sway gave no outputs for this screen: not asked again here
  QList<std::function<void()>> m_WaitingForOutputs;  // told once sway's outputs came
  QHash<QString, TSwayBackground> m_Own;             // each output's own background, as last seen
  QString m_RecordPath;                              // where m_Own was read from and is kept
};
