#include "platform/HelpViewer.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// The manual's one window. Help is asked for from modal dialogs above all, so the window must
// stay usable while one is open: whenever a modal window would block it, it becomes a transient
// of that window, and Qt blocks no window for the modal window it belongs to.
class THelpWindow : public QWidget {
public:
  THelpWindow();

  void ShowPage(const QUrl& Url);

protected:
  bool event(QEvent* Event) override;

private:
  QPushButton* AddButton(QHBoxLayout* Row, const QString& ObjectName, const QString& Caption,
                         QStyle::StandardPixmap Picture);
  void ShowContents();

  QTextBrowser* m_Browser;
};

THelpWindow::THelpWindow() {
  setObjectName(QStringLiteral("HelpWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Tasklume Help"));
  m_Browser = new QTextBrowser(this);
  m_Browser->setObjectName(QStringLiteral("HelpViewer"));
  m_Browser->setOpenExternalLinks(true);

  auto* Buttons = new QHBoxLayout;
  QPushButton* Back =
      AddButton(Buttons, QStringLiteral("HelpBack"), QStringLiteral("Back"), QStyle::SP_ArrowBack);
  Back->setEnabled(false);
  Back->setShortcut(QKeySequence::Back);
  connect(m_Browser, &QTextBrowser::backwardAvailable, Back, &QPushButton::setEnabled);
  connect(Back, &QPushButton::clicked, m_Browser, &QTextBrowser::backward);
  QPushButton* Contents = AddButton(Buttons, QStringLiteral("HelpContents"),
                                    QStringLiteral("Contents"), QStyle::SP_DirHomeIcon);
  connect(Contents, &QPushButton::clicked, this, &THelpWindow::ShowContents);
  Buttons->addStretch();
  QPushButton* Close = AddButton(Buttons, QStringLiteral("HelpClose"), QStringLiteral("Close"),
                                 QStyle::SP_DialogCloseButton);
  connect(Close, &QPushButton::clicked, this, &QWidget::close);
  connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
          &QWidget::close);

  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(6, 6, 6, 6);
  Layout->addLayout(Buttons);
  Layout->addWidget(m_Browser);
  resize(760, 600);
}

QPushButton* THelpWindow::AddButton(QHBoxLayout* Row, const QString& ObjectName,
                                    const QString& Caption, QStyle::StandardPixmap Picture) {
  auto* Button = new QPushButton(style()->standardIcon(Picture), Caption, this);
  Button->setObjectName(ObjectName);
  Button->setAutoDefault(false);
  Row->addWidget(Button);
  return Button;
}

void THelpWindow::ShowPage(const QUrl& Url) {
  m_Browser->setSource(Url);
  show();
  raise();
  activateWindow();
}

void THelpWindow::ShowContents() {
  m_Browser->setSource(m_Browser->source().resolved(QUrl(QStringLiteral("index.htm"))));
}

bool THelpWindow::event(QEvent* Event) {
  if (Event->type() == QEvent::WindowBlocked && windowHandle()) {
    if (QWindow* Modal = QGuiApplication::modalWindow())
      windowHandle()->setTransientParent(Modal);
  }
  return QWidget::event(Event);
}

THelpWindow* HelpWindow() {
  static QPointer<THelpWindow> Window;
  if (!Window)
    Window = new THelpWindow;
  return Window;
}

}  // namespace

void ShowHelpPage(const QString& Path, const QString& Anchor) {
  QUrl Url = QUrl::fromLocalFile(Path);
  Url.setFragment(Anchor.isEmpty() ? QString() : Anchor);
  HelpWindow()->ShowPage(Url);
}
