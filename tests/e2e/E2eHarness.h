#pragma once

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QTemporaryDir>
#include <memory>
#include <vector>

struct xcb_connection_t;

// One private X server for an end-to-end test and the programs run on it, each with a
// temporary home. Everything it starts is ended by its process id when the harness goes,
// so a failed test leaves nothing running.
class TE2eHarness {
public:
  TE2eHarness();
  ~TE2eHarness();
  TE2eHarness(const TE2eHarness&) = delete;
  TE2eHarness& operator=(const TE2eHarness&) = delete;

  // Starts Xvfb on a display no server uses and waits until it answers, and a session bus of
  // the test's own that offers no service but those the test puts on it; false with Error set.
  bool StartX(QSize ScreenSize, QString& Error);
  QString Display() const { return m_Display; }
  QString Home() const { return m_Home.path(); }
  // The address of the test's own session bus.
  QString SessionBus() const { return m_SessionBus; }
  // DISPLAY, HOME, the XDG folders of the temporary home and the test's own session bus, over a
  // clean copy of ours.
  QProcessEnvironment Environment() const;
  // Points this process at the private server and home, for code under test run in-process.
  void UseInThisProcess() const;

  // The desktop a person meets the real program on: the server, a tray host placed by
  // TrayArguments (trayer's options; none runs when they are empty), E2e::Wallpaper set by
  // ~/.fehbg, and a copy of the program in a folder of its own, since it keeps its data beside
  // itself. False with Error set.
  bool StartProgramWithTray(QSize ScreenSize, const QStringList& TrayArguments, QString& Error);
  // The copy of the program to start, the folder it keeps its data in (with a trailing '/'), and
  // its environment: Environment() on the X11 platform.
  QString Program() const;
  QString ProgramUserDir() const;
  QProcessEnvironment ProgramEnvironment() const;

  // Runs a program to its end; its exit code, or -1 when it did not end within TimeoutMs.
  int Run(const QString& Program, const QStringList& Arguments, int TimeoutMs = 15000,
          QByteArray* Output = nullptr);
  int Run(const QString& Program, const QStringList& Arguments,
          const QProcessEnvironment& Environment, int TimeoutMs, QByteArray* Output);
  // Starts a program that runs beside the test until the harness goes.
  QProcess* Start(const QString& Program, const QStringList& Arguments);
  QProcess* Start(const QString& Program, const QStringList& Arguments,
                  const QProcessEnvironment& Environment);

  // What the root window shows, read from the server (what a screenshot would show).
  QImage RootPixels() const;
  // The pixmap a root-window property such as _XROOTPMAP_ID names; 0 when unset.
  quint32 RootPixmapId(const char* Atom) const;
  // Sets a root-window property such as _XROOTPMAP_ID to name Pixmap, as a setter does.
  void SetRootPixmapId(const char* Atom, quint32 Pixmap) const;
  // Whether a pixmap with this id still exists on the server.
  bool PixmapExists(quint32 Pixmap) const;
  // Shows a window of one colour over Area, as a panel or an open window lies over the desktop,
  // until the harness goes.
  void ShowWindow(QRect Area, QColor Color) const;

private:
  void Stop(QProcess& Process);
  bool SetWallpaper(QString& Error);
  bool StartSessionBus(QString& Error);

  QTemporaryDir m_Home;
  QProcess m_Server;
  QString m_Display;
  QString m_SessionBus;
  xcb_connection_t* m_Connection = nullptr;
  std::vector<std::unique_ptr<QProcess>> m_Programs;
};

namespace E2e {
// The one-colour wallpaper StartProgramWithTray sets, and whether Color is of the program's blue
// title band blended into it.
inline const QColor Wallpaper(200, 30, 30);
bool IsPanelBand(const QColor& Color);
}  // namespace E2e
