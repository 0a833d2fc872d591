// Picture resources into screen bitmaps fitted to a box. JPEG and GIF come from
// `IMG` resources through the OLE picture loader; where no `IMG` resource of the
// number exists, a PNG from an RT_RCDATA resource of the same number. `IMG`
// numbers above 10000 are stored with each byte's halves exchanged.
// Returned bitmaps belong to the caller (DeleteObject).
#pragma once

#include <windows.h>

#include <cstddef>

HBITMAP loadImage(HMODULE module, int number, const char* typeName, int boxWidth, int boxHeight);
// A JPEG or GIF file in memory at its own size, or null.
HBITMAP loadPicture(const void* bytes, size_t length);
// Takes ownership of `bitmap`; returns a new bitmap scaled into the box with its
// proportions kept, or null when given null.
HBITMAP fitBitmap(HBITMAP bitmap, int boxWidth, int boxHeight);
