#include "forms/ListPositionPreview.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

#include "common/Pictures.h"

namespace {

// The primary screen's shape at the largest size that fits the room.
QSize PreviewSize() {
  const QScreen* Screen = QGuiApplication::primaryScreen();
  if (!Screen || Screen->size().isEmpty())
    return TListPositionPreview::Room;
  return Screen->size().scaled(TListPositionPreview::Room, Qt::KeepAspectRatio);
}

}  // namespace

TListPositionPreview::TListPositionPreview(QWidget* Parent) : QFrame(Parent) {
  setObjectName(QStringLiteral("PanelScreen"));
  const QSize Size = PreviewSize();
  setFixedSize(Size);

  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(0, 0, Size.width(), Size.height());
  Image1->setPixmap(Picture(TPictureRole::DesktopScreen, devicePixelRatioF(), Size));
  Image1->setToolTip(QStringLiteral("desktop screen"));
  Image1->installEventFilter(this);

  PanelList = new QWidget(this);
  PanelList->setObjectName(QStringLiteral("PanelList"));
  PanelList->setToolTip(QStringLiteral("to-do list"));
  PanelList->setCursor(Qt::SizeAllCursor);
  PanelList->setAutoFillBackground(true);
  PanelList->setPalette(QPalette(QColor(196, 218, 255)));
  PanelList->installEventFilter(this);
}

bool TListPositionPreview::eventFilter(QObject* Watched, QEvent* Event) {
  const auto Type = Event->type();
  if (Type != QEvent::MouseButtonPress && Type != QEvent::MouseMove &&
      Type != QEvent::MouseButtonRelease)
    return QFrame::eventFilter(Watched, Event);
  const auto* Mouse = static_cast<QMouseEvent*>(Event);
  if (Watched == Image1 && Type == QEvent::MouseButtonPress) {
    Image1MouseDown(Mouse->position().toPoint());
    return true;
  }
  if (Watched != PanelList)
    return QFrame::eventFilter(Watched, Event);
  if (Type == QEvent::MouseButtonPress)
    ShpListMouseDown(Mouse->globalPosition().toPoint());
  else if (Type == QEvent::MouseMove && m_Dragging)
    DragList(Mouse->globalPosition().toPoint());
  else if (Type == QEvent::MouseButtonRelease && Mouse->buttons() == Qt::NoButton)
    m_Dragging = false;
  return true;
}

void TListPositionPreview::Image1MouseDown(QPoint Position) {
  PanelList->move(Position.x() - PanelList->width() / 2, Position.y() - PanelList->height() / 2);
}

void TListPositionPreview::ShpListMouseDown(QPoint GlobalPosition) {
  m_Dragging = true;
  m_DragStart = GlobalPosition;
  m_DragListStart = PanelList->pos();
}

void TListPositionPreview::DragList(QPoint GlobalPosition) {
  PanelList->move(m_DragListStart + (GlobalPosition - m_DragStart));
}
