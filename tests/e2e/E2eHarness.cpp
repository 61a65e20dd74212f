#include "E2eHarness.h"

#include <xcb/xcb.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdlib>

#include "platform/LoginName.h"
#include "platform/X11RootPixmap.h"

namespace {
// Xvfb needs well under a second; a loaded machine running tests in parallel, more.
constexpr int ServerStartMs = 15000;
constexpr int StopMs = 5000;

const QStringList HomeFolders{QStringLiteral(".config"), QStringLiteral(".local/share"),
                              QStringLiteral(".cache"), QStringLiteral("run")};
}  // namespace

TE2eHarness::TE2eHarness() {
  for (const QString& Folder : HomeFolders)
    QDir(m_Home.path()).mkpath(Folder);
  QFile::setPermissions(m_Home.filePath(QStringLiteral("run")),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TE2eHarness::~TE2eHarness() {
  for (auto& Program : m_Programs)
    Stop(*Program);
  if (m_Connection)
    xcb_disconnect(m_Connection);
  Stop(m_Server);
}

void TE2eHarness::Stop(QProcess& Process) {
  if (Process.state() == QProcess::NotRunning)
    return;
  Process.terminate();
  if (!Process.waitForFinished(StopMs)) {
    Process.kill();
    Process.waitForFinished(StopMs);
  }
}

bool TE2eHarness::StartX(QSize ScreenSize, QString& Error) {
  // -displayfd lets the server claim a free display itself and say which once it listens;
  // -noreset keeps the root pixmap when the last client leaves.
  m_Server.setProcessChannelMode(QProcess::SeparateChannels);
  m_Server.start(QStringLiteral("Xvfb"),
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                  QStringLiteral("0"),
                  QStringLiteral("%1x%2x24").arg(ScreenSize.width()).arg(ScreenSize.height()),
                  QStringLiteral("-noreset"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
  QByteArray Number;
  while (!Number.contains('\n') && m_Server.waitForReadyRead(ServerStartMs))
    Number += m_Server.readAllStandardOutput();
  if (!Number.contains('\n')) {
    Error = QStringLiteral("Xvfb did not start: %1")
                .arg(QString::fromLocal8Bit(m_Server.readAllStandardError()));
    return false;
  }
  m_Display = u':' + QString::fromLatin1(Number.trimmed());
  m_Connection = xcb_connect(m_Display.toLatin1().constData(), nullptr);
  if (xcb_connection_has_error(m_Connection)) {
    Error = QStringLiteral("Xvfb on %1 does not answer").arg(m_Display);
    return false;
  }
  return StartSessionBus(Error);
}

// Without a bus of its own a program finds the machine's: libdbus starts one for the display
// (dbus-launch), which starts the machine's services, a notification service among them.
bool TE2eHarness::StartSessionBus(QString& Error) {
  QProcess* Bus = Start(QStringLiteral("dbus-daemon"),
                        {QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                         QStringLiteral("--config-file=" SESSION_BUS_CONFIG)});
  if (!Bus->waitForReadyRead(ServerStartMs)) {
    Error = QStringLiteral("dbus-daemon did not start: %1")
                .arg(QString::fromLocal8Bit(Bus->readAllStandardError()));
    return false;
  }
  m_SessionBus = QString::fromUtf8(Bus->readLine().trimmed());
  return true;
}

bool TE2eHarness::StartProgramWithTray(QSize ScreenSize, const QStringList& TrayArguments,
                                       QString& Error) {
  if (!StartX(ScreenSize, Error) || !SetWallpaper(Error))
    return false;
  if (!TrayArguments.isEmpty())
    Start(QStringLiteral("trayer"), TrayArguments, ProgramEnvironment());
  if (!QDir().mkpath(QFileInfo(Program()).path()) ||
      !QFile::copy(QStringLiteral(TASKLUME_EXECUTABLE), Program())) {
    Error = QStringLiteral("The program could not be copied to %1").arg(Program());
    return false;
  }
  return true;
}

bool TE2eHarness::SetWallpaper(QString& Error) {
  QImage Picture(64, 48, QImage::Format_RGB32);
  Picture.fill(E2e::Wallpaper);
  const QString PicturePath = m_Home.filePath(QStringLiteral("wall.png"));
  QFile FehBg(m_Home.filePath(QStringLiteral(".fehbg")));
  if (!Picture.save(PicturePath) || !FehBg.open(QIODevice::WriteOnly) ||
      FehBg.write("#!/bin/sh\nfeh --no-fehbg --bg-scale '" + PicturePath.toUtf8() + "'\n") < 0) {
    Error = QStringLiteral("The wallpaper could not be set in %1").arg(m_Home.path());
    return false;
  }
  return true;
}

QString TE2eHarness::Program() const { return m_Home.filePath(QStringLiteral("app/tasklume")); }

QString TE2eHarness::ProgramUserDir() const {
  return m_Home.filePath(HomeFolders[1]) + QStringLiteral("/tasklume/") + LoginName() + u'/';
}

QProcessEnvironment TE2eHarness::ProgramEnvironment() const {
  QProcessEnvironment Environment = this->Environment();
  Environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  return Environment;
}

QProcessEnvironment TE2eHarness::Environment() const {
  QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
  for (const char* Name : {"WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
                           "XDG_SESSION_TYPE", "DBUS_SESSION_BUS_ADDRESS", "XAUTHORITY"})
    Environment.remove(QString::fromLatin1(Name));
  Environment.insert(QStringLiteral("DISPLAY"), m_Display);
  Environment.insert(QStringLiteral("HOME"), m_Home.path());
  Environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_Home.filePath(HomeFolders[0]));
  Environment.insert(QStringLiteral("XDG_DATA_HOME"), m_Home.filePath(HomeFolders[1]));
  Environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_Home.filePath(HomeFolders[2]));
  Environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_Home.filePath(HomeFolders[3]));
  if (!m_SessionBus.isEmpty())
    Environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_SessionBus);
  return Environment;
}

void TE2eHarness::UseInThisProcess() const {
  const QProcessEnvironment Own = Environment();
  for (const QString& Name :
       {QStringLiteral("DISPLAY"), QStringLiteral("HOME"), QStringLiteral("XDG_CONFIG_HOME"),
        QStringLiteral("XDG_DATA_HOME"), QStringLiteral("XDG_CACHE_HOME"),
        QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("DBUS_SESSION_BUS_ADDRESS")})
    qputenv(Name.toLatin1().constData(), Own.value(Name).toLocal8Bit());
  qunsetenv("WAYLAND_DISPLAY");
}

int TE2eHarness::Run(const QString& Program, const QStringList& Arguments, int TimeoutMs,
                     QByteArray* Output) {
  return Run(Program, Arguments, Environment(), TimeoutMs, Output);
}

int TE2eHarness::Run(const QString& Program, const QStringList& Arguments,
                     const QProcessEnvironment& Environment, int TimeoutMs, QByteArray* Output) {
  QProcess Process;
  Process.setProcessEnvironment(Environment);
  Process.setProcessChannelMode(QProcess::MergedChannels);
  Process.start(Program, Arguments);
  const bool Ended = Process.waitForFinished(TimeoutMs);
  if (!Ended)
    Stop(Process);
  if (Output)
    *Output = Process.readAll();
  if (!Ended || Process.exitStatus() != QProcess::NormalExit)
    return -1;
  return Process.exitCode();
}

QProcess* TE2eHarness::Start(const QString& Program, const QStringList& Arguments) {
  return Start(Program, Arguments, Environment());
}

QProcess* TE2eHarness::Start(const QString& Program, const QStringList& Arguments,
                             const QProcessEnvironment& Environment) {
  auto Process = std::make_unique<QProcess>();
  Process->setProcessEnvironment(Environment);
  Process->start(Program, Arguments);
  m_Programs.push_back(std::move(Process));
  return m_Programs.back().get();
}

QImage TE2eHarness::RootPixels() const {
  const xcb_screen_t* Screen = xcb_setup_roots_iterator(xcb_get_setup(m_Connection)).data;
  xcb_get_image_reply_t* Reply =
      xcb_get_image_reply(m_Connection,
                          xcb_get_image(m_Connection, XCB_IMAGE_FORMAT_Z_PIXMAP, Screen->root, 0, 0,
                                        Screen->width_in_pixels, Screen->height_in_pixels, ~0u),
                          nullptr);
  if (!Reply)
    return {};
  // Xvfb's 24-bit screens keep 32 bits per pixel in the order QImage's RGB32 uses.
  const QImage Image(xcb_get_image_data(Reply), Screen->width_in_pixels, Screen->height_in_pixels,
                     QImage::Format_RGB32);
  QImage Copy = Image.copy();
  std::free(Reply);
  return Copy;
}

quint32 TE2eHarness::RootPixmapId(const char* Atom) const {
  const xcb_screen_t* Screen = xcb_setup_roots_iterator(xcb_get_setup(m_Connection)).data;
  const quint32 Id = InternAtom(m_Connection, Atom, true);
  return Id ? RootPixmapProperty(m_Connection, Screen->root, Id) : 0;
}

void TE2eHarness::SetRootPixmapId(const char* Atom, quint32 Pixmap) const {
  const xcb_screen_t* Screen = xcb_setup_roots_iterator(xcb_get_setup(m_Connection)).data;
  std::free(xcb_request_check(
      m_Connection, xcb_change_property_checked(m_Connection, XCB_PROP_MODE_REPLACE, Screen->root,
                                                InternAtom(m_Connection, Atom, false),
                                                XCB_ATOM_PIXMAP, 32, 1, &Pixmap)));
}

bool TE2eHarness::PixmapExists(quint32 Pixmap) const {
  xcb_generic_error_t* Error = nullptr;
  xcb_get_geometry_reply_t* Reply =
      xcb_get_geometry_reply(m_Connection, xcb_get_geometry(m_Connection, Pixmap), &Error);
  const bool Exists = Reply != nullptr;
  std::free(Error);
  std::free(Reply);
  return Exists;
}

void TE2eHarness::ShowWindow(QRect Area, QColor Color) const {
  const xcb_screen_t* Screen = xcb_setup_roots_iterator(xcb_get_setup(m_Connection)).data;
  const xcb_window_t Window = xcb_generate_id(m_Connection);
  // Xvfb's 24-bit pixels are 0xRRGGBB; no window manager runs to place the window elsewhere.
  const quint32 Values[] = {Color.rgb() & 0xFFFFFFu, 1};
  xcb_create_window(m_Connection, XCB_COPY_FROM_PARENT, Window, Screen->root, qint16(Area.x()),
                    qint16(Area.y()), quint16(Area.width()), quint16(Area.height()), 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                    XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, Values);
  xcb_map_window(m_Connection, Window);
  // Once answered, the server has mapped and painted it for every client.
  std::free(xcb_get_input_focus_reply(m_Connection, xcb_get_input_focus(m_Connection), nullptr));
}

bool E2e::IsPanelBand(const QColor& Color) { return Color.blue() > 180 && Color.red() < 100; }
