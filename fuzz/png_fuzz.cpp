// The whole PNG path over arbitrary bytes: chunk scan, inflating, unfiltering and
// conversion into exactly sized buffers; then the rows alone over image data made
// from the input itself, which reaches every filter and format whatever inflate
// makes of the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "images/png_decoder.h"
#include "images/png_rows.h"

namespace {

// Keeps each run quick: at most 1 MiB of filtered data and 4 MiB of pixels.
constexpr uint64_t kMaxImageData = 1u << 20;
constexpr uint64_t kMaxPixels = 4u << 20;

#define CHECK(cond)                \
    do {                           \
        if (!(cond)) std::abort(); \
    } while (0)

void convertAll(PngDecoder* decoder) {
    PngPixelFormat format;
    CHECK(pngPixelFormat(decoder, &format) == PngError::Ok);
    CHECK(format.stride % 4 == 0 && format.colourCount <= 256);
    if (format.size > kMaxPixels) return;
    std::vector<uint8_t> pixels(static_cast<size_t>(format.size));
    std::vector<uint8_t> work(pngRowWorkSize(decoder));
    PngError e = convertPngRows(decoder, &format, pixels.data(), pixels.size(), work.data(), work.size());
    CHECK(e == PngError::Ok || e == PngError::BadData);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);  // exactly sized, so reads past the end are caught
    PngDecoder decoder{};
    if (!loadPngFromMemory(&decoder, file.data(), file.size())) {
        CHECK(decoder.state == PngState::Empty && decoder.error != PngError::Ok);
        return 0;
    }
    unsigned bits = pngBitsPerPixel(decoder.colourType, decoder.bitDepth);
    uint64_t expected = pngImageDataSize(decoder.width, decoder.height, bits, decoder.interlace == 1);
    CHECK(bits != 0 && expected <= kPngMaxImageData);
    if (expected > kMaxImageData) {
        releasePngDecoder(&decoder);
        return 0;
    }
    if (decodePng(&decoder)) {
        CHECK(decoder.imageDataSize == expected);
        convertAll(&decoder);
        releasePngDecoder(&decoder);
        CHECK(loadPngFromMemory(&decoder, file.data(), file.size()));
    } else {
        CHECK(decoder.state == PngState::Loaded && decoder.imageData == nullptr);
    }

    // The rows alone: the input's bytes repeated as the filtered image data.
    std::vector<uint8_t> imageData(static_cast<size_t>(expected));
    for (size_t i = 0; i < imageData.size(); ++i) imageData[i] = file[(i * 7 + 3) % file.size()];
    PngDecoder rows = decoder;
    rows.imageData = imageData.data();
    rows.imageDataSize = static_cast<uint32_t>(expected);
    rows.state = PngState::Decoded;
    convertAll(&rows);
    releasePngDecoder(&decoder);
    return 0;
}
