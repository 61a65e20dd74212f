// Start-up to a shown tray icon beside a minimal Qt tray program, resident memory while idle
// (after a composition at 3840x2160 from the user's JPEG, and after the Manage window with
// 10,000 items was opened and closed once) and wake-ups while idle, all on a private X server
// (on a display it finds free itself) with a tray host.
#include <xcb/xcb.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <QImage>
#include <QRandomGenerator>

#include "e2e/E2eHarness.h"
#include "model/Class_ToDoList.h"
#include "platform/LoginName.h"
#include "platform/X11RootPixmap.h"

namespace {

using namespace Qt::StringLiterals;

QList<xcb_window_t> Children(xcb_connection_t* Connection, xcb_window_t Window) {
  QList<xcb_window_t> Found;
  if (auto* Reply = xcb_query_tree_reply(Connection, xcb_query_tree(Connection, Window), nullptr)) {
    const xcb_window_t* List = xcb_query_tree_children(Reply);
    Found = QList<xcb_window_t>(List, List + xcb_query_tree_children_length(Reply));
    std::free(Reply);
  }
  return Found;
}

QByteArray WindowClass(xcb_connection_t* Connection, xcb_window_t Window) {
  QByteArray Class;
  const auto Cookie =
      xcb_get_property(Connection, 0, Window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64);
  if (auto* Reply = xcb_get_property_reply(Connection, Cookie, nullptr)) {
    Class = QByteArray(static_cast<const char*>(xcb_get_property_value(Reply)),
                       xcb_get_property_value_length(Reply));
    std::free(Reply);
  }
  return Class.left(Class.indexOf('\0'));
}

bool HoldsWindowOf(xcb_connection_t* Connection, xcb_window_t Window, const QByteArray& ClassName) {
  for (const xcb_window_t Child : Children(Connection, Window)) {
    if (WindowClass(Connection, Child) == ClassName || HoldsWindowOf(Connection, Child, ClassName))
      return true;
  }
  return false;
}

// Whether a window of the program sits inside another program's top-level window: the tray
// embedded it. Asked of the server directly, so a poll costs well under a millisecond.
bool TrayHolds(xcb_connection_t* Connection, const QByteArray& ClassName) {
  const xcb_window_t Root = xcb_setup_roots_iterator(xcb_get_setup(Connection)).data->root;
  for (const xcb_window_t TopLevel : Children(Connection, Root)) {
    if (WindowClass(Connection, TopLevel) != ClassName &&
        HoldsWindowOf(Connection, TopLevel, ClassName))
      return true;
  }
  return false;
}

long StatusValue(qint64 Pid, const char* Key) {
  QFile Status(QStringLiteral("/proc/%1/status").arg(Pid));
  if (!Status.open(QIODevice::ReadOnly))
    return -1;
  for (const QByteArray& Line : Status.readAll().split('\n')) {
    if (Line.startsWith(Key))
      return Line.mid(qstrlen(Key)).trimmed().split(' ').value(0).toLong();
  }
  return -1;
}

long WakeUps(qint64 Pid) {
  return StatusValue(Pid, "voluntary_ctxt_switches:") +
         StatusValue(Pid, "nonvoluntary_ctxt_switches:");
}

struct TRun {
  double StartMs = 0;
  long IdleRssKb = 0;
  double WakeUpsPerSecond = 0;
};

TRun Measure(TE2eHarness& X, const QString& Program, const QByteArray& ClassName,
             const QProcessEnvironment& Environment, int IdleSeconds) {
  TRun Run;
  QElapsedTimer Timer;
  Timer.start();
  QProcess* Process = X.Start(Program, {}, Environment);
  xcb_connection_t* Connection = xcb_connect(qPrintable(X.Display()), nullptr);
  while (!TrayHolds(Connection, ClassName) && Timer.elapsed() < 20000)
    QThread::usleep(200);
  xcb_disconnect(Connection);
  Run.StartMs = double(Timer.nsecsElapsed()) / 1e6;
  // Past the first timer tick, which composes the desktop.
  QThread::msleep(7000);
  const long Before = WakeUps(Process->processId());
  QThread::sleep(IdleSeconds);
  Run.WakeUpsPerSecond = double(WakeUps(Process->processId()) - Before) / IdleSeconds;
  Run.IdleRssKb = StatusValue(Process->processId(), "VmRSS:");
  Process->terminate();
  Process->waitForFinished();
  return Run;
}

// A photograph-like 4K picture: gradients with noise, so the JPEG decoder works as usual.
void WriteJpeg(const QString& Path) {
  QImage Picture(3840, 2160, QImage::Format_RGB32);
  QRandomGenerator Random(42);
  for (int Y = 0; Y < Picture.height(); ++Y) {
    auto* Line = reinterpret_cast<QRgb*>(Picture.scanLine(Y));
    for (int X = 0; X < Picture.width(); ++X) {
      const int Noise = int(Random.bounded(24));
      Line[X] = qRgb((X * 255 / Picture.width() + Noise) & 0xFF,
                     (Y * 255 / Picture.height() + Noise) & 0xFF, ((X + Y) / 24 + Noise) & 0xFF);
    }
  }
  Picture.save(Path, "JPEG", 90);
}

void WriteList(const QString& Path, int Count) {
  TToDoList List(Path);
  for (int I = 0; I < Count; ++I) {
    auto* Item = new TToDoItem;
    Item->Description = u"To-do item number %1 with a few words"_s.arg(I + 1);
    Item->Created = 45000 - I % 400;
    Item->Deadline = I % 3 == 0 ? 45000 + I % 50 : -1;
    List.Add(Item);
  }
  List.Save();
  List.ClearItems();
}

// The first shown window whose title or class begins with Name; 0 when there is none.
quint32 ShownWindow(TE2eHarness& X, const QProcessEnvironment& Environment, const QString& How,
                    const QString& Name) {
  QByteArray Found;
  X.Run(u"xdotool"_s, {u"search"_s, u"--onlyvisible"_s, How, Name}, Environment, 5000, &Found);
  return Found.split('\n').constFirst().trimmed().toUInt();
}

// What a window manager sends when the user clicks a window's close button. Checked, so the
// server has dealt it out before the caller hangs up: the X server drops the requests a client
// closed its connection on before the server read them.
bool AskToClose(xcb_connection_t* Connection, quint32 Window) {
  xcb_client_message_event_t Message{};
  Message.response_type = XCB_CLIENT_MESSAGE;
  Message.format = 32;
  Message.window = Window;
  Message.type = InternAtom(Connection, "WM_PROTOCOLS", false);
  Message.data.data32[0] = InternAtom(Connection, "WM_DELETE_WINDOW", false);
  Message.data.data32[1] = XCB_CURRENT_TIME;
  xcb_generic_error_t* Error = xcb_request_check(
      Connection, xcb_send_event_checked(Connection, 0, Window, XCB_EVENT_MASK_NO_EVENT,
                                         reinterpret_cast<const char*>(&Message)));
  const bool Sent = Error == nullptr;
  std::free(Error);
  return Sent;
}

template <class TCondition>
bool WaitFor(TCondition Condition, int TimeoutMs) {
  QElapsedTimer Timer;
  Timer.start();
  while (!Condition()) {
    if (Timer.elapsed() > TimeoutMs)
      return false;
    QThread::msleep(50);
  }
  return true;
}

// The program's idle memory after it composed the desktop, and again after the Manage window
// was opened by a double click on the tray icon and closed as its close button closes it.
struct TManageRun {
  long AfterComposingKb = 0;
  long AfterManageKb = 0;
};

TManageRun MeasureManage(TE2eHarness& X, const QString& Program,
                         const QProcessEnvironment& Environment) {
  TManageRun Run;
  QProcess* Process = X.Start(Program, {}, Environment);
  const auto End = qScopeGuard([Process] {
    Process->terminate();
    Process->waitForFinished();
  });
  const auto Icon = [&] { return ShownWindow(X, Environment, u"--class"_s, u"tasklume"_s); };
  if (!WaitFor([&] { return Icon() != 0; }, 20000))
    return Run;
  QThread::msleep(7000);  // past the first timer tick, which composes the desktop
  Run.AfterComposingKb = StatusValue(Process->processId(), "VmRSS:");
  X.Run(u"xdotool"_s,
        {u"mousemove"_s, u"--window"_s, QString::number(Icon()), u"4"_s, u"4"_s, u"click"_s,
         u"--repeat"_s, u"2"_s, u"--delay"_s, u"80"_s, u"1"_s},
        Environment, 5000, nullptr);
  quint32 Manage = 0;
  const auto FindManage = [&] {
    return (Manage = ShownWindow(X, Environment, u"--name"_s, u"^Manage To-Do List"_s)) != 0;
  };
  if (!WaitFor(FindManage, 20000))
    return Run;
  QThread::msleep(1000);  // drawn and idle
  xcb_connection_t* Connection = xcb_connect(qPrintable(X.Display()), nullptr);
  const bool Asked = AskToClose(Connection, Manage);
  xcb_disconnect(Connection);
  const bool Closed =
      Asked &&
      WaitFor([&] { return !ShownWindow(X, Environment, u"--name"_s, u"^Manage"_s); }, 20000);
  if (!Closed)
    return Run;
  QThread::msleep(5000);  // the list saved, the desktop composed, the window deleted
  Run.AfterManageKb = StatusValue(Process->processId(), "VmRSS:");
  return Run;
}

double Median(std::vector<double> Values) {
  std::sort(Values.begin(), Values.end());
  return Values[Values.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication App(argc, argv);
  TE2eHarness X;
  QString Error;
  if (!X.StartX(QSize(3840, 2160), Error)) {
    std::fprintf(stderr, "%s\n", qPrintable(Error));
    return 1;
  }
  QProcessEnvironment Environment = X.Environment();
  Environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
  X.Start(u"trayer"_s,
          {u"--edge"_s, u"bottom"_s, u"--align"_s, u"right"_s, u"--widthtype"_s, u"pixel"_s,
           u"--width"_s, u"100"_s, u"--height"_s, u"24"_s},
          Environment);
  QThread::msleep(1000);
  // The program keeps its data beside itself.
  QDir().mkpath(X.Home() + u"/app"_s);
  const QString Program = X.Home() + u"/app/tasklume"_s;
  QFile::copy(QStringLiteral(TASKLUME_EXECUTABLE), Program);
  // The user's wallpaper: a 4K JPEG that feh stretches over the screen.
  const QString Jpeg = X.Home() + u"/photo.jpg"_s;
  WriteJpeg(Jpeg);
  QFile FehBg(X.Home() + u"/.fehbg"_s);
  if (!FehBg.open(QIODevice::WriteOnly))
    return 1;
  FehBg.write("#!/bin/sh\nfeh --no-fehbg --bg-scale '" + Jpeg.toUtf8() + "'\n");
  FehBg.close();

  constexpr int Runs = 3;
  constexpr int IdleSeconds = 10;
  std::vector<double> ProgramStart, PeerStart;
  TRun Last, Peer;
  for (int Round = 0; Round < Runs; ++Round) {
    Last = Measure(X, Program, "tasklume", Environment, IdleSeconds);
    Peer = Measure(X, QStringLiteral(MINIMAL_TRAY), "minimal_tray", Environment, IdleSeconds);
    ProgramStart.push_back(Last.StartMs);
    PeerStart.push_back(Peer.StartMs);
  }
  const double Ours = Median(ProgramStart);
  const double Theirs = Median(PeerStart);
  std::printf(
      "start-up to tray icon shown (median of %d): tasklume %.0f ms, minimal Qt tray program "
      "%.0f ms (%.2fx)\n",
      Runs, Ours, Theirs, Ours / Theirs);
  std::printf(
      "idle resident memory after composing at 3840x2160 from a JPEG: tasklume %.1f MB, "
      "minimal %.1f MB (target: under 40 MB)\n",
      double(Last.IdleRssKb) / 1024, double(Peer.IdleRssKb) / 1024);
  std::printf(
      "wake-ups while idle over %d s: tasklume %.2f/s, minimal %.2f/s (timer ticks: 0.20/s)\n",
      IdleSeconds, Last.WakeUpsPerSecond, Peer.WakeUpsPerSecond);

  constexpr int Items = 10000;
  const QString DataDir = X.Home() + u"/app/"_s + LoginName();
  QDir().mkpath(DataDir);
  std::vector<double> AfterComposingMb, AfterManageMb;
  for (int Round = 0; Round < Runs; ++Round) {
    // Each round a first start of the day: the same list, nothing reminded of yet.
    WriteList(DataDir + u"/list.cfg"_s, Items);
    QFile::remove(DataDir + u"/reminders.ini"_s);
    const TManageRun Manage = MeasureManage(X, Program, Environment);
    AfterComposingMb.push_back(double(Manage.AfterComposingKb) / 1024);
    AfterManageMb.push_back(double(Manage.AfterManageKb) / 1024);
  }
  std::printf(
      "idle resident memory with %d items (median of %d): after composing %.1f MB, after the "
      "Manage window was opened and closed once %.1f MB (target: under 40 MB; 0 means it did "
      "not open or close)\n",
      Items, Runs, Median(AfterComposingMb), Median(AfterManageMb));
}
