// Stored zip entries: local headers, the central directory and its end record.
#include "zip_writer.h"

#include <set>

namespace {

constexpr uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;  // 1980-01-01
constexpr uint16_t kVersion = 20;                      // 2.0: what stored entries need
constexpr uint16_t kUtf8Names = 1 << 11;

void put16(std::vector<uint8_t>* out, uint32_t v) {
    out->push_back(static_cast<uint8_t>(v));
    out->push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>* out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

bool nameIsSafe(const std::string& name) {
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos || name.size() > 0xFFFF) return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

uint32_t crc32Of(const uint8_t* bytes, size_t size) {
    struct Table {
        uint32_t entries[256];
    };
    static const Table table = [] {
        Table t;
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t.entries[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) crc = table.entries[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

bool writeStoredZip(const std::vector<ZipEntry>& entries, std::vector<uint8_t>* out, Wording* error) {
    out->clear();
    if (entries.size() > 0xFFFF) {
        *error = {"more than 65,535 files for one zip", "plus de 65 535 fichiers pour un seul zip"};
        return false;
    }
    std::set<std::string> names;
    uint64_t total = 0;
    for (const ZipEntry& e : entries) {
        if (!nameIsSafe(e.name) || !names.insert(e.name).second) {
            *error = Wording{"the file name ", "le nom de fichier "} + quoted(e.name) +
                     Wording{" cannot go into a zip", " ne peut pas entrer dans un zip"};
            return false;
        }
        total += 30 + 46 + 2 * e.name.size() + e.bytes->size();
    }
    if (total + 22 > 0xFFFFFFFFull) {
        *error = {"the files make more than 4 GB, more than a zip holds",
                  "les fichiers font plus de 4 Go, plus que n'en tient un zip"};
        return false;
    }
    std::vector<uint8_t> central;
    for (const ZipEntry& e : entries) {
        const uint32_t offset = static_cast<uint32_t>(out->size());
        const uint32_t size = static_cast<uint32_t>(e.bytes->size());
        const uint32_t crc = crc32Of(e.bytes->data(), e.bytes->size());
        put32(out, 0x04034B50);
        put16(out, kVersion);
        put16(out, kUtf8Names);
        put16(out, 0);  // stored
        put16(out, 0);  // time 00:00
        put16(out, kDosDate);
        put32(out, crc);
        put32(out, size);
        put32(out, size);
        put16(out, static_cast<uint32_t>(e.name.size()));
        put16(out, 0);
        out->insert(out->end(), e.name.begin(), e.name.end());
        out->insert(out->end(), e.bytes->begin(), e.bytes->end());

        put32(&central, 0x02014B50);
        put16(&central, kVersion);  // made by: MS-DOS attributes
        put16(&central, kVersion);
        put16(&central, kUtf8Names);
        put16(&central, 0);
        put16(&central, 0);
        put16(&central, kDosDate);
        put32(&central, crc);
        put32(&central, size);
        put32(&central, size);
        put16(&central, static_cast<uint32_t>(e.name.size()));
        put16(&central, 0);  // extra
        put16(&central, 0);  // comment
        put16(&central, 0);  // disk
        put16(&central, 0);  // internal attributes
        put32(&central, 0);  // external attributes
        put32(&central, offset);
        central.insert(central.end(), e.name.begin(), e.name.end());
    }
    const uint32_t centralOffset = static_cast<uint32_t>(out->size());
    out->insert(out->end(), central.begin(), central.end());
    put32(out, 0x06054B50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<uint32_t>(entries.size()));
    put16(out, static_cast<uint32_t>(entries.size()));
    put32(out, static_cast<uint32_t>(central.size()));
    put32(out, centralOffset);
    put16(out, 0);
    return true;
}
