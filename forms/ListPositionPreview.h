#pragma once

#include <QFrame>
#include <QPoint>
#include <QSize>

class QLabel;

// The list position preview: a small desktop screen (Image1) with the list as a light-blue
// rectangle (PanelList) on it. The rectangle follows the mouse while any button is held on
// it, and a press on the screen centres it there; neither limits the position.
class TListPositionPreview : public QFrame {
  Q_OBJECT
public:
  // The room the preview has; the screen's own proportions fit into it.
  static constexpr QSize Room{268, 201};

  explicit TListPositionPreview(QWidget* Parent);

  QLabel* Image1;
  QWidget* PanelList;

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void Image1MouseDown(QPoint Position);
  void ShpListMouseDown(QPoint GlobalPosition);
  void DragList(QPoint GlobalPosition);

  QPoint m_DragStart;      // where the mouse was pressed, in global coordinates
  QPoint m_DragListStart;  // where the rectangle was then
  bool m_Dragging = false;
};
