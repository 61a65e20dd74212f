#pragma once

#include <QFont>

class QTabWidget;
class TFrmMain;

inline constexpr int TourPageCount = 7;

// Tahoma at the given pixel height; 11 is the window's 8 points.
QFont TourFont(int PixelHeight, bool Bold = false);
// The seven pages, each with its heading, texts, screenshots and callouts; the topic links of the
// first page lead to Form->JumpPage.
void AddTourPages(QTabWidget* PageCtrl, TFrmMain* Form);
