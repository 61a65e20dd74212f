#include "forms/Form_ToDo.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QToolButton>
#include <QUndoStack>
#include <algorithm>
#include <optional>
#include <utility>

#include "common/DesktopPicture.h"
#include "common/Forms.h"
#include "common/Globals.h"
#include "common/Messages.h"
#include "common/Pictures.h"
#include "common/Shell.h"
#include "forms/FormLayout.h"
#include "forms/TipsFile.h"
#include "forms/ToDoListModel.h"
#include "forms/ToDoListView.h"
#include "forms/ToDoSort.h"
#include "forms/ToDoUndo.h"

namespace {

constexpr int ClientWidth = 630;
constexpr int ClientHeight = 424;
constexpr int StatBarHeight = 21;
constexpr int DesignWidths[ClmCount] = {220, 65, 65, 65, 65, 55, 55};
// Wider than any screen; a stored width beyond it was not made by dragging a column.
constexpr int MaxColumnWidth = 16384;

const QString MissingTipsMessage = QStringLiteral(
    "The tips file is missing or corrupted. Try to reinstall this program to recover it.");

// Another program's version of the list file is not written over unasked, however late it
// came: a version that arrives while saving is asked about as one that was there before. False
// when the user kept the other program's version; the list in memory then stays unsaved.
bool SaveListAsked() {
  for (;;) {
    if (!ToDoList->FileChangedOnDisk()) {
      try {
        ToDoList->Save();
        return true;
      } catch (const TFileChangedOnDisk&) {
        continue;
      }
    }
    const TFileStamp Theirs = FileStampOf(ToDoList->FileName());
    if (!AskConfirmation(QStringLiteral("%s was changed by another program after Tasklume read "
                                        "it.\r\rDo you want to save your list over it? The other "
                                        "program's changes are then lost."),
                         {ToDoList->FileName()}))
      return false;
    try {
      ToDoList->SaveOver(Theirs);
      return true;
    } catch (const TFileChangedOnDisk&) {
      // Yet another version came while the user was asked: that one is asked about too.
    }
  }
}

}  // namespace

TFrmToDo::TFrmToDo(QWidget* Parent)
    : QWidget(Parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("FrmToDo"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Manage To-Do List"));
  setFixedSize(ClientWidth, ClientHeight);
  setFont(TahomaFont());
  m_UndoStack = new QUndoStack(this);
  CreateToolbar();
  CreateFindRow();
  CreateList();
  CreateStatusBar();
  CreateMenus();
  SetTabOrder();
  // Keyboard preview: the window sees each of its keys before the focused control does.
  qApp->installEventFilter(this);
  FormCreate();
  CenterOnScreen(this);
}

TFrmToDo::~TFrmToDo() {
  qApp->removeEventFilter(this);
  // Closing the window as a QWidget may still commit an in-place edit to the model, and the undo
  // stack clears itself as it goes, after this part of the object is gone.
  disconnect(LVModel, nullptr, this, nullptr);
  disconnect(m_UndoStack, nullptr, this, nullptr);
}

void TFrmToDo::ConnectCommand(QToolButton* Button, void (TFrmToDo::*Command)()) {
  connect(Button, &QToolButton::clicked, this, Command);
}

void TFrmToDo::CreateToolbar() {
  const struct {
    QToolButton* TFrmToDo::*Field;
    const char* Name;
    const char* Caption;
    const char* Hint;
    int Left;
    TToolbarPicture Picture;
    void (TFrmToDo::*Command)();
  } Buttons[] = {
      {&TFrmToDo::SpdBtnAdd, "SpdBtnAdd", "Add", "add a new to-do item", 8, TToolbarPicture::Add,
       &TFrmToDo::SpdBtnAddClick},
      {&TFrmToDo::SpdBtnEdit, "SpdBtnEdit", "Edit", "edit the selected to-do item", 57,
       TToolbarPicture::Edit, &TFrmToDo::SpdBtnEditClick},
      {&TFrmToDo::SpdBtnDel, "SpdBtnDel", "Delete", "delete selected to-do items", 106,
       TToolbarPicture::Delete, &TFrmToDo::SpdBtnDelClick},
      {&TFrmToDo::SpdBtnEmpty, "SpdBtnEmpty", "Empty", "delete all to-do items", 155,
       TToolbarPicture::Empty, &TFrmToDo::SpdBtnEmptyClick},
      {&TFrmToDo::SpdBtnUp, "SpdBtnUp", "Up", "move the selected to-do item up by one", 204,
       TToolbarPicture::Up, nullptr},
      {&TFrmToDo::SpdBtnDown, "SpdBtnDown", "Down", "move the selected to-do item down by one", 253,
       TToolbarPicture::Down, nullptr},
      {&TFrmToDo::SpdBtnOptions, "SpdBtnOptions", "Options", "some operations on to-do list", 302,
       TToolbarPicture::Options, &TFrmToDo::SpdBtnOptionsClick},
      {&TFrmToDo::SpdBtnImport, "SpdBtnImport", "Import",
       "import a to-do list from an external file", 351, TToolbarPicture::Import,
       &TFrmToDo::SpdBtnImportClick},
      {&TFrmToDo::SpdBtnExport, "SpdBtnExport", "Export",
       "export the to-do list to an external file", 400, TToolbarPicture::Export,
       &TFrmToDo::SpdBtnExportClick},
      {&TFrmToDo::SpdBtnSettings, "SpdBtnSettings", "Settings", "change settings for to-do list",
       474, TToolbarPicture::Settings, &TFrmToDo::SpdBtnSettingsClick},
      {&TFrmToDo::SpdBtnApply, "SpdBtnApply", "Apply", "apply changes", 523, TToolbarPicture::Apply,
       &TFrmToDo::SpdBtnApplyClick},
      {&TFrmToDo::SpdBtnHelp, "SpdBtnHelp", "Help", "display help topic", 572,
       TToolbarPicture::Help, &TFrmToDo::SpdBtnHelpClick},
  };
  for (const auto& Entry : Buttons) {
    auto* Button = new QToolButton(this);
    Button->setObjectName(QString::fromLatin1(Entry.Name));
    Button->setText(QString::fromLatin1(Entry.Caption));
    Button->setToolTip(QString::fromLatin1(Entry.Hint));
    Button->setIcon(ToolbarPicture(Entry.Picture));
    Button->setIconSize(ToolbarPictureSize);
    Button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    Button->setAutoRaise(true);
    Button->setCursor(Qt::PointingHandCursor);
    // Reached by Tab, not taken by a click, so a click leaves the focus on the list.
    Button->setFocusPolicy(Qt::TabFocus);
    Button->setGeometry(Entry.Left, 8, 49, 49);
    this->*Entry.Field = Button;
    if (Entry.Command)
      ConnectCommand(Button, Entry.Command);
  }
  connect(SpdBtnUp, &QToolButton::clicked, this, [this] { SpdBtnMove(-1); });
  connect(SpdBtnDown, &QToolButton::clicked, this, [this] { SpdBtnMove(1); });
}

void TFrmToDo::CreateFindRow() {
  constexpr int Top = 63;
  constexpr int Height = 22;
  EdtFind = new QLineEdit(this);
  EdtFind->setObjectName(QStringLiteral("EdtFind"));
  EdtFind->setPlaceholderText(QStringLiteral("description or category"));
  EdtFind->setToolTip(
      QStringLiteral("show only the to-do items whose description or category "
                     "holds this text (Ctrl+F)"));
  EdtFind->setClearButtonEnabled(true);
  LblFind = new QLabel(QStringLiteral("&Find:"), this);
  LblFind->setObjectName(QStringLiteral("LblFind"));
  LblFind->setBuddy(EdtFind);
  LblFind->setGeometry(8, Top, 34, Height);
  EdtFind->setGeometry(42, Top, 300, Height);
  connect(EdtFind, &QLineEdit::textChanged, this, &TFrmToDo::EdtFindChange);
  const auto AddStepButton = [this](const QString& ObjectName, const QString& Caption, int Left) {
    auto* Button = new QToolButton(this);
    Button->setObjectName(ObjectName);
    Button->setText(Caption);
    Button->setAutoRaise(true);
    Button->setCursor(Qt::PointingHandCursor);
    Button->setFocusPolicy(Qt::TabFocus);
    Button->setGeometry(Left, Top, 60, Height);
    return Button;
  };
  SpdBtnUndo = AddStepButton(QStringLiteral("SpdBtnUndo"), QStringLiteral("Undo"), 495);
  SpdBtnRedo = AddStepButton(QStringLiteral("SpdBtnRedo"), QStringLiteral("Redo"), 561);
  connect(SpdBtnUndo, &QToolButton::clicked, this, [this] { m_UndoStack->undo(); });
  connect(SpdBtnRedo, &QToolButton::clicked, this, [this] { m_UndoStack->redo(); });
}

void TFrmToDo::CreateList() {
  LV = new TToDoListView(this);
  LV->setObjectName(QStringLiteral("LV"));
  LV->setGeometry(8, 90, 613, 307);
  // Tab leaves the list for the next control rather than walking its cells.
  LV->setTabKeyNavigation(false);
  LVModel = new TToDoListModel(LV);
  LV->setModel(LVModel);
  // Whatever changes the rows, the find keeps showing only the rows it matches.
  for (const auto Signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
    connect(LVModel, Signal, this, &TFrmToDo::HideUnmatchedRows);
  connect(LVModel, &QAbstractItemModel::rowsMoved, this, &TFrmToDo::HideUnmatchedRows);
  connect(LVModel, &QAbstractItemModel::layoutChanged, this, &TFrmToDo::HideUnmatchedRows);
  connect(LVModel, &QAbstractItemModel::dataChanged, this, &TFrmToDo::HideUnmatchedEditedRows);
  connect(LV->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TFrmToDo::KeepSelectionOnShownRows);
  connect(LVModel, &TToDoListModel::DescriptionEdited, this, &TFrmToDo::LVDescriptionEdited);
  connect(LVModel, &TToDoListModel::ChangedElsewhere, this, &TFrmToDo::ListChangedElsewhere);
  connect(Settings.get(), &TSettings::PropertyChanged, this, [this](const QString& Name) {
    if (Name == QLatin1String("DateFormat"))
      LVModel->Repaint();
  });
  for (int Column = 0; Column < ClmCount; ++Column)
    LV->setColumnWidth(Column, DesignWidths[Column]);
  LV->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(LV->horizontalHeader(), &QHeaderView::sectionClicked, this, &TFrmToDo::LVColumnClick);
  connect(LV, &TToDoListView::PicturePressed, this, &TFrmToDo::LVMouseDown);
  connect(LV, &TToDoListView::KeyDown, this, &TFrmToDo::LVKeyDown);
  connect(LV, &TToDoListView::RowDoubleClicked, this, &TFrmToDo::LVDblClick);
  connect(LV, &TToDoListView::EditingStarted, this, [this] { m_InPlaceEditing = true; });
  connect(LV, &TToDoListView::EditingFinished, this, [this] { m_InPlaceEditing = false; });
  connect(LV, &QWidget::customContextMenuRequested, this, [this](const QPoint& Position) {
    PopupLV->popup(LV->viewport()->mapToGlobal(Position));
  });
}

void TFrmToDo::CreateStatusBar() {
  StatBar = new QStatusBar(this);
  StatBar->setObjectName(QStringLiteral("StatBar"));
  StatBar->setSizeGripEnabled(false);
  StatBar->setGeometry(0, ClientHeight - StatBarHeight, ClientWidth, StatBarHeight);
  StatBarTotal = new QLabel(StatBar);
  StatBarTotal->setObjectName(QStringLiteral("StatBarTotal"));
  StatBarTotal->setFixedWidth(100);
  StatBar->addWidget(StatBarTotal);
  auto* SecondPanel = new QLabel(StatBar);
  SecondPanel->setFixedWidth(200);
  StatBar->addWidget(SecondPanel);

  ImgBulb = new QLabel(StatBar);
  ImgBulb->setObjectName(QStringLiteral("ImgBulb"));
  ImgBulb->setPixmap(Picture(TPictureRole::Bulb, devicePixelRatioF()));
  ImgBulb->setAttribute(Qt::WA_TranslucentBackground);
  ImgBulb->resize(PictureSize(TPictureRole::Bulb));
  StatTxtTip = new QLabel(StatBar);
  StatTxtTip->setObjectName(QStringLiteral("StatTxtTip"));
  StatTxtNext = AddLinkLabel(StatBar, QStringLiteral("StatTxtNext"), QStringLiteral("Next Tip"),
                             [this] { StatTxtNextClick(); });
  // 44 pixels hold the caption in Tahoma; a wider stand-in face still shows it whole.
  StatTxtNext->resize(
      std::max(44, StatTxtNext->fontMetrics().horizontalAdvance(StatTxtNext->text()) + 2), 17);
}

QMenu* TFrmToDo::AddMarkSubmenu(QMenu* Menu, const QString& ObjectName, const QString& Caption,
                                void (TFrmToDo::*OnClick)(bool)) {
  QMenu* Submenu = Menu->addMenu(Caption);
  Submenu->setObjectName(ObjectName);
  Submenu->menuAction()->setObjectName(ObjectName);
  for (const bool Yes : {true, false}) {
    QAction* Entry = Submenu->addAction(Yes ? QStringLiteral("Yes") : QStringLiteral("No"));
    Entry->setObjectName(ObjectName + (Yes ? QStringLiteral("_Yes") : QStringLiteral("_No")));
    connect(Entry, &QAction::triggered, this, [this, OnClick, Yes] { (this->*OnClick)(Yes); });
  }
  m_SomeSelectedActions.append(Submenu->menuAction());
  return Submenu;
}

void TFrmToDo::CreateMenus() {
  const auto AddEntry = [this](QMenu* Menu, const QString& ObjectName, const QString& Caption,
                               std::function<void()> OnClick) {
    QAction* Entry = Menu->addAction(Caption);
    Entry->setObjectName(ObjectName);
    connect(Entry, &QAction::triggered, this, std::move(OnClick));
    return Entry;
  };
  const auto AddSeparator = [](QMenu* Menu, const QString& ObjectName) {
    Menu->addSeparator()->setObjectName(ObjectName);
  };
  const auto AddCategorySubmenu = [this](QMenu* Menu, const QString& ObjectName) {
    QMenu* Submenu = Menu->addMenu(QStringLiteral("Change category to"));
    Submenu->setObjectName(ObjectName);
    Submenu->menuAction()->setObjectName(ObjectName);
    m_SomeSelectedActions.append(Submenu->menuAction());
    connect(Menu, &QMenu::aboutToShow, this, [this, Menu, Submenu] { PopupsPopup(Menu, Submenu); });
    return Submenu;
  };

  PopupOpt = new QMenu(this);
  PopupOpt->setObjectName(QStringLiteral("PopupOpt"));
  PopupOpt_SelAll = AddEntry(PopupOpt, QStringLiteral("PopupOpt_SelAll"),
                             QStringLiteral("Select all"), [this] { PopupOpt_SelAllClick(); });
  AddEntry(PopupOpt, QStringLiteral("PopupOpt_Invert"), QStringLiteral("Invert selection"),
           [this] { PopupOpt_InvertClick(); });
  m_SomeSelectedActions.append(AddEntry(PopupOpt, QStringLiteral("PopupOpt_ClearSel"),
                                        QStringLiteral("Clear selection"),
                                        [this] { PopupOpt_ClearSelClick(); }));
  AddSeparator(PopupOpt, QStringLiteral("N1"));
  AddMarkSubmenu(PopupOpt, QStringLiteral("PopupOpt_Display"), QStringLiteral("Display"),
                 &TFrmToDo::PopDisplayClick);
  AddMarkSubmenu(PopupOpt, QStringLiteral("PopupOpt_Highlight"), QStringLiteral("Highlight"),
                 &TFrmToDo::PopHighlightClick);
  AddSeparator(PopupOpt, QStringLiteral("N3"));
  PopupOpt_Categ = AddCategorySubmenu(PopupOpt, QStringLiteral("PopupOpt_Categ"));
  AddSeparator(PopupOpt, QStringLiteral("N7"));
  AddEntry(PopupOpt, QStringLiteral("PopupOpt_RestoreWallpaper"),
           QStringLiteral("Restore my wallpaper"), [] { RestoreMyWallpaper(); });
  // Without a tray menu this is the user's way to end the program; it ends as the tray's Exit.
  if (!TrayOffersMenu()) {
    AddSeparator(PopupOpt, QStringLiteral("N6"));
    AddEntry(PopupOpt, QStringLiteral("PopupOpt_Exit"), QStringLiteral("Exit Tasklume"),
             [] { QCoreApplication::quit(); });
  }

  PopupLV = new QMenu(this);
  PopupLV->setObjectName(QStringLiteral("PopupLV"));
  QAction* PopupLV_Edit = AddEntry(PopupLV, QStringLiteral("PopupLV_Edit"), QStringLiteral("Edit"),
                                   [this] { ClickIfEnabled(SpdBtnEdit); });
  PopupLV->setDefaultAction(PopupLV_Edit);
  m_OneSelectedActions.append(PopupLV_Edit);
  m_SomeSelectedActions.append(AddEntry(PopupLV, QStringLiteral("PopupLV_Del"),
                                        QStringLiteral("Delete"),
                                        [this] { ClickIfEnabled(SpdBtnDel); }));
  AddSeparator(PopupLV, QStringLiteral("N5"));
  AddMarkSubmenu(PopupLV, QStringLiteral("PopupLV_Display"), QStringLiteral("Display"),
                 &TFrmToDo::PopDisplayClick);
  AddMarkSubmenu(PopupLV, QStringLiteral("PopupLV_Highlight"), QStringLiteral("Highlight"),
                 &TFrmToDo::PopHighlightClick);
  AddSeparator(PopupLV, QStringLiteral("N4"));
  PopupLV_Categ = AddCategorySubmenu(PopupLV, QStringLiteral("PopupLV_Categ"));
}

void TFrmToDo::FormCreate() {
  FollowStateWithControls();
  m_InPlaceEditing = false;
  const int Top = 4;
  const int TextHeight = StatBar->height() - 6;
  ImgBulb->move(StatBarTotal->width() + 4, Top);
  StatTxtNext->setGeometry(StatBar->width() - StatTxtNext->width() - 6, Top, StatTxtNext->width(),
                           TextHeight);
  const int TipLeft = ImgBulb->geometry().right() + 1 + 4;
  StatTxtTip->setGeometry(TipLeft, Top, StatTxtNext->x() - TipLeft - 6, TextHeight);
  // Every opening shows the next tip.
  StatTxtNextClick();
  ApplyStoredColumnWidths();
  LVModel->SyncRowCount();
  UpdateControls();
}

// Along the window as it reads: the toolbar, the find row, the list, the tip's link.
void TFrmToDo::SetTabOrder() {
  StatTxtNext->setFocusPolicy(Qt::TabFocus);
  const QList<QWidget*> Order{SpdBtnAdd,    SpdBtnEdit,     SpdBtnDel,     SpdBtnEmpty,
                              SpdBtnUp,     SpdBtnDown,     SpdBtnOptions, SpdBtnImport,
                              SpdBtnExport, SpdBtnSettings, SpdBtnApply,   SpdBtnHelp,
                              EdtFind,      SpdBtnUndo,     SpdBtnRedo,    LV,
                              StatTxtNext};
  for (qsizetype At = 1; At < Order.size(); ++At)
    setTabOrder(Order.at(At - 1), Order.at(At));
}

void TFrmToDo::ApplyStoredColumnWidths() {
  const QStringList& Widths = Settings->ClmWidths();
  for (int Column = 0; Column < ClmCount && Column < Widths.size(); ++Column) {
    bool IsNumber = false;
    const int Width = Widths.at(Column).trimmed().toInt(&IsNumber);
    // A damaged entry keeps the design width rather than hiding the column.
    if (IsNumber && Width >= 0 && Width <= MaxColumnWidth)
      LV->setColumnWidth(Column, Width);
  }
}

void TFrmToDo::StatTxtNextClick() {
  const std::optional<QStringList> Lines = ReadTipLines(AppDir + QStringLiteral("tips.txt"));
  if (!Lines) {
    StatTxtTip->setText(MissingTipsMessage);
    return;
  }
  // The stored index may be anything; it steps as a 32-bit integer does, wrapping at the top.
  const int Index = NextTipIndex(*Lines, Settings->TipIndex(), TrayOffersMenu());
  Settings->SetTipIndex(Index);
  StatTxtTip->setText(Index >= 0 && Index < Lines->size() ? Lines->at(Index) : MissingTipsMessage);
}

bool TFrmToDo::event(QEvent* Event) {
  if (Event->type() == TFormMessage::EventType()) {
    const auto* Message = static_cast<TFormMessage*>(Event);
    if (Message->Message == WM_LISTCHANGED)
      WmListChanged(Message->WParam);
    return true;
  }
  return QWidget::event(Event);
}

// Rows only shift when items come or go: a change in place keeps the selection on its items.
void TFrmToDo::ListChangedElsewhere(const TListChange& Change) {
  SendFormMessage(this, WM_LISTCHANGED, Change.Added.isEmpty() && Change.Removed.isEmpty() ? 0 : 1);
}

void TFrmToDo::WmListChanged(int WParam) {
  // The steps name rows of a list that someone else has changed since.
  m_UndoStack->clear();
  LVModel->SyncRowCount();
  if (WParam != 0)
    LV->clearSelection();
  LVModel->Repaint();
}

bool TFrmToDo::eventFilter(QObject* Watched, QEvent* Event) {
  // A key travels from the focused control up to its parents; preview it once, at its start.
  if (Event->type() == QEvent::KeyPress && Watched->isWidgetType()) {
    const auto* Widget = static_cast<QWidget*>(Watched);
    const QWidget* Start = focusWidget() ? focusWidget() : this;
    if (Widget->window() == this && Widget == Start && FormKeyDown(*static_cast<QKeyEvent*>(Event)))
      return true;
  }
  return QWidget::eventFilter(Watched, Event);
}

bool TFrmToDo::FormKeyDown(const QKeyEvent& Key) {
  const Qt::KeyboardModifiers Modifiers = Key.modifiers() & ~Qt::KeypadModifier;
  const bool Ctrl = Modifiers == Qt::ControlModifier;
  const bool CtrlShift = Modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
  // A text box keeps its own undo and its own keys.
  const bool InTextBox = qobject_cast<QLineEdit*>(focusWidget());
  const auto Click = [](QToolButton* Button) {
    ClickIfEnabled(Button);
    return true;
  };
  if (Key.key() == Qt::Key_F1)
    ClickIfEnabled(SpdBtnHelp);
  else if (Key.key() == Qt::Key_A && (Key.modifiers() & Qt::ControlModifier))
    LV->selectAll();
  else if ((Key.key() == Qt::Key_Insert && Modifiers == Qt::NoModifier) ||
           (Key.key() == Qt::Key_N && Ctrl))
    return Click(SpdBtnAdd);
  else if (Key.key() == Qt::Key_S && Ctrl)
    return Click(SpdBtnApply);
  else if (Key.key() == Qt::Key_F && Ctrl) {
    EdtFind->setFocus(Qt::ShortcutFocusReason);
    EdtFind->selectAll();
    return true;
  } else if (!InTextBox && Key.key() == Qt::Key_Z && Ctrl)
    return Click(SpdBtnUndo);
  else if (!InTextBox &&
           ((Key.key() == Qt::Key_Z && CtrlShift) || (Key.key() == Qt::Key_Y && Ctrl)))
    return Click(SpdBtnRedo);
  else if (focusWidget() == EdtFind)
    return FindBoxKeyDown(Key);
  return false;
}

// Esc empties the find box; Enter or Down goes on to the rows it found.
bool TFrmToDo::FindBoxKeyDown(const QKeyEvent& Key) {
  if (Key.key() == Qt::Key_Escape && !EdtFind->text().isEmpty()) {
    EdtFind->clear();
    return true;
  }
  if (Key.key() == Qt::Key_Return || Key.key() == Qt::Key_Enter || Key.key() == Qt::Key_Down) {
    LV->setFocus(Qt::TabFocusReason);
    return true;
  }
  return false;
}

void TFrmToDo::closeEvent(QCloseEvent* Event) {
  bool Closed = true;
  RunGuarded([this, &Closed] { Closed = FormClose(); });
  // A list that could not be saved stays in the window, which the failure's box named.
  if (!Closed)
    Event->ignore();
}

bool TFrmToDo::FormClose() {
  // Gone from the screen before the slow save. The event loop is not run here:
  // a second start handled meanwhile would open a new window while this one still saves.
  hide();
  QStringList Widths;
  for (int Column = 0; Column < ClmCount; ++Column)
    Widths.append(QString::number(LV->columnWidth(Column)));
  Settings->SetClmWidths(Widths);
  try {
    SaveListAsked();
  } catch (const std::exception& Failure) {
    // Back on the screen with the unsaved list, over which the failure is told; the desktop
    // keeps showing the list as saved.
    show();
    ShowFailure(Failure);
    return false;
  }
  return true;
}

void TFrmToDo::SpdBtnApplyClick() {
  if (!Settings->DisplayList() &&
      AskConfirmation(
          QStringLiteral("Previously, you chose not to display the to-do list on desktop.\r\r"
                         "Do you want to display it now?")))
    Settings->SetDisplayList(true);
  // A failed save is an everyday event (a full or read-only disk): told here, so that it does
  // not unwind through the button's own click handling, which Qt builds without clean-up.
  try {
    SaveListAsked();
  } catch (const std::exception& Failure) {
    ShowFailureWithoutWaiting(Failure);
  }
}

void TFrmToDo::LVColumnClick(int Column) {
  if (LVModel->rowCount() == 0)
    return;
  LV->clearSelection();
  // The steps name rows by their numbers, which the sort gives to other items.
  m_UndoStack->clear();
  // First click ascending, then alternating; another column starts again ascending.
  const int Arrow = LVModel->SortArrow(Column);
  if (Arrow == TToDoListModel::NoArrow)
    LVModel->ClearSortArrows();
  const bool Ascending = Arrow != TToDoListModel::AscendingArrow;
  LVModel->SetSortArrow(
      Column, Ascending ? TToDoListModel::AscendingArrow : TToDoListModel::DescendingArrow);
  LVModel->Sort(TToDoColumn(Column), Ascending);
  // The focus stays on the first row rather than travelling with its item.
  LV->selectionModel()->setCurrentIndex(LVModel->index(0, 0), QItemSelectionModel::NoUpdate);
}

void TFrmToDo::LVMouseDown(int Row) {
  ChangeItems(ToDoList->Item(Row)->Show ? QStringLiteral("Untick") : QStringLiteral("Tick"), {Row},
              [](TToDoItem& Item) { Item.Show = !Item.Show; });
}

void TFrmToDo::LVDescriptionEdited(int Row, const QString& Before) {
  // The edit box has stored its text already; the step keeps the text it replaced.
  TToDoItem Old = *ToDoList->Item(Row);
  Old.Description = Before;
  m_UndoStack->push(
      new TItemsChange(LVModel, QStringLiteral("Edit"), {Row}, {Old}, {*ToDoList->Item(Row)}));
}

void TFrmToDo::LVKeyDown(int Key) {
  if (m_InPlaceEditing)
    return;
  if (Key == Qt::Key_Return || Key == Qt::Key_Enter || Key == Qt::Key_Space)
    ClickIfEnabled(SpdBtnEdit);
  else if (Key == Qt::Key_Delete)
    ClickIfEnabled(SpdBtnDel);
}

void TFrmToDo::LVDblClick(const QPoint& Position) {
  if (LV->IsOnPicture(Position))
    return;
  ClickIfEnabled(SpdBtnEdit);
}

void InsertToDoItems(int Index, const QList<TToDoItem*>& Items) {
  if (TFrmToDo* Form = FindOpenForm<TFrmToDo>()) {
    Form->UndoStack()->clear();
    Form->LVModel->InsertItems(Index, Items);
    return;
  }
  for (int Offset = 0; Offset < Items.size(); ++Offset)
    ToDoList->Insert(Index + Offset, Items.at(Offset));
}
