#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The name prompt: asks for one line of text and refuses a blank one.
class TFrmInput : public QDialog {
  Q_OBJECT
public:
  explicit TFrmInput(QWidget* Parent = nullptr);

  QLabel* LblEdtInputLabel;
  QLineEdit* LblEdtInput;
  QPushButton* BitBtnOK;
  QPushButton* BitBtn2;

private:
  void BitBtnOKClick();
};

// Runs the prompt; on OK Text becomes the trimmed input and the result is true.
bool InputName(const QString& Caption, const QString& Label, QString& Text);
