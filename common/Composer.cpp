#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QScreen>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "common/BitmapFile.h"
#include "common/Composer.h"
#include "common/DesktopPicture.h"
#include "common/FontsAndColors.h"
#include "common/Globals.h"
#include "common/ListRenderer.h"
#include "common/Metrics.h"
#include "model/FileReading.h"
#include "platform/DesktopBackend.h"
#include "platform/FreeMemory.h"

namespace {

// Wallpapers beyond this decoded size count as no picture rather than exhausting memory: four
// times a 16-bit 63-megapixel picture, a thousandth of what a decompression bomb unpacks to.
constexpr int MaxPictureMegabytes = 1024;
constexpr qint64 MaxPictureBytes = qint64(MaxPictureMegabytes) * 1024 * 1024;

// Letter case aside, one file has other spellings (a doubled '/', a folder reached through a
// link); taking our own output for the user's picture would draw every list over the last one.
bool IsOwnPicture(const QString& Path, const QString& Own) {
  if (QDir::cleanPath(Path).compare(QDir::cleanPath(Own), Qt::CaseInsensitive) == 0)
    return true;
  const QString Canonical = QFileInfo(Path).canonicalFilePath();
  return !Canonical.isEmpty() && Canonical == QFileInfo(Own).canonicalFilePath();
}

// On disk at once, not only as the program ends: the desktop names our picture from now on, and
// a program that ended any other way would no longer know the user's. A change another program
// made to the file is left for the reload to take first, and a failure for the save at the end
// to report.
void KeepRemembered() {
  if (Settings->FileChangedOnDisk())
    return;
  try {
    Settings->Save();
  } catch (const std::exception&) {
  }
}

void Remember(bool Active, const QString& Path) {
  if (Path == (Active ? Settings->ActiveBk() : Settings->WindowsBk()))
    return;
  if (Active)
    Settings->SetActiveBk(Path);
  else
    Settings->SetWindowsBk(Path);
  KeepRemembered();
}

// Our copy of the pixels a setter left on the whole desktop, which no file names.
QString DesktopCopyPath() { return UserDir + QStringLiteral("userbk.png"); }

// Kept in the data folder: once our picture is installed, the desktop shows the user's no more.
QString SaveCopy(const QImage& Picture) {
  QByteArray Data;
  QBuffer Buffer(&Data);
  Buffer.open(QIODevice::WriteOnly);
  if (!Picture.save(&Buffer, "PNG"))
    throw std::runtime_error("Not enough memory to keep a copy of the desktop's wallpaper.");
  const QString Path = DesktopCopyPath();
  ReplaceFile(Path, Data);
  return Path;
}

// The user's wallpaper that a composed picture keeps, where it holds one that can stand for it.
std::optional<TUsersWallpaper> RecordedIn(const QString& Composed, const QString& Own) {
  const std::optional<TUsersWallpaper> Recorded = RecordedUsersWallpaper(Composed);
  if (!Recorded || IsOwnPicture(Recorded->Path, Own) || IsComposedBitmapFile(Recorded->Path))
    return std::nullopt;
  return Recorded;
}

bool IsComposedPicture(const QString& Path, const QString& Own) {
  return IsOwnPicture(Path, Own) || IsComposedBitmapFile(Path);
}

// The user's picture that a file the desktop names stands for: the file itself, or what the
// composed picture there keeps.
std::optional<TUsersWallpaper> UsersPictureAt(const QString& Path, const QString& Own) {
  if (!IsComposedPicture(Path, Own))
    return TUsersWallpaper{Path};
  return RecordedIn(Path, Own);
}

// A kept wallpaper's picture for the dark style: the one picture where it kept no other.
QString DarkPictureOf(const TUsersWallpaper& Users) {
  return Users.DarkPath.isEmpty() ? Users.Path : Users.DarkPath;
}

// Both styles' pictures of a desktop that keeps one for each; the one found stands for both
// where the other's is not known.
std::optional<TUsersWallpaper> UsersPicturePair(const TWallpaper& Wallpaper, const QString& Own) {
  const QString& Light = Wallpaper.DarkStyle ? Wallpaper.OtherStylePath : Wallpaper.Path;
  const QString& Dark = Wallpaper.DarkStyle ? Wallpaper.Path : Wallpaper.OtherStylePath;
  const std::optional<TUsersWallpaper> LightFound = UsersPictureAt(Light, Own);
  const std::optional<TUsersWallpaper> DarkFound = UsersPictureAt(Dark, Own);
  if (!LightFound && !DarkFound)
    return std::nullopt;
  TUsersWallpaper Users = LightFound ? *LightFound : *DarkFound;
  Users.Path = LightFound ? LightFound->Path : DarkPictureOf(*DarkFound);
  Users.DarkPath = DarkFound ? DarkPictureOf(*DarkFound) : DarkPictureOf(*LightFound);
  if (Users.DarkPath == Users.Path)
    Users.DarkPath.clear();
  return Users;
}

bool HasStylePair(const TWallpaper& Wallpaper) {
  return Wallpaper.DarkStyle || !Wallpaper.OtherStylePath.isEmpty();
}

// The user's wallpaper for this composition; none where it is not known, as a remembered
// nothing is not. The desktop's composed picture, ours or another copy's, keeps the user's;
// where that cannot tell, the remembered one stands in, as where the desktop cannot be asked.
// The remembered one is the light style's where the desktop keeps both.
std::optional<TUsersWallpaper> UsersWallpaper(const TWallpaper& Wallpaper, bool Active,
                                              const QString& Own) {
  std::optional<TUsersWallpaper> Found;
  if (Wallpaper.Origin == TWallpaperOrigin::Copied)
    Found = TUsersWallpaper{SaveCopy(Wallpaper.Picture), true};
  else if (Wallpaper.Origin == TWallpaperOrigin::Named && HasStylePair(Wallpaper))
    Found = UsersPicturePair(Wallpaper, Own);
  else if (Wallpaper.Origin == TWallpaperOrigin::Named)
    Found = UsersPictureAt(Wallpaper.Path, Own);
  if (Found) {
    Remember(Active, Found->Path);
    return Found;
  }
  const QString Remembered = Active ? Settings->ActiveBk() : Settings->WindowsBk();
  // Remembered by an older copy that took another copy's output for the user's picture.
  if (IsComposedBitmapFile(Remembered))
    return RecordedIn(Remembered, Own);
  if (Remembered.isEmpty())
    return std::nullopt;
  return TUsersWallpaper{Remembered, Remembered == DesktopCopyPath()};
}

// Whether the desktop shows a picture of the user's, not one composed by any copy of ours.
bool ShowsUsersOwn(const TWallpaper& Wallpaper, const QString& Own) {
  return Wallpaper.Origin == TWallpaperOrigin::Named && !IsComposedPicture(Wallpaper.Path, Own) &&
         (Wallpaper.OtherStylePath.isEmpty() || !IsComposedPicture(Wallpaper.OtherStylePath, Own));
}

// The mode is the user's as the desktop has it, unless the desktop holds one installed in its
// stead: then the one our picture kept stands, and is kept again.
void TakeUsersStyle(TWallpaper& Wallpaper, std::optional<TUsersWallpaper>& Users) {
  if (!Users)
    return;
  if (Wallpaper.StyleInstalledByUs && Users->Style)
    Wallpaper.Style = *Users->Style;
  Users->Style = Wallpaper.Style;
}

// How a style scales the picture to the screen; none for those that copy it 1:1.
std::optional<Qt::AspectRatioMode> ScalingOf(quint8 Style) {
  switch (Style) {
    case wsStretch:
      return Qt::IgnoreAspectRatio;
    case wsFit:
      return Qt::KeepAspectRatio;
    case wsFill:
    case wsSpan:
      return Qt::KeepAspectRatioByExpanding;
    default:
      return std::nullopt;
  }
}

// Copies Source 1:1 with its top-left corner at (Left, Top), cut at every edge of Target.
// Source shares Target's pixel format, or is RGB32 on a BGR888 Target: its rows are packed then.
void CopyPicture(const QImage& Source, QImage& Target, int Left, int Top) {
  const bool Pack =
      Source.format() == QImage::Format_RGB32 && Target.format() == QImage::Format_BGR888;
  const int SourceBytes = Source.depth() / 8;
  const int TargetBytes = Target.depth() / 8;
  const int FromX = qMax(0, -Left);
  const int ToX = qMin(Source.width(), Target.width() - Left);
  const int FromY = qMax(0, -Top);
  const int ToY = qMin(Source.height(), Target.height() - Top);
  if (FromX >= ToX)
    return;
  const int Count = ToX - FromX;
  for (int Y = FromY; Y < ToY; ++Y) {
    const uchar* From = Source.constScanLine(Y) + static_cast<qsizetype>(FromX) * SourceBytes;
    uchar* To = Target.scanLine(Top + Y) + static_cast<qsizetype>(Left + FromX) * TargetBytes;
    if (Pack)
      PackRow32To24(From, To, Count);
    else
      std::memcpy(To, From, static_cast<size_t>(Count) * TargetBytes);
  }
}

// Source in a format that CopyPicture copies onto Target: as it is where it can, which spares a
// converted copy of the whole picture.
QImage CopyableOnto(const QImage& Source, const QImage& Target) {
  if (Source.format() == Target.format() ||
      (Source.format() == QImage::Format_RGB32 && Target.format() == QImage::Format_BGR888))
    return Source;
  return Source.convertToFormat(Target.format());
}

void CopyCentred(const QImage& Source, QImage& Target) {
  CopyPicture(CopyableOnto(Source, Target), Target, (Target.width() - Source.width()) / 2,
              (Target.height() - Source.height()) / 2);
}

void CenterOn(const QImage& Source, QImage& Target, const QColor& Background) {
  Target.fill(Background);
  CopyCentred(Source, Target);
}

void TileOn(const QImage& Source, QImage& Target, const QColor& Background) {
  if (Source.isNull()) {
    Target.fill(Background);
    return;
  }
  const QImage Tile = CopyableOnto(Source, Target);
  for (int X = 0; X < Target.width(); X += Tile.width())
    CopyPicture(Tile, Target, X, 0);
  // Every later row repeats the row one tile height above it: whole rows, written in order.
  const auto RowBytes = static_cast<size_t>(Target.bytesPerLine());
  for (int Y = Tile.height(); Y < Target.height(); ++Y)
    std::memcpy(Target.scanLine(Y), Target.constScanLine(Y - Tile.height()), RowBytes);
}

QImage ScaledToScreen(const QImage& Source, const QImage& Target, Qt::AspectRatioMode Mode) {
  return Source.scaled(Target.size(), Mode, Qt::SmoothTransformation);
}

void FitPicture(const QImage& Source, QImage& Target, const QColor& Background) {
  Target.fill(Background);
  CopyCentred(ScaledToScreen(Source, Target, Qt::KeepAspectRatio), Target);
}

void FillPicture(const QImage& Source, QImage& Target) {
  CopyCentred(ScaledToScreen(Source, Target, Qt::KeepAspectRatioByExpanding), Target);
}

void DrawWallpaper(const QImage& Source, QImage& Screen, quint8 Style, const QColor& Background) {
  switch (Style) {
    case wsCenter:
      CenterOn(Source, Screen, Background);
      break;
    case wsTile:
      TileOn(Source, Screen, Background);
      break;
    case wsStretch:
      StretchPicture(Source, Screen);
      break;
    case wsFit:
      FitPicture(Source, Screen, Background);
      break;
    case wsFill:
    case wsSpan:  // one screen: the span is the screen
      FillPicture(Source, Screen);
      break;
    default:  // an unknown style draws nothing: the new bitmap's white stays
      Screen.fill(Qt::white);
      break;
  }
}

// Whether the wallpaper is drawn once over the whole picture rather than on each monitor: a tile
// runs from the root's corner as feh tiles it, a span covers all monitors, and our copy of a whole
// desktop's pixels already holds every monitor.
bool CoversTheWholePicture(const TMonitorArea& Area, quint8 Style, bool WholeDesktop) {
  return WholeDesktop || Style == wsTile || Style == wsSpan ||
         (Area.Monitors.size() == 1 && Area.Monitors.first() == QRect(QPoint(0, 0), Area.Picture));
}

// The size a picture is needed at: the whole picture, or room for the largest of each monitor's
// width and height, which any scaling mode fills at least as far as each monitor.
QSize NeededSize(const TMonitorArea& Area, bool Whole) {
  if (Whole)
    return Area.Picture;
  QSize Size;
  for (const QRect& Monitor : Area.Monitors)
    Size = Size.expandedTo(Monitor.size());
  return Size;
}

// The user's wallpaper drawn in its style on each monitor's part of Picture, as feh draws it on
// each head; the desktop colour shows between monitors of different sizes.
void DrawOnEachMonitor(const QImage& Source, QImage& Picture, const TMonitorArea& Area,
                       quint8 Style, const QColor& Background) {
  Picture.fill(Background);
  for (const QRect& Monitor : Area.Monitors) {
    QImage Part(Monitor.size(), Picture.format());
    DrawWallpaper(Source, Part, Style, Background);
    if (Part.isNull())
      throw std::runtime_error("Not enough memory to compose the desktop picture.");
    CopyPicture(CopyableOnto(Part, Picture), Picture, Monitor.x(), Monitor.y());
  }
}

// Where a panel of Size goes on Monitor: by X and Y, moved left or up as far as it must to stay
// whole (and right or down from a negative fraction); X and Y themselves stay as the user set
// them. A panel larger than the monitor starts at its corner.
QPoint PanelPlace(const QRect& Monitor, const QSize& Size, const TPanelPlacement& Placement) {
  const auto Along = [](int Length, double Fraction, int PanelLength) {
    return qBound(0, RoundHalfEven(Length * Fraction), qMax(0, Length - PanelLength));
  };
  return Monitor.topLeft() + QPoint(Along(Monitor.width(), Placement.X, Size.width()),
                                    Along(Monitor.height(), Placement.Y, Size.height()));
}

TPanelPlacement CurrentPlacement() {
  return {Settings->X(), Settings->Y(),
          qBound(0, RoundHalfEven(Settings->Transparency() * 255.0 / 100.0), 255)};
}

QColor DesktopColor() { return ResolveColor(DesktopBackend().BackgroundColor()); }

// The format of the screen picture: 24 bits per pixel, or 32 when the source is a 32-bit bitmap.
QImage::Format ScreenFormat(int BitCount) {
  return BitCount == 32 ? QImage::Format_RGB32 : QImage::Format_BGR888;
}

// Both screen formats hold blue, green, red in their first three bytes (RGB32 on little-endian
// machines); the list is red, green, blue.
void BlendRow(const uchar* List, uchar* Target, int Count, int TargetStep, int Alpha) {
  for (int I = 0; I < Count; ++I, List += 3, Target += TargetStep) {
    Target[0] = static_cast<uchar>(BlendChannel(List[2], Target[0], Alpha));
    Target[1] = static_cast<uchar>(BlendChannel(List[1], Target[1], Alpha));
    Target[2] = static_cast<uchar>(BlendChannel(List[0], Target[2], Alpha));
  }
}

// Blends the panel into Target at its place on Monitor, cut at the monitor's edges where it is
// larger: the panel never spills onto another monitor nor into a gap.
void BlendPanel(const QImage& List, const QRect& Monitor, QImage& Target,
                const TPanelPlacement& Placement) {
  if (Target.format() != QImage::Format_BGR888 && Target.format() != QImage::Format_RGB32)
    Target.convertTo(QImage::Format_RGB32);
  const QImage Panel = List.convertToFormat(QImage::Format_RGB888);
  const QPoint Place = PanelPlace(Monitor, Panel.size(), Placement);
  const QRect Area = QRect(Place, Panel.size()).intersected(Monitor).intersected(Target.rect());
  if (Area.isEmpty())
    return;
  const int Alpha = Placement.Alpha;
  const int Step = Target.depth() / 8;
  for (int Y = Area.top(); Y <= Area.bottom(); ++Y)
    BlendRow(
        Panel.constScanLine(Y - Place.y()) + static_cast<qsizetype>(Area.left() - Place.x()) * 3,
        Target.scanLine(Y) + static_cast<qsizetype>(Area.left()) * Step, Area.width(), Step, Alpha);
}

// Beside pref.cfg: a give-back by a process that has ended (restore-wallpaper with no instance
// running) holds for the next start too, until ours is installed again.
QString GivenBackMarkPath() { return UserDir + QStringLiteral("givenback.flag"); }

void MarkGivenBack(bool GivenBack) {
  DesktopBackend().SetGivenBack(GivenBack);
  if (!GivenBack) {
    QFile::remove(GivenBackMarkPath());
    return;
  }
  try {
    ReplaceFile(GivenBackMarkPath(), {});
  } catch (const std::exception&) {
    // The desktop has the user's picture back all the same; only a later start will not know.
  }
}

// Given back by this process, or by one before it while the desktop still shows the user's own.
bool StaysGivenBack(const TWallpaper& Wallpaper, const QString& Own) {
  if (!DesktopBackend().IsGivenBack() &&
      (!QFileInfo::exists(GivenBackMarkPath()) || !ShowsUsersOwn(Wallpaper, Own)))
    return false;
  DesktopBackend().SetGivenBack(true);
  return true;
}

// Whichever way a composition ends, the screen-sized pictures it freed go back to the system.
struct TGiveBackMemory {
  TGiveBackMemory() = default;
  TGiveBackMemory(const TGiveBackMemory&) = delete;
  TGiveBackMemory& operator=(const TGiveBackMemory&) = delete;
  ~TGiveBackMemory() { ReleaseFreeMemory(); }
};

}  // namespace

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the screen formats assume little-endian RGB32");

bool IsActiveDesktopOn() { return DesktopBackend().IsActiveDesktopOn(); }

TWallpaper ReadWallpaper(bool ActiveDesktop) {
  return DesktopBackend().ReadWallpaper(ActiveDesktop);
}

bool LoadPicture(const QString& Path, QImage& Bitmap, const QSize& Screen,
                 Qt::AspectRatioMode Mode) {
  QFile File(Path);
  if (Path.isEmpty() || !OpenRegularFile(File))
    return false;
  QImageReader Reader(&File);
  // A format that cannot tell its size first is held by the reader's own limit, set to ours.
  Reader.setAllocationLimit(MaxPictureMegabytes);
  const QSize Size = Reader.size();
  if (Size.isValid() && static_cast<qint64>(Size.width()) * Size.height() * 4 > MaxPictureBytes)
    return false;
  const QSize Fitted = Size.scaled(Screen, Mode);
  if (Screen.isValid() && Fitted.width() < Size.width() && Fitted.height() < Size.height() &&
      Reader.supportsOption(QImageIOHandler::ScaledSize))
    Reader.setScaledSize(Fitted);
  // Decoded into pixels of our own, in huge pages: a reader that can fills the picture it is given
  // when it has the size and format it reads.
  const QSize Decoded = Reader.scaledSize().isValid() ? Reader.scaledSize() : Size;
  QImage Picture;
  if (Decoded.isValid() && Reader.imageFormat() != QImage::Format_Invalid)
    Picture = NewLargeImage(Decoded, Reader.imageFormat());
  if (!Reader.read(&Picture) || Picture.isNull())
    return false;
  Bitmap = std::move(Picture);
  return true;
}

void FillDesktopColor(QImage& Bitmap) { Bitmap.fill(DesktopColor()); }

void CenterPicture(const QImage& Source, QImage& Target) {
  CenterOn(Source, Target, DesktopColor());
}

void TilePicture(const QImage& Source, QImage& Target) { TileOn(Source, Target, DesktopColor()); }

void StretchPicture(const QImage& Source, QImage& Target) {
  // Qt's smooth scaling averages every source pixel a target pixel covers (weighted by the
  // covered fraction) when it shrinks, as halftone stretching does; it interpolates when it grows.
  // Qt scales in RGB32, which holds blue, green, red first as the 24-bit screen format does:
  // keeping it spares a conversion of the whole screen, and the bitmap writer packs it.
  Target =
      ScaledToScreen(Source, Target, Qt::IgnoreAspectRatio).convertToFormat(QImage::Format_RGB32);
}

int BlendChannel(int ListValue, int BackgroundValue, int Alpha) {
  return (ListValue * Alpha + BackgroundValue * (255 - Alpha)) / 256;
}

void BlendList(const QImage& List, QImage& Target) {
  BlendPanel(List, Target.rect(), Target, CurrentPlacement());
}

void InstallWallpaper(const QString& Path, const QImage& Picture, const QString& UsersPicture,
                      bool ActiveDesktop) {
  DesktopBackend().InstallComposedWallpaper(Path, Picture, UsersPicture, ActiveDesktop);
  MarkGivenBack(false);
}

namespace {

struct TDrawnDesktop {
  QImage Screen;
  int BitCount = 24;
};

// The desktop's picture: the user's picture drawn in the wallpaper's style over the monitors,
// and the panel on the primary one where the plan holds one.
TDrawnDesktop DrawDesktop(const TCompositionPlan& Plan) {
  TDrawnDesktop Drawn;
  const quint8 Style = Plan.Wallpaper.Style;
  // The source is freed when this is left, by an error too, and before installing.
  QImage Source;
  const bool Whole =
      CoversTheWholePicture(Plan.Area, Style, Plan.Users && Plan.Users->WholeDesktop);
  const QSize Needed = NeededSize(Plan.Area, Whole);
  const auto Scaling = ScalingOf(Style);
  const QString& Path = Plan.UsersPicture;
  const bool Loaded =
      Scaling ? LoadPicture(Path, Source, Needed, *Scaling) : LoadPicture(Path, Source);
  Drawn.BitCount = Loaded && BitmapFileBitCount(Path) == 32 ? 32 : 24;
  QImage& Screen = Drawn.Screen;
  Screen = NewLargeImage(Plan.Area.Picture, ScreenFormat(Drawn.BitCount));
  if (!Loaded)
    Screen.fill(Plan.Background);
  else if (Whole)
    DrawWallpaper(Source, Screen, Style, Plan.Background);
  else
    DrawOnEachMonitor(Source, Screen, Plan.Area, Style, Plan.Background);
  Source = QImage();
  // A failed allocation anywhere above leaves a null picture.
  if (Screen.isNull())
    throw std::runtime_error("Not enough memory to compose the desktop picture.");
  if (!Plan.List.isNull())
    BlendPanel(Plan.List, Plan.Area.Primary, Screen, Plan.Placement);
  return Drawn;
}

QString OwnPicturePath() { return UserDir + QStringLiteral("tolistbk.bmp"); }

// The picture of the user's for the style the desktop shows.
QString PictureShown(const TWallpaper& Wallpaper, const std::optional<TUsersWallpaper>& Users) {
  if (!Users)
    return {};
  return Wallpaper.DarkStyle ? DarkPictureOf(*Users) : Users->Path;
}

// Everything the drawing reads, taken now; the panel is drawn already, no larger than the
// primary monitor however long the list.
TCompositionPlan PlanFor(const TWallpaper& Wallpaper, const std::optional<TUsersWallpaper>& Users,
                         bool Active, bool WithList) {
  TCompositionPlan Plan{Wallpaper, Users, PictureShown(Wallpaper, Users), OwnPicturePath(), Active};
  Plan.Area = ScreenMonitors(DesktopBackend().MonitorLayout(Wallpaper.Style));
  Plan.Background = DesktopColor();
  Plan.Placement = CurrentPlacement();
  if (WithList)
    RenderList(Plan.List, Plan.Area.Primary.size(), PanelScale());
  return Plan;
}

}  // namespace

std::optional<TCompositionPlan> PlanComposition() {
  // No data: nothing to show (the program's end has freed it).
  if (!Settings || !ToDoList)
    return std::nullopt;
  // Read now, a desktop still starting would give no wallpaper or refuse ours: it is composed on
  // a later tick, and the remembered wallpaper keeps meanwhile.
  if (DesktopBackend().IsStarting())
    return std::nullopt;
  // The user's own wallpaper was given back: nothing of ours goes up until the list shows again.
  if (!Settings->DisplayList() && DesktopBackend().IsGivenBack())
    return std::nullopt;
  const bool Active = IsActiveDesktopOn();
  const QString Own = OwnPicturePath();
  TWallpaper Wallpaper = ReadWallpaper(Active);
  if (Wallpaper.Origin == TWallpaperOrigin::Foreign) {
    if (Wallpaper.FirstNotice)
      throw std::runtime_error(
          "The desktop's wallpaper could not be read: no file names it, and its picture cannot "
          "be copied. The desktop was left as it is, without the to-do list; choose one picture "
          "file as the wallpaper (on a bare window manager, with feh) to show the list on it.");
    return std::nullopt;
  }
  // The user's own wallpaper was given back before this start: it stays until the list shows.
  if (!Settings->DisplayList() && StaysGivenBack(Wallpaper, Own))
    return std::nullopt;
  std::optional<TUsersWallpaper> Users = UsersWallpaper(Wallpaper, Active, Own);
  TakeUsersStyle(Wallpaper, Users);
  return PlanFor(Wallpaper, Users, Active, Settings->DisplayList());
}

QImage DrawComposition(const TCompositionPlan& Plan) {
  const TGiveBackMemory GiveBackMemory;
  TDrawnDesktop Drawn = DrawDesktop(Plan);
  SaveBitmapFile(Drawn.Screen, Drawn.BitCount, Plan.Own, Plan.Users);
  return std::move(Drawn.Screen);
}

// The picture just saved, still in memory: a desktop that takes pixels needs no file read. The
// monitors without the panel show the user's own.
void InstallComposition(const TCompositionPlan& Plan, const QImage& Picture) {
  InstallWallpaper(Plan.Own, Picture, Plan.UsersPicture, Plan.ActiveDesktop);
}

void InstallCompositionLater(const TCompositionPlan& Plan, const QImage& Picture,
                             TDesktopBackend::TInstallDone Done) {
  DesktopBackend().InstallComposedWallpaperLater(Plan.Own, Picture, Plan.UsersPicture,
                                                 Plan.ActiveDesktop,
                                                 [Done = std::move(Done)](const QString& Failure) {
                                                   if (Failure.isEmpty())
                                                     MarkGivenBack(false);
                                                   Done(Failure);
                                                 });
}

void ComposeDesktop() {
  const TGiveBackMemory GiveBackMemory;
  if (const std::optional<TCompositionPlan> Plan = PlanComposition())
    InstallComposition(*Plan, DrawComposition(*Plan));
}

void RestoreUsersWallpaper() {
  const TGiveBackMemory GiveBackMemory;
  const bool Active = IsActiveDesktopOn();
  const QString Own = OwnPicturePath();
  TWallpaper Wallpaper = ReadWallpaper(Active);
  // Nothing this program could ever have replaced.
  if (Wallpaper.Origin == TWallpaperOrigin::Foreign)
    return;
  // Nothing of ours on screen: the user's own stays, and nothing of ours goes up after it.
  if (ShowsUsersOwn(Wallpaper, Own)) {
    MarkGivenBack(true);
    return;
  }
  std::optional<TUsersWallpaper> Users = UsersWallpaper(Wallpaper, Active, Own);
  TakeUsersStyle(Wallpaper, Users);
  TUsersOwnWallpaper Restored{Users ? Users->Path : QString(), Users ? Users->DarkPath : QString(),
                              Wallpaper.Style};
  Restored.Drawn = DrawDesktop(PlanFor(Wallpaper, Users, Active, false)).Screen;
  DesktopBackend().RestoreWallpaper(Restored);
  MarkGivenBack(true);
}

void RestoreMyWallpaper() {
  // Hidden first: a composition in between finds the user's own picture and leaves it.
  Settings->SetDisplayList(false);
  RestoreUsersWallpaper();
}
