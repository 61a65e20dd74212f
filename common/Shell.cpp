#include "common/Shell.h"
#include "common/BuildAddresses.h"
#include "common/Globals.h"
#include "common/Messages.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QUrl>
#include <algorithm>

#include "platform/HelpViewer.h"

void OpenDocument(const QString& Target) {
  // Web and mail addresses open as they are; anything else is a file or folder.
  const QUrl Url(Target);
  const bool IsAddress = Url.isValid() && Url.scheme().size() > 1;
  if (!QDesktopServices::openUrl(
          IsAddress ? Url : QUrl::fromLocalFile(QFileInfo(Target).absoluteFilePath())))
    ShowError(QStringLiteral("Tasklume could not open %s: this desktop has no program for it."),
              {Target});
}

void ShowHelpTopic(const QString& Topic) {
  // A topic reads "::/page.htm#anchor", a page of the manual beside the program.
  QString Page = Topic;
  if (Page.startsWith(QLatin1String("::/")))
    Page.remove(0, 3);
  const qsizetype Hash = Page.indexOf(QLatin1Char('#'));
  const QString Anchor = Hash < 0 ? QString() : Page.mid(Hash + 1);
  if (Hash >= 0)
    Page.truncate(Hash);
  const QString Path = AppDir + QStringLiteral("help/") + Page;
  if (QFileInfo::exists(Path))
    ShowHelpPage(Path, Anchor);
}

namespace {

void OpenAddressOrTopic(const QString& Address, const QString& Topic) {
  if (Address.isEmpty())
    ShowHelpTopic(Topic);
  else
    OpenDocument(Address);
}

}  // namespace

void OpenProductPage() { OpenAddressOrTopic(ProductPageAddress(), QStringLiteral("::/about.htm")); }

void OpenSupportMail() {
  const QString Mail = SupportMailAddress();
  OpenAddressOrTopic(Mail.isEmpty() ? QString() : QStringLiteral("mailto:") + Mail,
                     QStringLiteral("::/support.htm"));
}

QString MyDocumentsFolder() {
  const QString Documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return !Documents.isEmpty() && QFileInfo(Documents).isDir() ? Documents : QDir::homePath();
}

bool MenusOpenAtThePointer() {
  return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Asked of the program's shown icon: Qt's own check, made before any icon exists, would settle
// for the whole run that a tray coming later never gets one.
bool TrayOffersMenu() {
  const auto Windows = QApplication::topLevelWidgets();
  const bool IconShown = std::any_of(Windows.cbegin(), Windows.cend(), [](const QWidget* Window) {
    const auto* Icon = Window->findChild<QSystemTrayIcon*>(QString(), Qt::FindDirectChildrenOnly);
    return Icon && Icon->isVisible();
  });
  return IconShown && QSystemTrayIcon::isSystemTrayAvailable() && MenusOpenAtThePointer();
}
