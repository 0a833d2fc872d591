// UTF-8 to and from code page 1252.
#include "utf8_cp1252.h"

#include <cstdio>

namespace {

// Code points of bytes 0x80..0x9F; 0 where the code page defines none.
const uint16_t kHighTable[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88..8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98..9F
};

// The byte for code point c, or -1.
int cp1252Byte(uint32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
    if (c == 0x202F) return 0xA0;
    for (int i = 0; i < 32; ++i) {
        if (kHighTable[i] != 0 && kHighTable[i] == c) return 0x80 + i;
    }
    return -1;
}

// Decodes one UTF-8 sequence at text[at]; returns its length, 0 when malformed.
size_t decodeOne(const unsigned char* text, size_t size, size_t at, uint32_t* c) {
    unsigned char b = text[at];
    size_t length;
    uint32_t value, minimum;
    if (b < 0x80) {
        *c = b;
        return 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
        length = 2, value = b & 0x1F, minimum = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3, value = b & 0x0F, minimum = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4, value = b & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (size - at < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        unsigned char next = text[at + i];
        if ((next & 0xC0) != 0x80) return 0;
        value = (value << 6) | (next & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    *c = value;
    return length;
}

}  // namespace

void appendUtf8(std::string* out, uint32_t c) {
    if (c < 0x80) {
        out->push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (c >> 6)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (c >> 12)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (c >> 18)));
        out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}


bool utf8ToCp1252(const char* text, size_t size, std::string* out, Utf8Problem* problem) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    out->clear();
    size_t at = 0;
    while (at < size) {
        uint32_t c = 0;
        size_t length = decodeOne(bytes, size, at, &c);
        if (length == 0) {
            *problem = {Utf8Status::Malformed, 0, at};
            return false;
        }
        if ((c < 0x20 && c != '\t') || c == 0x7F || (c >= 0x80 && c < 0xA0)) {
            *problem = {Utf8Status::Control, c, at};
            return false;
        }
        int b = cp1252Byte(c);
        if (b < 0) {
            *problem = {Utf8Status::NotInCp1252, c, at};
            return false;
        }
        out->push_back(static_cast<char>(b));
        at += length;
    }
    *problem = {Utf8Status::Ok, 0, size};
    return true;
}

std::vector<Utf8Problem> allCp1252Problems(const char* text, size_t size) {
    std::vector<Utf8Problem> problems;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    std::string scratch;
    for (size_t at = 0; at < size;) {
        uint32_t c = 0;
        size_t length = decodeOne(bytes, size, at, &c);
        Utf8Problem problem;
        if (!utf8ToCp1252(text + at, length ? length : 1, &scratch, &problem)) {
            problem.offset += at;
            problems.push_back(problem);
        }
        at += length ? length : 1;
    }
    return problems;
}

std::string cp1252ToUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (unsigned char b : text) {
        uint32_t c = b;
        if (b >= 0x80 && b < 0xA0) c = kHighTable[b - 0x80] ? kHighTable[b - 0x80] : 0xFFFD;
        appendUtf8(&out, c);
    }
    return out;
}

bool isUtf8(const char* text, size_t size, size_t* badOffset) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    for (size_t at = 0; at < size;) {
        uint32_t c;
        size_t length = decodeOne(bytes, size, at, &c);
        if (length == 0) {
            *badOffset = at;
            return false;
        }
        at += length;
    }
    *badOffset = size;
    return true;
}

std::string describeCodePoint(uint32_t c) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return code;
    std::string shown = "'";
    appendUtf8(&shown, c);
    return shown + "' (" + code + ")";
}
