#pragma once

#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QString>
#include <QtTest>

// Names that lead to something other than a file to read: a reader that opens them plainly
// waits for good (a FIFO with no writer), reads without end (a device) or reads nothing useful.
enum class TOddFile { Fifo, Device, Folder };
Q_DECLARE_METATYPE(TOddFile)

inline void MakeOddFile(TOddFile Kind, const QString& Path) {
  switch (Kind) {
    case TOddFile::Fifo:
      QVERIFY(::mkfifo(QFile::encodeName(Path).constData(), 0600) == 0);
      break;
    case TOddFile::Device:
      QVERIFY(QFile::link(QStringLiteral("/dev/zero"), Path));
      break;
    case TOddFile::Folder:
      QVERIFY(QDir().mkdir(Path));
      break;
  }
}

// A file of Size bytes that takes no room on disk past Head: the rest reads as zero bytes.
inline void MakeSparseFile(const QString& Path, qint64 Size, const QByteArray& Head = {}) {
  QFile File(Path);
  QVERIFY(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QCOMPARE(File.write(Head), Head.size());
  QVERIFY(File.resize(Size));
}

// Bytes of the disk the file at Path takes, as a sparse file shows it.
inline qint64 DiskBytes(const QString& Path) {
  struct stat Info {};
  return ::stat(QFile::encodeName(Path).constData(), &Info) == 0 ? qint64(Info.st_blocks) * 512
                                                                 : -1;
}
