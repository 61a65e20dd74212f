#pragma once

#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>
#include <functional>

#include "model/ListChangeBurst.h"

class QAction;
class QMenu;
class QTimer;
class TBusService;
class TDataReload;
class TDeadlineReminders;
class QMessageBox;
class TSingleInstance;
class TTrayHost;
struct TCommandAnswer;

// The hidden main object: it sets up the program's paths and data, carries the tray icon with
// its menu and the refresh timer, answers later starts, and saves and releases everything when
// destroyed. It is never shown.
class TFrmMain : public QWidget {
  Q_OBJECT
public:
  // Instance: the rendezvous this process won at start-up; may be null (tests).
  explicit TFrmMain(TSingleInstance* Instance = nullptr, QWidget* Parent = nullptr);
  ~TFrmMain() override;

  QMenu* PopupTray;
  // Null until the desktop shows a tray, which may come long after the program.
  QSystemTrayIcon* TrayIcon = nullptr;
  QTimer* Timer;
  // Takes over the list and settings files when another program changes them.
  TDataReload* DataReload = nullptr;
  TDeadlineReminders* Reminders = nullptr;

  void PopupTrayPopup();
  void TimerTimer();
  void WmSecondInstance();
  void WmWinIniChange();
  // Runs a list command given as its command-line words, from a later start or the session
  // bus, as the Manage window would apply it; open windows see the change.
  TCommandAnswer RunCommand(const QStringList& Arguments);
  // Rebuilds the desktop picture once the changes of the current burst are in; every request
  // goes through here.
  void ScheduleComposition();
  // Hangs the desktop picture and the bus on the changes of Settings and ToDoList; a test that
  // points them at data of its own calls it again.
  void FollowChanges();

private:
  void SettingChanged(const QString& Name);
  void GatherBusChange(const TListChange& Change);
  void TellBusListChanged();
  void FormCreate();
  void FormDestroy();
  void CreateTrayMenu();
  QAction* AddEntry(QMenu* Menu, const QString& ObjectName, const QString& Caption, int Image,
                    void (TFrmMain::*OnClick)());
  void WatchDesktopChanges();
  bool ShowTrayIconIfAvailable();
  void CreateTrayIcon();
  bool TrayIconShown() const;
  void TellHowToReachTheProgram();
  void TellWhereTheDataLives();
  void TellBusNameTaken();
  void TellBusRefused();
  void ShowNotice(const QString& Summary, const QString& Text, const QString& BoxName,
                  const std::function<void()>& Seen, QPointer<QMessageBox>* Shown = nullptr);
  void RecordNoTrayNotice();

  void TrayIconActivated(QSystemTrayIcon::ActivationReason Reason);
  void TrayIconClick();
  void PopupTray_ToDoClick();
  void PopupTray_SettingsSubMenuClick(int Tag);
  void PopupTray_DisplayListClick();
  void PopupTray_ExtraInfoClick();
  void PopupTray_CategSubMenuClick(const QString& Caption);
  void PopupTray_CategSubMenuAllClick();
  void PopupTray_HelpClick();
  void PopupTray_Help_TourClick();
  void Productonline2Click();
  void echnicalSupport1Click();
  void PopupTray_AboutClick();
  void PopupTray_RestoreWallpaperClick();
  void PopupTray_ExitClick();
  void GiveBackWallpaperAtExit();

  TSingleInstance* m_Instance;
  TBusService* m_Bus = nullptr;
  bool m_RunningCommand = false;
  bool ComposePending = false;
  // The list's changes not told on the bus yet, told once per burst.
  TListChangeBurst m_BusChange;
  QTimer* m_BusNotice = nullptr;
  bool m_NoTrayNoticeUnderWay = false;
  TTrayHost* m_TrayHost = nullptr;
  QPointer<QMessageBox> m_NoTrayBox;
  QMenu* PopupTray_Categ = nullptr;
  QAction* PopupTray_DisplayList = nullptr;
  QAction* PopupTray_ExtraInfo = nullptr;
  // Holds a single click back until the double-click time has passed without a second one.
  QTimer* m_SingleClick = nullptr;
};
