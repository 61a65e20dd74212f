#include "platform/HelpViewer.h"

#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

namespace {

QTextBrowser* HelpWindow() {
  static QPointer<QTextBrowser> Window;
  if (!Window) {
    Window = new QTextBrowser;
    Window->setObjectName(QStringLiteral("HelpViewer"));
    Window->setAttribute(Qt::WA_DeleteOnClose);
    Window->setWindowTitle(QStringLiteral("Tasklume Help"));
    Window->setOpenExternalLinks(true);
    Window->resize(760, 600);
  }
  return Window;
}

}  // namespace

void ShowHelpPage(const QString& Path, const QString& Anchor) {
  QTextBrowser* Window = HelpWindow();
  QUrl Url = QUrl::fromLocalFile(Path);
  Url.setFragment(Anchor.isEmpty() ? QString() : Anchor);
  Window->setSource(Url);
  Window->show();
  Window->raise();
  Window->activateWindow();
}
