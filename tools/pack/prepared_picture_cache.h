// Pictures already prepared, by file, for a program that checks the same quiz
// again and again (the Studio, at each pause in typing): a picture file whose
// resolved path, size and last-write time are those it was prepared from is
// not read or prepared again. Only pictures that were prepared without fault
// are kept; a file that fails is judged afresh each time. Portable; safe to
// share between threads.
#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <string>

#include "file_io.h"
#include "picture_preparation.h"

class PreparedPictureCache {
public:
    // Beyond this many bytes of prepared pictures, the oldest are let go.
    static constexpr size_t kMaxBytes = 64u << 20;

    // A copy of what the file at `path`, as `stamp` says it was, gave for a box
    // of `box` pixels (0: kept as it is); false when it was not prepared so.
    bool find(const std::string& path, const FileStamp& stamp, int box, PreparedPicture* out);
    // What the file at `path` gave: `stamp` must be taken before the file was read.
    void store(const std::string& path, const FileStamp& stamp, int box, const PreparedPicture& picture);
    size_t hits() const;  // finds that found, so far

private:
    struct Entry {
        FileStamp stamp;
        int box;
        unsigned long long age;  // of its last use
        PreparedPicture picture;
    };
    mutable std::mutex mutex_;
    std::map<std::string, Entry> entries_;
    size_t bytes_ = 0;
    unsigned long long clock_ = 0;
    size_t hits_ = 0;
};
