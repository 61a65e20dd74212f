#pragma once

#include "forms/WizardFrame.h"

class QRadioButton;

// The import wizard: a backup file into the list in memory, replacing it, appended to it or
// inserted at its beginning; categories the items use join the user's categories. Modal; writes
// no file.
class TFrmImport : public TWizardFrame {
  Q_OBJECT
public:
  explicit TFrmImport(QWidget* Parent = nullptr);

  QRadioButton* RdReplace;
  QRadioButton* RdEnd;
  QRadioButton* RdBeginning;
  QLabel* LblListInfo;

private:
  void CreateMethodPage();
  void CreateResultPage();
  void ImportList(int& ItemCount, int& CategoryCount);
  void BitBtnNextClick() override;
  void SpdBtnBrowseClick() override;
  void BitBtnHelpClick() override;
};

// Gives every item's category the letter case of the user's category of that name, adding the
// names not yet among the categories; returns how many were added.
int MergeItemCategories();
