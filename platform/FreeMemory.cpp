#include "platform/FreeMemory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <limits>

namespace {

struct TMapping {
  void* Start;
  size_t Bytes;
};

void UnmapPixels(void* Info) {
  auto* Mapping = static_cast<TMapping*>(Info);
  munmap(Mapping->Start, Mapping->Bytes);
  delete Mapping;
}

}  // namespace

void ReleaseFreeMemory() { malloc_trim(0); }

QImage NewLargeImage(const QSize& Size, QImage::Format Format) {
  const int Depth = QImage::toPixelFormat(Format).bitsPerPixel();
  if (Size.isEmpty() || Depth % 8 != 0)
    return QImage(Size, Format);
  // Rows padded to four bytes, as the picture's own allocation pads them.
  const qint64 Stride = (static_cast<qint64>(Size.width()) * Depth + 31) / 32 * 4;
  const qint64 Bytes = Stride * Size.height();
  if (Stride > std::numeric_limits<int>::max() || Bytes / Stride != Size.height())
    return QImage();
  void* Start = mmap(nullptr, static_cast<size_t>(Bytes), PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (Start == MAP_FAILED)
    return QImage();
  // Only advice: without huge pages the mapping works in ordinary ones.
  madvise(Start, static_cast<size_t>(Bytes), MADV_HUGEPAGE);
  auto* Mapping = new TMapping{Start, static_cast<size_t>(Bytes)};
  return QImage(static_cast<uchar*>(Start), Size.width(), Size.height(), Stride, Format,
                UnmapPixels, Mapping);
}
