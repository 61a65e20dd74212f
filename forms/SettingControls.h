#pragma once

#include <QAbstractListModel>
#include <QFrame>
#include <QLabel>

#include "model/Class_Settings.h"

// The pieces of the settings window that hold an edited value until Apply.

// A colour swatch: a plain rectangle in the colour it holds.
class TColorShape : public QFrame {
  Q_OBJECT
public:
  explicit TColorShape(QWidget* Parent);
  TColor Color() const { return m_Color; }
  void SetColor(TColor Color);

signals:
  void ColorChanged();

private:
  TColor m_Color = 0;
};

// A clickable label drawn in the font it holds, so that its caption previews the font.
class TFontLabel : public QLabel {
  Q_OBJECT
public:
  explicit TFontLabel(QWidget* Parent);
  const TFont& Font() const { return m_Font; }
  void SetFont(const TFont& Font);
  void SetBackground(TColor Color);

signals:
  void Clicked();
  void FontChanged();

protected:
  void mouseReleaseEvent(QMouseEvent* Event) override;

private:
  TFont m_Font;
};

// The entries of the categories list, read from Settings.Categories on demand; the window sets
// how many there are.
class TCategoryListModel : public QAbstractListModel {
  Q_OBJECT
public:
  using QAbstractListModel::QAbstractListModel;
  int rowCount(const QModelIndex& Parent = {}) const override;
  QVariant data(const QModelIndex& Index, int Role) const override;
  void SetCount(int Count);

private:
  int m_Count = 0;
};

// The font dialog with the effects the list draws (colour, underline, strike-out); only fonts
// that exist can be chosen. On OK Font takes the choice and the result is true.
bool ChooseFontWithEffects(QWidget* Parent, TFont& Font);
// The colour dialog with the custom colours shown; on OK Color takes the choice.
bool ChooseColorValue(QWidget* Parent, TColor& Color);
// A chosen colour as a stored colour, $00BBGGRR.
TColor ColorValue(const QColor& Color);
