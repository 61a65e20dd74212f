#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <functional>

class QLabel;
class QPalette;
class QPushButton;
class QWidget;

// Pieces the management windows share: their font, a dialog's frame and the placing of labels,
// buttons and link labels at fixed positions.

// A dialog border with a close box only.
inline constexpr Qt::WindowFlags DialogWindowFlags =
    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// Tahoma at the given pixel height; 11 is the windows' 8 points.
QFont TahomaFont(int PixelHeight = 11);
void CenterOnScreen(QWidget* Form);
// The caption of an edit or list, placed just above it, as one labelled control.
QLabel* AddEditLabel(QWidget* Control, const QString& Text);
QPushButton* AddDialogButton(QWidget* Form, const QString& ObjectName, const QString& Caption,
                             const QRect& Geometry);
// A label that runs OnClick under the standard error box when clicked, with a hand cursor.
QLabel* AddClickLabel(QWidget* Parent, const QString& ObjectName, const QString& Text,
                      std::function<void()> OnClick);
// A label that works as a link: in the palette's link colour (blue in a light one), underlined,
// hand cursor; a click on it runs OnClick under the standard error box.
QLabel* AddLinkLabel(QWidget* Parent, const QString& ObjectName, const QString& Text,
                     std::function<void()> OnClick);

// How far apart two colours are to the eye: 1 for equal ones, 21 for black on white (the
// contrast ratio of the web's accessibility guidelines).
double ContrastRatio(const QColor& First, const QColor& Second);
// Text of this contrast with its background reads easily at the windows' 8 points.
inline constexpr double ReadableContrast = 4.5;
// The palette's link colour, moved toward its text colour as far as needed to read on its
// window colour: a dark palette may bring a link colour meant for a light one.
QColor LinkColor(const QPalette& Colors);
