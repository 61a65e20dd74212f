#include <fcntl.h>
#include <sys/stat.h>
#include <QDir>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "common/BitmapFile.h"
#include "model/AtomicFile.h"
#include "platform/FreeMemory.h"
#include "support/FileSizeLimit.h"
#include "support/Files.h"

// The composed picture on disk: tolistbk.bmp is always one whole, current picture, written
// straight from the composed rows into the storage of the one before.

namespace {

const char* const SaveLoopVariable = "TASKLUME_TEST_PICTURE_SAVE_LOOP";

QImage NoisePicture(int Width, int Height, QImage::Format Format, quint32 Seed) {
  QImage Picture(Width, Height, QImage::Format_RGB32);
  QRandomGenerator Random(Seed);
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X)
      Picture.setPixel(X, Y, 0xFF000000u | Random.bounded(0x1000000u));
  return Picture.convertToFormat(Format);
}

ino_t Inode(const QString& Path) {
  struct stat Info {};
  return ::stat(QFile::encodeName(Path).constData(), &Info) == 0 ? Info.st_ino : 0;
}

// Whether this file system can trade two names in one step; without, each save is a new file.
bool CanExchangeNames(const QString& Folder) {
  const QByteArray One = QFile::encodeName(Folder + QStringLiteral("/probe-one"));
  const QByteArray Two = QFile::encodeName(Folder + QStringLiteral("/probe-two"));
  WriteBytes(QString::fromLocal8Bit(One), "1");
  WriteBytes(QString::fromLocal8Bit(Two), "2");
  const bool Exchanged =
      ::renameat2(AT_FDCWD, One.constData(), AT_FDCWD, Two.constData(), RENAME_EXCHANGE) == 0;
  QFile::remove(QString::fromLocal8Bit(One));
  QFile::remove(QString::fromLocal8Bit(Two));
  return Exchanged;
}

// Run as a child: save two different pictures to one file over and over until killed.
int SaveLoop(const QString& Path) {
  const QImage Pictures[] = {NoisePicture(900, 700, QImage::Format_BGR888, 1),
                             NoisePicture(900, 700, QImage::Format_RGB32, 2)};
  for (int Round = 0;; ++Round) {
    SaveBitmapFile(Pictures[Round % 2], 24, Path);
    if (Round == 1) {
      std::puts("saving");
      std::fflush(stdout);
    }
  }
}

}  // namespace

class TestComposedPicture : public QObject {
  Q_OBJECT

private slots:
  void init() {
    m_Dir.emplace();
    QVERIFY(m_Dir->isValid());
  }

  // The canvas in its own mapping lays its rows out as a picture's own allocation does, so the
  // writer stores it, and a copy drawn on keeps its pixels after the canvas is freed.
  void largeImageIsLaidOutAsAnyPicture_data() {
    QTest::addColumn<int>("Width");
    QTest::addColumn<int>("Format");
    QTest::newRow("24 bits, rows with padding") << 5 << int(QImage::Format_BGR888);
    QTest::newRow("32 bits") << 7 << int(QImage::Format_RGB32);
  }
  void largeImageIsLaidOutAsAnyPicture() {
    QFETCH(int, Width);
    QFETCH(int, Format);
    const QImage Pixels = NoisePicture(Width, 300, QImage::Format(Format), 3);
    QImage Canvas = NewLargeImage(Pixels.size(), Pixels.format());
    QVERIFY(!Canvas.isNull());
    QCOMPARE(Canvas.bytesPerLine(), Pixels.bytesPerLine());
    for (int Y = 0; Y < Pixels.height(); ++Y)
      std::memcpy(Canvas.scanLine(Y), Pixels.constScanLine(Y), Pixels.bytesPerLine());
    QCOMPARE(EncodeBitmapFile(Canvas, 24), EncodeBitmapFile(Pixels, 24));
    QImage Copy = Canvas;
    Copy.setPixel(0, 0, qRgb(1, 2, 3));
    Canvas = QImage();
    QCOMPARE(Copy.pixel(1, 1), Pixels.pixel(1, 1));
    QCOMPARE(Copy.pixel(0, 0), qRgb(1, 2, 3));
  }

  void savedFileIsTheEncodedPicture_data() {
    QTest::addColumn<int>("Width");
    QTest::addColumn<int>("Format");
    QTest::addColumn<int>("BitCount");
    // Over 256 rows: more than one batch of rows.
    QTest::newRow("24 bits, rows as they lie") << 8 << int(QImage::Format_BGR888) << 24;
    QTest::newRow("24 bits, rows with padding") << 5 << int(QImage::Format_BGR888) << 24;
    QTest::newRow("24 bits packed from RGB32") << 7 << int(QImage::Format_RGB32) << 24;
    QTest::newRow("32 bits, rows as they lie") << 6 << int(QImage::Format_RGB32) << 32;
    QTest::newRow("32 bits from BGR888") << 5 << int(QImage::Format_BGR888) << 32;
  }
  void savedFileIsTheEncodedPicture() {
    QFETCH(int, Width);
    QFETCH(int, Format);
    QFETCH(int, BitCount);
    const QImage Picture = NoisePicture(Width, 300, QImage::Format(Format), 7);
    const QString Path = Own();
    SaveBitmapFile(Picture, BitCount, Path);
    QCOMPARE(ReadBytes(Path), EncodeBitmapFile(Picture, BitCount));
    QVERIFY(IsComposedBitmapFile(Path));
    const QImage Back(Path);
    QCOMPARE(Back.size(), Picture.size());
    for (int Y = 0; Y < Back.height(); ++Y)
      for (int X = 0; X < Back.width(); ++X)
        QCOMPARE(Back.pixel(X, Y), Picture.pixel(X, Y));
  }

  // The user's wallpaper kept in the marker: read back as written, the pixels still where every
  // reader finds them, on a four-byte boundary, and the marker where older copies look for it.
  void usersWallpaperIsKeptInTheMarker_data() {
    QTest::addColumn<QString>("Path");
    QTest::addColumn<bool>("WholeDesktop");
    QTest::addColumn<QString>("DarkPath");
    QTest::addColumn<int>("Style");  // -1: none kept
    const QString NoDark;
    QTest::newRow("a picture") << QStringLiteral("/home/ann/Pictures/sea.png") << false << NoDark
                               << -1;
    QTest::newRow("a desktop's pixels")
        << QStringLiteral("/home/ann/data/userbk.png") << true << NoDark << -1;
    QTest::newRow("a plain colour") << QString() << false << NoDark << -1;
    QTest::newRow("letters and spaces")
        << QStringLiteral("/home/ann/Bilder/Büro 1.jpg") << false << NoDark << -1;
    QTest::newRow("every padding") << QStringLiteral("/a") << false << NoDark << -1;
    QTest::newRow("every padding, one more") << QStringLiteral("/ab") << false << NoDark << -1;
    QTest::newRow("every padding, two more") << QStringLiteral("/abc") << false << NoDark << -1;
    QTest::newRow("light and dark pictures")
        << QStringLiteral("/usr/share/backgrounds/gnome/adwaita-l.webp") << false
        << QStringLiteral("/usr/share/backgrounds/gnome/adwaita-d.webp") << -1;
    QTest::newRow("the user's mode") << QStringLiteral("/a") << false << NoDark << 4;
    QTest::newRow("both, a mode of 0")
        << QStringLiteral("/l.png") << false << QStringLiteral("/d.png") << 0;
  }
  void usersWallpaperIsKeptInTheMarker() {
    QFETCH(QString, Path);
    QFETCH(bool, WholeDesktop);
    QFETCH(QString, DarkPath);
    QFETCH(int, Style);
    const QImage Picture = NoisePicture(5, 3, QImage::Format_BGR888, 3);
    TUsersWallpaper Users{Path, WholeDesktop, DarkPath};
    if (Style >= 0)
      Users.Style = static_cast<quint8>(Style);
    SaveBitmapFile(Picture, 24, Own(), Users);
    QCOMPARE(RecordedUsersWallpaper(Own()), Users);
    const QByteArray Bytes = ReadBytes(Own());
    QCOMPARE(Bytes, EncodeBitmapFile(Picture, 24, Users));
    QCOMPARE(Bytes.mid(54, 10), QByteArray("Tasklume\0\0", 10));
    QVERIFY(IsComposedBitmapFile(Own()));
    quint32 PixelsAt = 0;
    std::memcpy(&PixelsAt, Bytes.constData() + 10, 4);
    QCOMPARE(PixelsAt % 4, 0u);
    QCOMPARE(qsizetype(PixelsAt) + 3 * 16, Bytes.size());  // three rows of 15 bytes padded to 16
    const QImage Back(Own());
    QCOMPARE(Back.size(), Picture.size());
    for (int Y = 0; Y < Back.height(); ++Y)
      for (int X = 0; X < Back.width(); ++X)
        QCOMPARE(Back.pixel(X, Y), Picture.pixel(X, Y));
  }

  // What no copy can keep, and what was not written by one, reads as nothing kept.
  void usersWallpaperNotKept_data() {
    QTest::addColumn<QByteArray>("Bytes");
    const QImage Picture = NoisePicture(4, 2, QImage::Format_BGR888, 5);
    const QByteArray Older = EncodeBitmapFile(Picture, 24);
    const QByteArray Kept =
        EncodeBitmapFile(Picture, 24, TUsersWallpaper{QStringLiteral("/a.png")});
    QByteArray Unmarked = Kept;
    Unmarked.replace(54, 10, QByteArray(10, '\0'));
    QByteArray PastThePixels = Kept;
    PastThePixels[64] = char(0x40);  // a record longer than the gap before the pixels
    QByteArray Empty = Kept;
    Empty[64] = Empty[65] = 0;
    QTest::newRow("an older copy's picture") << Older;
    QTest::newRow("another program's bitmap") << Unmarked;
    QTest::newRow("record past the pixels") << PastThePixels;
    QTest::newRow("record without its flags") << Empty;
    QTest::newRow("cut in the record") << Kept.left(66);
    QTest::newRow("path too long to keep")
        << EncodeBitmapFile(Picture, 24, TUsersWallpaper{u'/' + QString(5000, u'a')});
  }
  void usersWallpaperNotKept() {
    QFETCH(QByteArray, Bytes);
    WriteBytes(Own(), Bytes);
    QVERIFY(!RecordedUsersWallpaper(Own()));
  }

  // Each save writes into the storage the save before last left; the name always holds the
  // picture just saved, whole, with the marker that tells our own pictures.
  void eachSaveReusesTheStorageOfTheOneBefore() {
    const bool Exchanges = CanExchangeNames(m_Dir->path());
    std::vector<ino_t> Inodes;
    for (int Round = 0; Round < 5; ++Round) {
      // A smaller picture in the middle: a longer old content must not linger past the end.
      const int Height = Round == 2 ? 40 : 120;
      const QImage Picture = NoisePicture(64, Height, QImage::Format_BGR888, 10 + Round);
      SaveBitmapFile(Picture, 24, Own());
      QCOMPARE(ReadBytes(Own()), EncodeBitmapFile(Picture, 24));
      QVERIFY(IsComposedBitmapFile(Own()));
      Inodes.push_back(Inode(Own()));
    }
    QStringList Expected{QStringLiteral("tolistbk.bmp")};
    if (Exchanges)
      Expected << QStringLiteral("tolistbk.bmp.tasklume-spare");
    QCOMPARE(QDir(m_Dir->path()).entryList(QDir::Files | QDir::Hidden), Expected);
    if (!Exchanges)
      QSKIP("This file system cannot exchange two names; every save makes a new file");
    QCOMPARE(Inodes[2], Inodes[0]);
    QCOMPARE(Inodes[3], Inodes[1]);
    QCOMPARE(Inodes[4], Inodes[0]);
    QVERIFY(Inodes[0] != Inodes[1]);
    // The spare is kept for the next save, not cleared away as a stale temporary.
    RemoveStaleTemporaries(Own());
    QVERIFY(QFileInfo::exists(SpareFileName(Own())));
  }

  // A full disk refuses the new rows while they are written into the spare: the picture under
  // the name stays whole, and the next save with room again goes through.
  void failedSaveKeepsThePicture() {
    const QImage First = NoisePicture(64, 64, QImage::Format_BGR888, 1);
    const QImage Second = NoisePicture(64, 64, QImage::Format_BGR888, 2);
    SaveBitmapFile(First, 24, Own());
    SaveBitmapFile(Second, 24, Own());
    QString Error;
    {
      TFileSizeLimit Limit(100);
      QVERIFY(Limit.Active());
      try {
        SaveBitmapFile(First, 24, Own());
      } catch (const std::exception& Failure) {
        Error = QString::fromUtf8(Failure.what());
      }
    }
    QVERIFY2(Error.contains(QLatin1String("File too large")), qPrintable(Error));
    QCOMPARE(ReadBytes(Own()), EncodeBitmapFile(Second, 24));
    SaveBitmapFile(First, 24, Own());
    QCOMPARE(ReadBytes(Own()), EncodeBitmapFile(First, 24));
  }

  // Killed at any moment, saving leaves under the name one whole picture of those saved.
  void killedSaveLeavesAWholePicture() {
    const QByteArray Whole[] = {
        EncodeBitmapFile(NoisePicture(900, 700, QImage::Format_BGR888, 1), 24),
        EncodeBitmapFile(NoisePicture(900, 700, QImage::Format_RGB32, 2), 24)};
    for (int Round = 0; Round < 5; ++Round) {
      QProcess Child;
      QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
      Environment.insert(QLatin1String(SaveLoopVariable), Own());
      Child.setProcessEnvironment(Environment);
      Child.start(QCoreApplication::applicationFilePath(), {});
      QVERIFY(Child.waitForStarted());
      QVERIFY(Child.waitForReadyRead(20000));
      QTest::qWait(7 * Round);
      ::kill(pid_t(Child.processId()), SIGKILL);
      QVERIFY(Child.waitForFinished());
      const QByteArray Saved = ReadBytes(Own());
      QVERIFY2(Saved == Whole[0] || Saved == Whole[1], qPrintable(QString::number(Saved.size())));
    }
  }

private:
  QString Own() const { return m_Dir->filePath(QStringLiteral("tolistbk.bmp")); }
  std::optional<QTemporaryDir> m_Dir;
};

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsSet(SaveLoopVariable))
    return SaveLoop(qEnvironmentVariable(SaveLoopVariable));
  QCoreApplication App(argc, argv);
  TestComposedPicture Test;
  return QTest::qExec(&Test, argc, argv);
}

#include "tst_composed_picture.moc"
