// File signatures of the pictures and media a quiz may carry.
#include "file_formats.h"

#include <cstring>

namespace {

bool startsWith(const uint8_t* bytes, size_t size, size_t at, const char* signature, size_t length) {
    return size >= at + length && std::memcmp(bytes + at, signature, length) == 0;
}

// An MPEG audio layer III frame header: 11 sync bits, a version other than the
// reserved one, layer bits 01.
bool isMp3Frame(const uint8_t* bytes, size_t size) {
    return size >= 2 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0 && (bytes[1] & 0x18) != 0x08 &&
           (bytes[1] & 0x06) == 0x02;
}

}  // namespace

PictureFormat pictureFormat(const uint8_t* bytes, size_t size) {
    if (startsWith(bytes, size, 0, "\xFF\xD8\xFF", 3)) return PictureFormat::Jpeg;
    if (startsWith(bytes, size, 0, "GIF87a", 6) || startsWith(bytes, size, 0, "GIF89a", 6)) return PictureFormat::Gif;
    if (startsWith(bytes, size, 0, "\x89PNG\r\n\x1A\n", 8)) return PictureFormat::Png;
    return PictureFormat::Unknown;
}

MediaFormat mediaFormat(const uint8_t* bytes, size_t size) {
    if (startsWith(bytes, size, 0, "ID3", 3) || isMp3Frame(bytes, size)) return MediaFormat::Mp3;
    if (startsWith(bytes, size, 0, "RIFF", 4)) {
        if (startsWith(bytes, size, 8, "WAVE", 4)) return MediaFormat::Wav;
        if (startsWith(bytes, size, 8, "AVI ", 4)) return MediaFormat::Avi;
        return MediaFormat::Unknown;
    }
    // The ASF header object: WMV, and WMA, which the same player plays.
    if (startsWith(bytes, size, 0, "\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16))
        return MediaFormat::Wmv;
    // MPEG program stream pack header, or a video sequence header.
    if (startsWith(bytes, size, 0, "\x00\x00\x01\xBA", 4) || startsWith(bytes, size, 0, "\x00\x00\x01\xB3", 4))
        return MediaFormat::Mpeg;
    return MediaFormat::Unknown;
}

const char* pictureExtension(PictureFormat format) {
    switch (format) {
    case PictureFormat::Jpeg: return "jpg";
    case PictureFormat::Gif: return "gif";
    case PictureFormat::Png: return "png";
    default: return "bin";
    }
}

const char* mediaExtension(MediaFormat format) {
    switch (format) {
    case MediaFormat::Mp3: return "mp3";
    case MediaFormat::Wav: return "wav";
    case MediaFormat::Avi: return "avi";
    case MediaFormat::Wmv: return "wmv";
    case MediaFormat::Mpeg: return "mpg";
    default: return "bin";
    }
}

const char* pictureMediaType(PictureFormat format) {
    switch (format) {
    case PictureFormat::Jpeg: return "image/jpeg";
    case PictureFormat::Gif: return "image/gif";
    case PictureFormat::Png: return "image/png";
    default: return "application/octet-stream";
    }
}

const char* mediaMediaType(MediaFormat format) {
    switch (format) {
    case MediaFormat::Mp3: return "audio/mpeg";
    case MediaFormat::Wav: return "audio/wav";
    case MediaFormat::Avi: return "video/x-msvideo";
    case MediaFormat::Wmv: return "video/x-ms-wmv";
    case MediaFormat::Mpeg: return "video/mpeg";
    default: return "application/octet-stream";
    }
}

bool addId3TagIfNeeded(std::vector<uint8_t>* mp3) {
    const std::vector<uint8_t>& b = *mp3;
    if (b.empty() || b[0] == 'I' || !isMp3Frame(b.data(), b.size()) || b[1] == 0xF3) return false;
    // ID3v2.3 header (size 17, syncsafe) and one frame: TSSE, 7 bytes, "\0Vexal\0"
    // (ISO-8859-1 text naming the encoder settings).
    static const uint8_t kTag[] = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 17,
                                   'T', 'S', 'S', 'E', 0, 0, 0, 7, 0, 0,
                                   0, 'V', 'e', 'x', 'a', 'l', 0};
    mp3->insert(mp3->begin(), kTag, kTag + sizeof kTag);
    return true;
}
