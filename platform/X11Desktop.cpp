#include "platform/X11Desktop.h"

#include <xcb/xcb.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QSocketNotifier>
#include <cstdlib>
#include <stdexcept>

#include "model/AtomicFile.h"
#include "model/FileReading.h"
#include "platform/DesktopColor.h"
#include "platform/FehBg.h"
#include "platform/X11RootPixmap.h"

namespace {
QByteArray ReadFehBgFile() {
  // A script larger than this is no .fehbg feh wrote; reading it all would only cost memory.
  constexpr qint64 MaxSize = 64 * 1024;
  QByteArray Script;
  ReadSmallFile(TX11Desktop::FehBgPath(), MaxSize, Script);
  return Script;
}

TFehBg CurrentFehBg() { return ParseFehBg(QString::fromUtf8(ReadFehBgFile())); }
}  // namespace

TX11Desktop::TX11Desktop(QObject* Parent) : TDesktopBackend(Parent) {
  m_KnownFehBg = ReadFehBgFile();
  WatchRootPixmap();
  RememberRootColor();
  WatchFehBg();
}

TX11Desktop::~TX11Desktop() {
  m_Notifier.reset();
  if (m_Watch)
    xcb_disconnect(m_Watch);
}

QString TX11Desktop::FehBgPath() { return QDir::homePath() + QStringLiteral("/.fehbg"); }

bool TX11Desktop::IsAvailable() const { return m_Watch != nullptr; }

TWallpaper TX11Desktop::ReadWallpaper(bool) const {
  const QByteArray Script = ReadFehBgFile();
  const TFehBg FehBg = ParseFehBg(QString::fromUtf8(Script));
  // Our record still stands in ~/.fehbg, but another setter has changed the root since.
  const bool RecordOutdated =
      m_OwnPixmap == 0 && !m_WrittenFehBg.isEmpty() && Script == m_WrittenFehBg;
  if (FehBg.Files.isEmpty() || RecordOutdated)
    return ReadRootPicture();
  return {FehBg.Files.first(), FehBg.Style};
}

// Setters other than feh name their picture nowhere; the root pixmap then is all there is of it,
// already drawn at the screen's size.
TWallpaper TX11Desktop::ReadRootPicture() const {
  TWallpaper Wallpaper;
  if (!m_Watch)
    return Wallpaper;
  const quint32 Pixmap = PublishedRootPixmap();
  if (Pixmap == 0)
    return Wallpaper;  // a plain colour
  if (Pixmap == m_OwnPixmap) {
    // Ours, installed while ~/.fehbg could not be written: the remembered picture still holds.
    Wallpaper.Origin = TWallpaperOrigin::Unknown;
    return Wallpaper;
  }
  Wallpaper.Picture = ReadRootPixmap(m_Watch, Pixmap);
  if (Wallpaper.Picture.isNull()) {
    Wallpaper.Origin = TWallpaperOrigin::Foreign;
    Wallpaper.FirstNotice = Pixmap != m_ReportedPixmap;
    m_ReportedPixmap = Pixmap;
    return Wallpaper;
  }
  Wallpaper.Origin = TWallpaperOrigin::Copied;
  Wallpaper.Style = wsCenter;
  return Wallpaper;
}

quint32 TX11Desktop::PublishedRootPixmap() const {
  const quint32 Pixmap = RootPixmapProperty(m_Watch, m_Root, m_RootPixmapAtom);
  if (Pixmap != 0)
    return Pixmap;
  return RootPixmapProperty(m_Watch, m_Root, InternAtom(m_Watch, "ESETROOT_PMAP_ID", true));
}

// Read once, before our first install: from then on the root shows our picture, and a root
// pixmap left by an earlier run of ours may be one too. Neither is the user's colour; under the
// latter, only that run's record knows it.
void TX11Desktop::RememberRootColor() {
  if (!m_Watch)
    return;
  const quint32 Pixmap = PublishedRootPixmap();
  m_RootColor =
      Pixmap == 0 ? ReadRootColor(m_Watch, m_Root) : RecordedRootColor(m_Watch, m_Root, Pixmap);
}

void TX11Desktop::InstallWallpaper(const QString& Path, bool) {
  QFile File(Path);
  const QImage Picture = OpenRegularFile(File) ? QImageReader(&File).read() : QImage();
  if (Picture.isNull())
    throw std::runtime_error(
        QStringLiteral("The wallpaper could not be set: %1 is not a picture that can be read.")
            .arg(Path)
            .toStdString());
  Install(Picture, Path);
}

void TX11Desktop::InstallComposedWallpaper(const QString& Path, const QImage& Picture,
                                           const QString&, bool) {
  Install(Picture, Path);
}

// The next session's feh must show the user's own picture, or for a plain colour nothing of ours.
void TX11Desktop::RestoreWallpaper(const TUsersOwnWallpaper& Users) {
  if (Users.Drawn.isNull())
    throw std::runtime_error("The wallpaper could not be given back: it could not be drawn.");
  Paint(Users.Drawn);
  const QString File = Users.Path.isEmpty() ? QString() : QFileInfo(Users.Path).absoluteFilePath();
  WriteFehBg(FehBgGivenBack(QString::fromUtf8(ReadFehBgFile()), File));
}

// Paints Picture, then names Path in ~/.fehbg as the picture shown. Our picture covers the whole
// root: with several monitors feh must not fit it to each of them.
void TX11Desktop::Install(const QImage& Picture, const QString& Path) {
  Paint(Picture);
  WriteFehBg(FehBgWithPicture(QString::fromUtf8(ReadFehBgFile()),
                              QFileInfo(Path).absoluteFilePath(),
                              QGuiApplication::screens().size() > 1));
}

void TX11Desktop::Paint(const QImage& Picture) {
  ++m_PendingOwnNotices;
  try {
    m_OwnPixmap = PaintRootPixmap(Picture, BackgroundColor());
  } catch (...) {
    --m_PendingOwnNotices;
    throw;
  }
  RecordRootColor(m_Watch, m_Root, m_OwnPixmap, m_RootColor);
}

TColor TX11Desktop::BackgroundColor() const {
  const QColor ImageBg(CurrentFehBg().ImageBg);
  return ImageBg.isValid() ? ToDesktopColor(ImageBg) : m_RootColor.value_or(0);
}

// Writes ~/.fehbg, so the next read sees the picture named there and a new X session shows it
// too; an empty Script removes the file.
void TX11Desktop::WriteFehBg(const QByteArray& Script) {
  const QByteArray Before = ReadFehBgFile();
  QString ErrorText;
  // Each composition installs the same file again: a script that already names it is left as it
  // is, which spares a synced write each time.
  const bool Written =
      Script == Before || (Script.isEmpty() ? QFile::remove(FehBgPath())
                                            : WriteFileAtomically(FehBgPath(), Script, ErrorText));
  if (!Written)
    throw std::runtime_error(
        QStringLiteral("The wallpaper was shown, but %1 could not be written: %2.")
            .arg(FehBgPath(),
                 ErrorText.isEmpty() ? QStringLiteral("it could not be removed") : ErrorText)
            .toStdString());
  // The watcher reports this write only once we are back in the event loop.
  m_KnownFehBg = Script;
  m_WrittenFehBg = Script;
  // feh makes the script executable so that a session start-up file can run it.
  if (!Script.isEmpty())
    QFile::setPermissions(FehBgPath(), QFile::permissions(FehBgPath()) | QFile::ExeOwner |
                                           QFile::ExeGroup | QFile::ExeOther);
}

void TX11Desktop::WatchRootPixmap() {
  xcb_connection_t* Connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(Connection)) {
    xcb_disconnect(Connection);
    return;
  }
  m_Watch = Connection;
  m_Root = xcb_setup_roots_iterator(xcb_get_setup(m_Watch)).data->root;
  m_RootPixmapAtom = InternAtom(m_Watch, "_XROOTPMAP_ID", false);
  // Event masks belong to each client, so ours leaves those of the window manager alone.
  const quint32 Mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_change_window_attributes(m_Watch, m_Root, XCB_CW_EVENT_MASK, &Mask);
  xcb_flush(m_Watch);
  m_Notifier =
      std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_Watch), QSocketNotifier::Read);
  connect(m_Notifier.get(), &QSocketNotifier::activated, this, &TX11Desktop::ReadRootEvents);
}

void TX11Desktop::WatchFehBg() {
  // The home folder too: an atomic rewrite replaces the file, and the file may not exist yet.
  m_FehBgWatcher = new QFileSystemWatcher(this);
  m_FehBgWatcher->addPath(QDir::homePath());
  if (QFileInfo::exists(FehBgPath()))
    m_FehBgWatcher->addPath(FehBgPath());
  connect(m_FehBgWatcher, &QFileSystemWatcher::fileChanged, this, &TX11Desktop::FehBgChanged);
  connect(m_FehBgWatcher, &QFileSystemWatcher::directoryChanged, this, &TX11Desktop::FehBgChanged);
}

void TX11Desktop::ReadRootEvents() {
  bool Changed = false;
  while (xcb_generic_event_t* Event = xcb_poll_for_event(m_Watch)) {
    if ((Event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
      const auto* Notice = reinterpret_cast<const xcb_property_notify_event_t*>(Event);
      if (Notice->atom == m_RootPixmapAtom && !IsOwnRootChange())
        Changed = true;
    }
    std::free(Event);
  }
  if (xcb_connection_has_error(m_Watch))
    m_Notifier->setEnabled(false);
  if (Changed)
    emit WallpaperChanged();
}

// X delivers the notices in order, one for each time the property was set; ours are those that
// arrive while our installs are still owed one and the property still names our pixmap.
// A pixmap id alone proves nothing: a setter such as xwallpaper draws into the existing pixmap.
bool TX11Desktop::IsOwnRootChange() {
  if (m_PendingOwnNotices > 0 &&
      RootPixmapProperty(m_Watch, m_Root, m_RootPixmapAtom) == m_OwnPixmap) {
    --m_PendingOwnNotices;
    return true;
  }
  m_PendingOwnNotices = 0;
  // Even in our pixmap (xwallpaper draws into the one it finds), the picture now is another's,
  // and what lies around it is that setter's choice, not the colour the root showed before.
  m_OwnPixmap = 0;
  m_RootColor.reset();
  RecordRootColor(m_Watch, m_Root, 0, std::nullopt);
  return false;
}

void TX11Desktop::FehBgChanged() {
  if (QFileInfo::exists(FehBgPath()) && !m_FehBgWatcher->files().contains(FehBgPath()))
    m_FehBgWatcher->addPath(FehBgPath());
  const QByteArray Script = ReadFehBgFile();
  if (Script == m_KnownFehBg)
    return;
  m_KnownFehBg = Script;
  emit WallpaperChanged();
}
