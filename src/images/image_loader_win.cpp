// Picture resources into bitmaps fitted to a box (see image_loader_win.h).
#include "images/image_loader_win.h"

#include <ole2.h>
#include <olectl.h>

#include <cstdio>
#include <cstring>

#include "base/message_box_win.h"
#include "base/module_resource_win.h"
#include "base/scoped_win.h"
#include "images/picture_fit.h"
#include "images/png_bitmap_win.h"
#include "quizdata/quiz_format.h"

namespace {

// JPEG or GIF bytes decoded through the OLE picture loader, copied first into the
// stream's own block (halves exchanged on the way when `swapHalves`), so the
// caller's bytes are never changed.
HBITMAP decodePicture(const uint8_t* bytes, size_t length, bool swapHalves) {
    HRESULT com = CoInitialize(nullptr);
    HBITMAP copy = nullptr;
    HGLOBAL block = length <= 0x7FFFFFFF ? GlobalAlloc(GMEM_FIXED, length ? length : 1) : nullptr;
    IStream* stream = nullptr;
    if (block) {
        uint8_t* to = static_cast<uint8_t*>(block);  // a fixed block's handle is its address
        if (swapHalves) {
            for (size_t i = 0; i < length; ++i) to[i] = static_cast<uint8_t>((bytes[i] << 4) | (bytes[i] >> 4));
        } else if (length) {
            std::memcpy(to, bytes, length);
        }
        if (FAILED(CreateStreamOnHGlobal(block, TRUE, &stream))) {  // the stream frees the block
            stream = nullptr;
            GlobalFree(block);
        }
    }
    IPicture* picture = nullptr;
    if (stream && SUCCEEDED(OleLoadPicture(stream, static_cast<LONG>(length), FALSE, IID_IPicture,
                                           reinterpret_cast<void**>(&picture))) && picture) {
        OLE_HANDLE handle = 0;
        picture->get_Handle(&handle);
        // The picture deletes its own bitmap; the caller gets an independent copy.
        copy = static_cast<HBITMAP>(CopyImage(reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(handle)), IMAGE_BITMAP,
                                              0, 0, 0));
        if (!copy) {
            char text[64];
            std::snprintf(text, sizeof text, "%s plante avec l'erreur : %d\n", "CopyImage",
                          static_cast<int>(GetLastError()));
            showMessage(text, "Information", MB_ICONINFORMATION);
        }
        picture->Release();
    }
    if (stream) stream->Release();
    if (SUCCEEDED(com)) CoUninitialize();
    return copy;
}

}  // namespace

HBITMAP loadPicture(const void* bytes, size_t length) {
    return decodePicture(static_cast<const uint8_t*>(bytes), length, false);
}

HBITMAP loadImage(HMODULE module, int number, const char* typeName, int boxWidth, int boxHeight) {
    // Resource numbers are 16-bit; 0 would be no name at all.
    if (number <= 0 || number > 0xFFFF) return nullptr;
    ModuleResource found = findModuleResource(module, MAKEINTRESOURCEA(number), typeName);
    if (found.status == ResourceStatus::Missing) return loadPngResource(module, number, boxWidth, boxHeight);
    // One that reaches outside the module is as undecodable as damaged bytes.
    if (found.status != ResourceStatus::Found) return nullptr;
    HBITMAP picture = decodePicture(found.bytes, found.size, number > kLastPlainNumber);
    FreeResource(found.loaded);
    return fitBitmap(picture, boxWidth, boxHeight);
}

HBITMAP fitBitmap(HBITMAP bitmap, int boxWidth, int boxHeight) {
    if (!bitmap) return nullptr;
    ScopedBitmap source(bitmap);
    BITMAP info;
    if (!GetObjectA(bitmap, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0) return nullptr;
    const int width = info.bmWidth, height = info.bmHeight;

    const PictureSize size = fitPictureSize(width, height, boxWidth, boxHeight);
    const int newWidth = size.width, newHeight = size.height;

    ScopedScreenDC screen;
    ScopedMemoryDC from(screen.get()), to(screen.get());
    ScopedBitmap fitted(screen ? CreateCompatibleBitmap(screen.get(), newWidth, newHeight) : nullptr);
    if (!fitted || !from || !to) return nullptr;
    {
        ScopedSelectObject fromSelection(from.get(), source.get());
        ScopedSelectObject toSelection(to.get(), fitted.get());
        if (!fromSelection.ok() || !toSelection.ok()) return nullptr;
        SetStretchBltMode(to.get(), HALFTONE);
        SetBrushOrgEx(to.get(), 0, 0, nullptr);
        StretchBlt(to.get(), 0, 0, newWidth, newHeight, from.get(), 0, 0, width, height, SRCCOPY);
    }
    return fitted.release();
}
