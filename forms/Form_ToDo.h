#pragma once

#include <QWidget>
#include <functional>
#include <utility>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QToolButton;
class TIdleUpdater;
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
  TToDoListView* LV;
  TToDoListModel* LVModel;
  QStatusBar* StatBar;
  QLabel* StatBarTotal;
  QLabel* ImgBulb;
  QLabel* StatTxtTip;
  QLabel* StatTxtNext;
  QMenu* PopupOpt;
  QMenu* PopupLV;

  void UpdateControls();

protected:
  bool event(QEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;

private:
  using TSpan = std::pair<int, int>;  // first and last row of a run of selected rows

  void CreateToolbar();
  void CreateList();
  void CreateStatusBar();
  void CreateMenus();
  QMenu* AddMarkSubmenu(QMenu* Menu, const QString& ObjectName, const QString& Caption,
                        void (TFrmToDo::*OnClick)(bool));
  void ConnectCommand(QToolButton* Button, void (TFrmToDo::*Command)());
  void FormCreate();
  bool FormClose();  // false when the list could not be saved and the window stays
  void WmListChanged(int WParam);
  void ApplyStoredColumnWidths();

  QList<TSpan> SelectedSpans() const;
  QList<int> SelectedRows() const;
  void ChangeSelectedItems(const std::function<void(TToDoItem&)>& Change);

  void LVColumnClick(int Column);
  void LVMouseDown(int Row);
  void LVKeyDown(int Key);
  void LVDblClick(const QPoint& Position);
  void FormKeyDown(const QKeyEvent& Key);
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

  TIdleUpdater* m_IdleUpdater = nullptr;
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
