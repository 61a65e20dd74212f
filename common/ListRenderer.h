#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include "model/Class_Settings.h"

class QFontMetrics;
class QImage;

// The list panel that the desktop picture shows (ListRenderer.cpp).

QString ListTitle();
bool IsItemListed(int Index);
void ExtraInfoLines(int Index, QStringList& Lines);
// Scale: the panel's sizes at device pixels (PanelScale) rather than as pref.cfg holds them.
int MeasureListHeight(const TFont& TitleFont, const TFont& ItemFont, const TFont& ExtraFont,
                      int BorderWidth, int ItemSpace, int LineSpace, bool DisplayExtraInfo,
                      qreal Scale = 1);
void RenderList(QImage& Bitmap);  // the whole panel at the sizes pref.cfg holds
// The panel with every size grown by Scale, made to fit Room: no wider than Room, and where the
// listed items do not fit its height, those that fit and a last line counting the others
// (LeftOutItemsLine).
void RenderList(QImage& Bitmap, const QSize& Room, qreal Scale);
QString LeftOutItemsLine(int Count);  // "… and 283 more"
// Text as one line of at most Width: where it is wider, cut at the last break between words
// that leaves room for a closing "…", or between characters where the first word alone is wider.
QString ElidedLine(const QFontMetrics& Metrics, const QString& Text, int Width);
