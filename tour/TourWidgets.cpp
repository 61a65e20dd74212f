#include "tour/TourWidgets.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

TTopicLink::TTopicLink(const QString& Caption, int PageIndex, QWidget* Parent)
    : QLabel(Caption, Parent), m_PageIndex(PageIndex) {
  QFont LinkFont = font();
  LinkFont.setUnderline(true);
  setFont(LinkFont);
  // Blue on a light window; a dark one's links are its own light text, underlined, since a blue
  // that reads on dark grey is a matter of the theme.
  QPalette Colors = palette();
  if (Colors.color(QPalette::Window).lightness() >= 128)
    Colors.setColor(QPalette::WindowText, QColor(0, 0, 255));
  setPalette(Colors);
  setCursor(Qt::PointingHandCursor);
}

void TTopicLink::mouseReleaseEvent(QMouseEvent* Event) {
  if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint()))
    emit Jump(m_PageIndex);
}

TCalloutLayer::TCalloutLayer(QWidget* Page) : QWidget(Page) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setGeometry(Page->rect());
}

void TCalloutLayer::paintEvent(QPaintEvent*) {
  QPainter Painter(this);
  Painter.setRenderHint(QPainter::Antialiasing);
  Painter.setPen(QPen(QColor(220, 0, 0), 1.5));
  Painter.drawLines(m_Lines);
  for (const QRectF& Circle : std::as_const(m_Circles))
    Painter.drawEllipse(Circle);
}

QLabel* AddScreenshot(QWidget* Page, const QString& Name, const QString& Hint, QPoint TopLeft) {
  auto* Label = new QLabel(Page);
  Label->setObjectName(QStringLiteral("Img_") + Name);
  Label->setToolTip(Hint);
  Label->setAccessibleName(Hint);
  const QImage Stored(QStringLiteral(":/tour/screens/") + Name + QStringLiteral(".png"));
  const QSize OnPage = Stored.size() / 2;
  const qreal Ratio = Page->devicePixelRatioF();
  QImage Shown = qFuzzyCompare(Ratio, 2.0) || Stored.isNull()
                     ? Stored
                     : Stored.scaled(OnPage * Ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  Shown.setDevicePixelRatio(Ratio);
  Label->setPixmap(QPixmap::fromImage(Shown));
  Label->setGeometry(QRect(TopLeft, OnPage));
  return Label;
}

QLabel* AddDrawing(QWidget* Page, const QString& Source, const QString& Hint, const QRect& Place) {
  auto* Label = new QLabel(Page);
  Label->setToolTip(Hint);
  Label->setAccessibleName(Hint);
  const qreal Ratio = Page->devicePixelRatioF();
  QImage Picture(Place.size() * Ratio, QImage::Format_ARGB32_Premultiplied);
  Picture.fill(Qt::transparent);
  QPainter Painter(&Picture);
  QSvgRenderer(Source).render(&Painter);
  Painter.end();
  Picture.setDevicePixelRatio(Ratio);
  Label->setPixmap(QPixmap::fromImage(Picture));
  Label->setGeometry(Place);
  return Label;
}
