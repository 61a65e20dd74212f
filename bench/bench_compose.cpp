// Times ComposeDesktop at 3840 x 2160 beside ImageMagick doing the same work in one command and
// beside decoding the source plus writing the output picture alone: warm, and the first
// composition of a fresh process. Reports the memory one composition adds at its peak and what
// it keeps, as the program runs (no trimming by the bench). Then the same with the real bare-X11
// install on a private Xvfb, from the list's save to the new root picture.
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

#include "common/BitmapFile.h"
#include "common/DesktopPicture.h"
#include "common/Globals.h"
#include "common/ListRenderer.h"
#include "e2e/E2eHarness.h"
#include "platform/X11Desktop.h"
#include "support/WindowsValuesDesktop.h"

namespace {

constexpr int ScreenWidth = 3840;
constexpr int ScreenHeight = 2160;
constexpr int Runs = 9;
constexpr int FreshRuns = 3;
// Set in a child started to time its first composition: the case's number, or "x11".
const char* const FirstCaseVariable = "BENCH_COMPOSE_FIRST";

struct TCase {
  const char* Name;
  QString Source;
  const char* Style;          // "WallpaperStyle"
  const char* Tile;           // "TileWallpaper"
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
         QStringList{Panel,
                     QStringLiteral("-geometry"),
                     QStringLiteral("+%1+%2").arg(Left).arg(Top),
                     QStringLiteral("-compose"),
                     QStringLiteral("dissolve"),
                     QStringLiteral("-define"),
                     QStringLiteral("compose:args=%1").arg(Settings->Transparency()),
                     QStringLiteral("-composite"),
                     QStringLiteral("-alpha"),
                     QStringLiteral("off"),
                     QStringLiteral("-type"),
                     QStringLiteral("TrueColor"),
                     QStringLiteral("BMP3:") + Output};
}

struct TMemory {
  double AddedMb;  // peak resident size during one composition, above the size before it
  double KeptMb;   // resident size after it, above the size before it: what the program keeps
};

TMemory MeasureComposition() {
  const long Before = StatusKb("VmRSS");
  ResetPeak();
  ComposeDesktop();
  const long Peak = StatusKb("VmHWM");
  const long After = StatusKb("VmRSS");
  return {static_cast<double>(Peak - Before) * 1024 / 1e6,
          static_cast<double>(After - Before) * 1024 / 1e6};
}

void SetUpProgram(const QString& Folder) {
  UserDir = Folder + QLatin1Char('/');
  LastDay = 45000;
  Settings = std::make_unique<TSettings>(UserDir + QStringLiteral("pref.cfg"));
  ToDoList = std::make_unique<TToDoList>(UserDir + QStringLiteral("list.cfg"));
  SetUpList();
}

void SelectCase(TWindowsValuesDesktop& Desktop, const TCase& Case) {
  Desktop.Values.insert(QStringLiteral("Wallpaper"), Case.Source);
  Desktop.Values.insert(QStringLiteral("WallpaperStyle"), QString::fromLatin1(Case.Style));
  Desktop.Values.insert(QStringLiteral("TileWallpaper"), QString::fromLatin1(Case.Tile));
}

// The wallpaper pictures every process of the bench composes from, made once by the first.
struct TSources {
  explicit TSources(const QString& Folder)
      : Jpeg(Folder + QStringLiteral("/photo.jpg")),
        Bmp(Folder + QStringLiteral("/picture.bmp")),
        Png(Folder + QStringLiteral("/tile.png")) {}
  void Make() const {
    SamplePicture(2560, 1440).save(Jpeg, "JPEG", 90);
    SamplePicture(1920, 1080).save(Bmp, "BMP");
    SamplePicture(256, 256).save(Png, "PNG");
  }
  QString Jpeg, Bmp, Png;
};

std::vector<TCase> Cases(const TSources& Sources) {
  const QString Size = QStringLiteral("%1x%2").arg(ScreenWidth).arg(ScreenHeight);
  return {
      {"(a) 2560x1440 JPEG stretched",
       Sources.Jpeg,
       "2",
       "0",
       {Sources.Jpeg, QStringLiteral("-resize"), Size + QLatin1Char('!')}},
      {"(b) 1920x1080 BMP centred",
       Sources.Bmp,
       "0",
       "0",
       {QStringLiteral("-size"), Size, QStringLiteral("xc:#008080"), Sources.Bmp,
        QStringLiteral("-gravity"), QStringLiteral("center"), QStringLiteral("-composite"),
        QStringLiteral("-gravity"), QStringLiteral("northwest")}},
      {"(c) 256x256 PNG tiled",
       Sources.Png,
       "0",
       "1",
       {QStringLiteral("-size"), Size, QStringLiteral("tile:") + Sources.Png}},
  };
}

double ElapsedMs(const std::function<void()>& Work) {
  QElapsedTimer Timer;
  Timer.start();
  Work();
  return static_cast<double>(Timer.nsecsElapsed()) / 1e6;
}

// In a child of the bench: the first composition this process makes, in milliseconds, on stdout.
int TimeFirstComposition(const QString& Folder, const QByteArray& Which) {
  SetUpProgram(Folder);
  if (Which == "x11") {
    SetDesktopBackend(std::make_unique<TX11Desktop>());
  } else {
    auto Backend = std::make_unique<TWindowsValuesDesktop>();
    SelectCase(*Backend, Cases(TSources(Folder))[Which.toUInt()]);
    SetDesktopBackend(std::move(Backend));
  }
  const double Ms = ElapsedMs([] {
    ToDoList->Save();
    ComposeDesktop();
  });
  std::printf("%.3f\n", Ms);
  ToDoList->ClearItems();
  return 0;
}

// The median of FreshRuns first compositions, each in a new process with the given environment.
double FirstCompositionMs(const QString& Folder, const QString& Which,
                          QProcessEnvironment Environment) {
  Environment.insert(QString::fromLatin1(FirstCaseVariable), Which);
  std::vector<double> Times;
  for (int I = 0; I < FreshRuns; ++I) {
    QProcess Child;
    Child.setProcessEnvironment(Environment);
    Child.start(QCoreApplication::applicationFilePath(), {Folder});
    if (!Child.waitForFinished(120000) || Child.exitCode() != 0)
      qFatal("the fresh process failed: %s", Child.readAllStandardError().constData());
    Times.push_back(Child.readAllStandardOutput().trimmed().toDouble());
  }
  std::sort(Times.begin(), Times.end());
  return Times[Times.size() / 2];
}

// What a user waits for on a bare X11 desktop: from the list's save (the Manage window closing)
// to the new picture on the root window of a private Xvfb, the user's JPEG named in ~/.fehbg.
void TimeX11Install(const QString& Folder, const TCase& Case, double ImageMagickMs) {
  TE2eHarness X;
  QString Error;
  if (!X.StartX(QSize(ScreenWidth, ScreenHeight), Error)) {
    std::printf("bare X11 install: skipped, %s\n", qPrintable(Error));
    return;
  }
  X.UseInThisProcess();
  QFile FehBg(TX11Desktop::FehBgPath());
  if (!FehBg.open(QIODevice::WriteOnly))
    return;
  FehBg.write("#!/bin/sh\nfeh --no-fehbg --bg-scale '" + Case.Source.toUtf8() + "' \n");
  FehBg.close();
  const QProcessEnvironment Fresh = X.Environment();
  const double First = FirstCompositionMs(Folder, QStringLiteral("x11"), Fresh);
  SetDesktopBackend(std::make_unique<TX11Desktop>());
  const auto SaveAndCompose = [] {
    ToDoList->Save();
    ComposeDesktop();
  };
  SaveAndCompose();
  const double Warm = MedianMs(SaveAndCompose, Runs);
  const TMemory Memory = MeasureComposition();
  std::printf(
      "bare X11 install on Xvfb, %s: list saved to root picture %.1f ms (target <= 100), "
      "first in a fresh process %.1f ms; ImageMagick composing alone %.1f ms (%.1fx, "
      "%.1fx); added peak %.1f MB, kept %+.1f MB\n",
      Case.Name, Warm, First, ImageMagickMs, ImageMagickMs / Warm, ImageMagickMs / First,
      Memory.AddedMb, Memory.KeptMb);
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir Dir;
  if (!UseOffscreenScreen(Dir))
    return 1;
  QGuiApplication App(argc, argv);
  if (qEnvironmentVariableIsSet(FirstCaseVariable) && argc == 2)
    return TimeFirstComposition(QString::fromLocal8Bit(argv[1]), qgetenv(FirstCaseVariable));

  SetUpProgram(Dir.path());
  auto Backend = std::make_unique<TWindowsValuesDesktop>();
  TWindowsValuesDesktop& Desktop = *Backend;
  SetDesktopBackend(std::move(Backend));

  const TSources Sources(Dir.path());
  Sources.Make();
  const QString Panel = Dir.filePath(QStringLiteral("panel.png"));
  QImage List;
  RenderList(List);
  List.save(Panel, "PNG");
  const std::vector<TCase> AllCases = Cases(Sources);
  // The fresh processes see the offscreen screen this one has.
  const QProcessEnvironment Fresh = QProcessEnvironment::systemEnvironment();

  const QString Output = UserDir + QStringLiteral("tolistbk.bmp");
  const QString MagickOutput = Dir.filePath(QStringLiteral("magick.bmp"));
  const QByteArray OutputPicture =
      EncodeBitmapFile(QImage(ScreenWidth, ScreenHeight, QImage::Format_BGR888), 24);
  const double OutputMb = static_cast<double>(OutputPicture.size()) / 1e6;

  std::printf(
      "%d x %d, output picture %.1f MB, median of %d runs after one warm-up; first: "
      "median of %d fresh processes, list saved and composed\n",
      ScreenWidth, ScreenHeight, OutputMb, Runs, FreshRuns);
  std::printf("%-30s %9s %9s %11s %8s %8s %13s %8s %15s %9s\n", "case", "compose", "first",
              "ImageMagick", "IM/ours", "IM/first", "decode+write", "ours/dw", "added peak",
              "kept");
  double MagickStretched = 0;
  for (std::size_t Index = 0; Index < AllCases.size(); ++Index) {
    const TCase& Case = AllCases[Index];
    const double First = FirstCompositionMs(Dir.path(), QString::number(Index), Fresh);
    SelectCase(Desktop, Case);
    ComposeDesktop();  // warm-up: plug-ins, fonts, page cache
    const double Compose = MedianMs(ComposeDesktop, Runs);

    const QStringList Magick = MagickArguments(Case, Panel, MagickOutput);
    const double ImageMagick = MedianMs([&] { RunMagick(Magick); }, 3);
    if (Index == 0)
      MagickStretched = ImageMagick;

    const auto DecodeAndWrite = [&] {
      const QImage Decoded = QImageReader(Case.Source).read();
      ReplaceFile(Output, OutputPicture);
    };
    DecodeAndWrite();
    const double Baseline = MedianMs(DecodeAndWrite, Runs);

    const TMemory Memory = MeasureComposition();
    std::printf(
        "%-30s %6.1f ms %6.1f ms %8.1f ms %7.1fx %7.1fx %10.1f ms %7.2fx %5.1f MB (%3.1fx) "
        "%+6.1f MB\n",
        Case.Name, Compose, First, ImageMagick, ImageMagick / Compose, ImageMagick / First,
        Baseline, Compose / Baseline, Memory.AddedMb, Memory.AddedMb / OutputMb, Memory.KeptMb);
  }
  std::printf(
      "targets: IM/ours >= 4x, IM/first >= 2.5x; ours/dw <= 2x for (a), <= 1.5x for (b) "
      "and (c); added peak <= 3x the output picture; kept about 0\n");

  // The panel is drawn down to the screen's edge only: the list's length below it is free.
  SelectCase(Desktop, AllCases[0]);
  double ListTimes[2] = {};
  const int ListCounts[2] = {10, 200000};
  for (int I = 0; I < 2; ++I) {
    SetUpList(ListCounts[I]);
    ComposeDesktop();
    ListTimes[I] = MedianMs(ComposeDesktop, Runs);
  }
  std::printf("%s with %d items %.1f ms, with %d items %.1f ms: %.2fx (target <= 1.2x)\n",
              AllCases[0].Name, ListCounts[0], ListTimes[0], ListCounts[1], ListTimes[1],
              ListTimes[1] / ListTimes[0]);
  SetUpList();
  TimeX11Install(Dir.path(), AllCases[0], MagickStretched);
  ToDoList->ClearItems();
  return 0;
}
