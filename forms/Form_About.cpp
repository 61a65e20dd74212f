#include "forms/Form_About.h"

#include <QLabel>
#include <QPushButton>

#include "common/BuildAddresses.h"
#include "common/Pictures.h"
#include "common/Shell.h"
#include "common/Text.h"
#include "forms/FormLayout.h"

namespace {

constexpr int ClientWidth = 325;
constexpr int ClientHeight = 359;
constexpr int Margin = 41;
constexpr int TextWidth = ClientWidth - 2 * Margin;

QFont Tahoma(int PixelHeight, bool Bold = false) {
  QFont Font = TahomaFont(PixelHeight);
  Font.setBold(Bold);
  return Font;
}

// A link shows the build's address, or where it names none, the manual's page it opens.
QString AddressOrPage(const QString& Address, const QString& Page) {
  return Address.isEmpty() ? Page : Address;
}

}  // namespace

TFrmAbout::TFrmAbout(QWidget* Parent) : QDialog(Parent, DialogWindowFlags) {
  setObjectName(QStringLiteral("FrmAbout"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("About"));
  setFixedSize(ClientWidth, ClientHeight);
  // White behind the banner's white edges, and so dark text whatever the palette's text is.
  setAutoFillBackground(true);
  QPalette White = palette();
  White.setColor(QPalette::Window, Qt::white);
  White.setColor(QPalette::WindowText, Qt::black);
  setPalette(White);
  setFont(Tahoma(11));

  auto* Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setPixmap(Picture(TPictureRole::AboutBanner, devicePixelRatioF()));
  Image1->setGeometry(Margin, 20, 243, 44);

  LblVer = AddLabel(QStringLiteral("LblVer"),
                    FormatText(QStringLiteral("Version %s, Released on %s."),
                               {QStringLiteral("1.01"), QStringLiteral("01 Jun 2005")}),
                    80, 9);
  LblCopyright =
      AddLabel(QStringLiteral("LblCopyright"),
               QStringLiteral("Copyright \u00a9 2005-2026 the Tasklume developers."), 96, 9);
  LblUrl = AddLink(QStringLiteral("LblUrl"), QStringLiteral("Website:"),
                   AddressOrPage(ProductPageAddress(), QStringLiteral("About Tasklume (manual)")),
                   124, &TFrmAbout::LblUrlClick);
  LblEmail = AddLink(QStringLiteral("LblEmail"), QStringLiteral("Email:"),
                     AddressOrPage(SupportMailAddress(), QStringLiteral("Getting help (manual)")),
                     142, &TFrmAbout::LblEmailClick);

  auto* Label5 = AddLabel(QStringLiteral("Label5"),
                          QStringLiteral("Tasklume is provided \"as is\", without warranty of any "
                                         "kind. Keep a backup of important lists: export them as a "
                                         "Tasklume backup (.tlm) from time to time."),
                          172, 11);
  Label5->setWordWrap(true);
  Label5->setFixedHeight(58);
  auto* Label6 = AddLabel(QStringLiteral("Label6"),
                          QStringLiteral("Tasklume changes only your desktop picture. Your own "
                                         "wallpaper file is never modified; the composed picture "
                                         "is kept in your Tasklume data folder."),
                          236, 11);
  Label6->setWordWrap(true);
  Label6->setFixedHeight(58);

  BitBtnOk = new QPushButton(QStringLiteral("OK"), this);
  BitBtnOk->setObjectName(QStringLiteral("BitBtnOk"));
  BitBtnOk->setDefault(true);
  BitBtnOk->setGeometry(ClientWidth - 16 - 75, ClientHeight - 16 - 25, 75, 25);
  connect(BitBtnOk, &QPushButton::clicked, this, &QDialog::accept);

  CenterOnScreen(this);
}

QLabel* TFrmAbout::AddLabel(const QString& ObjectName, const QString& Text, int Top,
                            int PixelHeight) {
  auto* Label = new QLabel(Text, this);
  Label->setObjectName(ObjectName);
  Label->setFont(Tahoma(PixelHeight));
  Label->setGeometry(Margin, Top, TextWidth, Label->sizeHint().height());
  return Label;
}

QLabel* TFrmAbout::AddLink(const QString& ObjectName, const QString& Caption, const QString& Text,
                           int Top, void (TFrmAbout::*OnClick)()) {
  auto* Title = new QLabel(Caption, this);
  Title->setFont(Tahoma(11, true));
  Title->setGeometry(Margin, Top, 60, 16);
  QLabel* Link = AddLinkLabel(this, ObjectName, Text, [this, OnClick] { (this->*OnClick)(); });
  Link->setGeometry(Margin + 62, Top, TextWidth - 62, 16);
  return Link;
}

void TFrmAbout::LblUrlClick() { OpenProductPage(); }

void TFrmAbout::LblEmailClick() { OpenSupportMail(); }
