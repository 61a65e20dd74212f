#include "forms/FormLayout.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <functional>

#include "common/Common.h"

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
  QLabel* Link = AddClickLabel(Parent, ObjectName, Text, std::move(OnClick));
  QFont LinkFont = TahomaFont();
  LinkFont.setUnderline(true);
  Link->setFont(LinkFont);
  // A palette, not a style sheet: a style sheet on one label brings the whole style-sheet
  // machinery, its code and its caches, into the process.
  QPalette Colors = Link->palette();
  Colors.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0xff));
  Link->setPalette(Colors);
  Link->adjustSize();
  return Link;
}
