#pragma once

#include <QWidget>
#include <functional>
#include <utility>

class QAction;
class QItemSelection;
class QLabel;
class QLineEdit;
class QMenu;
class QStatusBar;
class QToolButton;
struct TListChange;
class QUndoStack;
class TToDoListModel;
class TToDoListView;
struct TToDoItem;

// The "Manage To-Do List" window: every item of ToDoList in a sortable report, with the commands
// that add, edit, delete, reorder and mark items. It works on the live list; Apply and closing
// save it and rebuild the desktop picture.
class TFrmToDo : public QWidget {
  Q_OBJECT
public:
  explicit TFrmToDo(QWidget* Parent = nullptr);
  ~TFrmToDo() override;

  QToolButton* SpdBtnAdd;
  QToolButton* SpdBtnEdit;
  QToolButton* SpdBtnDel;
  QToolButton* SpdBtnEmpty;
  QToolButton* SpdBtnUp;
  QToolButton* SpdBtnDown;
  QToolButton* SpdBtnOptions;
  QToolButton* SpdBtnImport;
  QToolButton* SpdBtnExport;
  QToolButton* SpdBtnSettings;
  QToolButton* SpdBtnApply;
  QToolButton* SpdBtnHelp;
  QLabel* LblFind;
  QLineEdit* EdtFind;
  QToolButton* SpdBtnUndo;
  QToolButton* SpdBtnRedo;
  TToDoListView* LV;
  TToDoListModel* LVModel;
  QStatusBar* StatBar;
  QLabel* StatBarTotal;
  QLabel* ImgBulb;
  QLabel* StatTxtTip;
  QLabel* StatTxtNext;
  QMenu* PopupOpt;
  QMenu* PopupLV;

  void FollowStateWithControls();
  void UpdateControls();
  // The window's own edits since it opened, or since the list last changed from outside.
  QUndoStack* UndoStack() const { return m_UndoStack; }

protected:
  bool event(QEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;

private:
  using TSpan = std::pair<int, int>;  // first and last row of a run of selected rows

  void CreateToolbar();
  void CreateFindRow();
  void CreateList();
  void CreateStatusBar();
  void CreateMenus();
  QMenu* AddMarkSubmenu(QMenu* Menu, const QString& ObjectName, const QString& Caption,
                        void (TFrmToDo::*OnClick)(bool));
  void ConnectCommand(QToolButton* Button, void (TFrmToDo::*Command)());
  void FormCreate();
  bool FormClose();  // false when the list could not be saved and the window stays
  void ListChangedElsewhere(const TListChange& Change);
  void WmListChanged(int WParam);
  void ApplyStoredColumnWidths();
  void SetTabOrder();
  bool IsFinding() const;
  void EdtFindChange();
  void HideUnmatchedRows();
  void HideUnmatchedEditedRows(const QModelIndex& TopLeft, const QModelIndex& BottomRight);
  void KeepSelectionOnShownRows(const QItemSelection& Selected);

  QList<TSpan> SelectedSpans() const;
  QList<int> SelectedRows() const;
  void ChangeSelectedItems(const QString& Text, const std::function<void(TToDoItem&)>& Change);
  void ChangeItems(const QString& Text, const QList<int>& Rows,
                   const std::function<void(TToDoItem&)>& Change);
  void LVDescriptionEdited(int Row, const QString& Before);

  void LVColumnClick(int Column);
  void LVMouseDown(int Row);
  void LVKeyDown(int Key);
  void LVDblClick(const QPoint& Position);
  bool FormKeyDown(const QKeyEvent& Key);  // true when the key ran a command
  bool FindBoxKeyDown(const QKeyEvent& Key);
  void StatTxtNextClick();
  void SpdBtnApplyClick();

  void SpdBtnAddClick();
  void SpdBtnEditClick();
  void SpdBtnDelClick();
  void SpdBtnEmptyClick();
  void SpdBtnMove(int Step);
  void SpdBtnOptionsClick();
  void SpdBtnImportClick();
  void SpdBtnExportClick();
  void SpdBtnSettingsClick();
  void SpdBtnHelpClick();
  void PopupOpt_SelAllClick();
  void PopupOpt_InvertClick();
  void PopupOpt_ClearSelClick();
  void PopDisplayClick(bool Yes);
  void PopHighlightClick(bool Yes);
  void PopupsPopup(QMenu* Menu, QMenu* CategoryMenu);
  void PopCategSubMenuClick(const QString& Caption);
  void PopNewCategClick();
  void SetSelectedCategory(const QString& Category);

  QUndoStack* m_UndoStack = nullptr;
  bool m_Filtered = false;  // whether the rows were last shown by a find
  int m_ShownRows = 0;      // rows the find shows, while it filters
  bool m_InPlaceEditing = false;
  QMenu* PopupOpt_Categ = nullptr;
  QMenu* PopupLV_Categ = nullptr;
  QList<QAction*> m_OneSelectedActions;   // enabled with exactly one row selected
  QList<QAction*> m_SomeSelectedActions;  // enabled with at least one row selected
  QAction* PopupOpt_SelAll = nullptr;
};

// Inserts items into ToDoList at Index, which takes them over; an open Manage window shows them
// where they went and keeps its selection on the same items.
void InsertToDoItems(int Index, const QList<TToDoItem*>& Items);
