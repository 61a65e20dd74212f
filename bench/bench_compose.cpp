// Times ComposeDesktop at 3840 x 2160 beside ImageMagick doing the same work in one command and
// beside decoding the source plus writing the output picture alone, and reports the memory one
// composition adds at its peak and whether it is given back.
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <malloc.h>

#include "common/BitmapFile.h"
#include "common/Common.h"
#include "support/WindowsValuesDesktop.h"

namespace {

constexpr int ScreenWidth = 3840;
constexpr int ScreenHeight = 2160;
constexpr int Runs = 9;

struct TCase {
  const char* Name;
  QString Source;
  const char* Style;  // "WallpaperStyle"
  const char* Tile;   // "TileWallpaper"
  QStringList MagickDrawing;  // the arguments that put the source on the screen
};

// A photograph-like picture: smooth gradients with noise, so JPEG and PNG work as hard as usual.
QImage SamplePicture(int Width, int Height) {
  QImage Picture(Width, Height, QImage::Format_RGB32);
  QRandomGenerator Random(42);
  for (int Y = 0; Y < Height; ++Y) {
    auto* Line = reinterpret_cast<QRgb*>(Picture.scanLine(Y));
    for (int X = 0; X < Width; ++X) {
      const int Noise = static_cast<int>(Random.bounded(24));
      Line[X] = qRgb((X * 255 / Width + Noise) & 0xFF, (Y * 255 / Height + Noise) & 0xFF,
                     ((X + Y) * 127 / (Width + Height) + Noise) & 0xFF);
    }
  }
  return Picture;
}

double MedianMs(const std::function<void()>& Work, int Count) {
  std::vector<double> Times;
  for (int I = 0; I < Count; ++I) {
    QElapsedTimer Timer;
    Timer.start();
    Work();
    Times.push_back(static_cast<double>(Timer.nsecsElapsed()) / 1e6);
  }
  std::sort(Times.begin(), Times.end());
  return Times[Times.size() / 2];
}

long StatusKb(const char* Field) {
  QFile Status(QStringLiteral("/proc/self/status"));
  if (!Status.open(QIODevice::ReadOnly))
    return -1;
  const QByteArray Key = QByteArray(Field) + ':';
  for (const QByteArray& Line : Status.readAll().split('\n'))
    if (Line.startsWith(Key))
      return Line.mid(Key.size()).trimmed().split(' ').value(0).toLong();
  return -1;
}

// Writing 5 to clear_refs starts a new peak (VmHWM) from the current resident size.
void ResetPeak() {
  QFile ClearRefs(QStringLiteral("/proc/self/clear_refs"));
  if (ClearRefs.open(QIODevice::WriteOnly))
    ClearRefs.write("5");
}

void RunMagick(const QStringList& Arguments) {
  QProcess Magick;
  Magick.start(QStringLiteral("convert"), Arguments);
  if (!Magick.waitForFinished(120000) || Magick.exitCode() != 0)
    qFatal("convert failed: %s", Magick.readAllStandardError().constData());
}

void SetUpList(int Count = 8) {
  ToDoList->ClearItems();
  for (int I = 0; I < Count; ++I) {
    auto* Item = new TToDoItem;
    Item->Description = QStringLiteral("To-do item number %1 with some words").arg(I + 1);
    Item->Created = LastDay - I;
    Item->Deadline = I % 3 == 0 ? LastDay + I : -1;
    ToDoList->Add(Item);
  }
}

// Sizes the offscreen platform's one screen; must run before the application object exists.
bool UseOffscreenScreen(const QTemporaryDir& Dir) {
  const QString Config = Dir.filePath(QStringLiteral("screen.json"));
  QFile File(Config);
  if (!File.open(QIODevice::WriteOnly))
    return false;
  File.write(QStringLiteral(R"({"screens":[{"name":"bench","x":0,"y":0,"width":%1,"height":%2,)"
                            R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})")
                 .arg(ScreenWidth)
                 .arg(ScreenHeight)
                 .toUtf8());
  qputenv("QT_QPA_PLATFORM", (QStringLiteral("offscreen:configfile=") + Config).toUtf8());
  return true;
}

// ImageMagick's share after drawing the wallpaper: the panel at the list's place and opacity,
// then a 24-bit bitmap.
QStringList MagickArguments(const TCase& Case, const QString& Panel, const QString& Output) {
  const int Left = static_cast<int>(std::nearbyint(ScreenWidth * Settings->X()));
  const int Top = static_cast<int>(std::nearbyint(ScreenHeight * Settings->Y()));
  return Case.MagickDrawing +
         QStringList{Panel, QStringLiteral("-geometry"),
                     QStringLiteral("+%1+%2").arg(Left).arg(Top), QStringLiteral("-compose"),
                     QStringLiteral("dissolve"), QStringLiteral("-define"),
                     QStringLiteral("compose:args=%1").arg(Settings->Transparency()),
                     QStringLiteral("-composite"), QStringLiteral("-alpha"),
                     QStringLiteral("off"), QStringLiteral("-type"), QStringLiteral("TrueColor"),
                     QStringLiteral("BMP3:") + Output};
}

struct TMemory {
  double AddedMb;  // peak resident size during one composition, above the size before it
  double KeptMb;   // resident size after it and malloc_trim, above the size before it
};

TMemory MeasureComposition() {
  malloc_trim(0);
  const long Before = StatusKb("VmRSS");
  ResetPeak();
  ComposeDesktop();
  const long Peak = StatusKb("VmHWM");
  malloc_trim(0);
  const long After = StatusKb("VmRSS");
  return {static_cast<double>(Peak - Before) * 1024 / 1e6,
          static_cast<double>(After - Before) * 1024 / 1e6};
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir Dir;
  if (!UseOffscreenScreen(Dir))
    return 1;
  QGuiApplication App(argc, argv);

  UserDir = Dir.path() + QLatin1Char('/');
  LastDay = 45000;
  Settings = std::make_unique<TSettings>(UserDir + QStringLiteral("pref.cfg"));
  ToDoList = std::make_unique<TToDoList>(UserDir + QStringLiteral("list.cfg"));
  SetUpList();
  auto Backend = std::make_unique<TWindowsValuesDesktop>();
  TWindowsValuesDesktop& Desktop = *Backend;
  SetDesktopBackend(std::move(Backend));

  const QString Jpeg = Dir.filePath(QStringLiteral("photo.jpg"));
  const QString Bmp = Dir.filePath(QStringLiteral("picture.bmp"));
  const QString Png = Dir.filePath(QStringLiteral("tile.png"));
  const QString Panel = Dir.filePath(QStringLiteral("panel.png"));
  SamplePicture(2560, 1440).save(Jpeg, "JPEG", 90);
  SamplePicture(1920, 1080).save(Bmp, "BMP");
  SamplePicture(256, 256).save(Png, "PNG");
  QImage List;
  RenderList(List);
  List.save(Panel, "PNG");

  const QString Size = QStringLiteral("%1x%2").arg(ScreenWidth).arg(ScreenHeight);
  const TCase Cases[] = {
      {"(a) 2560x1440 JPEG stretched", Jpeg, "2", "0",
       {Jpeg, QStringLiteral("-resize"), Size + QLatin1Char('!')}},
      {"(b) 1920x1080 BMP centred", Bmp, "0", "0",
       {QStringLiteral("-size"), Size, QStringLiteral("xc:#008080"), Bmp,
        QStringLiteral("-gravity"), QStringLiteral("center"), QStringLiteral("-composite"),
        QStringLiteral("-gravity"), QStringLiteral("northwest")}},
      {"(c) 256x256 PNG tiled", Png, "0", "1",
       {QStringLiteral("-size"), Size, QStringLiteral("tile:") + Png}},
  };

  const QString Output = UserDir + QStringLiteral("tolistbk.bmp");
  const QString MagickOutput = Dir.filePath(QStringLiteral("magick.bmp"));
  const QByteArray OutputPicture =
      EncodeBitmapFile(QImage(ScreenWidth, ScreenHeight, QImage::Format_BGR888), 24);
  const double OutputMb = static_cast<double>(OutputPicture.size()) / 1e6;

  std::printf("%d x %d, output picture %.1f MB, median of %d runs after one warm-up\n",
              ScreenWidth, ScreenHeight, OutputMb, Runs);
  std::printf("%-30s %9s %11s %8s %13s %8s %15s %9s\n", "case", "compose", "ImageMagick",
              "IM/ours", "decode+write", "ours/dw", "added peak", "kept");
  for (const TCase& Case : Cases) {
    Desktop.Values.insert(QStringLiteral("Wallpaper"), Case.Source);
    Desktop.Values.insert(QStringLiteral("WallpaperStyle"), QString::fromLatin1(Case.Style));
    Desktop.Values.insert(QStringLiteral("TileWallpaper"), QString::fromLatin1(Case.Tile));
    ComposeDesktop();  // warm-up: plug-ins, fonts, page cache
    const double Compose = MedianMs(ComposeDesktop, Runs);

    const QStringList Magick = MagickArguments(Case, Panel, MagickOutput);
    const double ImageMagick = MedianMs([&] { RunMagick(Magick); }, 3);

    const auto DecodeAndWrite = [&] {
      const QImage Decoded = QImageReader(Case.Source).read();
      ReplaceFile(Output, OutputPicture);
    };
    DecodeAndWrite();
    const double Baseline = MedianMs(DecodeAndWrite, Runs);

    const TMemory Memory = MeasureComposition();
    std::printf("%-30s %6.1f ms %8.1f ms %7.1fx %10.1f ms %7.2fx %5.1f MB (%3.1fx) %+6.1f MB\n",
                Case.Name, Compose, ImageMagick, ImageMagick / Compose, Baseline,
                Compose / Baseline, Memory.AddedMb, Memory.AddedMb / OutputMb, Memory.KeptMb);
  }
  std::printf("targets: IM/ours >= 4x; ours/dw <= 2x for (a), <= 1.5x for (b) and (c); "
              "added peak <= 3x the output picture; kept after malloc_trim about 0\n");

  // The panel is drawn down to the screen's edge only: the list's length below it is free.
  Desktop.Values.insert(QStringLiteral("Wallpaper"), Cases[0].Source);
  Desktop.Values.insert(QStringLiteral("WallpaperStyle"), QString::fromLatin1(Cases[0].Style));
  Desktop.Values.insert(QStringLiteral("TileWallpaper"), QString::fromLatin1(Cases[0].Tile));
  double ListTimes[2] = {};
  const int ListCounts[2] = {10, 200000};
  for (int I = 0; I < 2; ++I) {
    SetUpList(ListCounts[I]);
    ComposeDesktop();
    ListTimes[I] = MedianMs(ComposeDesktop, Runs);
  }
  std::printf("%s with %d items %.1f ms, with %d items %.1f ms: %.2fx (target <= 1.2x)\n",
              Cases[0].Name, ListCounts[0], ListTimes[0], ListCounts[1], ListTimes[1],
              ListTimes[1] / ListTimes[0]);
  ToDoList->ClearItems();
  return 0;
}
