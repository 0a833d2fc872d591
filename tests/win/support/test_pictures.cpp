#include "support/test_pictures.h"

namespace {

uint32_t crc32Of(const uint8_t* data, size_t length) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

void putBigEndian(std::vector<uint8_t>* out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<uint8_t>(value >> shift));
}

void putChunk(std::vector<uint8_t>* out, const char* type, const std::vector<uint8_t>& body) {
    putBigEndian(out, static_cast<uint32_t>(body.size()));
    std::vector<uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    out->insert(out->end(), typed.begin(), typed.end());
    putBigEndian(out, crc32Of(typed.data(), typed.size()));
}

// zlib stream of stored deflate blocks.
std::vector<uint8_t> storedZlib(const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> out = {0x78, 0x01};
    size_t at = 0;
    do {
        const size_t n = raw.size() - at > 65535 ? 65535 : raw.size() - at;
        out.push_back(at + n == raw.size() ? 1 : 0);
        out.push_back(static_cast<uint8_t>(n));
        out.push_back(static_cast<uint8_t>(n >> 8));
        out.push_back(static_cast<uint8_t>(~n));
        out.push_back(static_cast<uint8_t>(~n >> 8));
        out.insert(out.end(), raw.begin() + at, raw.begin() + at + n);
        at += n;
    } while (at < raw.size());
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    putBigEndian(&out, (b << 16) | a);
    return out;
}

// LSB-first bit packer for GIF's LZW codes.
struct CodeWriter {
    std::vector<uint8_t> bytes;
    uint32_t pending = 0;
    int bits = 0;
    void put(uint32_t code, int width) {
        pending |= code << bits;
        bits += width;
        while (bits >= 8) {
            bytes.push_back(static_cast<uint8_t>(pending));
            pending >>= 8;
            bits -= 8;
        }
    }
    void flush() {
        if (bits > 0) bytes.push_back(static_cast<uint8_t>(pending));
        pending = 0;
        bits = 0;
    }
};

void putLittle16(std::vector<uint8_t>* out, int value) {
    out->push_back(static_cast<uint8_t>(value));
    out->push_back(static_cast<uint8_t>(value >> 8));
}

}  // namespace

std::vector<uint8_t> solidPng(int width, int height, uint8_t red, uint8_t green, uint8_t blue) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    putBigEndian(&header, static_cast<uint32_t>(width));
    putBigEndian(&header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
    putChunk(&png, "IHDR", header);
    std::vector<uint8_t> raw;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // filter: none
        for (int x = 0; x < width; ++x) raw.insert(raw.end(), {red, green, blue});
    }
    putChunk(&png, "IDAT", storedZlib(raw));
    putChunk(&png, "IEND", {});
    return png;
}

std::vector<uint8_t> solidGif(int width, int height, uint8_t red, uint8_t green, uint8_t blue) {
    std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a'};
    putLittle16(&gif, width);
    putLittle16(&gif, height);
    gif.insert(gif.end(), {0x80, 0, 0, red, green, blue, 0, 0, 0});  // two-entry colour table
    gif.push_back(0x2C);
    putLittle16(&gif, 0);
    putLittle16(&gif, 0);
    putLittle16(&gif, width);
    putLittle16(&gif, height);
    gif.push_back(0);
    gif.push_back(2);  // minimum code size: clear 4, end 5, codes 3 bits wide
    // A clear code before every second pixel keeps the table, and the width, small.
    CodeWriter codes;
    const int pixels = width * height;
    for (int i = 0; i < pixels; ++i) {
        if (i % 2 == 0) codes.put(4, 3);
        codes.put(0, 3);
    }
    codes.put(5, 3);
    codes.flush();
    for (size_t at = 0; at < codes.bytes.size(); at += 255) {
        const size_t n = codes.bytes.size() - at > 255 ? 255 : codes.bytes.size() - at;
        gif.push_back(static_cast<uint8_t>(n));
        gif.insert(gif.end(), codes.bytes.begin() + at, codes.bytes.begin() + at + n);
    }
    gif.push_back(0);
    gif.push_back(0x3B);
    return gif;
}

PictureModule::PictureModule(const std::vector<QuizResource>& resources) {
    char self[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, self, sizeof self);
    char dir[MAX_PATH] = "";
    GetTempPathA(sizeof dir, dir);
    static int serial = 0;
    char name[MAX_PATH];
    wsprintfA(name, "%svexal_pictures_%lu_%d.exe", dir, GetCurrentProcessId(), ++serial);
    path_ = name;
    if (!writeQuizExecutable(self, path_.c_str(), resources, &error_)) return;
    module_ = LoadLibraryExA(path_.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module_) error_ = "the picture module does not load";
}

PictureModule::~PictureModule() {
    if (module_) FreeLibrary(module_);
    DeleteFileA(path_.c_str());
}
