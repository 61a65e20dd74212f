// The real program in real desktops under Xvfb: the user's wallpaper set with the desktop's own
// tool, the panel read back from the screen, then the user's next wallpaper taken up. The
// desktops are large; scripts/desktop-tests.sh installs them, and a desktop that is missing is
// skipped, saying so.
#include <QtTest>

#include "E2eHarness.h"
#include "platform/LoginName.h"

using namespace Qt::StringLiterals;

namespace {
const QSize Screen(1024, 768);
const QColor Red(200, 30, 30), Green(30, 160, 30);
// The panel's top-left corner at the default position (X 0.630597, Y 0.074627 of the screen).
const QPoint PanelCorner(646, 57);

// How one desktop is started and how its user sets a wallpaper.
struct TDesktopRecipe {
  QString Name;                   // XDG_CURRENT_DESKTOP
  QStringList Programs;           // all must be installed
  QList<QStringList> StartLines;  // started in order, beside the test
  QString WindowClass;            // of the desktop's window: it is up once that is shown
  // The command lines that set Picture stretched, with "%1" for the picture's path.
  QList<QStringList> SetLines;
};

const QString XfcePicture = u"/backdrop/screen0/monitorscreen/workspace0/last-image"_s;

QList<TDesktopRecipe> Recipes() {
  return {
      {u"XFCE"_s,
       {u"xfdesktop"_s, u"xfconf-query"_s, u"openbox"_s},
       {{u"openbox"_s}, {u"xfdesktop"_s}},
       u"xfdesktop"_s,
       {{u"xfconf-query"_s, u"-c"_s, u"xfce4-desktop"_s, u"-p"_s,
         u"/backdrop/screen0/monitorscreen/workspace0/image-style"_s, u"-n"_s, u"-t"_s, u"int"_s,
         u"-s"_s, u"3"_s},
        {u"xfconf-query"_s, u"-c"_s, u"xfce4-desktop"_s, u"-p"_s, XfcePicture, u"-n"_s, u"-t"_s,
         u"string"_s, u"-s"_s, u"%1"_s}}},
      {u"LXDE"_s,
       {u"pcmanfm"_s, u"openbox"_s},
       {{u"openbox"_s}, {u"pcmanfm"_s, u"--desktop"_s, u"--profile"_s, u"LXDE"_s}},
       u"pcmanfm"_s,
       {{u"pcmanfm"_s, u"--profile"_s, u"LXDE"_s, u"--set-wallpaper=%1"_s,
         u"--wallpaper-mode=stretch"_s}}},
      {u"LXQt"_s,
       {u"pcmanfm-qt"_s, u"openbox"_s},
       {{u"openbox"_s}, {u"pcmanfm-qt"_s, u"--desktop"_s, u"--profile=lxqt"_s}},
       u"pcmanfm-qt"_s,
       {{u"pcmanfm-qt"_s, u"--profile=lxqt"_s, u"--set-wallpaper"_s, u"%1"_s,
         u"--wallpaper-mode=stretch"_s}}},
  };
}

// The blue title band of the panel, blended into the wallpaper.
bool IsPanelBand(const QColor& Color) { return Color.blue() > 180 && Color.red() < 100; }

bool IsNear(const QColor& Shown, const QColor& Wanted) {
  return qAbs(Shown.red() - Wanted.red()) < 12 && qAbs(Shown.green() - Wanted.green()) < 12 &&
         qAbs(Shown.blue() - Wanted.blue()) < 12;
}
}  // namespace

Q_DECLARE_METATYPE(TDesktopRecipe)

class TestE2eDesktops : public QObject {
  Q_OBJECT

private slots:
  void panelOnTheDesktop_data() {
    QTest::addColumn<TDesktopRecipe>("recipe");
    for (const TDesktopRecipe& Recipe : Recipes())
      QTest::newRow(qPrintable(Recipe.Name)) << Recipe;
  }

  void panelOnTheDesktop() {
    QFETCH(TDesktopRecipe, recipe);
    // A whole desktop takes half a minute and its own moods; the ordinary test run leaves them
    // to their script even where the desktops happen to be installed.
    if (qEnvironmentVariableIsEmpty("TASKLUME_WHOLE_DESKTOPS"))
      QSKIP("Whole desktops run from scripts/desktop-tests.sh");
    for (const QString& Program : recipe.Programs)
      if (QStandardPaths::findExecutable(Program).isEmpty())
        QSKIP(qPrintable(Program + u" is not installed: scripts/desktop-tests.sh installs the "
                                   "desktops and runs this test"_s));
    TE2eHarness X;
    QString Error;
    QVERIFY2(X.StartX(Screen, Error), qPrintable(Error));
    QProcessEnvironment Environment = X.Environment();
    Environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    Environment.insert(u"XDG_CURRENT_DESKTOP"_s, recipe.Name);
    Environment.insert(u"XDG_SESSION_TYPE"_s, u"x11"_s);
    // A session bus of the desktop's own: xfconfd and pcmanfm's instances meet on it.
    const QString Bus = X.Home() + u"/bus"_s;
    X.Start(u"dbus-daemon"_s,
            {u"--session"_s, u"--nofork"_s, u"--nopidfile"_s, u"--address=unix:path="_s + Bus},
            Environment);
    QTRY_VERIFY(QFileInfo::exists(Bus));
    Environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path="_s + Bus);
    for (const QStringList& Line : recipe.StartLines)
      X.Start(Line.first(), Line.mid(1), Environment);
    // pcmanfm's tools run before their desktop is up would become the one instance themselves.
    QTRY_VERIFY_WITH_TIMEOUT(
        X.Run(u"xdotool"_s, {u"search"_s, u"--onlyvisible"_s, u"--class"_s, recipe.WindowClass},
              Environment, 5000, nullptr) == 0,
        30000);
    X.Start(u"trayer"_s,
            {u"--edge"_s, u"bottom"_s, u"--align"_s, u"right"_s, u"--widthtype"_s, u"pixel"_s,
             u"--width"_s, u"100"_s, u"--height"_s, u"24"_s},
            Environment);

    // The user's picture, set with the desktop's own tool; true when every tool ended well.
    const auto SetWallpaper = [&](const QColor& Color) {
      const QString Path = X.Home() + u"/wall-%1.png"_s.arg(Color.name().mid(1));
      QImage Picture(64, 48, QImage::Format_RGB32);
      Picture.fill(Color);
      bool Done = Picture.save(Path);
      for (QStringList Line : recipe.SetLines) {
        Line.replaceInStrings(u"%1"_s, Path);
        Done = X.Run(Line.first(), Line.mid(1), Environment, 10000, nullptr) == 0 && Done;
      }
      return Done;
    };
    // The desktop may still be starting: set again until it shows.
    QTRY_VERIFY_WITH_TIMEOUT(
        SetWallpaper(Red) && IsNear(X.RootPixels().pixelColor(PanelCorner - QPoint(10, 10)), Red),
        30000);

    QVERIFY(QDir().mkpath(X.Home() + u"/app"_s));
    const QString Program = X.Home() + u"/app/tasklume"_s;
    QVERIFY(QFile::copy(QStringLiteral(TASKLUME_EXECUTABLE), Program));
    X.Start(Program, {}, Environment);
    const auto PanelOver = [&](const QColor& Color) {
      const QImage Shown = X.RootPixels();
      return IsPanelBand(Shown.pixelColor(PanelCorner + QPoint(20, 5))) &&
             IsNear(Shown.pixelColor(PanelCorner - QPoint(10, 10)), Color);
    };
    QTRY_VERIFY_WITH_TIMEOUT(PanelOver(Red), 30000);
    X.RootPixels().save(QCoreApplication::applicationDirPath() + u"/e2e-desktop-"_s + recipe.Name +
                        u".png"_s);
    // The user's next wallpaper is theirs, and the list goes onto it.
    QVERIFY(SetWallpaper(Green));
    QTRY_VERIFY_WITH_TIMEOUT(PanelOver(Green), 30000);
  }
};

QTEST_GUILESS_MAIN(TestE2eDesktops)
#include "tst_e2e_desktops.moc"
