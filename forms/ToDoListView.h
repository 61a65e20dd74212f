#pragma once

#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>

// The header of the Manage window's list: a column's sort arrow is drawn small above the middle
// of its caption, in a strip kept for it, so the caption keeps its whole width and the header
// its height whether an arrow shows or not.
class TToDoListHeader : public QHeaderView {
  Q_OBJECT
public:
  explicit TToDoListHeader(QWidget* Parent = nullptr);
  QSize sizeHint() const override;

protected:
  void paintSection(QPainter* Painter, const QRect& Rect, int Section) const override;
};

// The list view of the Manage window: a report over the list model that tells the window about
// presses on a row's check-box picture, double clicks, keys and the in-place edit box.
class TToDoListView : public QTableView {
  Q_OBJECT
public:
  explicit TToDoListView(QWidget* Parent = nullptr);

  // Whether a point of the viewport lies on the picture of a row.
  bool IsOnPicture(const QPoint& Position) const;
  // Whether the in-place edit box is open on a row.
  bool IsEditing() const { return state() == EditingState; }

signals:
  void PicturePressed(int Row);
  void RowDoubleClicked(const QPoint& Position);
  void KeyDown(int Key);
  void EditingStarted();
  void EditingFinished();

protected:
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  bool edit(const QModelIndex& Index, EditTrigger Trigger, QEvent* Event) override;
  void closeEditor(QWidget* Editor, QAbstractItemDelegate::EndEditHint Hint) override;

private:
  class TDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QRect PictureRect(QStyleOptionViewItem Option, const QModelIndex& Index) const;
    QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option,
                          const QModelIndex& Index) const override;

  protected:
    void initStyleOption(QStyleOptionViewItem* Option, const QModelIndex& Index) const override;
  };
  bool IsSoleFocusedRow(int Row) const;

  TDelegate* m_Delegate;
  bool m_PressOnSoleFocusedRow = false;
};
