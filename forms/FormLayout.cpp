#include "forms/FormLayout.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <algorithm>
#include <cmath>
#include <functional>

#include "common/Messages.h"

namespace {

class TClickLabel : public QLabel {
public:
  TClickLabel(const QString& Text, QWidget* Parent, std::function<void()> OnClick)
      : QLabel(Text, Parent), m_OnClick(std::move(OnClick)) {}

protected:
  void mouseReleaseEvent(QMouseEvent* Event) override {
    if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint()))
      RunGuarded(m_OnClick);
  }
  // A window that lets the label take the focus reaches it by Tab and runs it by Space or Enter.
  void keyPressEvent(QKeyEvent* Event) override {
    if (Event->key() == Qt::Key_Space || Event->key() == Qt::Key_Return ||
        Event->key() == Qt::Key_Enter)
      RunGuarded(m_OnClick);
    else
      QLabel::keyPressEvent(Event);
  }
  void paintEvent(QPaintEvent* Event) override {
    QLabel::paintEvent(Event);
    if (!hasFocus())
      return;
    QStylePainter Painter(this);
    QStyleOptionFocusRect Frame;
    Frame.initFrom(this);
    Painter.drawPrimitive(QStyle::PE_FrameFocusRect, Frame);
  }

private:
  std::function<void()> m_OnClick;
};

// Its colour follows the palette, so that a change of theme while it is shown reaches it too.
class TLinkLabel : public TClickLabel {
public:
  using TClickLabel::TClickLabel;
  void FollowPalette() {
    // The surroundings' colours: this label's own text colour is the link's.
    const QColor Wanted =
        LinkColor(parentWidget() ? parentWidget()->palette() : QApplication::palette(this));
    if (palette().color(QPalette::WindowText) == Wanted)
      return;
    // A palette, not a style sheet: a style sheet on one label brings the whole style-sheet
    // machinery, its code and its caches, into the process.
    QPalette Colors = palette();
    Colors.setColor(QPalette::WindowText, Wanted);
    setPalette(Colors);
  }

protected:
  void changeEvent(QEvent* Event) override {
    TClickLabel::changeEvent(Event);
    if (Event->type() == QEvent::PaletteChange)
      FollowPalette();
  }
};

double RelativeLuminance(const QColor& Color) {
  const auto Linear = [](double Channel) {
    return Channel <= 0.04045 ? Channel / 12.92 : std::pow((Channel + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * Linear(Color.redF()) + 0.7152 * Linear(Color.greenF()) +
         0.0722 * Linear(Color.blueF());
}

QColor Mixed(const QColor& From, const QColor& To, float Share) {
  const auto Channel = [Share](float A, float B) { return A + (B - A) * Share; };
  return QColor::fromRgbF(Channel(From.redF(), To.redF()), Channel(From.greenF(), To.greenF()),
                          Channel(From.blueF(), To.blueF()));
}

}  // namespace

QFont TahomaFont(int PixelHeight) {
  QFont Font(QStringLiteral("Tahoma"));
  Font.setPixelSize(PixelHeight);
  return Font;
}

void CenterOnScreen(QWidget* Form) {
  if (const QScreen* Screen = Form->screen())
    Form->move(Screen->availableGeometry().center() - Form->rect().center());
}

QLabel* AddEditLabel(QWidget* Control, const QString& Text) {
  auto* Label = new QLabel(Text, Control->parentWidget());
  Label->setObjectName(Control->objectName() + QStringLiteral("Label"));
  Label->setBuddy(Control);
  Label->setGeometry(Control->x(), Control->y() - 16, Control->width(), 14);
  return Label;
}

QPushButton* AddDialogButton(QWidget* Form, const QString& ObjectName, const QString& Caption,
                             const QRect& Geometry) {
  auto* Button = new QPushButton(Caption, Form);
  Button->setObjectName(ObjectName);
  Button->setGeometry(Geometry);
  Button->setAutoDefault(false);
  return Button;
}

QLabel* AddClickLabel(QWidget* Parent, const QString& ObjectName, const QString& Text,
                      std::function<void()> OnClick) {
  auto* Label = new TClickLabel(Text, Parent, std::move(OnClick));
  Label->setObjectName(ObjectName);
  Label->setCursor(Qt::PointingHandCursor);
  return Label;
}

QLabel* AddLinkLabel(QWidget* Parent, const QString& ObjectName, const QString& Text,
                     std::function<void()> OnClick) {
  auto* Link = new TLinkLabel(Text, Parent, std::move(OnClick));
  Link->setObjectName(ObjectName);
  Link->setCursor(Qt::PointingHandCursor);
  QFont LinkFont = TahomaFont();
  LinkFont.setUnderline(true);
  Link->setFont(LinkFont);
  Link->FollowPalette();
  Link->adjustSize();
  return Link;
}

double ContrastRatio(const QColor& First, const QColor& Second) {
  const auto [Darker, Lighter] = std::minmax({RelativeLuminance(First), RelativeLuminance(Second)});
  return (Lighter + 0.05) / (Darker + 0.05);
}

QColor LinkColor(const QPalette& Colors) {
  const QColor Background = Colors.color(QPalette::Window);
  const QColor Link = Colors.color(QPalette::Link);
  const QColor Text = Colors.color(QPalette::WindowText);
  for (int Tenths = 0; Tenths < 10; ++Tenths) {
    // Judged as it is drawn, in whole steps of each channel.
    const QColor Candidate = QColor(Mixed(Link, Text, float(Tenths) / 10).rgb());
    if (ContrastRatio(Candidate, Background) >= ReadableContrast)
      return Candidate;
  }
  return Text;
}
