#pragma once

#include <QLabel>
#include <QLineF>
#include <QList>

// A topic of the first page: blue, underlined, a hand cursor, and the index of the page it leads
// to.
class TTopicLink : public QLabel {
  Q_OBJECT
public:
  TTopicLink(const QString& Caption, int PageIndex, QWidget* Parent);
  int PageIndex() const { return m_PageIndex; }

signals:
  void Jump(int PageIndex);

protected:
  void mouseReleaseEvent(QMouseEvent* Event) override;

private:
  int m_PageIndex;
};

// The red lines and circles over a page that tie its callout texts to parts of its screenshots.
// It covers the whole page and lets every click through.
class TCalloutLayer : public QWidget {
public:
  explicit TCalloutLayer(QWidget* Page);
  void AddLine(const QLineF& Line) { m_Lines += Line; }
  void AddCircle(const QRectF& Bounds) { m_Circles += Bounds; }

protected:
  void paintEvent(QPaintEvent* Event) override;

private:
  QList<QLineF> m_Lines;
  QList<QRectF> m_Circles;
};

// A screenshot stored at twice its size on the page, shown at the page's size: sharp at a device
// pixel ratio of 2, smoothly reduced below it. An absent picture leaves an empty place.
QLabel* AddScreenshot(QWidget* Page, const QString& Name, const QString& Hint, QPoint TopLeft);
// A picture drawn from its SVG source at the label's size in device pixels.
QLabel* AddDrawing(QWidget* Page, const QString& Source, const QString& Hint, const QRect& Place);
