#include "model/FileReading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QStringDecoder>
#include <cerrno>

namespace {

QString SystemErrorText(int Error) { return qt_error_string(Error); }

bool Refuse(QString* ErrorText, const QString& Reason) {
  if (ErrorText)
    *ErrorText = Reason;
  return false;
}

QString NotRegularReason() {
  return QStringLiteral("it is no regular file but a FIFO, a device or a folder");
}

// Windows-1252 is Latin-1 but for these 32 codes; the five it leaves undefined keep their value,
// as Windows converts them.
constexpr char16_t Windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

bool OpenRegularFile(QFile& File, QString* ErrorText) {
  const QByteArray Name = QFile::encodeName(File.fileName());
  // A first look keeps the open from touching a device at all, as opening some has effects;
  // the descriptor's own check below is the one that holds.
  struct stat Info {};
  if (::stat(Name.constData(), &Info) != 0)
    return Refuse(ErrorText, SystemErrorText(errno));
  if (!S_ISREG(Info.st_mode))
    return Refuse(ErrorText, NotRegularReason());
  // Without O_NONBLOCK the open of a FIFO waits for a writer that may never come.
  const int Handle = ::open(Name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (Handle < 0)
    return Refuse(ErrorText, SystemErrorText(errno));
  if (::fstat(Handle, &Info) != 0 || !S_ISREG(Info.st_mode)) {
    ::close(Handle);
    return Refuse(ErrorText, NotRegularReason());
  }
  // Reads of a regular file wait for the disk whatever the flag says; it is cleared so that the
  // descriptor is a plain one.
  ::fcntl(Handle, F_SETFL, ::fcntl(Handle, F_GETFL) & ~O_NONBLOCK);
  if (!File.open(Handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(Handle);
    return Refuse(ErrorText, File.errorString());
  }
  return true;
}

TSmallFileRead ReadSmallFile(const QString& Path, qint64 MaxSize, QByteArray& Content,
                             QString* ErrorText) {
  Content.clear();
  QFile File(Path);
  if (!File.exists())
    return TSmallFileRead::Missing;
  if (!OpenRegularFile(File, ErrorText))
    return TSmallFileRead::Failed;
  // Files such as those of /proc tell no size: the read itself finds the end.
  QByteArray Read = File.read(MaxSize + 1);
  if (File.error() != QFileDevice::NoError) {
    Refuse(ErrorText, File.errorString());
    return TSmallFileRead::Failed;
  }
  if (Read.size() > MaxSize) {
    Refuse(ErrorText, QStringLiteral("it is larger than %1 KB, far more than such a file holds")
                          .arg(MaxSize / 1024));
    return TSmallFileRead::Failed;
  }
  Content = std::move(Read);
  return TSmallFileRead::Read;
}

qsizetype CutCharacterAtEnd(QByteArrayView Bytes) {
  for (qsizetype Back = 1; Back <= std::min<qsizetype>(3, Bytes.size()); ++Back) {
    const auto Byte = static_cast<uchar>(Bytes[Bytes.size() - Back]);
    if ((Byte & 0xC0) == 0x80)
      continue;
    const int Length = Byte >= 0xF0 ? 4 : Byte >= 0xE0 ? 3 : Byte >= 0xC0 ? 2 : 1;
    return Length > Back ? Back : 0;
  }
  return 0;
}

// A character that the end of the file cuts short leaves the file UTF-8.
TTextEncoding TextEncodingOf(QByteArrayView Content) {
  if (Content.startsWith("\xFF\xFE") || Content.startsWith("\xFE\xFF"))
    return TTextEncoding::Utf16;
  return Content.chopped(CutCharacterAtEnd(Content)).isValidUtf8() ? TTextEncoding::Utf8
                                                                   : TTextEncoding::Windows1252;
}

QString FromWindows1252(QByteArrayView Bytes) {
  QString Text(Bytes.size(), Qt::Uninitialized);
  QChar* Out = Text.data();
  for (const char Byte : Bytes) {
    const auto Code = static_cast<uchar>(Byte);
    *Out++ = QChar(Code >= 0x80 && Code < 0xA0 ? Windows1252High[Code - 0x80] : char16_t(Code));
  }
  return Text;
}

QString DecodeText(QByteArrayView Content) {
  switch (TextEncodingOf(Content)) {
    case TTextEncoding::Utf16:
      // The byte order mark tells which end comes first, and the decoder drops it.
      return QStringDecoder(QStringDecoder::Utf16).decode(Content);
    case TTextEncoding::Windows1252:
      return FromWindows1252(Content);
    case TTextEncoding::Utf8:
      break;
  }
  return QString::fromUtf8(Content.startsWith("\xEF\xBB\xBF") ? Content.sliced(3) : Content);
}
