#include "tour/Form_Main.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>

#include "tour/TourPages.h"

namespace {

constexpr int ClientWidth = 563;
constexpr int ClientHeight = 436;
constexpr int LastPage = TourPageCount - 1;

}  // namespace

// A fixed border with the system menu and a minimise box, and no maximise box.
TFrmMain::TFrmMain(QWidget* Parent)
    : QWidget(Parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("FrmMain"));
  setWindowTitle(QStringLiteral("Tasklume - Getting Started Tour"));
  setFixedSize(ClientWidth, ClientHeight);
  setFont(TourFont(11));

  PageCtrl = new QTabWidget(this);
  PageCtrl->setObjectName(QStringLiteral("PageCtrl"));
  PageCtrl->setGeometry(13, 8, 537, 377);
  // Only the buttons and the topic links change the page.
  PageCtrl->tabBar()->hide();
  AddTourPages(PageCtrl, this);

  BitBtnPrev = AddButton(QStringLiteral("BitBtnPrev"), QStringLiteral("Previous"),
                         style()->standardIcon(QStyle::SP_ArrowLeft), 232);
  BitBtnNext = AddButton(QStringLiteral("BitBtnNext"), QStringLiteral("Next"),
                         style()->standardIcon(QStyle::SP_ArrowRight), 328);
  BitBtnNext->setLayoutDirection(Qt::RightToLeft);
  BitBtnNext->setDefault(true);
  BitBtnClose = AddButton(QStringLiteral("BitBtnClose"), QStringLiteral("Close"),
                          style()->standardIcon(QStyle::SP_DialogCloseButton), 461);
  connect(BitBtnPrev, &QPushButton::clicked, this, &TFrmMain::BitBtnPrevClick);
  connect(BitBtnNext, &QPushButton::clicked, this, &TFrmMain::BitBtnNextClick);
  connect(BitBtnClose, &QPushButton::clicked, this, &TFrmMain::BitBtnCloseClick);

  FormCreate();
}

QPushButton* TFrmMain::AddButton(const QString& ObjectName, const QString& Caption,
                                 const QIcon& Picture, int Left) {
  auto* Button = new QPushButton(Picture, Caption, this);
  Button->setObjectName(ObjectName);
  Button->setGeometry(Left, 400, 89, 25);
  return Button;
}

void TFrmMain::FormCreate() {
  GoToPage(0);
  if (const QScreen* Screen = screen())
    move(Screen->availableGeometry().center() - rect().center());
}

void TFrmMain::GoToPage(int PageIndex) {
  PageCtrl->setCurrentIndex(PageIndex);
  BitBtnPrev->setVisible(PageIndex != 0);
  BitBtnNext->setVisible(PageIndex != LastPage);
}

void TFrmMain::BitBtnNextClick() { GoToPage(qMin(PageCtrl->currentIndex() + 1, LastPage)); }

void TFrmMain::BitBtnPrevClick() { GoToPage(qMax(PageCtrl->currentIndex() - 1, 0)); }

void TFrmMain::BitBtnCloseClick() { close(); }

void TFrmMain::JumpPage(int PageIndex) { GoToPage(PageIndex); }

// Next is the default button and Close the cancel button, as in a dialog; a hidden Next takes
// no Enter.
void TFrmMain::keyPressEvent(QKeyEvent* Event) {
  switch (Event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (BitBtnNext->isVisible())
        BitBtnNext->click();
      break;
    case Qt::Key_Escape:
      BitBtnClose->click();
      break;
    default:
      QWidget::keyPressEvent(Event);
  }
}
