#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <functional>

class QLabel;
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
// A label that works as a link: blue, underlined, hand cursor; a click on it runs OnClick under
// the standard error box.
QLabel* AddLinkLabel(QWidget* Parent, const QString& ObjectName, const QString& Text,
                     std::function<void()> OnClick);
