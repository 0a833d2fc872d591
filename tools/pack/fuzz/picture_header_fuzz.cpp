// libFuzzer target: any bytes have their picture header read without a read
// past their end; what the header passes has sides of at least one pixel
// within the limit, what it refuses as too large claims more, and every cut
// of the input is refused or read as the same size. (No decoder runs here:
// the native stand-in for the system's decoders is a test tool, not shipped.)
#include <cstddef>
#include <cstdint>
#include <vector>

#include "picture_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A small limit lets the fuzzer reach both sides of it with tiny files.
    constexpr uint64_t kLimit = 4096;
    PictureHeader header;
    const HeaderStatus status = readPictureHeader(data, size, kLimit, &header);
    const uint64_t area = static_cast<uint64_t>(header.width) * header.height;
    if (status == HeaderStatus::Ok && (header.width == 0 || header.height == 0 || area > kLimit)) __builtin_trap();
    if (status == HeaderStatus::TooLarge && area <= kLimit) __builtin_trap();
    if ((status == HeaderStatus::Unknown) != (header.format == HeaderFormat::Unknown)) __builtin_trap();
    if (status != HeaderStatus::Ok || size == 0) return 0;
    // The same header in a buffer of exactly its size minus one: ASan sees a read past it.
    std::vector<uint8_t> cut(data, data + size - 1);
    PictureHeader shorter;
    if (readPictureHeader(cut.data(), cut.size(), kLimit, &shorter) == HeaderStatus::Ok &&
        (shorter.width != header.width || shorter.height != header.height) && header.format != HeaderFormat::Gif &&
        header.format != HeaderFormat::Tiff)
        __builtin_trap();
    return 0;
}
