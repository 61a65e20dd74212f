#include "common/BitmapFile.h"

#include <QFile>
#include <QFileInfo>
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
constexpr int MarkedHeaderSize = FileHeaderSize + InfoHeaderSize + MarkerSize;
// After the marker, where a copy of the program keeps it, the user's wallpaper the picture was
// drawn on: its size in two bytes, a byte of flags, the path in UTF-8. Older copies check the
// marker's ten bytes only, so they still know the picture for a composed one.
constexpr int RecordSizeBytes = 2;
constexpr int RecordStart = MarkedHeaderSize + RecordSizeBytes;
constexpr char WholeDesktopFlag = 1;
// Further entries may follow the record, each its size in two bytes (counting what follows),
// a byte naming it and its bytes; a size of 0, as the padding reads, ends them. Older copies
// read the record alone.
constexpr char DarkPathEntry = 2;
constexpr char StyleEntry = 3;
// A path as long as the system allows, and not longer.
constexpr int MaxRecordedPathBytes = 4095;

quint32 UInt16At(const QByteArray& Bytes, int At) {
  const auto* Data = reinterpret_cast<const uchar*>(Bytes.constData()) + At;
  return Data[0] | (Data[1] << 8);
}

quint32 UInt32At(const QByteArray& Bytes, int At) {
  return UInt16At(Bytes, At) | (UInt16At(Bytes, At + 2) << 16);
}

void PutUInt16(char* At, quint32 Value) {
  At[0] = static_cast<char>(Value & 0xFF);
  At[1] = static_cast<char>((Value >> 8) & 0xFF);
}

void PutUInt32(char* At, quint32 Value) {
  PutUInt16(At, Value & 0xFFFF);
  PutUInt16(At + 2, Value >> 16);
}

// The record's bytes, padded so that the pixels start on a four-byte boundary; none for a
// wallpaper not known or a path too long to keep.
QByteArray Entry(char Kind, const QByteArray& Bytes) {
  QByteArray Entry(RecordSizeBytes, '\0');
  PutUInt16(Entry.data(), static_cast<quint32>(Bytes.size() + 1));
  return Entry + Kind + Bytes;
}

QByteArray RecordBytes(const std::optional<TUsersWallpaper>& Users) {
  if (!Users)
    return {};
  const QByteArray Path = QFile::encodeName(Users->Path);
  const QByteArray DarkPath = QFile::encodeName(Users->DarkPath);
  if (Path.size() > MaxRecordedPathBytes || DarkPath.size() > MaxRecordedPathBytes)
    return {};
  QByteArray Record = Entry(Users->WholeDesktop ? WholeDesktopFlag : '\0', Path);
  if (!Users->DarkPath.isEmpty())
    Record += Entry(DarkPathEntry, DarkPath);
  if (Users->Style)
    Record += Entry(StyleEntry, QByteArray(1, static_cast<char>(*Users->Style)));
  Record.append((4 - (MarkedHeaderSize + Record.size()) % 4) % 4, '\0');
  return Record;
}

QByteArray Headers(int Width, int Height, int BitCount, quint32 ImageSize,
                   const QByteArray& Record) {
  const auto HeaderSize = static_cast<quint32>(MarkedHeaderSize + Record.size());
  QByteArray Bytes(MarkedHeaderSize, '\0');
  char* At = Bytes.data();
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
  return Bytes + Record;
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

namespace {

// The first Size bytes of a bitmap file we composed; empty for any other file.
QByteArray ComposedHead(const QString& Path, qint64 Size) {
  QFile File(Path);
  if (Path.isEmpty() || !OpenRegularFile(File))
    return {};
  const QByteArray Head = File.read(Size);
  if (Head.size() < MarkedHeaderSize || !Head.startsWith("BM") ||
      Head.mid(FileHeaderSize + InfoHeaderSize, MarkerSize) !=
          QByteArray(ComposedMarker, MarkerSize))
    return {};
  return Head;
}

}  // namespace

bool IsComposedBitmapFile(const QString& Path) {
  return !ComposedHead(Path, MarkedHeaderSize).isEmpty();
}

std::optional<TUsersWallpaper> RecordedUsersWallpaper(const QString& Path) {
  constexpr qint64 MaxEntryBytes = RecordSizeBytes + 1 + MaxRecordedPathBytes;
  const QByteArray Head = ComposedHead(Path, MarkedHeaderSize + 3 * MaxEntryBytes + 3);
  if (Head.size() < RecordStart)
    return std::nullopt;
  // An older copy's picture has its pixels right after the marker.
  const qint64 End = qMin<qint64>(UInt32At(Head, 10), Head.size());
  const qint64 Size = UInt16At(Head, MarkedHeaderSize);
  if (Size < 1 || RecordStart + Size > End)
    return std::nullopt;
  TUsersWallpaper Users{QFile::decodeName(Head.mid(RecordStart + 1, Size - 1)),
                        (Head[RecordStart] & WholeDesktopFlag) != 0};
  for (qint64 At = RecordStart + Size; At + RecordSizeBytes < End;) {
    const qint64 EntrySize = UInt16At(Head, static_cast<int>(At));
    const qint64 Data = At + RecordSizeBytes + 1;
    if (EntrySize < 1 || At + RecordSizeBytes + EntrySize > End)
      break;
    const QByteArray Bytes = Head.mid(Data, EntrySize - 1);
    const char Kind = Head[At + RecordSizeBytes];
    if (Kind == DarkPathEntry)
      Users.DarkPath = QFile::decodeName(Bytes);
    else if (Kind == StyleEntry && Bytes.size() == 1)
      Users.Style = static_cast<quint8>(Bytes[0]);
    At += RecordSizeBytes + EntrySize;
  }
  return Users;
}

bool PutBitmapFile(const QImage& Picture, int BitCount, const TPutPieces& Put,
                   const std::optional<TUsersWallpaper>& Users) {
  if (BitCount != 24 && BitCount != 32)
    throw std::invalid_argument("PutBitmapFile: 24 or 32 bits per pixel");
  const QImage Source = InCopyableFormat(Picture, BitCount);
  const int Width = Source.width();
  const int Height = Source.height();
  const qint64 Stride = (static_cast<qint64>(Width) * BitCount + 31) / 32 * 4;
  const qint64 ImageSize = Stride * Height;
  const QByteArray Record = RecordBytes(Users);
  if (MarkedHeaderSize + Record.size() + ImageSize > std::numeric_limits<qint32>::max())
    throw std::runtime_error("The picture is too large for a bitmap file.");

  const QByteArray Head = Headers(Width, Height, BitCount, static_cast<quint32>(ImageSize), Record);
  std::vector<QByteArrayView> Pieces{QByteArrayView(Head)};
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

QByteArray EncodeBitmapFile(const QImage& Picture, int BitCount,
                            const std::optional<TUsersWallpaper>& Users) {
  QByteArray Data;
  PutBitmapFile(
      Picture, BitCount,
      [&Data](std::span<const QByteArrayView> Pieces) {
        for (const QByteArrayView Piece : Pieces)
          Data.append(Piece);
        return true;
      },
      Users);
  return Data;
}

void ReplaceFile(const QString& Path, const QByteArray& Data) {
  QString ErrorText;
  if (!WriteFileAtomically(Path, Data, ErrorText))
    RefuseWrite(Path, ErrorText);
}

void SaveBitmapFile(const QImage& Picture, int BitCount, const QString& Path,
                    const std::optional<TUsersWallpaper>& Users) {
  const auto WriteRows = [&](int Handle, QString& ErrorText) {
    return PutBitmapFile(
        Picture, BitCount,
        [&](std::span<const QByteArrayView> Pieces) { return WriteAll(Handle, Pieces, ErrorText); },
        Users);
  };
  QString ErrorText;
  if (!WriteFileAtomically(Path, WriteRows, ErrorText, {.Sync = false, .ReuseSpare = true}))
    RefuseWrite(Path, ErrorText);
}
