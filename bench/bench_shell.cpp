// Start-up to a shown tray icon beside a minimal Qt tray program, resident memory while idle
// (also after a composition at 3840x2160) and wake-ups while idle, all on a private X server
// with a tray host.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <xcb/xcb.h>
#include <cstdio>

#include "e2e/E2eHarness.h"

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
  const auto Cookie = xcb_get_property(Connection, 0, Window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64);
  if (auto* Reply = xcb_get_property_reply(Connection, Cookie, nullptr)) {
    Class = QByteArray(static_cast<const char*>(xcb_get_property_value(Reply)), xcb_get_property_value_length(Reply));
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
    if (WindowClass(Connection, TopLevel) != ClassName && HoldsWindowOf(Connection, TopLevel, ClassName))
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
  return StatusValue(Pid, "voluntary_ctxt_switches:") + StatusValue(Pid, "nonvoluntary_ctxt_switches:");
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
  X.Start(u"trayer"_s, {u"--edge"_s, u"bottom"_s, u"--align"_s, u"right"_s, u"--widthtype"_s, u"pixel"_s,
                        u"--width"_s, u"100"_s, u"--height"_s, u"24"_s},
          Environment);
  QThread::msleep(1000);
  // The program keeps its data beside itself.
  QDir().mkpath(X.Home() + u"/app"_s);
  const QString Program = X.Home() + u"/app/tasklume"_s;
  QFile::copy(QStringLiteral(TASKLUME_EXECUTABLE), Program);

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
  std::printf("start-up to tray icon shown (median of %d): tasklume %.0f ms, minimal Qt tray program "
              "%.0f ms (%.2fx)\n", Runs, Ours, Theirs, Ours / Theirs);
  std::printf("idle resident memory after composing at 3840x2160: tasklume %.1f MB, minimal %.1f MB\n",
              double(Last.IdleRssKb) / 1024, double(Peer.IdleRssKb) / 1024);
  std::printf("wake-ups while idle over %d s: tasklume %.2f/s, minimal %.2f/s (timer ticks: 0.20/s)\n",
              IdleSeconds, Last.WakeUpsPerSecond, Peer.WakeUpsPerSecond);
}
