#pragma once

#include "forms/WizardFrame.h"

class QCheckBox;
class QRadioButton;

// The export wizard: the list in memory to a bitmap of the desktop panel, a plain-text listing
// or a backup file that the import wizard reads again. Modal; writes nothing but the export.
class TFrmExport : public TWizardFrame {
  Q_OBJECT
public:
  explicit TFrmExport(QWidget* Parent = nullptr);

  QRadioButton* RdBmp;
  QRadioButton* RdTxt;
  QRadioButton* RdFormat;
  QLabel* LblFile;
  QLabel* LblPath;
  QCheckBox* ChkOpen;

private:
  enum TExportFormat { efBitmap, efPlainText, efBackup };

  void CreateFormatPage();
  void CreateResultPage();
  TExportFormat ExportFormat() const;
  void WriteExport();
  void BitBtnNextClick() override;
  void SpdBtnBrowseClick() override;
  void BitBtnHelpClick() override;
  void BitBtnFinishClick();
  void LblPathClick();
};

// The plain-text listing of every item, each line ended by CR LF; empty for an empty list.
QByteArray PlainTextExport();
