#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QListView;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimeEdit;
class TCategoryListModel;
class TColorShape;
class TFontLabel;
class TListPositionPreview;

// The settings window: appearance, list position, categories and the remaining options. Its
// controls hold the edits until Apply; category changes act on Settings at once. Modeless, at
// most one, deleted when closed.
class TFrmSetting : public QWidget {
  Q_OBJECT
public:
  enum TPage { PageAppearance, PageListPosition, PageCategories, PageMiscellaneous, PageCount };

  explicit TFrmSetting(QWidget* Parent = nullptr);
  void ShowPage(int Index);

  QTabWidget* PageCtrl;
  // Appearance
  TColorShape* ShpBorderColor;
  TColorShape* ShpBkColor;
  TColorShape* ShpHighlightColor;
  QLabel* LblBorderColor;
  QLabel* LblBkColor;
  QLabel* LblHighlightColor;
  QSpinBox* SpinBorderWidth;
  QSpinBox* SpinListWidth;
  QSpinBox* SpinItemSpace;
  QSpinBox* SpinLineSpace;
  QSpinBox* SpinTransparency;
  TFontLabel* LblTitle;
  TFontLabel* LblItem;
  TFontLabel* LblExtra;
  QCheckBox* ChkExtraInfo;
  // List Position
  TListPositionPreview* PanelScreen;
  QWidget* PanelList;
  // Categories
  QListView* LstBxCateg;
  TCategoryListModel* LstBxCategModel;
  QPushButton* BtnAdd;
  QPushButton* BtnRen;
  QPushButton* BtnDel;
  // Miscellaneous
  QCheckBox* ChkAutoHighlight;
  QSpinBox* SpinDueDays;
  QCheckBox* ChkAddToFront;
  QCheckBox* ChkDisplayList;
  QComboBox* CmbDateFormat;
  QLabel* LblDateEg;
  QCheckBox* ChkAutoRun;
  QCheckBox* ChkReminders;
  QTimeEdit* TimeEdtReminders;
  // Below the pages
  QPushButton* BitBtnHelp;
  QPushButton* BitBtnApply;
  QPushButton* BitBtnOK;
  QPushButton* BitBtnCancel;

protected:
  bool event(QEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;

private:
  // The pages and their controls (Form_SettingPages.cpp).
  QWidget* CreateAppearancePage();
  QWidget* CreateListPositionPage();
  QWidget* CreateCategoriesPage();
  QWidget* CreateMiscellaneousPage();
  void AddRemindersRow(QWidget* Page, int Top);
  QSpinBox* AddSpin(QWidget* Page, const QString& ObjectName, const QString& Caption, int Top,
                    int Minimum, int Maximum, const QString& Hint);
  QLabel* AddColorChoice(QWidget* Page, TColorShape*& Shape, const QString& Name,
                         const QString& Caption, int Top, const QString& Hint);
  TFontLabel* AddFontChoice(QWidget* Page, const QString& ObjectName, const QString& Caption,
                            int Top, const QString& Hint);
  void CreateButtons();

  void FormCreate();
  void FollowControls();
  void UpdateControls();
  void ChooseColor(TColorShape* Shape);
  void ChooseFont(TFontLabel* Label);
  void BtnAddClick();
  void BtnRenClick();
  void BtnDelClick();
  void ChkDisplayListClick();
  void ChkAutoRunClick();
  void BitBtnApplyClick();
  void SaveReminders();
  void BitBtnOKClick();
  void BitBtnCancelClick();
  void BitBtnHelpClick();
  void WmSettingsPage(int Index);
  void WmCategChanged();
  int SelectedCategory() const;

  bool m_SaveFailed = false;  // the last Apply could not save every file
};

// Opens the settings window at Page, or brings the open one to the front (switching it to Page
// only when SwitchPage is set).
void ShowSettings(int Page, bool SwitchPage);
