#include "forms/SettingControls.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "common/FontsAndColors.h"
#include "common/Globals.h"

TColorShape::TColorShape(QWidget* Parent) : QFrame(Parent) {
  setFrameShape(QFrame::Box);
  setAutoFillBackground(true);
}

void TColorShape::SetColor(TColor Color) {
  m_Color = Color;
  QPalette Colors = palette();
  Colors.setColor(QPalette::Window, ResolveColor(Color));
  setPalette(Colors);
  emit ColorChanged();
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
  emit FontChanged();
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

// Qt's font dialog ends itself on Enter in its lists and on Esc. Embedded, it ends the chooser
// around it instead, so that a key never leaves the chooser's buttons around nothing.
class TEmbeddedFontDialog : public QFontDialog {
public:
  TEmbeddedFontDialog(const QFont& Initial, QDialog* Chooser)
      : QFontDialog(Initial, Chooser), m_Chooser(Chooser) {}

protected:
  void done(int Result) override { m_Chooser->done(Result); }
  void keyPressEvent(QKeyEvent* Event) override {
    const bool Enter = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
    if (Enter && (Event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier)
      done(Accepted);
    else
      QFontDialog::keyPressEvent(Event);
  }

private:
  QDialog* m_Chooser;
};

// The face and style the list is drawn with, by their names: a stored face this machine lacks
// would otherwise leave the dialog to pick one of its own, whichever its platform theme lists
// first, and a style it cannot name (a face's "Book") one that leans.
QFont DrawnFont(const TFont& Font) {
  QFont Drawn = ResolveFont(Font);
  const QFontInfo Face(Drawn);
  Drawn.setFamily(Face.family());
  Drawn.setStyleName(Face.styleName());
  return Drawn;
}

// The stored form of a chosen font: a negative height is its pixel height, as the list draws it.
// What the user left as the dialog showed it keeps its stored value, so a face the machine lacks
// and a pixel height between two point sizes survive an OK without a change.
TFont StoredFont(const QFont& Chosen, const QFont& Shown, TColor Color, const TFont& Before) {
  TFont Font = Before;
  if (Chosen.family() != Shown.family())
    Font.Name = Chosen.family();
  if (Chosen.pointSizeF() != Shown.pointSizeF()) {
    const int Pixels = Chosen.pixelSize() > 0 ? Chosen.pixelSize() : QFontInfo(Chosen).pixelSize();
    Font.Height = -std::max(1, Pixels);
  }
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
  auto* Faces = new TEmbeddedFontDialog(DrawnFont(Font), &Dialog);
  Faces->setObjectName(QStringLiteral("FontChooser"));
  Faces->setOptions(QFontDialog::DontUseNativeDialog | QFontDialog::NoButtons);
  Faces->setWindowFlags(Qt::Widget);
  const QFont Shown = Faces->currentFont();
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
  Font = StoredFont(Faces->currentFont(), Shown, Color, Font);
  return true;
}
