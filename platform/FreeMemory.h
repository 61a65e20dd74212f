#pragma once

// Hands the memory that the allocator keeps free back to the system. Freed screen-sized pictures
// and a long list's rows would otherwise stay resident for as long as the program idles: the
// allocator keeps freed blocks for reuse, and raises its bar for giving large ones back after
// each one it gave back.
void ReleaseFreeMemory();

#include <QImage>

// A picture of Size in Format whose pixels the system maps for it alone, in huge pages where it
// can: a screen-sized canvas then costs a dozen page faults instead of thousands, and its memory
// goes back to the system the moment the last copy is freed. Null when there is not enough memory.
QImage NewLargeImage(const QSize& Size, QImage::Format Format);
