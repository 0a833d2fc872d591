// The PNG path of the picture loader: an RT_RCDATA resource decoded in place
// (png_decoder.h) into a top-down DIB section in the image's native format
// (png_rows.h), then fitted to a box.
#pragma once

#include <windows.h>

#include "images/png_decoder.h"

// The whole path as loadImage uses it: the PNG resource `number` of `module` as
// a screen bitmap fitted to the box (fitBitmap), owned by the caller, or null.
// A missing or empty resource is null silently; a file that is refused or does
// not decode shows "Error:
// couldn't decode PNG resource", a bitmap that cannot be made "Error: couldn't
// create bitmap" (message boxes without owner, title "Information"). Everything
// the decoding took is returned before it returns.
HBITMAP loadPngResource(HMODULE module, int number, int boxWidth, int boxHeight);

// Points an Empty decoder at the RT_RCDATA resource `number` of `module` (read
// in place, never freed) and scans its chunks. False with AlreadyLoaded,
// ResourceMissing, ResourceUnreadable or a scan error; the decoder is then Empty.
bool loadPngFromResource(PngDecoder* decoder, HMODULE module, int number);

// A Decoded decoder's image as a new DIB section (caller owns it), or null with
// WrongState, BitmapFailed, NoMemory (row buffers) or BadData (a row filter
// above 4). The decoder's state is not changed.
HBITMAP createPngBitmap(PngDecoder* decoder);
