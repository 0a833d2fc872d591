// Media type by signature bytes.
#include "questions/media_extension.h"

namespace {
// Byte `at` equals `value`; false beyond the end.
bool byteIs(const uint8_t* bytes, size_t size, size_t at, uint8_t value) {
    return at < size && bytes[at] == value;
}
}  // namespace

const char* mediaExtension(const uint8_t* bytes, size_t size) {
    if (size == 0) return "XXX";
    switch (bytes[0]) {
    case 0x49:  // "ID3" tag before an MPEG audio stream
        return "MP3";
    case 0x52:  // "RIFF", the form type at byte 8
        if (byteIs(bytes, size, 8, 0x41)) return "AVI";
        if (byteIs(bytes, size, 8, 0x57)) return "WAV";
        return "XXX";
    case 0x30:  // ASF header object
        return "WMV";
    case 0xFF:  // MPEG frame sync
        if (byteIs(bytes, size, 1, 0xF3)) return "MP3";
        if (byteIs(bytes, size, 1, 0x00)) return "MPG";
        return "XXX";
    case 0x00:
        if (byteIs(bytes, size, 8, 0x41) || byteIs(bytes, size, 8, 0x57)) return "AVI";
        return "MPG";
    default:
        return "XXX";
    }
}
