#include <QtTest>

#include "E2eHarness.h"
#include "platform/X11Desktop.h"

using namespace Qt::StringLiterals;

class TestE2eCompose : public QObject {
  Q_OBJECT
private slots:
  void composesPanelOntoUsersWallpaper_data();
  void composesPanelOntoUsersWallpaper();
};

namespace {
const QSize Screen(640, 480);
const QColor Teal(0, 128, 128);
// White at full opacity: the blend divides by 256, so 255 comes out as 254.
const QColor PanelBody(254, 254, 254);
const QPoint PanelCorner(64, 48);  // X = Y = 0.1 of the screen

// How far the panel reaches down a column: the rows from its top that are not wallpaper.
int PanelHeight(const QImage& Root, int X) {
  int Y = PanelCorner.y();
  while (Y < Root.height() && Root.pixelColor(X, Y) != Teal)
    ++Y;
  return Y - PanelCorner.y();
}

bool WaitForLine(QProcess& Process, const QByteArray& Line) {
  while (!Process.canReadLine())
    if (!Process.waitForReadyRead(20000))
      return false;
  return Process.readLine().trimmed() == Line;
}
}  // namespace

void TestE2eCompose::composesPanelOntoUsersWallpaper_data() {
  QTest::addColumn<bool>("NamedInFehBg");
  QTest::newRow("named in ~/.fehbg") << true;
  // As nitrogen, hsetroot, xwallpaper or a window manager set it: only the root pixmap has it.
  QTest::newRow("set without ~/.fehbg") << false;
}

void TestE2eCompose::composesPanelOntoUsersWallpaper() {
  QFETCH(bool, NamedInFehBg);
  QStandardPaths::setTestModeEnabled(true);
  TE2eHarness X;
  QString Error;
  QVERIFY2(X.StartX(Screen, Error), qPrintable(Error));
  X.UseInThisProcess();

  // The user's wallpaper: a small teal picture that feh stretches over the screen.
  QImage Wallpaper(32, 24, QImage::Format_RGB32);
  Wallpaper.fill(Teal);
  const QString WallpaperPath = QDir(X.Home()).filePath(u"my wallpaper.png"_s);
  QVERIFY(Wallpaper.save(WallpaperPath));
  if (NamedInFehBg) {
    QFile FehBg(TX11Desktop::FehBgPath());
    QVERIFY(FehBg.open(QIODevice::WriteOnly));
    FehBg.write("#!/bin/sh\nfeh --no-fehbg --bg-scale '" + WallpaperPath.toUtf8() + "' \n");
  } else {
    QCOMPARE(X.Run(u"feh"_s, {u"--no-fehbg"_s, u"--bg-scale"_s, WallpaperPath}), 0);
    QVERIFY(!QFileInfo::exists(TX11Desktop::FehBgPath()));
  }
  const QString UserDir = QDir(X.Home()).filePath(u"data"_s);
  QVERIFY(QDir().mkpath(UserDir));

  QProcessEnvironment Environment = X.Environment();
  Environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
  QProcess* Driver =
      X.Start(QStringLiteral(COMPOSE_DRIVER), {UserDir, u"6"_s, u"2"_s}, Environment);
  QVERIFY2(WaitForLine(*Driver, "composed"), Driver->readAllStandardError().constData());

  QImage Root = X.RootPixels();
  const int Middle = PanelCorner.x() + 135;
  QCOMPARE(Root.pixelColor(10, 10), Teal);
  QCOMPARE(Root.pixelColor(PanelCorner.x() - 1, PanelCorner.y() + 20), Teal);
  const int SixItems = PanelHeight(Root, Middle);
  QVERIFY2(SixItems > 60, qPrintable(QString::number(SixItems)));
  // The body's right-hand side, past the short item texts.
  QCOMPARE(Root.pixelColor(PanelCorner.x() + 260, PanelCorner.y() + SixItems - 10), PanelBody);
  QCOMPARE(TX11Desktop().ReadWallpaper(false).Path, UserDir + u"/tolistbk.bmp"_s);
  if (!NamedInFehBg) {
    // The copy outlives the root pixmap that our install replaced.
    const QImage Copy(UserDir + u"/userbk.png"_s);
    QCOMPARE(Copy.size(), Screen);
    QCOMPARE(Copy.pixelColor(PanelCorner.x() + 100, PanelCorner.y() + 20), Teal);
  }

  Driver->write("next\n");
  QVERIFY2(WaitForLine(*Driver, "composed"), Driver->readAllStandardError().constData());
  QVERIFY(Driver->waitForFinished(20000));
  QCOMPARE(Driver->exitCode(), 0);

  // A shorter list: where the longer panel was, the user's wallpaper shows again, so the
  // composer started from the user's picture and not from its own last one.
  Root = X.RootPixels();
  const int TwoItems = PanelHeight(Root, Middle);
  QVERIFY2(TwoItems > 20 && TwoItems < SixItems,
           qPrintable(u"%1 then %2"_s.arg(SixItems).arg(TwoItems)));
  QCOMPARE(Root.pixelColor(Middle, PanelCorner.y() + SixItems - 5), Teal);
  QCOMPARE(Root.pixelColor(PanelCorner.x() + 260, PanelCorner.y() + TwoItems - 5), PanelBody);

  // A second copy with a data folder of its own, which never saw the user's wallpaper: ~/.fehbg
  // names the first one's picture, and the second composes on the user's all the same.
  const QString SecondDir = QDir(X.Home()).filePath(u"second data"_s);
  QVERIFY(QDir().mkpath(SecondDir));
  QProcess* Second =
      X.Start(QStringLiteral(COMPOSE_DRIVER), {SecondDir, u"2"_s, u"2"_s}, Environment);
  QVERIFY2(WaitForLine(*Second, "composed"), Second->readAllStandardError().constData());
  Second->write("next\n");
  QVERIFY(Second->waitForFinished(20000));
  QCOMPARE(Second->exitCode(), 0);
  Root = X.RootPixels();
  QCOMPARE(TX11Desktop().ReadWallpaper(false).Path, SecondDir + u"/tolistbk.bmp"_s);
  QCOMPARE(Root.pixelColor(10, 10), Teal);
  QCOMPARE(Root.pixelColor(Middle, PanelCorner.y() + SixItems - 5), Teal);
  QCOMPARE(Root.pixelColor(PanelCorner.x() + 260, PanelCorner.y() + TwoItems - 5), PanelBody);
}

QTEST_GUILESS_MAIN(TestE2eCompose)
#include "tst_e2e_compose.moc"
