// The longest the user-interface thread keeps the user waiting, as the longest pass of its event
// loop: idle (the floor), while a composition for a 3840 x 2160 screen is drawn and the desktop's
// tool hangs until it is killed at its limit, and, beside them, one whole composition run on
// that thread, as every composition once was.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>

#include "common/CompositionScheduler.h"
#include "common/DesktopPicture.h"
#include "common/Globals.h"
#include "platform/DesktopTool.h"
#include "support/HangingToolDesktop.h"
#include "support/InterfaceAnswers.h"

namespace {

constexpr int IdleMs = 1000;

// A photograph-like picture, so that decoding and scaling work as hard as usual.
QImage SamplePicture(int Width, int Height) {
  QImage Picture(Width, Height, QImage::Format_RGB32);
  QRandomGenerator Random(42);
  for (int Y = 0; Y < Height; ++Y) {
    auto* Line = reinterpret_cast<QRgb*>(Picture.scanLine(Y));
    for (int X = 0; X < Width; ++X) {
      const int Noise = static_cast<int>(Random.bounded(24));
      Line[X] = qRgb((X * 255 / Width + Noise) & 0xFF, (Y * 255 / Height + Noise) & 0xFF, Noise);
    }
  }
  return Picture;
}

QString ScreenConfig(const QTemporaryDir& Dir) {
  const QString Path = Dir.filePath(QStringLiteral("screen.json"));
  QFile File(Path);
  if (File.open(QIODevice::WriteOnly))
    File.write(R"({ "screens": [ { "name": "DP-1", "x": 0, "y": 0, "width": 3840, "height": 2160,
      "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 } ] })");
  return Path;
}

void SetUpData(const QTemporaryDir& Dir, TWindowsValuesDesktop& Desktop) {
  UserDir = Dir.path() + u'/';
  Settings = std::make_unique<TSettings>(UserDir + QStringLiteral("pref.cfg"));
  ToDoList = std::make_unique<TToDoList>(UserDir + QStringLiteral("list.cfg"));
  for (int Item = 0; Item < 40; ++Item)
    ToDoList->Add(new TToDoItem{
        QStringLiteral("Item %1 of the list").arg(Item), {}, true, false, 45000, -1, -1});
  const QString Picture = UserDir + QStringLiteral("photo.jpg");
  SamplePicture(3840, 2160).save(Picture, "JPG", 90);
  Desktop.Values.insert(QStringLiteral("Wallpaper"), Picture);
  Desktop.Values.insert(QStringLiteral("WallpaperStyle"), QStringLiteral("2"));
}

// Runs the event loop until Done says so, and gives the longest pass it made.
qint64 LongestPassUntil(const std::function<bool()>& Done) {
  const TInterfaceAnswers Answers;
  QTimer Check;
  QEventLoop Loop;
  QObject::connect(&Check, &QTimer::timeout, &Loop, [&] {
    if (Done())
      Loop.quit();
  });
  Check.start(1);
  Loop.exec();
  return Answers.Longest;
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir Dir;
  qputenv("HOME", QFile::encodeName(Dir.path()));
  qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(ScreenConfig(Dir)));
  QApplication App(argc, argv);
  auto Owned = std::make_unique<THangingToolDesktop>(Dir.filePath(QStringLiteral("bin")));
  THangingToolDesktop& Desktop = *Owned;
  SetDesktopBackend(std::move(Owned));
  SetUpData(Dir, Desktop);

  QElapsedTimer Idle;
  Idle.start();
  const qint64 Floor = LongestPassUntil([&Idle] { return Idle.elapsed() >= IdleMs; });
  CompositionScheduler().Request();
  const qint64 Composing = LongestPassUntil([] { return !CompositionScheduler().IsBusy(); });
  QElapsedTimer Whole;
  Whole.start();
  try {
    ComposeDesktop();  // the install of this path is the test desktop's own, at once
  } catch (const std::exception& Failure) {
    std::fprintf(stderr, "%s\n", Failure.what());
  }
  const qint64 OnThisThread = Whole.elapsed();
  std::printf("longest pass of the interface thread's event loop, 3840 x 2160:\n");
  std::printf("  idle (floor)                                   %6lld ms\n",
              static_cast<long long>(Floor));
  std::printf("  composing, the desktop's tool hanging %d s     %6lld ms\n",
              DesktopToolTimeoutMs / 1000, static_cast<long long>(Composing));
  std::printf("  one composition run on this thread instead     %6lld ms\n",
              static_cast<long long>(OnThisThread));
  ToDoList->ClearItems();
  SetDesktopBackend(nullptr);
  return 0;
}
