// Fuzzes inflateZlib and inflateRaw. Input: one byte choosing the output size,
// one choosing how the stream is split into segments, then the stream. The
// split must never change the result, and a success must repeat in a buffer of
// exactly the written size and fail one byte short of it. Bytes after the
// stream and room after the output (which let the fast loop take over from the
// careful path) must not change it either, unless it ran out of one of them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "images/inflate.h"

namespace {

struct Outcome {
    InflateStatus status;
    std::vector<uint8_t> out;
};

// Each segment in its own allocation, so reading past one is caught.
struct Pieces {
    std::vector<std::unique_ptr<uint8_t[]>> storage;
    std::vector<InflateSegment> segments;
    void add(const uint8_t* p, size_t n) {
        storage.emplace_back(new uint8_t[n ? n : 1]);
        if (n) std::memcpy(storage.back().get(), p, n);
        segments.push_back({storage.back().get(), n});
    }
};

Outcome run(const Pieces& pieces, size_t capacity, bool zlib) {
    std::unique_ptr<uint8_t[]> out(new uint8_t[capacity ? capacity : 1]);
    size_t written = 0;
    InflateStatus st = zlib ? inflateZlib(pieces.segments.data(), pieces.segments.size(), out.get(), capacity, &written)
                            : inflateRaw(pieces.segments.data(), pieces.segments.size(), out.get(), capacity, &written);
    if (st != InflateStatus::Ok) return {st, {}};
    if (written > capacity) std::abort();
    return {st, std::vector<uint8_t>(out.get(), out.get() + written)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t capacity = size_t(data[0] & 0x7f) * ((data[0] & 0x80) ? 4096 : 16);
    const unsigned split = data[1];
    data += 2;
    size -= 2;

    Pieces whole, split_, padded;
    whole.add(data, size);
    std::vector<uint8_t> withPadding(data, data + size);
    withPadding.resize(size + 64, 0xA5);
    padded.add(withPadding.data(), withPadding.size());
    uint32_t rng = split * 2654435761u + uint32_t(size);
    for (size_t at = 0; at < size || split_.segments.empty();) {
        rng = rng * 1103515245u + 12345u;
        size_t n = split == 0 ? size : (rng >> 16) % (split + 1u);  // 0 now and then: an empty segment
        if (n > size - at) n = size - at;
        split_.add(data + at, n);
        at += n;
        if (size == 0) break;
    }

    for (bool zlib : {true, false}) {
        Outcome a = run(whole, capacity, zlib);
        Outcome b = run(split_, capacity, zlib);
        if (a.status != b.status || a.out != b.out) std::abort();
        if (a.status != InflateStatus::InputEnded && a.status != InflateStatus::OutputFull) {
            Outcome c = run(padded, capacity + 1024, zlib);
            if (c.status != a.status || c.out != a.out) std::abort();
        }
        if (a.status == InflateStatus::Ok) {
            Outcome exact = run(whole, a.out.size(), zlib);
            if (exact.status != InflateStatus::Ok || exact.out != a.out) std::abort();
            if (!a.out.empty() && run(whole, a.out.size() - 1, zlib).status != InflateStatus::OutputFull) std::abort();
        }
    }
    return 0;
}
