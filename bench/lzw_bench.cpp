// LZW expansion and compression of package-sized data, beside zlib on the same bytes.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "quizdata/lzw_decoder.h"
#include "quizdata/package_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The fixed seed gives the same bytes on every run, so timings and stream sizes can be compared
// between runs. The modulus 16 is the number of entries in words.
Bytes textLike(size_t n) {
    static const char* words[] = {"le ",      "la ",      "quiz ",   "r\xE9ponse|", "question ", "vexal ",
                                  "image|",   "bravo ",   "faux ",   "presque ",    "de ",       "un ",
                                  "capitale", "Paris|",   "Rome|",   "explication. "};
    std::mt19937 rng(1);
    std::string s;
    while (s.size() < n) s += words[rng() % 16];
    // The last word may overshoot n, so the text is cut to exactly n bytes, possibly in mid-word.
    return Bytes(s.begin(), s.begin() + n);
}

Bytes randomOver(size_t n, unsigned symbols) {
    std::mt19937 rng(2);
    Bytes b(n);
    // With 256 symbols or more the full byte range is used; below that, consecutive values from
    // 'a', so 2 symbols give only 'a' and 'b'.
    for (uint8_t& v : b) v = static_cast<uint8_t>(symbols >= 256 ? rng() & 0xFF : 'a' + rng() % symbols);
    return b;
}

Bytes periodic(size_t n) {
    Bytes b(n);
    // Steps of 7 modulo 23 repeat every 23 bytes, starting A, H, O, V, F. Each further 1000 bytes
    // shifts the phase by one: byte 1000 is (7000 + 1) % 23 = 9, a 'J' where the plain pattern
    // would give 'I'.
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>('A' + (i * 7 + i / 1000) % 23);
    return b;
}

// The kinds of content; random bytes stop where their stream reaches the 32,768-byte limit.
Bytes content(int kind) {
    switch (kind) {
        case 0: return textLike(kLzwMaxOutput);
        case 1: return randomOver(20000, 256);
        case 2: return randomOver(kLzwMaxOutput, 2);
        default: return periodic(kLzwMaxOutput);
    }
}

// Indexed by the same number as the cases of content, so the order must match. The sizes are
// written out by hand and do not follow kLzwMaxOutput.
const char* kKindNames[] = {"text-like 120000", "random bytes 20000", "random 2 symbols 120000", "repetitive 120000"};

Bytes lzwStream(const Bytes& data) {
    Bytes stream;
    std::string error;
    // Failure is reported as an empty stream, which BM_LzwExpand checks before timing; the error
    // text is dropped.
    if (!lzwCompress(data.data(), data.size(), &stream, &error)) stream.clear();
    return stream;
}

void BM_LzwExpand(benchmark::State& state) {
    const Bytes data = content(static_cast<int>(state.range(0)));
    const Bytes stream = lzwStream(data);
    if (stream.empty()) {
        state.SkipWithError("content does not fit the format");
        return;
    }
    Bytes out(kLzwMaxOutput);
    for (auto _ : state) {
        int size = 0;
        int status = lzwExpand(stream.data(), static_cast<int>(stream.size()), out.data(), kLzwMaxOutput, &size);
        benchmark::DoNotOptimize(status);
        benchmark::DoNotOptimize(out.data());
    }
    // Both directions count uncompressed bytes, which makes the LZW and zlib rates comparable.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
    state.SetLabel(std::string(kKindNames[state.range(0)]) + ", stream " + std::to_string(stream.size()));
}

void BM_ZlibInflate(benchmark::State& state) {
    const Bytes data = content(static_cast<int>(state.range(0)));
    // compressBound gives the worst-case size for the allocation; compress2 then replaces
    // packedSize with the real length, which the loop and the label use.
    uLongf packedSize = compressBound(data.size());
    Bytes packed(packedSize);
    compress2(packed.data(), &packedSize, data.data(), data.size(), 6);
    Bytes out(data.size());
    for (auto _ : state) {
        // uncompress overwrites size with the length produced, so it is set back to the full
        // capacity on every pass.
        uLongf size = out.size();
        int status = uncompress(out.data(), &size, packed.data(), packedSize);
        benchmark::DoNotOptimize(status);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
    state.SetLabel(std::string(kKindNames[state.range(0)]) + ", stream " + std::to_string(packedSize));
}

void BM_LzwCompress(benchmark::State& state) {
    const Bytes data = content(static_cast<int>(state.range(0)));
    Bytes stream;
    std::string error;
    for (auto _ : state) {
        bool ok = lzwCompress(data.data(), data.size(), &stream, &error);
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
    state.SetLabel(kKindNames[state.range(0)]);
}

void BM_ZlibCompress(benchmark::State& state) {
    const Bytes data = content(static_cast<int>(state.range(0)));
    Bytes packed(compressBound(data.size()));
    for (auto _ : state) {
        // Reset on each pass for the same reason: compress2 leaves the stream's length in it, and
        // the next call would take that as its room.
        uLongf size = packed.size();
        int status = compress2(packed.data(), &size, data.data(), data.size(), 6);
        benchmark::DoNotOptimize(status);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
    state.SetLabel(kKindNames[state.range(0)]);
}

// DenseRange includes both ends, so the arguments are 0 to 3, one for each kind of content.
BENCHMARK(BM_LzwExpand)->DenseRange(0, 3);
BENCHMARK(BM_ZlibInflate)->DenseRange(0, 3);
BENCHMARK(BM_LzwCompress)->DenseRange(0, 3);
BENCHMARK(BM_ZlibCompress)->DenseRange(0, 3);

}  // namespace

BENCHMARK_MAIN();
