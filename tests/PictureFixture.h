#pragma once

#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "common/FontsAndColors.h"
#include "common/Globals.h"

// The globals the desktop picture reads, set up afresh in a private folder for every test.
class TPictureFixture {
public:
  static constexpr qint32 Today = 45000;

  TPictureFixture() {
    QStandardPaths::setTestModeEnabled(true);
    qputenv("HOME", Dir.path().toUtf8());
    UserDir = Dir.path() + QLatin1Char('/');
    LastDay = Today;
    Settings = std::make_unique<TSettings>(UserDir + QStringLiteral("pref.cfg"));
    ToDoList = std::make_unique<TToDoList>(UserDir + QStringLiteral("list.cfg"));
  }
  ~TPictureFixture() {
    ToDoList->ClearItems();
    ToDoList.reset();
    Settings.reset();
    UserDir.clear();
  }
  TPictureFixture(const TPictureFixture&) = delete;
  TPictureFixture& operator=(const TPictureFixture&) = delete;

  static TToDoItem& AddItem(const QString& Description, const QString& Category = QString()) {
    auto* Item = new TToDoItem;
    Item->Description = Description;
    Item->Category = Category;
    Item->Created = Today - 10;
    ToDoList->Add(Item);
    return *Item;
  }

  QString FilePath(const QString& Name) const { return Dir.filePath(Name); }

  QTemporaryDir Dir;
};

// The cell height of a stored font, as the renderer measures it.
inline int FontHeight(const TFont& Font) {
  const QImage Device(1, 1, QImage::Format_RGB888);
  return QFontMetrics(ResolveFont(Font), &Device).height();
}

inline QColor PixelColor(const QImage& Image, int X, int Y) { return QColor(Image.pixel(X, Y)); }

// Whether some pixel of the rectangle has exactly the colour; anti-aliased glyphs reach their
// pen colour only where they cover a pixel fully, which bold stems do.
inline bool AreaHas(const QImage& Image, const QRect& Area, const QColor& Color) {
  for (int Y = Area.top(); Y <= Area.bottom(); ++Y)
    for (int X = Area.left(); X <= Area.right(); ++X)
      if (PixelColor(Image, X, Y) == Color)
        return true;
  return false;
}

// Whether every pixel of the rectangle has the colour.
inline bool AreaIs(const QImage& Image, const QRect& Area, const QColor& Color) {
  for (int Y = Area.top(); Y <= Area.bottom(); ++Y)
    for (int X = Area.left(); X <= Area.right(); ++X)
      if (PixelColor(Image, X, Y) != Color)
        return false;
  return true;
}
