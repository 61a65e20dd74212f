#pragma once

#include <QWidget>

class QPushButton;
class QTabWidget;

// The Getting Started Tour: seven illustrated pages about the program, paged through with
// Previous and Next or reached directly from the topic links of the first page.
class TFrmMain : public QWidget {
  Q_OBJECT
public:
  explicit TFrmMain(QWidget* Parent = nullptr);

  void JumpPage(int PageIndex);

protected:
  void keyPressEvent(QKeyEvent* Event) override;

private:
  void FormCreate();
  void BitBtnNextClick();
  void BitBtnPrevClick();
  void BitBtnCloseClick();
  void GoToPage(int PageIndex);
  QPushButton* AddButton(const QString& ObjectName, const QString& Caption, const QIcon& Picture,
                         int Left);

  QTabWidget* PageCtrl;
  QPushButton* BitBtnPrev;
  QPushButton* BitBtnNext;
  QPushButton* BitBtnClose;
};
