#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The About window: version, maker, the product's web page and support address. Modeless;
// a dialog so that Enter and Esc both close it through OK.
class TFrmAbout : public QDialog {
  Q_OBJECT
public:
  explicit TFrmAbout(QWidget* Parent = nullptr);

private:
  QLabel* AddLabel(const QString& ObjectName, const QString& Text, int Top, int PixelHeight);
  QLabel* AddLink(const QString& ObjectName, const QString& Caption, const QString& Text, int Top,
                  void (TFrmAbout::*OnClick)());
  void LblUrlClick();
  void LblEmailClick();

  QLabel* LblVer;
  QLabel* LblCopyright;
  QLabel* LblUrl;
  QLabel* LblEmail;
  QPushButton* BitBtnOk;
};
