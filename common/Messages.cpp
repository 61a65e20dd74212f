#include "common/Messages.h"
#include "common/Globals.h"
#include "common/Text.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>

namespace {

// Line breaks in message texts are written "\r"; Qt's boxes break at "\n".
QString ForDisplay(const QString& Text) {
  QString Shown = Text;
  Shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
      .replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return Shown;
}

}  // namespace

QWidget* DialogOwnerHandle() { return QApplication::activeWindow(); }

void ShowError(const QString& Format, const QVariantList& Args) {
  QMessageBox Box(QMessageBox::Critical, QStringLiteral("Error"),
                  ForDisplay(FormatText(Format, Args)), QMessageBox::Ok, DialogOwnerHandle());
  Box.exec();
}

bool AskConfirmation(const QString& Format, const QVariantList& Args) {
  QMessageBox Box(QMessageBox::Warning, QStringLiteral("Confirmation"),
                  ForDisplay(FormatText(Format, Args)), QMessageBox::Yes | QMessageBox::No,
                  DialogOwnerHandle());
  Box.setDefaultButton(QMessageBox::No);
  Box.setEscapeButton(QMessageBox::No);
  return Box.exec() == QMessageBox::Yes;
}

void ShowFailure(const std::exception& Failure) {
  QMessageBox Box(QMessageBox::Critical, ApplicationTitle,
                  ForDisplay(QString::fromUtf8(Failure.what())), QMessageBox::Ok,
                  DialogOwnerHandle());
  Box.exec();
}

void ShowFailureWithoutWaiting(const std::exception& Failure) {
  ShowMessageWithoutWaiting(QMessageBox::Critical, ForDisplay(QString::fromUtf8(Failure.what())));
}

QMessageBox* ShowMessageWithoutWaiting(QMessageBox::Icon Icon, const QString& Text) {
  // No owner: the box stays when the window that happens to be active closes. A modal dialog
  // blocks every window but its own, so while one is up the box is one of its own, and stands
  // alone again once the dialog is done.
  QWidget* Modal = QApplication::activeModalWidget();
  auto* Box = new QMessageBox(Icon, ApplicationTitle, Text, QMessageBox::Ok, Modal);
  Box->setAttribute(Qt::WA_DeleteOnClose);
  Box->setWindowModality(Qt::NonModal);
  if (auto* Dialog = qobject_cast<QDialog*>(Modal))
    QObject::connect(Dialog, &QDialog::finished, Box, [Box] {
      Box->setParent(nullptr, Box->windowFlags());
      Box->show();
    });
  Box->show();
  return Box;
}

void RunGuarded(const std::function<void()>& Work) {
  try {
    Work();
  } catch (const std::exception& Failure) {
    ShowFailure(Failure);
  }
}
