// VS_VERSIONINFO written by hand (see version_resource.h). Each block is
// wLength, wValueLength, wType, its key in UTF-16 with a NUL, padding to 32
// bits, its value, padding, then its children; wLength counts all of it.
#include "version_resource.h"

namespace {

constexpr uint16_t kFrench = 0x040C;
constexpr uint16_t kUnicode = 1200;

// UTF-8 into UTF-16; a byte that starts no whole sequence becomes U+FFFD.
std::u16string utf16(const std::string& utf8) {
    std::u16string out;
    for (size_t i = 0; i < utf8.size();) {
        const uint8_t c = static_cast<uint8_t>(utf8[i]);
        const size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
        uint32_t cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
        bool whole = n > 0 && i + n <= utf8.size();
        for (size_t k = 1; whole && k < n; ++k) {
            const uint8_t next = static_cast<uint8_t>(utf8[i + k]);
            whole = (next & 0xC0) == 0x80;
            cp = cp << 6 | (next & 0x3F);
        }
        if (!whole || cp > 0x10FFFF) {
            out += u'\uFFFD';
            i += 1;
            continue;
        }
        i += n;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

class Writer {
public:
    void word(uint16_t v) {
        bytes_.push_back(static_cast<uint8_t>(v));
        bytes_.push_back(static_cast<uint8_t>(v >> 8));
    }
    void dword(uint32_t v) {
        word(static_cast<uint16_t>(v));
        word(static_cast<uint16_t>(v >> 16));
    }
    void text(const std::u16string& s) {
        for (char16_t c : s) word(static_cast<uint16_t>(c));
        word(0);
    }
    void align() {
        while (bytes_.size() % 4) bytes_.push_back(0);
    }
    // Starts a block; returns where its length goes.
    size_t open(uint16_t valueLength, uint16_t type, const char* key) {
        align();
        const size_t at = bytes_.size();
        word(0);
        word(valueLength);
        word(type);
        text(utf16(key));
        align();
        return at;
    }
    void close(size_t at) {
        const size_t length = bytes_.size() - at;
        bytes_[at] = static_cast<uint8_t>(length);
        bytes_[at + 1] = static_cast<uint8_t>(length >> 8);
    }
    void string(const char* key, const std::string& value) {
        const std::u16string wide = utf16(value);
        const size_t at = open(static_cast<uint16_t>(wide.size() + 1), 1, key);
        text(wide);
        close(at);
    }
    std::vector<uint8_t>& bytes() { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace

std::vector<uint8_t> versionResource(const VersionStrings& s) {
    Writer w;
    const size_t root = w.open(52, 0, "VS_VERSION_INFO");
    const uint32_t high = static_cast<uint32_t>(s.version[0]) << 16 | s.version[1];
    const uint32_t low = static_cast<uint32_t>(s.version[2]) << 16 | s.version[3];
    // VS_FIXEDFILEINFO: signature, structure version, file and product
    // versions, flags mask and flags, VOS_NT_WINDOWS32, VFT_APP, no subtype or date.
    for (uint32_t v : {0xFEEF04BDu, 0x00010000u, high, low, high, low, 0x3Fu, 0u, 0x00040004u, 1u, 0u, 0u, 0u}) w.dword(v);
    const size_t info = w.open(0, 1, "StringFileInfo");
    const size_t table = w.open(0, 1, "040C04B0");
    const std::string version = std::to_string(s.version[0]) + "." + std::to_string(s.version[1]) + "." +
                                std::to_string(s.version[2]);
    if (!s.companyName.empty()) w.string("CompanyName", s.companyName);
    w.string("FileDescription", s.fileDescription);
    w.string("FileVersion", version);
    w.string("InternalName", s.originalFilename);
    w.string("OriginalFilename", s.originalFilename);
    w.string("ProductName", s.productName);
    w.string("ProductVersion", version);
    w.close(table);
    w.close(info);
    const size_t vars = w.open(0, 1, "VarFileInfo");
    const size_t translation = w.open(4, 0, "Translation");
    w.word(kFrench);
    w.word(kUnicode);
    w.close(translation);
    w.close(vars);
    w.close(root);
    return std::move(w.bytes());
}
