#pragma once

#include <memory>
#include <optional>

#include "platform/DesktopBackend.h"

class QFileSystemWatcher;
class QSocketNotifier;
struct xcb_connection_t;

// Bare X11 window managers: the root window's background pixmap, recorded in ~/.fehbg; without
// that record, the pixmap's own pixels.
class TX11Desktop : public TDesktopBackend {
  Q_OBJECT
public:
  explicit TX11Desktop(QObject* Parent = nullptr);
  ~TX11Desktop() override;

  bool IsAvailable() const override;
  TWallpaper ReadWallpaper(bool ActiveDesktop) const override;
  void InstallWallpaper(const QString& Path, bool ActiveDesktop) override;
  // The user's picture as drawn for the root, and named in ~/.fehbg in the user's mode per head.
  void RestoreWallpaper(const TUsersOwnWallpaper& Users) override;
  void InstallComposedWallpaper(const QString& Path, const QImage& Picture,
                                const QString& UsersPicture, bool ActiveDesktop) override;
  // The --image-bg colour of ~/.fehbg: what feh shows around a picture. Else the colour the root
  // window showed of itself (xsetroot -solid) before our first picture hid it, in this run or an
  // earlier one of the same X session, until another setter's picture came; else black, as feh
  // draws it.
  TColor BackgroundColor() const override;

  static QString FehBgPath();

private:
  TWallpaper ReadRootPicture() const;
  quint32 PublishedRootPixmap() const;
  void RememberRootColor();
  void Install(const QImage& Picture, const QString& Path);
  void Paint(const QImage& Picture);
  void WatchRootPixmap();
  void WatchFehBg();
  void ReadRootEvents();
  void FehBgChanged();
  bool IsOwnRootChange();
  void WriteFehBg(const QByteArray& Script);

  xcb_connection_t* m_Watch = nullptr;  // our own connection, whatever Qt's platform plugin
  quint32 m_Root = 0;
  quint32 m_RootPixmapAtom = 0;
  std::unique_ptr<QSocketNotifier> m_Notifier;
  QFileSystemWatcher* m_FehBgWatcher = nullptr;
  QByteArray m_KnownFehBg;               // the content last seen or written
  QByteArray m_WrittenFehBg;             // the content our last install wrote
  quint32 m_OwnPixmap = 0;               // the pixmap our last install published
  int m_PendingOwnNotices = 0;           // _XROOTPMAP_ID notices our installs have yet to cause
  mutable quint32 m_ReportedPixmap = 0;  // the unreadable root pixmap the user was told of
  std::optional<TColor> m_RootColor;     // the root's own colour, read before any picture hid it
};
