// A zip archive of stored (uncompressed) entries, as every unzip tool and
// learning platform reads: CRC-32 checked, one fixed date (1980-01-01) so the
// same files give the same bytes. Portable.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wording.h"

struct ZipEntry {
    std::string name;  // forward slashes, no leading "/"
    const std::vector<uint8_t>* bytes;
};

// The CRC-32 of zip and PNG (polynomial 0xEDB88320).
uint32_t crc32Of(const uint8_t* bytes, size_t size);

// Writes the archive into `out` (replaced). Fails, with `error` saying why and
// `out` empty, past what a zip without its 64-bit extension holds (65,535
// entries, 4 GB) or for a name that is empty, absolute, holds "\" or ".." or
// repeats another.
bool writeStoredZip(const std::vector<ZipEntry>& entries, std::vector<uint8_t>* out, Wording* error);
