#include "app/Form_Main.h"

#include "app/DataReload.h"
#include "app/DeadlineReminders.h"

#include <QActionGroup>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTimer>
#include <memory>
#include <optional>

#include "common/CompositionScheduler.h"
#include "common/DesktopPicture.h"
#include "common/Forms.h"
#include "common/Globals.h"
#include "common/ListCommands.h"
#include "common/Messages.h"
#include "common/Pictures.h"
#include "common/Shell.h"
#include "common/StartUp.h"
#include "common/Text.h"
#include "forms/Form_About.h"
#include "forms/Form_Setting.h"
#include "forms/Form_ToDo.h"
#include "model/AtomicFile.h"
#include "platform/BusService.h"
#include "platform/DesktopBackend.h"
#include "platform/DesktopNotification.h"
#include "platform/SingleInstance.h"
#include "platform/TrayHost.h"

namespace {

const QString MainWindowCaption = QStringLiteral("A85577AD-41CD-4254-9492-4CBF7329CF58");
constexpr int TimerInterval = 5000;
// Written once the user has been told how to reach a program that has no tray icon.
const QString NoTrayRecord = QStringLiteral("notray.flag");
const QString NoTraySummary = QStringLiteral("Tasklume runs without a tray icon");
const QString NoTrayReach = QStringLiteral(
    "To manage your list, start Tasklume again from the application menu: the running program "
    "then opens \"Manage To-Do List\". Its Options menu holds \"Exit Tasklume\".");

// What is true of the list here: a desktop without a wallpaper we can set (cage) shows it nowhere.
QString NoTrayText() {
  const QString Where =
      DesktopBackend().IsAvailable()
          ? QStringLiteral("Tasklume keeps running and keeps your list on the desktop.")
          : QStringLiteral(
                "This desktop shows no wallpaper Tasklume can set, so your list is not "
                "on the desktop. Tasklume keeps running and saves the list as a "
                "picture at %1.")
                .arg(QDir::toNativeSeparators(UserDir + QStringLiteral("tolistbk.bmp")));
  return QStringLiteral(
             "This desktop shows no system tray, so Tasklume has no tray icon "
             "here.\n\n") +
         Where + u' ' + NoTrayReach;
}

const QString BusNameTakenSummary = QStringLiteral("Tasklume is not on the session bus yet");
const QString BusNameTakenText = QStringLiteral(
    "Another program holds the name %1 on the session bus, so scripts, panel widgets and "
    "launchers cannot reach Tasklume there for now.\n\n"
    "Tasklume takes the name as soon as that program lets it go; everything else works as usual.");

const QString BusRefusedSummary = QStringLiteral("Tasklume is not on the session bus");
const QString BusRefusedText = QStringLiteral(
    "The session bus refused Tasklume (%1), so scripts, panel widgets and launchers cannot "
    "reach it there.\n\n"
    "The command line and everything else work as usual.");

// Settings the desktop picture does not show, or that the composition itself records.
bool IsDrawnSetting(const QString& Name) {
  static const QStringList NotDrawn{QStringLiteral("ClmWidths"), QStringLiteral("TipIndex"),
                                    QStringLiteral("WindowsBk"), QStringLiteral("ActiveBk"),
                                    QStringLiteral("AutoRun"),   QStringLiteral("AddToFront")};
  return !NotDrawn.contains(Name);
}

QTimer* NewBurstTimer(QObject* Parent) {
  auto* Timer = new QTimer(Parent);
  Timer->setSingleShot(true);
  Timer->setInterval(0);
  return Timer;
}

}  // namespace

TFrmMain::TFrmMain(TSingleInstance* Instance, QWidget* Parent)
    : QWidget(Parent), m_Instance(Instance) {
  try {
    FormCreate();
  } catch (const std::exception& Error) {
    ShowFailure(Error);
  }
}

TFrmMain::~TFrmMain() { FormDestroy(); }

void TFrmMain::FormCreate() {
  ComposePending = true;
  m_BusNotice = NewBurstTimer(this);
  connect(m_BusNotice, &QTimer::timeout, this, &TFrmMain::TellBusListChanged);
  setWindowTitle(MainWindowCaption);
  if (m_Instance) {
    m_Instance->Listen();
    connect(m_Instance, &TSingleInstance::SecondInstance, this, &TFrmMain::WmSecondInstance);
    connect(m_Instance, &TSingleInstance::QuitRequested, this, &TFrmMain::PopupTray_ExitClick);
    const auto Handler = [this](const QStringList& Arguments) { return RunCommand(Arguments); };
    m_Instance->SetCommandHandler(Handler);
    m_Bus = new TBusService(Handler, this);
    // Told once the start is over; the claim stays in the bus's queue meanwhile. A session
    // without a bus is no news: the commands reach the program by its socket all the same.
    const TBusService::TClaim Claim = m_Bus->Register();
    if (Claim == TBusService::TClaim::Waiting)
      QMetaObject::invokeMethod(this, &TFrmMain::TellBusNameTaken, Qt::QueuedConnection);
    else if (Claim == TBusService::TClaim::Refused)
      QMetaObject::invokeMethod(this, &TFrmMain::TellBusRefused, Qt::QueuedConnection);
  }
  CreateTrayMenu();
  m_TrayHost = new TTrayHost(this);
  connect(m_TrayHost, &TTrayHost::StatusNotifierHostAppeared, this,
          &TFrmMain::ShowTrayIconIfAvailable);
  ShowTrayIconIfAvailable();
  m_SingleClick = new QTimer(this);
  m_SingleClick->setSingleShot(true);
  connect(m_SingleClick, &QTimer::timeout, this, &TFrmMain::TrayIconClick);
  Timer = new QTimer(this);
  Timer->setObjectName(QStringLiteral("Timer"));
  connect(Timer, &QTimer::timeout, this, &TFrmMain::TimerTimer);
  Timer->start(TimerInterval);
  connect(qApp, &QGuiApplication::commitDataRequest, this, &TFrmMain::PopupTray_ExitClick);

  const bool DataMoved = StartUp();
  // Single instance holds here, so no other save can still be writing beside these files.
  for (const char* Name : {"pref.cfg", "list.cfg", "tolistbk.bmp"})
    RemoveStaleTemporaries(UserDir + QLatin1String(Name));
  Settings = std::make_unique<TSettings>(UserDir + QStringLiteral("pref.cfg"));
  Settings->Load();
  ToDoList = std::make_unique<TToDoList>(UserDir + QStringLiteral("list.cfg"));
  ToDoList->Load();
  if (DataMoved)
    TellWhereTheDataLives();
  if (ToDoList->IsCut())
    TellListWasCut();
  WatchDesktopChanges();
  Reminders = new TDeadlineReminders(this);
  FollowChanges();
  DataReload = new TDataReload(this);
}

// The picture follows the list once it is stored (the Manage window's edits wait for its Apply)
// and every drawn setting; the bus and the reminders hear of every change in memory.
void TFrmMain::FollowChanges() {
  connect(ToDoList.get(), &TToDoList::Stored, this, &TFrmMain::ScheduleComposition);
  connect(ToDoList.get(), &TToDoList::Changed, this, &TFrmMain::GatherBusChange);
  connect(ToDoList.get(), &TToDoList::Changed, Reminders, &TDeadlineReminders::ListChanged);
  connect(Settings.get(), &TSettings::PropertyChanged, this, &TFrmMain::SettingChanged);
}

void TFrmMain::SettingChanged(const QString& Name) {
  if (IsDrawnSetting(Name))
    ScheduleComposition();
}

void TFrmMain::ScheduleComposition() { CompositionScheduler().Request(); }

void TFrmMain::GatherBusChange(const TListChange& Change) {
  m_BusChange.Add(Change);
  m_BusNotice->start();
}

void TFrmMain::TellBusListChanged() {
  const TListChange Change = m_BusChange.Take();
  if (m_Bus && Change != TListChange())
    m_Bus->NotifyListChanged(Change.Added, Change.Changed, Change.Removed);
}

void TFrmMain::FormDestroy() {
  // Open windows close as the user would close them: the Manage window saves the list then.
  // One whose save failed has told so; the program ends regardless, and no window may outlive
  // the list it shows.
  if (Settings && ToDoList && !CloseOpenForms(this))
    DeleteOpenForms(this);
  std::exception_ptr Failure;
  // The list stays on the desktop after the end: as it was left, not as it was last composed.
  if (Settings && IsAutoRunOn())
    CompositionScheduler().ComposeAskedNow();
  GiveBackWallpaperAtExit();
  try {
    if (Settings) {
      WriteAutoRun();
      Settings->Save();
    }
  } catch (...) {
    Failure = std::current_exception();
  }
  // Freed by the list itself, which tells no one: the program ends, the items stay.
  ToDoList.reset();
  Settings.reset();
  if (Failure)
    RunGuarded([Failure] { std::rethrow_exception(Failure); });
}

QAction* TFrmMain::AddEntry(QMenu* Menu, const QString& ObjectName, const QString& Caption,
                            int Image, void (TFrmMain::*OnClick)()) {
  QAction* Entry = Menu->addAction(TrayMenuPicture(Image), Caption);
  Entry->setObjectName(ObjectName);
  if (OnClick)
    connect(Entry, &QAction::triggered, this, OnClick);
  return Entry;
}

void TFrmMain::CreateTrayMenu() {
  PopupTray = new QMenu(this);
  PopupTray->setObjectName(QStringLiteral("PopupTray"));
  const auto Separator = [](QMenu* Menu, const QString& Name) {
    Menu->addSeparator()->setObjectName(Name);
  };
  const auto Submenu = [](QMenu* Parent, const QString& Name, const QString& Caption, int Image) {
    QMenu* Menu = Parent->addMenu(TrayMenuPicture(Image), Caption);
    Menu->setObjectName(Name);
    Menu->menuAction()->setObjectName(Name);
    return Menu;
  };

  PopupTray->setDefaultAction(AddEntry(PopupTray, QStringLiteral("PopupTray_ToDo"),
                                       QStringLiteral("Manage To-Do List"), 0,
                                       &TFrmMain::PopupTray_ToDoClick));
  QMenu* SettingsMenu = Submenu(PopupTray, QStringLiteral("PopupTray_Settings"),
                                QStringLiteral("Change Settings"), 1);
  const struct {
    const char* Name;
    const char* Caption;
    int Image;
  } Pages[] = {
      {"PopupTray_Settings_Appearance", "Appearance", 7},
      {"PopupTray_Settings_Pos", "List Position", 9},
      {"PopupTray_Settings_Categ", "Categories", 2},
      {"PopupTray_Settings_Misc", "Miscellaneous", 8},
  };
  for (int Tag = 0; Tag < 4; ++Tag) {
    QAction* Entry = AddEntry(SettingsMenu, QLatin1String(Pages[Tag].Name),
                              QLatin1String(Pages[Tag].Caption), Pages[Tag].Image, nullptr);
    Entry->setData(Tag);
    connect(Entry, &QAction::triggered, this, [this, Tag] { PopupTray_SettingsSubMenuClick(Tag); });
  }
  Separator(PopupTray, QStringLiteral("N2"));
  PopupTray_DisplayList =
      AddEntry(PopupTray, QStringLiteral("PopupTray_DisplayList"),
               QStringLiteral("Display To-Do List"), -1, &TFrmMain::PopupTray_DisplayListClick);
  PopupTray_DisplayList->setCheckable(true);
  PopupTray_ExtraInfo =
      AddEntry(PopupTray, QStringLiteral("PopupTray_ExtraInfo"),
               QStringLiteral("Display Extra Info"), -1, &TFrmMain::PopupTray_ExtraInfoClick);
  PopupTray_ExtraInfo->setCheckable(true);
  PopupTray_Categ =
      Submenu(PopupTray, QStringLiteral("PopupTray_Categ"), QStringLiteral("Choose a Category"), 2);
  Separator(PopupTray, QStringLiteral("N1"));
  QMenu* HelpMenu = Submenu(PopupTray, QStringLiteral("Help2"), QStringLiteral("Help"), 5);
  AddEntry(HelpMenu, QStringLiteral("PopupTray_Help"), QStringLiteral("User Manual"), 11,
           &TFrmMain::PopupTray_HelpClick);
  AddEntry(HelpMenu, QStringLiteral("PopupTray_Help_Tour"), QStringLiteral("Getting Started Tour"),
           13, &TFrmMain::PopupTray_Help_TourClick);
  Separator(HelpMenu, QStringLiteral("N4"));
  AddEntry(HelpMenu, QStringLiteral("Productonline2"), QStringLiteral("Product Online"), 12,
           &TFrmMain::Productonline2Click);
  AddEntry(HelpMenu, QStringLiteral("echnicalSupport1"), QStringLiteral("Technical Support"), 10,
           &TFrmMain::echnicalSupport1Click);
  AddEntry(PopupTray, QStringLiteral("PopupTray_About"), QStringLiteral("About"), 4,
           &TFrmMain::PopupTray_AboutClick);
  Separator(PopupTray, QStringLiteral("N3"));
  AddEntry(PopupTray, QStringLiteral("PopupTray_RestoreWallpaper"),
           QStringLiteral("Restore my wallpaper"), -1, &TFrmMain::PopupTray_RestoreWallpaperClick);
  AddEntry(PopupTray, QStringLiteral("PopupTray_Exit"), QStringLiteral("Exit"), 6,
           &TFrmMain::PopupTray_ExitClick);

  connect(PopupTray, &QMenu::aboutToShow, this, &TFrmMain::PopupTrayPopup);
}

void TFrmMain::PopupTrayPopup() {
  PopupTray_DisplayList->setChecked(Settings->DisplayList());
  PopupTray_ExtraInfo->setChecked(Settings->DisplayExtraInfo());
  PopupTray_Categ->clear();
  const auto AddCategory = [this](const QString& Caption, bool Marked,
                                  void (TFrmMain::*OnClick)(const QString&)) {
    QAction* Entry = PopupTray_Categ->addAction(MenuText(Caption));
    Entry->setCheckable(true);
    Entry->setChecked(Marked);
    connect(Entry, &QAction::triggered, this,
            [this, Caption, OnClick] { (this->*OnClick)(Caption); });
  };
  const QString& Current = Settings->CurCategory();
  AddCategory(NoCategoryCaption, Current.isEmpty(), &TFrmMain::PopupTray_CategSubMenuClick);
  for (const QString& Name : Settings->Categories())
    AddCategory(Name, Current == Name, &TFrmMain::PopupTray_CategSubMenuClick);
  PopupTray_Categ->addSeparator();
  QAction* All = PopupTray_Categ->addAction(QStringLiteral("All Categories"));
  All->setCheckable(true);
  All->setChecked(Current == AllCategories);
  connect(All, &QAction::triggered, this, &TFrmMain::PopupTray_CategSubMenuAllClick);
}

void TFrmMain::TimerTimer() {
  // By the first tick a starting session has had time to bring its tray. The notice waits for
  // the event loop, so the list reaches the desktop first, whether or not composing fails.
  if (!ShowTrayIconIfAvailable())
    QMetaObject::invokeMethod(this, &TFrmMain::TellHowToReachTheProgram, Qt::QueuedConnection);
  // Where the system tells of no file changes (its watches used up), the tick still finds them.
  // Not waited on here: taking a change may ask the user.
  QMetaObject::invokeMethod(DataReload, &TDataReload::Check, Qt::QueuedConnection);
  bool Pending = ComposePending;
  ComposePending = false;
  const qint32 Today = qint32(CurrentDate());
  if (Today != LastDay) {
    LastDay = Today;
    Pending = true;
  }
  Reminders->Tick();
  if (Pending) {
    ScheduleComposition();
    // A desktop still starting is asked again on the next tick.
    ComposePending = ComposePending || DesktopBackend().IsStarting();
  }
}

void TFrmMain::WmSecondInstance() {
  if (TrayIconShown() && QSystemTrayIcon::isSystemTrayAvailable()) {
    TrayIcon->showMessage(
        QStringLiteral("Tasklume Already Loaded"),
        ApplicationTitle +
            QStringLiteral(" is already loaded.\nYou can only run one instance of this program."),
        QSystemTrayIcon::Information, 10000);
  } else {
    // Without a tray, starting the program again is the way back to it.
    PopupTray_ToDoClick();
  }
}

void TFrmMain::WmWinIniChange() { ComposePending = true; }

TCommandAnswer TFrmMain::RunCommand(const QStringList& Arguments) {
  const auto Parsed = ParseListCommand(Arguments, LastDay);
  if (const auto* Answer = std::get_if<TCommandAnswer>(&Parsed))
    return *Answer;
  const TListCommand& Command = std::get<TListCommand>(Parsed);
  if (!Settings || !ToDoList)
    return {TCommandAnswer::Refused, {}, QStringLiteral("Tasklume could not load its data.\n")};
  if (Command.Kind == TListCommand::TKind::Show) {
    PopupTray_ToDoClick();
    return {};
  }
  if (Command.Kind == TListCommand::TKind::RestoreWallpaper) {
    try {
      RestoreMyWallpaper();
    } catch (const std::exception& Failure) {
      return {TCommandAnswer::Refused, {}, QString::fromUtf8(Failure.what()) + u'\n'};
    }
    return {};
  }
  // A dialog may hold an item of the list, and a composition may run the event loop: changes
  // wait for neither.
  if (ChangesData(Command) && (m_RunningCommand || QApplication::activeModalWidget()))
    return {TCommandAnswer::Refused,
            {},
            QStringLiteral(
                "Tasklume is busy with a dialog or another command; try again when it is done.\n")};
  const QScopedValueRollback Running(m_RunningCommand, true);
  return ApplyListCommand(Command).Answer;
}

void TFrmMain::WatchDesktopChanges() {
  connect(&DesktopBackend(), &TDesktopBackend::WallpaperChanged, this, &TFrmMain::WmWinIniChange);
  const auto WatchScreen = [this](QScreen* Screen) {
    connect(Screen, &QScreen::geometryChanged, this, &TFrmMain::WmWinIniChange);
  };
  for (QScreen* Screen : QGuiApplication::screens())
    WatchScreen(Screen);
  connect(qApp, &QGuiApplication::screenAdded, this, [this, WatchScreen](QScreen* Screen) {
    WatchScreen(Screen);
    WmWinIniChange();
  });
  connect(qApp, &QGuiApplication::screenRemoved, this, &TFrmMain::WmWinIniChange);
  connect(qApp, &QGuiApplication::primaryScreenChanged, this, &TFrmMain::WmWinIniChange);
}

// A session that is still starting may bring its tray later than the program, even minutes
// later. Once the icon shows, the notice of how to reach the program without one is untrue.
bool TFrmMain::ShowTrayIconIfAvailable() {
  if (!TrayIcon && m_TrayHost->IsPresent())
    CreateTrayIcon();
  if (TrayIcon && !TrayIcon->isVisible() && QSystemTrayIcon::isSystemTrayAvailable()) {
    TrayIcon->show();
    if (m_NoTrayBox) {
      // Closed by the tray, not read: a later start without a tray tells it again.
      disconnect(m_NoTrayBox, nullptr, this, nullptr);
      m_NoTrayBox->close();
    }
  }
  return TrayIconShown();
}

void TFrmMain::CreateTrayIcon() {
  TrayIcon = new QSystemTrayIcon(AppIcon(), this);
  TrayIcon->setObjectName(QStringLiteral("TrayIcon"));
  TrayIcon->setToolTip(ApplicationTitle);
  TrayIcon->setContextMenu(PopupTray);
  connect(TrayIcon, &QSystemTrayIcon::activated, this, &TFrmMain::TrayIconActivated);
}

bool TFrmMain::TrayIconShown() const { return TrayIcon && TrayIcon->isVisible(); }

// Once per run at most, and on later starts until the user has seen it: the record is written
// only when the notification service showed the notice or the user closed the box.
void TFrmMain::TellHowToReachTheProgram() {
  if (m_NoTrayNoticeUnderWay || TrayIconShown() || QFile::exists(UserDir + NoTrayRecord))
    return;
  m_NoTrayNoticeUnderWay = true;
  ShowNotice(
      NoTraySummary, NoTrayText(), QStringLiteral("NoTrayNotice"), [this] { RecordNoTrayNotice(); },
      &m_NoTrayBox);
}

void TFrmMain::TellBusNameTaken() {
  ShowNotice(BusNameTakenSummary, BusNameTakenText.arg(TBusService::ServiceName),
             QStringLiteral("BusNameTakenNotice"), [] {});
}

void TFrmMain::TellBusRefused() {
  ShowNotice(BusRefusedSummary, BusRefusedText.arg(m_Bus->RefusalText()),
             QStringLiteral("BusRefusedNotice"), [] {});
}

// In the notification area, or where the desktop has none, in a box that waits for nobody.
void TFrmMain::ShowNotice(const QString& Summary, const QString& Text, const QString& BoxName,
                          const std::function<void()>& Seen, QPointer<QMessageBox>* Shown) {
  auto* Notification = new TDesktopNotification(this);
  connect(Notification, &TDesktopNotification::Shown, this, [Notification, Seen] {
    Notification->deleteLater();
    Seen();
  });
  connect(Notification, &TDesktopNotification::Failed, this,
          [this, Notification, Text, BoxName, Seen, Shown] {
            Notification->deleteLater();
            QMessageBox* Box = ShowMessageWithoutWaiting(QMessageBox::Information, Text);
            Box->setObjectName(BoxName);
            if (Shown)
              *Shown = Box;
            // The box may outlive this object; its answer then goes nowhere.
            connect(Box, &QMessageBox::finished, this, Seen);
          });
  Notification->Send(Summary, Text);
}

void TFrmMain::RecordNoTrayNotice() {
  // Unwritable: the notice comes again on the next start, which is the lesser harm.
  QFile Marker(UserDir + NoTrayRecord);
  if (Marker.open(QIODevice::WriteOnly))
    Marker.write("1\n");
}

void TFrmMain::TellWhereTheDataLives() {
  // Not waited on: the desktop list is composed while the box waits for the user.
  QMessageBox* Box = ShowMessageWithoutWaiting(
      QMessageBox::Information,
      QStringLiteral("The folder beside the program cannot be written, or other users could change "
                     "it, so Tasklume keeps your data in a folder of your own.\n\n"
                     "Your to-do list and settings were copied there and now live in:\n%1")
          .arg(QDir::toNativeSeparators(UserDir)));
  Box->setObjectName(QStringLiteral("MsgDataMoved"));
}

void TFrmMain::TrayIconActivated(QSystemTrayIcon::ActivationReason Reason) {
  switch (Reason) {
    case QSystemTrayIcon::Trigger:
      m_SingleClick->start(QApplication::doubleClickInterval());
      break;
    case QSystemTrayIcon::DoubleClick:
      m_SingleClick->stop();
      PopupTray_ToDoClick();
      break;
    case QSystemTrayIcon::Context:
      // An X11 tray has opened the menu by now; a status-notifier host that draws no menu of
      // its own (swaybar) only asks the program to show it.
      if (!PopupTray->isVisible())
        TrayIconClick();
      break;
    default:
      break;
  }
}

void TFrmMain::TrayIconClick() {
  if (MenusOpenAtThePointer())
    PopupTray->popup(QCursor::pos());
  else  // the menu would open as a window of its own: the Manage window leads everywhere instead
    PopupTray_ToDoClick();
}

void TFrmMain::PopupTray_ToDoClick() { ShowSingleForm<TFrmToDo>(); }

void TFrmMain::PopupTray_SettingsSubMenuClick(int Tag) { ShowSettings(Tag, true); }

void TFrmMain::PopupTray_DisplayListClick() { Settings->SetDisplayList(!Settings->DisplayList()); }

void TFrmMain::PopupTray_ExtraInfoClick() {
  Settings->SetDisplayExtraInfo(!Settings->DisplayExtraInfo());
}

void TFrmMain::PopupTray_CategSubMenuClick(const QString& Caption) {
  Settings->SetCurCategory(CategoryFromCaption(Caption));
}

void TFrmMain::PopupTray_CategSubMenuAllClick() { Settings->SetCurCategory(AllCategories); }

void TFrmMain::PopupTray_HelpClick() { ShowHelpTopic(QStringLiteral("::/index.htm")); }

void TFrmMain::PopupTray_Help_TourClick() { StartTour(); }

void TFrmMain::Productonline2Click() { OpenProductPage(); }

void TFrmMain::echnicalSupport1Click() { OpenSupportMail(); }

void TFrmMain::PopupTray_AboutClick() { ShowSingleForm<TFrmAbout>(); }

// A desktop that refuses is told here, not left to unwind through the menu's click handling.
void TFrmMain::PopupTray_RestoreWallpaperClick() {
  try {
    RestoreMyWallpaper();
  } catch (const std::exception& Failure) {
    ShowFailureWithoutWaiting(Failure);
  }
}

// A window whose unsaved work could not be saved stays open, and the program with it.
void TFrmMain::PopupTray_ExitClick() {
  if (CloseOpenForms(this))
    QCoreApplication::quit();
}

// The list stays on the desktop while the program comes back at the next login; otherwise the
// desktop would keep naming a list nobody updates. No box at the end: it would hold the end.
void TFrmMain::GiveBackWallpaperAtExit() {
  if (!Settings || IsAutoRunOn())
    return;
  try {
    RestoreUsersWallpaper();
  } catch (const std::exception& Failure) {
    qWarning("%s", Failure.what());
  }
}
