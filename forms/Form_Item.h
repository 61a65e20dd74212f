#pragma once

#include <QDialog>

#include "model/Class_ToDoList.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// The item editor: description, category, optional deadline and highlight mark of one item.
class TFrmItem : public QDialog {
  Q_OBJECT
public:
  explicit TFrmItem(QWidget* Parent = nullptr);

  void LoadItem(const TToDoItem& Item);
  void StoreItem(TToDoItem& Item) const;

  QLineEdit* LblEdtDescription;
  QComboBox* CmbCateg;
  QLabel* LblAddCateg;
  QCheckBox* ChkDeadline;
  QDateEdit* DeadlinePicker;
  QCheckBox* ChkAlwaysHighlight;
  QPushButton* BitBtnHelp;
  QPushButton* BitBtnOK;
  QPushButton* BitBtn2;

private:
  void FormCreate();
  void FillCategories();
  void SelectCategory(const QString& Name);
  void UpdateControls();
  void BitBtnOKClick();
  void LblAddCategClick();
  void BitBtnHelpClick();
};

// Edits Item in the dialog; stores the values and returns true only when the user chose OK.
bool EditToDoItem(TToDoItem* Item, const QString& Caption);
