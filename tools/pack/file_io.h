// Whole-file reading and writing with UTF-8 file names: file_io_native.cpp
// (the C library, natively) and file_io_win.cpp (wide-character names, so a
// name with "é" opens on Windows whatever the ANSI code page).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "wording.h"

// Reads the file at `path` into `bytes` (replaced). Fails, with `error` saying
// why and `bytes` empty, when it cannot be opened or read or holds more than
// `maxSize` bytes (checked before anything is read).
bool readWholeFile(const std::string& path, size_t maxSize, std::vector<uint8_t>* bytes, Wording* error);

// Reads the first `count` bytes (fewer when the file is shorter) of the file
// at `path` into `bytes` (replaced); fails as readWholeFile does.
bool readFileStart(const std::string& path, size_t count, std::vector<uint8_t>* bytes, Wording* error);

// `path` as the system will open it: absolute, "." and ".." resolved and, on
// Windows, the dots and spaces that end a name dropped and reserved device
// names made device paths (GetFullPathNameW): "quiz.exe." and "quiz.exe " are
// "...\quiz.exe", "aux.quiz" is "\\.\aux". `path` itself when that fails.
std::string fullPathOf(const std::string& path);

// Writes `size` bytes to a new or replaced file at `path`. On failure `error`
// says why and the file is removed again.
bool writeWholeFile(const std::string& path, const void* data, size_t size, Wording* error);

// The same, saying why in English only.
inline bool readWholeFile(const std::string& path, size_t maxSize, std::vector<uint8_t>* bytes, std::string* error) {
    Wording why;
    const bool ok = readWholeFile(path, maxSize, bytes, &why);
    if (!ok) *error = why.en;
    return ok;
}
inline bool writeWholeFile(const std::string& path, const void* data, size_t size, std::string* error) {
    Wording why;
    const bool ok = writeWholeFile(path, data, size, &why);
    if (!ok) *error = why.en;
    return ok;
}

// Creates the folder at `path` (its parent must exist); true when it is there
// afterwards, made now or before. On failure `error` says why.
bool makeFolder(const std::string& path, Wording* error);

// A file's size and last-write time (in the system's own units: only compared).
struct FileStamp {
    uint64_t size = 0;
    uint64_t writeTime = 0;
};
inline bool operator==(const FileStamp& a, const FileStamp& b) { return a.size == b.size && a.writeTime == b.writeTime; }

// The stamp of the file at `path`; false when there is no such file (a folder is none).
bool fileStamp(const std::string& path, FileStamp* stamp);
