#include "common/Pictures.h"

#include <QIconEngine>
#include <QList>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <algorithm>
#include <array>

namespace {

// One vector drawing of a picture, used from MinSize pixels up. The application icon has drawings
// made for 16, 22, 24 and 32 pixels, where a scaled-down large drawing would blur.
struct TPictureSource {
  int MinSize;
  QString Path;
  QSize DesignSize;
};

QString ResourcePath(QLatin1String Name) { return QLatin1String(":/pictures/") + Name; }

TPictureSource SourceOf(int MinSize, QLatin1String Name) {
  const QString Path = ResourcePath(Name);
  return {MinSize, Path, QSvgRenderer(Path).defaultSize()};
}

QImage RenderSvg(const QString& Path, const QSize& PixelSize) {
  if (PixelSize.isEmpty())
    return {};
  QImage Image(PixelSize, QImage::Format_ARGB32_Premultiplied);
  Image.fill(Qt::transparent);
  QSvgRenderer Renderer(Path);
  if (Renderer.isValid()) {
    QPainter Painter(&Image);
    Renderer.render(&Painter);
  }
  return Image;
}

// The disabled form: every pixel becomes a light grey of its own brightness, alpha kept, so the
// drawing stays recognisable but plainly out of reach.
void GreyOut(QImage& Image) {
  for (int Y = 0; Y < Image.height(); ++Y) {
    auto* Line = reinterpret_cast<QRgb*>(Image.scanLine(Y));
    for (int X = 0; X < Image.width(); ++X) {
      const int Alpha = qAlpha(Line[X]);
      const int Grey = (128 + qGray(qUnpremultiply(Line[X])) / 2) * Alpha / 255;
      Line[X] = qRgba(Grey, Grey, Grey, Alpha);
    }
  }
}

// List views ask for their row pictures at every repaint, so each rendering is kept.
QPixmap RenderedPixmap(const QString& Path, const QSize& PixelSize, bool Greyed) {
  const QString Key = QStringLiteral("tasklume:%1:%2x%3:%4")
                          .arg(Path)
                          .arg(PixelSize.width())
                          .arg(PixelSize.height())
                          .arg(Greyed ? 1 : 0);
  QPixmap Result;
  if (!QPixmapCache::find(Key, &Result)) {
    QImage Image = RenderSvg(Path, PixelSize);
    if (Greyed)
      GreyOut(Image);
    Result = QPixmap::fromImage(std::move(Image));
    QPixmapCache::insert(Key, Result);
  }
  return Result;
}

class TPictureIconEngine : public QIconEngine {
public:
  explicit TPictureIconEngine(QList<TPictureSource> Sources) : m_Sources(std::move(Sources)) {}

  // Like Qt's own engines, the picture keeps its proportions inside the size asked for: a tray
  // slot of 22 x 16 gets a 16 x 16 icon, not a stretched one. A drawing made for a small size is
  // never enlarged (a 20-pixel slot gets the 16-pixel drawing, sharp, rather than it blurred up).
  QSize actualSize(const QSize& Size, QIcon::Mode Mode, QIcon::State State) override {
    Q_UNUSED(Mode);
    Q_UNUSED(State);
    const TPictureSource& Source = SourceFor(Size);
    const bool SizedDrawing = &Source != &m_Sources.back();
    if (SizedDrawing && Size.expandedTo(Source.DesignSize) == Size)
      return Source.DesignSize;
    return Source.DesignSize.scaled(Size, Qt::KeepAspectRatio);
  }

  QPixmap pixmap(const QSize& Size, QIcon::Mode Mode, QIcon::State State) override {
    const QSize Fitted = actualSize(Size, Mode, State);
    return RenderedPixmap(SourceFor(Size).Path, Fitted, Mode == QIcon::Disabled);
  }

  void paint(QPainter* Painter, const QRect& Rect, QIcon::Mode Mode, QIcon::State State) override {
    const qreal Ratio = Painter->device()->devicePixelRatioF();
    QPixmap Result = pixmap(Rect.size() * Ratio, Mode, State);
    Result.setDevicePixelRatio(Ratio);
    QRect Target(QPoint(), Result.deviceIndependentSize().toSize());
    Target.moveCenter(Rect.center());
    Painter->drawPixmap(Target, Result);
  }

  QList<QSize> availableSizes(QIcon::Mode Mode, QIcon::State State) override {
    Q_UNUSED(Mode);
    Q_UNUSED(State);
    QList<QSize> Sizes;
    for (const TPictureSource& Source : m_Sources)
      Sizes.append(Source.DesignSize);
    return Sizes;
  }

  QIconEngine* clone() const override { return new TPictureIconEngine(m_Sources); }
  QString key() const override { return QStringLiteral("tasklume-picture"); }

private:
  const TPictureSource& SourceFor(const QSize& Size) const {
    const int Side = std::min(Size.width(), Size.height());
    auto Fitting =
        std::find_if(m_Sources.crbegin(), m_Sources.crend(),
                     [Side](const TPictureSource& Source) { return Source.MinSize <= Side; });
    return Fitting == m_Sources.crend() ? m_Sources.front() : *Fitting;
  }

  QList<TPictureSource> m_Sources;
};

QIcon IconOf(QList<TPictureSource> Sources) {
  return QIcon(new TPictureIconEngine(std::move(Sources)));
}

QIcon IconOf(QLatin1String Name) { return IconOf({SourceOf(0, Name)}); }

QPixmap PixmapOf(QLatin1String Name, const QSize& Size, qreal DevicePixelRatio) {
  QPixmap Result = RenderedPixmap(ResourcePath(Name), Size * DevicePixelRatio, false);
  Result.setDevicePixelRatio(DevicePixelRatio);
  return Result;
}

// Indexed as the tray menu and the settings window's page tabs use them.
const std::array<QLatin1String, TrayMenuPictureCount> TrayMenuFiles{
    QLatin1String("traymenu/manage.svg"),     QLatin1String("traymenu/settings.svg"),
    QLatin1String("traymenu/categories.svg"), QLatin1String("traymenu/deadline.svg"),
    QLatin1String("traymenu/about.svg"),      QLatin1String("traymenu/help.svg"),
    QLatin1String("traymenu/exit.svg"),       QLatin1String("traymenu/appearance.svg"),
    QLatin1String("traymenu/misc.svg"),       QLatin1String("traymenu/position.svg"),
    QLatin1String("traymenu/support.svg"),    QLatin1String("traymenu/manual.svg"),
    QLatin1String("traymenu/online.svg"),     QLatin1String("traymenu/tour.svg"),
};

const std::array<QLatin1String, SmallPictureCount> SmallFiles{
    QLatin1String("small/sort-ascending.svg"),
    QLatin1String("small/sort-descending.svg"),
    QLatin1String("small/box-empty.svg"),
    QLatin1String("small/box-ticked.svg"),
};

// In the order of TToolbarPicture.
const std::array<QLatin1String, ToolbarPictureCount> ToolbarFiles{
    QLatin1String("toolbar/add.svg"),     QLatin1String("toolbar/edit.svg"),
    QLatin1String("toolbar/delete.svg"),  QLatin1String("toolbar/empty.svg"),
    QLatin1String("toolbar/up.svg"),      QLatin1String("toolbar/down.svg"),
    QLatin1String("toolbar/options.svg"), QLatin1String("toolbar/import.svg"),
    QLatin1String("toolbar/export.svg"),  QLatin1String("toolbar/settings.svg"),
    QLatin1String("toolbar/apply.svg"),   QLatin1String("toolbar/help.svg"),
};

struct TRolePicture {
  QLatin1String Name;
  QSize Size;
};

TRolePicture RolePicture(TPictureRole Role) {
  switch (Role) {
    case TPictureRole::Bulb:
      return {QLatin1String("bulb.svg"), {12, 14}};
    case TPictureRole::AboutBanner:
      return {QLatin1String("about-banner.svg"), {243, 44}};
    case TPictureRole::Logo:
      return {QLatin1String("logo.svg"), {243, 44}};
    case TPictureRole::TourPage:
      return {QLatin1String("tour-page.svg"), {32, 32}};
    case TPictureRole::DesktopScreen:
      return {QLatin1String("desktop-screen.svg"), {268, 201}};
  }
  return {QLatin1String(), {}};
}

}  // namespace

QIcon AppIcon() {
  return IconOf({SourceOf(0, QLatin1String("icons/tasklume-16.svg")),
                 SourceOf(22, QLatin1String("icons/tasklume-22.svg")),
                 SourceOf(24, QLatin1String("icons/tasklume-24.svg")),
                 SourceOf(32, QLatin1String("icons/tasklume-32.svg")),
                 SourceOf(48, QLatin1String("icons/tasklume.svg"))});
}

QIcon TrayMenuPicture(int Index) {
  if (Index < 0 || Index >= TrayMenuPictureCount)
    return {};
  return IconOf(TrayMenuFiles[static_cast<std::size_t>(Index)]);
}

QPixmap SmallPicture(int Index, qreal DevicePixelRatio) {
  if (Index < 0 || Index >= SmallPictureCount)
    return {};
  return PixmapOf(SmallFiles[static_cast<std::size_t>(Index)], SmallPictureSize, DevicePixelRatio);
}

QIcon ToolbarPicture(TToolbarPicture Button) {
  const auto Index = static_cast<std::size_t>(Button);
  if (Index >= ToolbarFiles.size())
    return {};
  return IconOf(ToolbarFiles[Index]);
}

QSize PictureSize(TPictureRole Role) { return RolePicture(Role).Size; }

QPixmap Picture(TPictureRole Role, qreal DevicePixelRatio, QSize Size) {
  const TRolePicture Wanted = RolePicture(Role);
  return PixmapOf(Wanted.Name, Size.isEmpty() ? Wanted.Size : Size, DevicePixelRatio);
}
