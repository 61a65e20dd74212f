// The real program on a private X server with a tray, as a person would meet it.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QtTest>
#include <csignal>

#include "E2eHarness.h"
#include "support/FakeNotifications.h"
#include "support/StatusNotifierWatcher.h"

using namespace Qt::StringLiterals;
using E2e::IsPanelBand;
using E2e::Wallpaper;

namespace {

const QSize Screen(1024, 768);
// The panel's top-left corner at the default position (X 0.630597, Y 0.074627 of the screen).
const QPoint PanelCorner(646, 57);

struct TTrayIcon {
  QRect Geometry;  // on the screen
  bool Found = false;
};

// The program's icon among the windows the tray host embedded, from xwininfo's tree.
TTrayIcon FindTrayIcon(TE2eHarness& X) {
  QByteArray Tree;
  X.Run(u"xwininfo"_s, {u"-root"_s, u"-tree"_s}, 5000, &Tree);
  bool InPanel = false;
  int PanelIndent = 0;
  static const QRegularExpression Window(
      uR"(^(\s*)0x[0-9a-f]+ .*\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+))"_s);
  for (const QString& Line : QString::fromUtf8(Tree).split(u'\n')) {
    const auto Match = Window.match(Line);
    if (!Match.hasMatch())
      continue;
    const int Indent = int(Match.capturedLength(1));
    if (Line.contains(u"(\"panel\" \"trayer\")"_s)) {
      InPanel = true;
      PanelIndent = Indent;
    } else if (InPanel && Indent <= PanelIndent) {
      InPanel = false;
    } else if (InPanel && Line.contains(u"(\"tasklume\" \"tasklume\")"_s)) {
      return {QRect(Match.captured(4).toInt(), Match.captured(5).toInt(), Match.captured(2).toInt(),
                    Match.captured(3).toInt()),
              true};
    }
  }
  return {};
}

// The shown window whose title begins with Title; 0 when there is none.
quint32 WindowTitled(TE2eHarness& X, const QProcessEnvironment& Environment, const QString& Title) {
  QByteArray Found;
  X.Run(u"xdotool"_s, {u"search"_s, u"--onlyvisible"_s, u"--name"_s, u'^' + Title}, Environment,
        5000, &Found);
  return Found.split('\n').constFirst().trimmed().toUInt();
}

// The title that taskbars and title bars show, which may differ from the old-style WM_NAME.
QString ShownTitle(TE2eHarness& X, const QProcessEnvironment& Environment, quint32 Window) {
  QByteArray Property;
  X.Run(u"xprop"_s, {u"-id"_s, QString::number(Window), u"-notype"_s, u"_NET_WM_NAME"_s},
        Environment, 5000, &Property);
  static const QRegularExpression Value(uR"re(^_NET_WM_NAME = "(.*)"\s*$)re"_s);
  return Value.match(QString::fromUtf8(Property)).captured(1);
}

// Whether the window hands the taskbars an icon of its own.
bool HasIcon(TE2eHarness& X, const QProcessEnvironment& Environment, quint32 Window) {
  QByteArray Property;
  X.Run(u"xprop"_s, {u"-id"_s, QString::number(Window), u"_NET_WM_ICON"_s}, Environment, 5000,
        &Property);
  return Property.contains("Icon (");
}

// A list file of Count shown items, far more than the screen has room for.
void WriteLongList(const QString& Path, int Count) {
  QByteArray Text = "[ToDoList]\r\nCount=" + QByteArray::number(Count) + "\r\n";
  for (int I = 0; I < Count; ++I) {
    const QByteArray Key = QByteArray::number(I) + '.';
    Text += Key + "Description=Item " + QByteArray::number(I + 1) + "\r\n" + Key + "Show=1\r\n" +
            Key + "Created=45000\r\n";
  }
  QVERIFY(QDir().mkpath(QFileInfo(Path).path()));
  QFile File(Path);
  QVERIFY(File.open(QIODevice::WriteOnly));
  QCOMPARE(File.write(Text), Text.size());
}

// Where a window whose title matches Title is on the screen; empty while there is none.
QRect FindWindow(TE2eHarness& X, const QString& Title, const QProcessEnvironment& Environment) {
  QByteArray Found;
  if (X.Run(u"xdotool"_s, {u"search"_s, u"--onlyvisible"_s, u"--name"_s, Title}, Environment, 5000,
            &Found) != 0)
    return {};
  QByteArray Geometry;
  const QString Id = QString::fromLatin1(Found.split('\n').constFirst().trimmed());
  X.Run(u"xdotool"_s, {u"getwindowgeometry"_s, u"--shell"_s, Id}, Environment, 5000, &Geometry);
  QMap<QString, int> Values;
  for (const QByteArray& Line : Geometry.split('\n'))
    if (const qsizetype Is = Line.indexOf('='); Is > 0)
      Values.insert(QString::fromLatin1(Line.left(Is)), Line.mid(Is + 1).toInt());
  return QRect(Values.value(u"X"_s), Values.value(u"Y"_s), Values.value(u"WIDTH"_s),
               Values.value(u"HEIGHT"_s));
}

}  // namespace

class TestE2eProgram : public QObject {
  Q_OBJECT

private slots:
  void init() {
    m_X = std::make_unique<TE2eHarness>();
    // The tests named so meet a bare window manager's desktop, which has no tray.
    const QStringList Tray =
        QString::fromLatin1(QTest::currentTestFunction()).startsWith(u"withoutATray"_s)
            ? QStringList()
            : QStringList{u"--edge"_s, u"bottom"_s,  u"--align"_s, u"right"_s,    u"--widthtype"_s,
                          u"pixel"_s,  u"--width"_s, u"100"_s,     u"--height"_s, u"24"_s};
    QString Error;
    QVERIFY2(m_X->StartProgramWithTray(Screen, Tray, Error), qPrintable(Error));
    m_Environment = m_X->ProgramEnvironment();
    m_Program = m_X->Program();
    m_UserDir = m_X->ProgramUserDir();
  }

  void cleanup() {
    // A test's tray side goes with its bus, even when the test stopped half-way.
    QDBusConnection::disconnectFromBus(u"host"_s);
    m_X.reset();
  }

  void trayIconAndDelayedComposition() {
    QElapsedTimer Since;
    Since.start();
    m_X->Start(m_Program, {}, m_Environment);
    QTRY_VERIFY_WITH_TIMEOUT(FindTrayIcon(*m_X).Found, 10000);
    // Not composed at once: the first timer tick, about five seconds in, does it.
    const qint64 Checked = Since.elapsed();
    const bool ShownEarly = PanelShown();
    if (Checked < 4000)
      QVERIFY(!ShownEarly);
    QTRY_VERIFY_WITH_TIMEOUT(PanelShown(), 15000);
    QVERIFY(Since.elapsed() >= 4500);
    // The user's wallpaper around the panel.
    QCOMPARE(m_X->RootPixels().pixelColor(PanelCorner - QPoint(10, 10)), Wallpaper);
    QVERIFY(QFile::exists(m_UserDir + u"tolistbk.bmp"_s));
  }

  // The first start introduces the program with the tour beside it; later starts do not.
  void firstStartShowsTheTour() {
    QVERIFY(QFile::copy(QStringLiteral(TOUR_EXECUTABLE), m_X->Home() + u"/app/tour"_s));
    QProcess* First = m_X->Start(m_Program, {}, m_Environment);
    const QString Title = u"Tasklume - Getting Started Tour"_s;
    quint32 Tour = 0;
    QTRY_VERIFY_WITH_TIMEOUT((Tour = WindowTitled(*m_X, m_Environment, Title)) != 0, 10000);
    QCOMPARE(ShownTitle(*m_X, m_Environment, Tour), Title);
    // Its Close button ends it.
    const QStringList CloseClick{u"mousemove"_s, u"--window"_s, QString::number(Tour),
                                 u"505"_s,       u"412"_s,      u"click"_s,
                                 u"1"_s};
    QCOMPARE(m_X->Run(u"xdotool"_s, CloseClick, m_Environment, 5000, nullptr), 0);
    QTRY_VERIFY_WITH_TIMEOUT(WindowTitled(*m_X, m_Environment, Title) == 0, 10000);
    ::kill(pid_t(First->processId()), SIGTERM);
    QVERIFY(First->waitForFinished(10000));
    m_X->Start(m_Program, {}, m_Environment);
    QTRY_VERIFY_WITH_TIMEOUT(FindTrayIcon(*m_X).Found, 10000);
    QCOMPARE(WindowTitled(*m_X, m_Environment, Title), 0u);
  }

  void secondStartEndsAtOnce() {
    QProcess* First = m_X->Start(m_Program, {}, m_Environment);
    QTRY_VERIFY_WITH_TIMEOUT(FindTrayIcon(*m_X).Found, 10000);
    QCOMPARE(m_X->Run(m_Program, {}, m_Environment, 10000, nullptr), 0);
    QCOMPARE(First->state(), QProcess::Running);
    QVERIFY(FindTrayIcon(*m_X).Found);
  }

  void menuFromTheTrayAndExit() {
    QProcess* Program = m_X->Start(m_Program, {}, m_Environment);
    OpenTrayMenu();
    m_X->RootPixels().save(
        QDir(QCoreApplication::applicationDirPath()).filePath(u"e2e-tray-menu.png"_s));
    // Up from no entry reaches the last one, "Exit".
    QCOMPARE(m_X->Run(u"xdotool"_s, {u"key"_s, u"Up"_s, u"Return"_s}, m_Environment, 5000, nullptr),
             0);
    QVERIFY(Program->waitForFinished(10000));
    QCOMPARE(Program->exitCode(), 0);
    QVERIFY(QFile::exists(m_UserDir + u"pref.cfg"_s));
    QVERIFY(QFile::exists(m_X->Home() + u"/.config/autostart/tasklume.desktop"_s));
  }

  void windowsShowTheirOwnCaptionAndTheIcon() {
    m_X->Start(m_Program, {}, m_Environment);
    TTrayIcon Icon;
    QTRY_VERIFY_WITH_TIMEOUT((Icon = FindTrayIcon(*m_X)).Found, 10000);
    const QPoint Centre = Icon.Geometry.center();
    QCOMPARE(m_X->Run(u"xdotool"_s,
                      {u"mousemove"_s, QString::number(Centre.x()), QString::number(Centre.y()),
                       u"click"_s, u"--repeat"_s, u"2"_s, u"--delay"_s, u"80"_s, u"1"_s},
                      m_Environment, 5000, nullptr),
             0);
    quint32 Manage = 0;
    VerifyShownWithTitleAndIcon(u"Manage To-Do List"_s, Manage);
    if (QTest::currentTestFailed())
      return;
    // Add, the first toolbar button, opens the item editor.
    QCOMPARE(m_X->Run(u"xdotool"_s,
                      {u"mousemove"_s, u"--window"_s, QString::number(Manage), u"32"_s, u"32"_s,
                       u"click"_s, u"1"_s},
                      m_Environment, 5000, nullptr),
             0);
    quint32 Editor = 0;
    VerifyShownWithTitleAndIcon(u"Add a To-Do Item"_s, Editor);
  }

  void sessionEndEndsLikeExit() {
    QProcess* Program = m_X->Start(m_Program, {}, m_Environment);
    QTRY_VERIFY_WITH_TIMEOUT(FindTrayIcon(*m_X).Found, 10000);
    ::kill(pid_t(Program->processId()), SIGTERM);
    QVERIFY(Program->waitForFinished(10000));
    QCOMPARE(Program->exitCode(), 0);
    QVERIFY(QFile::exists(m_UserDir + u"pref.cfg"_s));
    QVERIFY(QFile::exists(m_X->Home() + u"/.config/autostart/tasklume.desktop"_s));
    QTRY_VERIFY(!FindTrayIcon(*m_X).Found);
  }

  void longListShowsDownToTheScreensEdge_data() {
    QTest::addColumn<int>("Count");
    QTest::newRow("20,000 items") << 20000;
    QTest::newRow("200,000 items") << 200000;
  }

  // Only the items the screen shows are drawn, so a long list composes as soon as a short one;
  // the panel, moved up to stay whole, ends at the screen's bottom edge.
  void longListShowsDownToTheScreensEdge() {
    QFETCH(int, Count);
    WriteLongList(m_UserDir + u"list.cfg"_s, Count);
    m_X->Start(m_Program, {}, m_Environment);
    QTRY_VERIFY_WITH_TIMEOUT(PanelShown(), 20000);
    const QImage Root = m_X->RootPixels();
    Root.save(QDir(QCoreApplication::applicationDirPath()).filePath(u"e2e-long-list.png"_s));
    // The panel reaches the bottom edge, and the wallpaper shows beside it.
    QVERIFY(Root.pixelColor(PanelCorner.x() + 20, Screen.height() - 1) != Wallpaper);
    QCOMPARE(Root.pixelColor(PanelCorner.x() - 10, Screen.height() - 1), Wallpaper);
  }

  void sigtermEndsALongListsProgramAtOnce_data() {
    QTest::addColumn<QString>("Moment");
    QTest::newRow("while it starts") << u"start"_s;
    QTest::newRow("once its icon shows") << u"icon"_s;
    QTest::newRow("once the panel shows") << u"panel"_s;
  }

  // At each moment of a 200,000-item list's start the program ends within a bounded wait.
  void sigtermEndsALongListsProgramAtOnce() {
    QFETCH(QString, Moment);
    WriteLongList(m_UserDir + u"list.cfg"_s, 200000);
    QProcess* Program = m_X->Start(m_Program, {}, m_Environment);
    QVERIFY(Program->waitForStarted());
    if (Moment != u"start"_s)
      QTRY_VERIFY_WITH_TIMEOUT(FindTrayIcon(*m_X).Found, 10000);
    if (Moment == u"panel"_s)
      QTRY_VERIFY_WITH_TIMEOUT(PanelShown(), 20000);
    ::kill(pid_t(Program->processId()), SIGTERM);
    QVERIFY(Program->waitForFinished(1500));
  }

  // "tasklume --quit" ends the running program as Exit does, silently, and says when none runs.
  void quitFromTheCommandLine() {
    QProcess* Program = m_X->Start(m_Program, {}, m_Environment);
    QTRY_VERIFY_WITH_TIMEOUT(FindTrayIcon(*m_X).Found, 10000);
    QByteArray Output;
    QCOMPARE(m_X->Run(m_Program, {u"--quit"_s}, m_Environment, 30000, &Output), 0);
    QCOMPARE(Output, QByteArray());
    // It has ended and saved by the time the command returns.
    QVERIFY(Program->waitForFinished(1000));
    QCOMPARE(Program->exitCode(), 0);
    QVERIFY(QFile::exists(m_UserDir + u"pref.cfg"_s));
    QVERIFY(QFile::exists(m_X->Home() + u"/.config/autostart/tasklume.desktop"_s));
    QCOMPARE(m_X->Run(m_Program, {u"--quit"_s}, m_Environment, 10000, &Output), 1);
    QCOMPARE(Output, QByteArray("Tasklume is not running.\n"));
  }

  void exitGivesTheWallpaperBackWithoutAutoRun_data() {
    QTest::addColumn<bool>("AutoRun");
    QTest::addColumn<bool>("FromTheTray");
    QTest::newRow("auto-run off, Exit in the tray menu") << false << true;
    QTest::newRow("auto-run off, tasklume --quit") << false << false;
    QTest::newRow("auto-run on, Exit in the tray menu") << true << true;
    QTest::newRow("auto-run on, tasklume --quit") << true << false;
  }

  // A program that will not come back at the next login gives the user's own picture back as it
  // ends, and ~/.fehbg names that picture again; one that comes back leaves its list up.
  void exitGivesTheWallpaperBackWithoutAutoRun() {
    QFETCH(bool, AutoRun);
    QFETCH(bool, FromTheTray);
    WriteSettings(AutoRun ? "AutoRun = True" : "AutoRun = False");
    QProcess* Program = m_X->Start(m_Program, {}, m_Environment);
    QTRY_VERIFY_WITH_TIMEOUT(PanelShown(), 15000);
    QVERIFY(FehBgText().contains("tolistbk.bmp"));
    if (FromTheTray) {
      OpenTrayMenu();
      QCOMPARE(
          m_X->Run(u"xdotool"_s, {u"key"_s, u"Up"_s, u"Return"_s}, m_Environment, 5000, nullptr),
          0);
    } else {
      QCOMPARE(m_X->Run(m_Program, {u"--quit"_s}, m_Environment, 30000, nullptr), 0);
    }
    QVERIFY(Program->waitForFinished(10000));
    QCOMPARE(Program->exitCode(), 0);
    const QImage Root = m_X->RootPixels();
    Root.save(QDir(QCoreApplication::applicationDirPath())
                  .filePath(u"e2e-exit-auto-run-%1.png"_s.arg(AutoRun ? u"on"_s : u"off"_s)));
    QCOMPARE(PanelShown(), AutoRun);
    QCOMPARE(FehBgText().contains("tolistbk.bmp"), AutoRun);
    if (!AutoRun) {
      QCOMPARE(Root.pixelColor(PanelCorner + QPoint(20, 5)), Wallpaper);
      QCOMPARE(Root.pixelColor(Screen.width() - 1, 0), Wallpaper);
      QVERIFY(FehBgText().contains("feh --no-fehbg --bg-scale '" + WallpaperPath().toUtf8() + "'"));
    }
  }

  // Told to the running program, the user's own picture goes back while it keeps running; a
  // changed list stays off the desktop until the list is displayed again from the tray.
  void restoreWallpaperWhileTheProgramRuns() {
    QProcess* Program = m_X->Start(m_Program, {}, m_Environment);
    QTRY_VERIFY_WITH_TIMEOUT(PanelShown(), 15000);
    QByteArray Output;
    QCOMPARE(m_X->Run(m_Program, {u"restore-wallpaper"_s}, m_Environment, 30000, &Output), 0);
    QCOMPARE(Output, QByteArray());
    QCOMPARE(Program->state(), QProcess::Running);
    QCOMPARE(m_X->RootPixels().pixelColor(PanelCorner + QPoint(20, 5)), Wallpaper);
    QVERIFY(FehBgText().contains("feh --no-fehbg --bg-scale '" + WallpaperPath().toUtf8() + "'"));
    // The answer to a change comes once the desktop shows it.
    QCOMPARE(m_X->Run(m_Program, {u"add"_s, u"Water the plants"_s}, m_Environment, 30000, nullptr),
             0);
    QCOMPARE(m_X->RootPixels().pixelColor(PanelCorner + QPoint(20, 5)), Wallpaper);
    QVERIFY(!FehBgText().contains("tolistbk.bmp"));
    // Down from no entry reaches "Manage To-Do List", "Change Settings", "Display To-Do List".
    OpenTrayMenu();
    QCOMPARE(m_X->Run(u"xdotool"_s, {u"key"_s, u"Down"_s, u"Down"_s, u"Down"_s, u"Return"_s},
                      m_Environment, 5000, nullptr),
             0);
    QTRY_VERIFY_WITH_TIMEOUT(PanelShown(), 15000);
    QVERIFY(FehBgText().contains("tolistbk.bmp"));
  }

  // With no tray the list is on the desktop at the first tick while the notice stands open,
  // answered by nobody; a later start opens the Manage window, whose Options menu ends it.
  void withoutATrayTheListIsDrawnAndTheWayOutOffered() {
    QProcess* Program = m_X->Start(m_Program, {}, m_Environment);
    QTRY_VERIFY_WITH_TIMEOUT(PanelShown(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(!FindWindow(*m_X, u"^Tasklume 1.01$"_s, m_Environment).isEmpty(),
                             10000);
    QVERIFY(!QFile::exists(m_UserDir + u"notray.flag"_s));  // shown, but not yet read
    const QString Shots = QCoreApplication::applicationDirPath();
    m_X->RootPixels().save(QDir(Shots).filePath(u"e2e-no-tray-notice.png"_s));

    QCOMPARE(m_X->Run(m_Program, {}, m_Environment, 10000, nullptr), 0);
    QRect Manage;
    QTRY_VERIFY_WITH_TIMEOUT(
        !(Manage = FindWindow(*m_X, u"^Manage To-Do List"_s, m_Environment)).isEmpty(), 10000);
    const QImage Before = m_X->RootPixels();
    const QPoint Options = Manage.topLeft() + QPoint(302 + 24, 8 + 24);
    QCOMPARE(m_X->Run(u"xdotool"_s,
                      {u"mousemove"_s, QString::number(Options.x()), QString::number(Options.y()),
                       u"click"_s, u"1"_s},
                      m_Environment, 5000, nullptr),
             0);
    const QRect Below(Options.x() - 20, Options.y() + 30, 150, 150);
    QTRY_VERIFY_WITH_TIMEOUT(m_X->RootPixels().copy(Below) != Before.copy(Below), 5000);
    m_X->RootPixels().save(QDir(Shots).filePath(u"e2e-no-tray-exit.png"_s));
    // Up from no entry reaches the last one, "Exit Tasklume".
    QCOMPARE(m_X->Run(u"xdotool"_s, {u"key"_s, u"Up"_s, u"Return"_s}, m_Environment, 5000, nullptr),
             0);
    QVERIFY(Program->waitForFinished(10000));
    QCOMPARE(Program->exitCode(), 0);
    QVERIFY(QFile::exists(m_UserDir + u"pref.cfg"_s));
    QVERIFY(QFile::exists(m_UserDir + u"list.cfg"_s));  // the Manage window saved as it closed
  }

  // The same desktop where the test's bus offers a notification service: the notice goes there,
  // counts as read, and no box stands open.
  void withoutATrayButANotificationServiceTheNoticeGoesThere() {
    QDBusConnection Connection = QDBusConnection::connectToBus(m_X->SessionBus(), u"notices"_s);
    TFakeNotifications Notices;
    QVERIFY(Notices.Register(Connection));
    m_X->Start(m_Program, {}, m_Environment);
    QTRY_VERIFY_WITH_TIMEOUT(PanelShown(), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(Notices.Summaries,
                              QStringList{u"Tasklume runs without a tray icon"_s}, 10000);
    QTRY_VERIFY(QFile::exists(m_UserDir + u"notray.flag"_s));
    QVERIFY(FindWindow(*m_X, u"^Tasklume 1.01$"_s, m_Environment).isEmpty());
  }

  void withoutATrayAtFirstTheTrayThatComesLaterTakesTheIcon_data() {
    QTest::addColumn<QString>("Tray");
    QTest::newRow("XEmbed tray") << u"trayer"_s;
    QTest::newRow("StatusNotifier watcher and host") << u"host"_s;
    QTest::newRow("StatusNotifier watcher, its host later") << u"host later"_s;
  }

  // A session whose tray comes after the program (Plasma's watcher and shell, a panel started
  // late): the no-tray notice shows, then the tray takes the icon and the notice goes, unread.
  void withoutATrayAtFirstTheTrayThatComesLaterTakesTheIcon() {
    QFETCH(QString, Tray);
    const QString Address = m_X->SessionBus();
    QProcess* Program = m_X->Start(m_Program, {}, m_Environment);
    const QString Notice = u"^Tasklume 1.01$"_s;
    QTRY_VERIFY_WITH_TIMEOUT(!FindWindow(*m_X, Notice, m_Environment).isEmpty(), 15000);

    QDBusConnection Connection = QDBusConnection::connectToBus(Address, u"host"_s);
    TFakeStatusNotifierWatcher Watcher;
    if (Tray == u"trayer"_s) {
      m_X->Start(u"trayer"_s, {u"--edge"_s, u"bottom"_s, u"--align"_s, u"right"_s}, m_Environment);
      QTRY_VERIFY_WITH_TIMEOUT(FindTrayIcon(*m_X).Found, 15000);
    } else {
      Watcher.HostRegistered = Tray == u"host"_s;
      QVERIFY(Watcher.Register(Connection));
      if (!Watcher.HostRegistered) {
        QTRY_VERIFY_WITH_TIMEOUT(Watcher.HostQuestions > 0, 10000);
        Watcher.RegisterStatusNotifierHost(u"org.kde.StatusNotifierHost-1"_s);
      }
      QTRY_VERIFY_WITH_TIMEOUT(!Watcher.Items.isEmpty(), 15000);
      // The item that registered is on the bus and answers as the program's icon.
      QDBusMessage Get =
          QDBusMessage::createMethodCall(Watcher.Items.constFirst(), u"/StatusNotifierItem"_s,
                                         u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
      Get << u"org.kde.StatusNotifierItem"_s << u"Status"_s;
      const QDBusMessage Status = Connection.call(Get);
      QCOMPARE(Status.type(), QDBusMessage::ReplyMessage);
      QCOMPARE(Status.arguments().constFirst().value<QDBusVariant>().variant().toString(),
               u"Active"_s);
    }
    QTRY_VERIFY_WITH_TIMEOUT(FindWindow(*m_X, Notice, m_Environment).isEmpty(), 10000);
    QVERIFY(!QFile::exists(m_UserDir + u"notray.flag"_s));
    QCOMPARE(m_X->Run(m_Program, {u"--quit"_s}, m_Environment, 30000, nullptr), 0);
    QVERIFY(Program->waitForFinished(1000));
  }

  // A host that draws no menu of its own asks the item for it on either button: the menu opens
  // at the pointer as on an X11 tray.
  void withoutATrayButAStatusNotifierHostTheMenuOpens() {
    const QString Address = m_X->SessionBus();
    QDBusConnection Connection = QDBusConnection::connectToBus(Address, u"host"_s);
    TFakeStatusNotifierWatcher Watcher;
    QVERIFY(Watcher.Register(Connection));

    QProcess* Program = m_X->Start(m_Program, {}, m_Environment);
    QTRY_VERIFY_WITH_TIMEOUT(!Watcher.Items.isEmpty(), 10000);
    const QPoint Pointer(300, 300);
    const QRect MenuPlace(Pointer, QSize(150, 150));
    QCOMPARE(m_X->Run(u"xdotool"_s,
                      {u"mousemove"_s, QString::number(Pointer.x()), QString::number(Pointer.y())},
                      m_Environment, 5000, nullptr),
             0);
    for (const QString& Request : {u"ContextMenu"_s, u"Activate"_s}) {
      const QImage Before = m_X->RootPixels();
      QDBusMessage Click =
          QDBusMessage::createMethodCall(Watcher.Items.constFirst(), u"/StatusNotifierItem"_s,
                                         u"org.kde.StatusNotifierItem"_s, Request);
      Click << Pointer.x() << Pointer.y();
      QCOMPARE(Connection.call(Click).type(), QDBusMessage::ReplyMessage);
      QTRY_VERIFY_WITH_TIMEOUT(m_X->RootPixels().copy(MenuPlace) != Before.copy(MenuPlace), 5000);
      m_X->RootPixels().save(
          QDir(QCoreApplication::applicationDirPath()).filePath(u"e2e-sni-menu.png"_s));
      QCOMPARE(m_X->Run(u"xdotool"_s, {u"key"_s, u"Escape"_s}, m_Environment, 5000, nullptr), 0);
      QTRY_VERIFY_WITH_TIMEOUT(m_X->RootPixels().copy(MenuPlace) == Before.copy(MenuPlace), 5000);
    }
    QCOMPARE(m_X->Run(m_Program, {u"--quit"_s}, m_Environment, 30000, nullptr), 0);
    QVERIFY(Program->waitForFinished(1000));
  }

private:
  // Opens the tray icon's menu with the right button and waits until it shows above the icon.
  void OpenTrayMenu() {
    TTrayIcon Icon;
    QTRY_VERIFY_WITH_TIMEOUT((Icon = FindTrayIcon(*m_X)).Found, 10000);
    const QImage Before = m_X->RootPixels();
    const QPoint Centre = Icon.Geometry.center();
    QCOMPARE(m_X->Run(u"xdotool"_s,
                      {u"mousemove"_s, QString::number(Centre.x()), QString::number(Centre.y()),
                       u"click"_s, u"3"_s},
                      m_Environment, 5000, nullptr),
             0);
    // The menu opens above the icon: the screen there changes, and a person sees it.
    const QRect Above(Centre.x() - 150, Centre.y() - 250, 150, 200);
    QTRY_VERIFY_WITH_TIMEOUT(m_X->RootPixels().copy(Above) != Before.copy(Above), 5000);
  }

  void WriteSettings(const QByteArray& Line) const {
    QVERIFY(QDir().mkpath(m_UserDir));
    QFile File(m_UserDir + u"pref.cfg"_s);
    QVERIFY(File.open(QIODevice::WriteOnly));
    File.write("object TSettings\r\n  " + Line + "\r\nend\r\n");
  }

  QByteArray FehBgText() const {
    QFile File(m_X->Home() + u"/.fehbg"_s);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
  }

  // The user's own picture, which the harness named in ~/.fehbg.
  QString WallpaperPath() const { return m_X->Home() + u"/wall.png"_s; }

  // Waits for the window titled Title and checks that taskbars get its title and an icon.
  void VerifyShownWithTitleAndIcon(const QString& Title, quint32& Window) {
    QTRY_VERIFY_WITH_TIMEOUT((Window = WindowTitled(*m_X, m_Environment, Title)) != 0, 10000);
    QCOMPARE(ShownTitle(*m_X, m_Environment, Window), Title);
    QVERIFY(HasIcon(*m_X, m_Environment, Window));
  }
  // The title band at the panel's place, or above it where a long list moved the panel up to
  // stay whole on the screen.
  bool PanelShown() const {
    const QImage Root = m_X->RootPixels();
    for (int Y = PanelCorner.y() + 5; Y >= 0; --Y)
      if (IsPanelBand(Root.pixelColor(PanelCorner.x() + 20, Y)))
        return true;
    return false;
  }

  std::unique_ptr<TE2eHarness> m_X;
  QProcessEnvironment m_Environment;
  QString m_Program;
  QString m_UserDir;
};

QTEST_GUILESS_MAIN(TestE2eProgram)
#include "tst_e2e_program.moc"
