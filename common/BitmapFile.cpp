#include "common/BitmapFile.h"

#include <QFile>
#include <QImage>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

#include "model/AtomicFile.h"
#include "model/FileReading.h"

namespace {

constexpr int FileHeaderSize = 14;
constexpr int InfoHeaderSize = 40;
// Readers find the pixels by the offset in the file header, so the gap before them may hold our
// marker; ten bytes keep the pixels on a four-byte boundary.
constexpr char ComposedMarker[] = "Tasklume\0\0";
constexpr int MarkerSize = sizeof(ComposedMarker) - 1;
constexpr int HeaderSize = FileHeaderSize + InfoHeaderSize + MarkerSize;

void PutUInt16(char* At, quint32 Value) {
  At[0] = static_cast<char>(Value & 0xFF);
  At[1] = static_cast<char>((Value >> 8) & 0xFF);
}

void PutUInt32(char* At, quint32 Value) {
  PutUInt16(At, Value & 0xFFFF);
  PutUInt16(At + 2, Value >> 16);
}

void PutHeaders(char* At, int Width, int Height, int BitCount, quint32 ImageSize) {
  At[0] = 'B';
  At[1] = 'M';
  PutUInt32(At + 2, HeaderSize + ImageSize);
  PutUInt32(At + 6, 0);  // reserved
  PutUInt32(At + 10, HeaderSize);
  char* Info = At + FileHeaderSize;
  PutUInt32(Info, InfoHeaderSize);
  PutUInt32(Info + 4, static_cast<quint32>(Width));
  PutUInt32(Info + 8, static_cast<quint32>(Height));  // positive: bottom-up rows
  PutUInt16(Info + 12, 1);                            // planes
  PutUInt16(Info + 14, static_cast<quint32>(BitCount));
  PutUInt32(Info + 16, 0);  // BI_RGB
  PutUInt32(Info + 20, ImageSize);
  std::memset(Info + 24, 0, InfoHeaderSize - 24);  // resolution and palette counts
  std::memcpy(Info + InfoHeaderSize, ComposedMarker, MarkerSize);
}

}  // namespace

// Little-endian RGB32 is B, G, R, 0xFF in memory: the 24-bit row is every pixel's first 3 bytes.
// Four pixels at a time, two 64-bit words in, twelve bytes out; the last ones singly.
void PackRow32To24(const uchar* From, uchar* To, int Width) {
  static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the words hold the pixels' bytes in order");
  constexpr quint64 Low = 0xFFFFFF;
  constexpr quint64 Second = Low << 24;
  int X = 0;
  for (; X + 4 <= Width; X += 4, From += 16, To += 12) {
    quint64 First2 = 0;
    quint64 Last2 = 0;
    std::memcpy(&First2, From, 8);
    std::memcpy(&Last2, From + 8, 8);
    const quint64 Front = (First2 & Low) | ((First2 >> 8) & Second);
    const quint64 Back = (Last2 & Low) | ((Last2 >> 8) & Second);
    const quint64 Head = Front | (Back << 48);
    const auto Tail = static_cast<quint32>(Back >> 16);
    std::memcpy(To, &Head, 8);
    std::memcpy(To + 8, &Tail, 4);
  }
  for (; X < Width; ++X, From += 4, To += 3)
    std::memcpy(To, From, 3);
}

namespace {

QImage InCopyableFormat(const QImage& Picture, int BitCount) {
  if (Picture.format() == QImage::Format_RGB32 ||
      (BitCount == 24 && Picture.format() == QImage::Format_BGR888))
    return Picture;
  return Picture.convertToFormat(BitCount == 24 ? QImage::Format_BGR888 : QImage::Format_RGB32);
}

[[noreturn]] void RefuseWrite(const QString& Path, const QString& ErrorText) {
  throw std::runtime_error(
      QStringLiteral("Unable to write to %1: %2").arg(Path, ErrorText).toStdString());
}

}  // namespace

int BitmapFileBitCount(const QString& Path) {
  QFile File(Path);
  if (!OpenRegularFile(File))
    return 0;
  const QByteArray Head = File.read(FileHeaderSize + 16);
  if (Head.size() < FileHeaderSize + 16 || !Head.startsWith("BM"))
    return 0;
  const auto* Bytes = reinterpret_cast<const uchar*>(Head.constData());
  return Bytes[FileHeaderSize + 14] | (Bytes[FileHeaderSize + 15] << 8);
}

bool IsComposedBitmapFile(const QString& Path) {
  QFile File(Path);
  if (Path.isEmpty() || !OpenRegularFile(File))
    return false;
  const QByteArray Head = File.read(HeaderSize);
  return Head.size() == HeaderSize && Head.startsWith("BM") &&
         Head.mid(FileHeaderSize + InfoHeaderSize) == QByteArray(ComposedMarker, MarkerSize);
}

bool PutBitmapFile(const QImage& Picture, int BitCount, const TPutPieces& Put) {
  if (BitCount != 24 && BitCount != 32)
    throw std::invalid_argument("PutBitmapFile: 24 or 32 bits per pixel");
  const QImage Source = InCopyableFormat(Picture, BitCount);
  const int Width = Source.width();
  const int Height = Source.height();
  const qint64 Stride = (static_cast<qint64>(Width) * BitCount + 31) / 32 * 4;
  const qint64 ImageSize = Stride * Height;
  if (HeaderSize + ImageSize > std::numeric_limits<qint32>::max())
    throw std::runtime_error("The picture is too large for a bitmap file.");

  char Headers[HeaderSize];
  PutHeaders(Headers, Width, Height, BitCount, static_cast<quint32>(ImageSize));
  std::vector<QByteArrayView> Pieces{QByteArrayView(Headers, HeaderSize)};
  const qint64 RowBytes = static_cast<qint64>(Width) * (BitCount / 8);
  // A row with no padding to clear is the file's row as it lies in the picture.
  const bool AsStored = Source.depth() == BitCount && RowBytes == Stride;
  constexpr int RowsPerBatch = 32;
  // Zeroed once: rows are packed into it without their padding, which so stays zero.
  QByteArray Packed;
  if (!AsStored)
    Packed = QByteArray(Stride * qMin(RowsPerBatch, Height), '\0');
  for (int Done = 0; Done < Height || !Pieces.empty(); Done += RowsPerBatch) {
    for (int I = 0; I < RowsPerBatch && Done + I < Height; ++I) {
      const uchar* Line = Source.constScanLine(Height - 1 - (Done + I));
      if (AsStored) {
        Pieces.emplace_back(reinterpret_cast<const char*>(Line), Stride);
        continue;
      }
      char* Row = Packed.data() + I * Stride;
      if (BitCount == 24 && Source.format() == QImage::Format_RGB32)
        PackRow32To24(Line, reinterpret_cast<uchar*>(Row), Width);
      else
        std::memcpy(Row, Line, static_cast<size_t>(RowBytes));
      Pieces.emplace_back(Row, Stride);
    }
    if (!Put(Pieces))
      return false;
    Pieces.clear();
  }
  return true;
}

QByteArray EncodeBitmapFile(const QImage& Picture, int BitCount) {
  QByteArray Data;
  PutBitmapFile(Picture, BitCount, [&Data](std::span<const QByteArrayView> Pieces) {
    for (const QByteArrayView Piece : Pieces)
      Data.append(Piece);
    return true;
  });
  return Data;
}

void ReplaceFile(const QString& Path, const QByteArray& Data) {
  QString ErrorText;
  if (!WriteFileAtomically(Path, Data, ErrorText))
    RefuseWrite(Path, ErrorText);
}

void SaveBitmapFile(const QImage& Picture, int BitCount, const QString& Path) {
  const auto WriteRows = [&](int Handle, QString& ErrorText) {
    return PutBitmapFile(Picture, BitCount, [&](std::span<const QByteArrayView> Pieces) {
      return WriteAll(Handle, Pieces, ErrorText);
    });
  };
  QString ErrorText;
  if (!WriteFileAtomically(Path, WriteRows, ErrorText, {.Sync = false, .ReuseSpare = true}))
    RefuseWrite(Path, ErrorText);
}
