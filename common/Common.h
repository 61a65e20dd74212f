#pragma once

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QWidget>
#include <functional>
#include <memory>
#include <type_traits>

#include "common/BuildAddresses.h"
#include "model/Class_Settings.h"
#include "model/Class_ToDoList.h"

class QAbstractButton;
class QFontMetrics;
class QImage;

inline const QString ApplicationTitle = QStringLiteral("Tasklume 1.01");

// Process-wide state of the main program, all used on the user-interface thread only.
extern QString AppDir;   // folder of the executable, with a trailing '/'
extern QString UserDir;  // the user's data folder, with a trailing '/'
extern qint32 LastDay;   // the program's "today" as a day number
extern std::unique_ptr<TSettings> Settings;
extern std::unique_ptr<TToDoList> ToDoList;

// What SaveListChange did: whether the change was made (and saved), and whether ToDoList was
// read anew from its file, which made new records of all its items.
struct TSavedChange {
  bool Made = false;
  bool ReadAnew = false;
};
// Makes a change on ToDoList and saves the list, as a command or a reminder's answer does,
// without losing another program's version of the file: that version is read in first, and the
// change made again on it when it came while saving. Change finds its item itself, as a list
// read anew holds new records, and returns false when the item is no longer there; nothing is
// then changed. With changes not applied yet in the Manage window the file is not read over
// them: a change the file took meanwhile is refused, or (when it came while saving) this
// change waits with them in memory, and the failure is thrown. Throws when the list cannot be
// written; Done.Made then says that the change stands in memory, unsaved.
void SaveListChange(const std::function<bool()>& Change, TSavedChange& Done);

// Start-up paths and today (StartUp.cpp).
double CurrentDate();
QString UserFolderName();
// Beside the program when no other user can write there, else the XDG data home.
QString UserDirFor(const QString& ApplicationDir);
// Copies the list and settings left beside the program into Dir, never over data Dir holds;
// true when any came over.
bool AdoptDataBesideProgram(const QString& ApplicationDir, const QString& Dir);
// Today, AppDir and UserDir, with the data left beside the program taken over; true when any
// came over.
bool FindUserData();
// The same, and the tour on the first start: true when this start moved the user's data from
// beside the program to UserDir.
bool StartUp();
void StartTour();     // the Getting Started Tour beside the program, not waited for
void WriteAutoRun();  // the log-on start entry, after IsAutoRunOn()
// Whether the program starts at log-on: Settings->AutoRun(), but for a copy run from its build
// folder only once its user turned it on in the Settings window (a record beside pref.cfg).
bool IsAutoRunOn();
// The user's choice in the Settings window, with the log-on start entry written to follow it;
// throws std::runtime_error when the entry or a build copy's record cannot be written.
void ChooseAutoRun(bool On);

// Text and dates (Text.cpp, FormatDay.cpp).
inline const QString NoCategoryCaption = QStringLiteral("(none)");  // the category named by none
QString MenuText(const QString& Caption);  // shown as typed, "&" being no shortcut marker
QString CategoryFromCaption(const QString& Caption);
// The user's category names are unique without regard to letter case; these helpers keep it so.
// Index of the entry equal to Name without regard to letter case, or -1.
int FindCategoryName(const QStringList& Names, const QString& Name);
// Name as Settings lists it: a name listed in other letter case comes back as listed, a new one
// joins the list.
QString JoinCategory(const QString& Name);
QString TrimText(const QString& Text);
QString FormatText(const QString& Format, const QVariantList& Args);  // "%s" and "%d" in order
// With the date pattern in use (DateFormatInUse).
QString FormatDay(qint32 Day);
QString FormatDayWith(qint32 Day, const QString& Pattern);
// The pattern the user chose, or while they never chose one, the default pattern with day, month
// and year in the order of the system's regional settings.
QString DateFormatInUse();
// The user's choice in the Settings window, kept with a record beside pref.cfg; throws
// std::runtime_error when the record cannot be written.
void ChooseDateFormat(const QString& Pattern);
// "3 days left", "1 day left", "due today", "1 day overdue", "2 days overdue".
QString DaysLeftText(qint64 DaysLeft);

// Pixels from fractions, and the screen the list goes on (Metrics.cpp).
// Nearest integer, exact halves to the even neighbour (the default floating-point rounding
// mode); values outside int, NaN included, are held at the nearest end.
int RoundHalfEven(double Value);
QSize ScreenSize();  // the primary monitor in device pixels; throws when there is none
// The primary monitor's scale, by which the panel's sizes grow on the screen; 1
// without a screen.
qreal PanelScale();

// The desktop picture (ListRenderer.cpp, Composer.cpp).
QString ListTitle();
bool IsItemListed(int Index);
void ExtraInfoLines(int Index, QStringList& Lines);
// Scale: the panel's sizes at device pixels (PanelScale) rather than as pref.cfg holds them.
int MeasureListHeight(const TFont& TitleFont, const TFont& ItemFont, const TFont& ExtraFont,
                      int BorderWidth, int ItemSpace, int LineSpace, bool DisplayExtraInfo,
                      qreal Scale = 1);
void RenderList(QImage& Bitmap);  // the whole panel at the sizes pref.cfg holds
// The panel with every size grown by Scale, made to fit Room: no wider than Room, and where the
// listed items do not fit its height, those that fit and a last line counting the others
// (LeftOutItemsLine).
void RenderList(QImage& Bitmap, const QSize& Room, qreal Scale);
QString LeftOutItemsLine(int Count);  // "… and 283 more"
// Text as one line of at most Width: where it is wider, cut at the last break between words
// that leaves room for a closing "…", or between characters where the first word alone is wider.
QString ElidedLine(const QFontMetrics& Metrics, const QString& Text, int Width);
int BlendChannel(int ListValue, int BackgroundValue, int Alpha);
void BlendList(const QImage& List, QImage& Target);
void CenterPicture(const QImage& Source, QImage& Target);
void TilePicture(const QImage& Source, QImage& Target);
void StretchPicture(const QImage& Source, QImage& Target);
void ComposeDesktop();
// Gives the desktop the user's own wallpaper in the user's own mode back through its own
// settings, in place of ours: for when the list is to leave the desktop for good.
// Throws std::runtime_error with a message for the user when the desktop refuses.
void RestoreUsersWallpaper();
// "Restore my wallpaper": the list hidden until the user displays it again, and the user's own
// wallpaper given back.
void RestoreMyWallpaper();

// Message boxes, the manual and the shell (Messages.cpp, Shell.cpp).
QWidget* DialogOwnerHandle();
void ShowError(const QString& Format, const QVariantList& Args = {});
bool AskConfirmation(const QString& Format, const QVariantList& Args = {});
// The standard error box for a failure that escaped a command: application title, error icon.
void ShowFailure(const std::exception& Failure);
// The same error box, shown without waiting for it: for work that runs again on its own.
void ShowFailureWithoutWaiting(const std::exception& Failure);
// A box of the program's caption that nobody waits on; it frees itself when closed.
QMessageBox* ShowMessageWithoutWaiting(QMessageBox::Icon Icon, const QString& Text);
// Runs a command, the timer's work or a window's closing; a failure ends it in the error box.
void RunGuarded(const std::function<void()>& Work);

// Connects a signal to a command that runs under the standard error box. The command is a
// member function of Receiver or a callable, taking the signal's arguments or none. Only for a
// handler that needs its own answer to a failure: one whose caller goes on after it, or one in
// a modal dialog, whose failure is answered as its other refusals are, in a box that waits over
// it. Anywhere else a plain connect does, as the application object tells what escapes a
// handler.
template <class TCommand, class TReceiver, class... TArgs>
void InvokeCommand(const TCommand& Command, TReceiver* Receiver, const TArgs&... Args) {
  if constexpr (std::is_invocable_v<TCommand, TReceiver*, const TArgs&...>)
    std::invoke(Command, Receiver, Args...);
  else if constexpr (std::is_invocable_v<TCommand, TReceiver*>)
    std::invoke(Command, Receiver);
  else if constexpr (std::is_invocable_v<TCommand, const TArgs&...>)
    std::invoke(Command, Args...);
  else
    std::invoke(Command);
}

template <class TSender, class TSignal, class TReceiver, class TCommand>
QMetaObject::Connection ConnectGuarded(TSender* Sender, TSignal Signal, TReceiver* Receiver,
                                       TCommand Command) {
  // The explicit return type keeps Qt's argument-count probe from instantiating the body. The
  // choice of call lives outside the nested lambda: clang 14 instantiates the discarded branches
  // of an if constexpr there.
  const auto Run = [Receiver, Command](const auto&... Args) -> void {
    RunGuarded([&] { InvokeCommand(Command, Receiver, Args...); });
  };
  return QObject::connect(Sender, Signal, Receiver, Run);
}
// Opens a file, folder, web address or "mailto:" link with the desktop's program for it, and
// says so when the desktop has none.
void OpenDocument(const QString& Target);
void ShowHelpTopic(const QString& Topic);
// The product's web page and a mail to support; where the build names no real address, the
// manual's pages about Tasklume and on getting help.
void OpenProductPage();
void OpenSupportMail();
QString MyDocumentsFolder();
// Whether a menu can open at the pointer with no window of ours under it: Wayland lets only a
// window that has the pointer open one.
bool MenusOpenAtThePointer();
// Whether the tray icon can offer the program's menu here: a tray is there and the menu opens.
bool TrayOffersMenu();

// Finding open windows and telling them that shared data changed (Forms.cpp).
enum TFormMessageNumber {
  WM_SETTINGSPAGE = 0x46B,
  WM_LISTCHANGED = 0x479,
  WM_CATEGCHANGED = 0x49C,
};

// A private message to a window, delivered synchronously: the receiver has handled it when
// the sender goes on.
class TFormMessage : public QEvent {
public:
  static QEvent::Type EventType();
  TFormMessage(int Message, int WParam);
  const int Message;
  const int WParam;
};

bool IsOpenForm(const QWidget* Form);
// Closes every open window but one through its own closing, so none drops unsaved work; false
// when a window stayed open, as one whose save failed does.
bool CloseOpenForms(const QWidget* Except);
// Frees the windows that stayed open at CloseOpenForms, when the program ends regardless.
void DeleteOpenForms(const QWidget* Except);
void SendFormMessage(QWidget* Form, int Message, int WParam);
void BringFormToFront(QWidget* Form);

template <class TForm>
TForm* FindOpenForm() {
  for (QWidget* Widget : QApplication::topLevelWidgets()) {
    auto* Form = dynamic_cast<TForm*>(Widget);
    if (Form && IsOpenForm(Form))
      return Form;
  }
  return nullptr;
}

template <class TForm>
bool ActivateOpenForm(bool BringToFront, int Message = 0, int WParam = 0) {
  TForm* Form = FindOpenForm<TForm>();
  if (!Form)
    return false;
  if (Message != 0)
    SendFormMessage(Form, Message, WParam);
  if (BringToFront)
    BringFormToFront(Form);
  return true;
}

// Once Form is gone and the event loop has run on, the memory it held goes back to the system.
void GiveBackMemoryWhenGone(QWidget* Form);

// The one window of its class: an open one comes to the front, else a new one is shown.
template <class TForm>
TForm* ShowSingleForm() {
  if (ActivateOpenForm<TForm>(true))
    return FindOpenForm<TForm>();
  auto* Form = new TForm;
  Form->setAttribute(Qt::WA_DeleteOnClose);
  GiveBackMemoryWhenGone(Form);
  Form->show();
  return Form;
}

void ClickIfEnabled(QAbstractButton* Button);
