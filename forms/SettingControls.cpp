#include "forms/SettingControls.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "common/Common.h"
#include "common/FontsAndColors.h"

TColorShape::TColorShape(QWidget* Parent) : QFrame(Parent) {
  setFrameShape(QFrame::Box);
  setAutoFillBackground(true);
}

void TColorShape::SetColor(TColor Color) {
  m_Color = Color;
  QPalette Colors = palette();
  Colors.setColor(QPalette::Window, ResolveColor(Color));
  setPalette(Colors);
}

TFontLabel::TFontLabel(QWidget* Parent) : QLabel(QStringLiteral("Click here to set font"), Parent) {
  setAlignment(Qt::AlignCenter);
  setCursor(Qt::PointingHandCursor);
  setFrameShape(QFrame::StyledPanel);
}

void TFontLabel::SetFont(const TFont& Font) {
  m_Font = Font;
  setFont(ResolveFont(Font));
  QPalette Colors = palette();
  Colors.setColor(QPalette::WindowText, ResolveColor(Font.Color));
  setPalette(Colors);
}

void TFontLabel::SetBackground(TColor Color) {
  const QColor Background = ResolveColor(Color);
  if (palette().color(QPalette::Window) == Background && autoFillBackground())
    return;
  QPalette Colors = palette();
  Colors.setColor(QPalette::Window, Background);
  setPalette(Colors);
  setAutoFillBackground(true);
}

void TFontLabel::mouseReleaseEvent(QMouseEvent* Event) {
  if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint()))
    emit Clicked();
}

int TCategoryListModel::rowCount(const QModelIndex& Parent) const {
  return Parent.isValid() ? 0 : m_Count;
}

QVariant TCategoryListModel::data(const QModelIndex& Index, int Role) const {
  const QStringList& Names = Settings->Categories();
  if (Role != Qt::DisplayRole || !Index.isValid() || Index.row() >= Names.size())
    return {};
  return Names.at(Index.row());
}

void TCategoryListModel::SetCount(int Count) {
  // A rename keeps the count, and so keeps the selection; any other change starts afresh.
  if (Count == m_Count) {
    if (Count > 0)
      emit dataChanged(index(0), index(Count - 1), {Qt::DisplayRole});
    return;
  }
  beginResetModel();
  m_Count = Count;
  endResetModel();
}

TColor ColorValue(const QColor& Color) {
  return TColor(Color.red() | (Color.green() << 8) | (Color.blue() << 16));
}

bool ChooseColorValue(QWidget* Parent, TColor& Color) {
  const QColor Chosen = QColorDialog::getColor(ResolveColor(Color), Parent, QString(),
                                               QColorDialog::DontUseNativeDialog);
  if (!Chosen.isValid())
    return false;
  Color = ColorValue(Chosen);
  return true;
}

namespace {

// The stored form of a chosen font: a negative height is its pixel height, as the list draws it.
TFont StoredFont(const QFont& Chosen, TColor Color, const TFont& Before) {
  TFont Font = Before;
  Font.Name = Chosen.family();
  const int Pixels = Chosen.pixelSize() > 0 ? Chosen.pixelSize() : QFontInfo(Chosen).pixelSize();
  Font.Height = -std::max(1, Pixels);
  Font.Color = Color;
  Font.Style = (Chosen.bold() ? fsBold : 0) | (Chosen.italic() ? fsItalic : 0) |
               (Chosen.underline() ? fsUnderline : 0) | (Chosen.strikeOut() ? fsStrikeOut : 0);
  return Font;
}

}  // namespace

bool ChooseFontWithEffects(QWidget* Parent, TFont& Font) {
  QDialog Dialog(Parent);
  Dialog.setObjectName(QStringLiteral("FontDialog"));
  Dialog.setWindowTitle(QStringLiteral("Font"));
  auto* Layout = new QVBoxLayout(&Dialog);
  // Qt's font dialog, embedded without its buttons, gives face, size, underline and strike-out;
  // the colour button beside it completes the effects.
  auto* Faces = new QFontDialog(ResolveFont(Font), &Dialog);
  Faces->setObjectName(QStringLiteral("FontChooser"));
  Faces->setOptions(QFontDialog::DontUseNativeDialog | QFontDialog::NoButtons);
  Faces->setWindowFlags(Qt::Widget);
  Layout->addWidget(Faces);
  TColor Color = Font.Color;
  auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &Dialog);
  QPushButton* ColorButton =
      Buttons->addButton(QStringLiteral("Color..."), QDialogButtonBox::ActionRole);
  ColorButton->setObjectName(QStringLiteral("FontColor"));
  auto* Swatch = new TColorShape(ColorButton);
  Swatch->setGeometry(6, 6, 12, ColorButton->sizeHint().height() - 12);
  Swatch->SetColor(Color);
  Layout->addWidget(Buttons);
  QObject::connect(Buttons, &QDialogButtonBox::accepted, &Dialog, &QDialog::accept);
  QObject::connect(Buttons, &QDialogButtonBox::rejected, &Dialog, &QDialog::reject);
  QObject::connect(ColorButton, &QPushButton::clicked, &Dialog, [&] {
    if (ChooseColorValue(&Dialog, Color))
      Swatch->SetColor(Color);
  });
  if (Dialog.exec() != QDialog::Accepted)
    return false;
  Font = StoredFont(Faces->currentFont(), Color, Font);
  return true;
}
