#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

// What the export and import wizards share: three pages without tabs, the Help, Previous,
// Next, Cancel and Finish buttons (Finish over Cancel), a bold heading per page, the page that
// asks for a path, and F1 for Help from anywhere in the wizard.
class TWizardFrame : public QDialog {
  Q_OBJECT
public:
  QStackedWidget* PageCtrl;
  QLineEdit* LblEdtPath;
  QPushButton* SpdBtnBrowse;
  QPushButton* BitBtnHelp;
  QPushButton* BitBtnPrev;
  QPushButton* BitBtnNext;
  QPushButton* BitBtnCancel;
  QPushButton* BitBtnFinish;

protected:
  TWizardFrame(const QString& ObjectName, const QString& Caption, QWidget* Parent);

  // A page with its bold heading; controls go below TextTop.
  QWidget* AddPage(const QString& Heading);
  static QLabel* AddText(QWidget* Page, const QString& Text, int Top);
  // The location page: the labelled path box and the Browse button under it.
  QWidget* AddPathPage(const QString& Heading, const QString& Label);
  // Trims the path box as typed paths are taken: no blanks or control codes at either end.
  QString TrimmedPath();
  // The last page: Previous and Next go, Finish stands over Cancel.
  void ShowResultPage();

  void keyPressEvent(QKeyEvent* Event) override;

  static constexpr int TextTop = 44;
  static constexpr int PageWidth = 413;

private:
  virtual void BitBtnNextClick() = 0;
  virtual void SpdBtnBrowseClick() = 0;
  virtual void BitBtnHelpClick() = 0;
  void BitBtnPrevClick();
};

// The folder part of a path (up to and including its last '/') and the file-name part after it.
QString FolderPart(const QString& Path);
QString FileNamePart(const QString& Path);
