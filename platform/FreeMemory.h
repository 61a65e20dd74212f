#pragma once

// Hands the memory that the allocator keeps free back to the system. Freed screen-sized pictures
// and a long list's rows would otherwise stay resident for as long as the program idles: the
// allocator keeps freed blocks for reuse, and raises its bar for giving large ones back after
// each one it gave back.
void ReleaseFreeMemory();
