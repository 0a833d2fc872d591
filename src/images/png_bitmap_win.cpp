// PNG resources into DIB sections (see png_bitmap_win.h).
#include "images/png_bitmap_win.h"

#include "base/message_box_win.h"
#include "base/module_resource_win.h"
#include "base/scoped_win.h"
#include "images/image_loader_win.h"
#include "images/png_rows.h"

namespace {

// Turns a PNG stored as a module resource into a DIB section, and from there into a bitmap fitted
// to a box. The path runs find, scan, decode, create, release and fit in that order, with one
// stack-held PngDecoder carrying state and error codes between the steps. Message boxes come from
// the outermost function alone; the two steps it calls here report through decoder->error and
// their return value.
void showPngError(const char* text) { showMessage(text, "Information", MB_ICONERROR); }

// BITMAPINFO declares room for a single colour, so this puts a full 256-entry table directly
// behind the header, where CreateDIBSection reads it.
struct BitmapInfoWithColours {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
};

}  // namespace

bool loadPngFromResource(PngDecoder* decoder, HMODULE module, int number) {
    if (decoder->state != PngState::Empty || decoder->source != kPngSourceNone) {
        decoder->error = PngError::AlreadyLoaded;
        return false;
    }
    // Resource numbers are 16-bit; 0 would be no name at all.
    ModuleResource found{ResourceStatus::Missing, nullptr, 0, nullptr};
    // MAKEINTRESOURCEA keeps only the low 16 bits, so without the range check 65537 would fetch
    // resource 1.
    if (number > 0 && number <= 0xFFFF) {
        found = findModuleResource(module, MAKEINTRESOURCEA(number), reinterpret_cast<LPCSTR>(RT_RCDATA));
    }
    if (found.status == ResourceStatus::Missing) {
        decoder->error = PngError::ResourceMissing;
        return false;
    }
    // Unreadable also when it reaches outside the module.
    if (found.status != ResourceStatus::Found || found.size == 0) {
        decoder->error = PngError::ResourceUnreadable;
        return false;
    }
    // The resource stays mapped for the life of the process: borrowed, not copied.
    return loadPngFromMemory(decoder, found.bytes, found.size);
}

HBITMAP createPngBitmap(PngDecoder* decoder) {
    if (decoder->state != PngState::Decoded) {
        decoder->error = PngError::WrongState;
        return nullptr;
    }
    PngPixelFormat format;
    pngPixelFormat(decoder, &format);

    BitmapInfoWithColours info = {};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = static_cast<LONG>(decoder->width);
    info.header.biHeight = -static_cast<LONG>(decoder->height);  // top-down rows
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<WORD>(format.bitsPerPixel);
    info.header.biCompression = BI_RGB;
    // For palettes this is 0, which GDI reads as the full table for the bit depth; a 2-bit grey
    // image has a 4-bit bitmap but names just 4 colours.
    info.header.biClrUsed = format.coloursUsed;
    for (unsigned i = 0; i < format.colourCount; ++i) {
        const PngColour& c = format.colours[i];
        info.colours[i] = RGBQUAD{c.blue, c.green, c.red, 0};
    }

    void* bits = nullptr;
    ScopedBitmap section;
    {
        ScopedScreenDC screen;
        section.reset(CreateDIBSection(screen.get(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits,
                                       nullptr, 0));
    }
    if (!section || !bits) {
        decoder->error = PngError::BitmapFailed;
        return nullptr;
    }

    size_t workSize = pngRowWorkSize(decoder);
    // Holds two unfiltered rows, plus one packed output row for Adam7; convertPngRows clears the
    // previous-row part itself, so the heap need not zero it.
    void* work = HeapAlloc(GetProcessHeap(), 0, workSize ? workSize : 1);
    if (!work) {
        decoder->error = PngError::NoMemory;
        return nullptr;
    }
    PngError result = convertPngRows(decoder, &format, static_cast<uint8_t*>(bits), static_cast<size_t>(format.size),
                                     static_cast<uint8_t*>(work), workSize);
    HeapFree(GetProcessHeap(), 0, work);
    if (result != PngError::Ok) {
        decoder->error = result;
        return nullptr;
    }
    decoder->error = PngError::Ok;
    return section.release();
}

HBITMAP loadPngResource(HMODULE module, int number, int boxWidth, int boxHeight) {
    PngDecoder decoder;
    resetPngDecoder(&decoder);
    HBITMAP bitmap = nullptr;
    if (!loadPngFromResource(&decoder, module, number)) {
        // No picture of that number is no error; a resource that is no PNG we read is.
        if (decoder.error == PngError::ResourceMissing || decoder.error == PngError::ResourceUnreadable) return nullptr;
        showPngError("Error: couldn't decode PNG resource");
    } else if (!decodePng(&decoder)) {
        showPngError("Error: couldn't decode PNG resource");
    } else if (!(bitmap = createPngBitmap(&decoder))) {
        showPngError("Error: couldn't create bitmap");
    }
    // The DIB section has its own pixels, so the inflated data can go before fitting. After a
    // failed load or decode there is nothing to free and this just zeroes the record.
    releasePngDecoder(&decoder);
    return bitmap ? fitBitmap(bitmap, boxWidth, boxHeight) : nullptr;
}
