#include "forms/Form_Input.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include "common/Messages.h"
#include "common/Text.h"
#include "forms/FormLayout.h"

TFrmInput::TFrmInput(QWidget* Parent) : QDialog(Parent, DialogWindowFlags) {
  setObjectName(QStringLiteral("FrmInput"));
  setFixedSize(303, 106);
  setFont(TahomaFont());

  LblEdtInput = new QLineEdit(this);
  LblEdtInput->setObjectName(QStringLiteral("LblEdtInput"));
  LblEdtInput->setGeometry(16, 32, 273, 21);
  LblEdtInputLabel = AddEditLabel(LblEdtInput, QString());

  BitBtnOK =
      AddDialogButton(this, QStringLiteral("BitBtnOK"), QStringLiteral("OK"), {104, 68, 89, 25});
  BitBtnOK->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
  BitBtnOK->setDefault(true);
  BitBtn2 =
      AddDialogButton(this, QStringLiteral("BitBtn2"), QStringLiteral("Cancel"), {200, 68, 89, 25});
  BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
  ConnectGuarded(BitBtnOK, &QPushButton::clicked, this, &TFrmInput::BitBtnOKClick);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
  CenterOnScreen(this);
}

void TFrmInput::BitBtnOKClick() {
  if (TrimText(LblEdtInput->text()).isEmpty()) {
    ShowError(QStringLiteral("Please enter a non-empty name."));
    return;
  }
  accept();
}

bool InputName(const QString& Caption, const QString& Label, QString& Text) {
  TFrmInput Form;
  Form.setWindowTitle(Caption);
  Form.LblEdtInputLabel->setText(Label);
  Form.LblEdtInput->setText(Text);
  // Cancel, Esc and the close box leave the caller's text as it was.
  if (Form.exec() != QDialog::Accepted)
    return false;
  Text = TrimText(Form.LblEdtInput->text());
  return true;
}
