// Raw deflate speed of vexal's inflate against the peers built beside it, on
// the corpus of bench/make_real_corpus.py. The same program is built natively
// and with MinGW (run under Wine), so the figures are those of what ships.
//
// Fair by construction: raw deflate on every side (no checksum anywhere), one
// output buffer allocated once, touched before timing and reused by every
// decoder (no page faults counted for anyone), each peer's state made once
// outside the timing as ours needs none, every output compared with the
// original before anything is timed. The decoders take turns in a shuffled
// order in each round; the figure is the median over the rounds.
//
//   inflate_ratio CORPUSDIR [--rounds=N] [--smoke]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#if VEXAL_PEER_ZLIB
#include <zlib.h>
#endif
#if VEXAL_PEER_LIBDEFLATE
#include <libdeflate.h>
#endif
#if VEXAL_PEER_ISAL
#include <isa-l/igzip_lib.h>
#endif

#include "images/inflate.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Corpus {
    std::string name;
    Bytes raw;
    const Bytes* original;
};

bool readFile(const std::string& path, Bytes* out) {
    std::ifstream f(path, std::ios::binary | std::ios::ate);
    if (!f) return false;
    out->resize(size_t(f.tellg()));
    f.seekg(0);
    return bool(f.read(reinterpret_cast<char*>(out->data()), std::streamsize(out->size())));
}

// Each decodes one whole raw deflate stream into `out`; true when it ended
// cleanly with exactly `expected` bytes.
using Decode = bool (*)(const Bytes& in, uint8_t* out, size_t cap, size_t* written);

bool decodeVexal(const Bytes& in, uint8_t* out, size_t cap, size_t* written) {
    InflateSegment segment{in.data(), in.size()};
    return inflateRaw(&segment, 1, out, cap, written) == InflateStatus::Ok;
}

#if VEXAL_PEER_ZLIB
// One stream made once and reset for each decode, as a program decoding many
// pictures would keep it.
bool decodeZlib(const Bytes& in, uint8_t* out, size_t cap, size_t* written) {
    static z_stream* stream = [] {
        z_stream* s = new z_stream{};
        return inflateInit2(s, -15) == Z_OK ? s : nullptr;
    }();
    if (!stream || inflateReset(stream) != Z_OK) return false;
    stream->next_in = const_cast<Bytef*>(in.data());
    stream->avail_in = uInt(in.size());
    stream->next_out = out;
    stream->avail_out = uInt(cap);
    if (inflate(stream, Z_FINISH) != Z_STREAM_END) return false;
    *written = stream->total_out;
    return true;
}
#endif

#if VEXAL_PEER_LIBDEFLATE
bool decodeLibdeflate(const Bytes& in, uint8_t* out, size_t cap, size_t* written) {
    static libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    return d && libdeflate_deflate_decompress(d, in.data(), in.size(), out, cap, written) == LIBDEFLATE_SUCCESS;
}
#endif

#if VEXAL_PEER_ISAL
bool decodeIsal(const Bytes& in, uint8_t* out, size_t cap, size_t* written) {
    static inflate_state* state = new inflate_state;
    isal_inflate_init(state);
    state->next_in = const_cast<uint8_t*>(in.data());
    state->avail_in = uint32_t(in.size());
    state->next_out = out;
    state->avail_out = uint32_t(cap);
    state->crc_flag = IGZIP_DEFLATE;
    if (isal_inflate_stateless(state) != ISAL_DECOMP_OK) return false;
    *written = state->total_out;
    return true;
}
#endif

struct Decoder {
    const char* name;
    Decode decode;
};

const Decoder kDecoders[] = {
    {"vexal", decodeVexal},
#if VEXAL_PEER_ZLIB
    {"zlib", decodeZlib},
#endif
#if VEXAL_PEER_LIBDEFLATE
    {"libdeflate", decodeLibdeflate},
#endif
#if VEXAL_PEER_ISAL
    {"isal", decodeIsal},
#endif
};
constexpr size_t kDecoderCount = sizeof kDecoders / sizeof kDecoders[0];

double secondsNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Seconds per decode over `repeats` decodes.
double timeDecodes(const Decoder& d, const Corpus& c, Bytes* out, int repeats) {
    size_t written = 0;
    double start = secondsNow();
    for (int i = 0; i < repeats; ++i) d.decode(c.raw, out->data(), out->size(), &written);
    return (secondsNow() - start) / repeats;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

bool loadCorpus(const std::string& dir, std::vector<Corpus>* corpora, std::vector<Bytes>* originals) {
    Bytes list;
    if (!readFile(dir + "/corpus.txt", &list)) return false;
    std::istringstream lines(std::string(list.begin(), list.end()));
    std::vector<std::string> originalNames;
    std::string name, raw, original;
    originals->reserve(64);  // pointers into it are kept
    while (lines >> name >> raw >> original) {
        Corpus c;
        c.name = name;
        if (!readFile(dir + "/" + raw, &c.raw)) return false;
        auto known = std::find(originalNames.begin(), originalNames.end(), original);
        if (known == originalNames.end()) {
            if (originals->size() == originals->capacity()) return false;
            originals->emplace_back();
            if (!readFile(dir + "/" + original, &originals->back())) return false;
            originalNames.push_back(original);
            known = originalNames.end() - 1;
        }
        c.original = &(*originals)[size_t(known - originalNames.begin())];
        corpora->push_back(std::move(c));
    }
    return !corpora->empty();
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir;
    int rounds = 15;
    bool smoke = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rounds=", 9) == 0) rounds = std::max(1, std::atoi(argv[i] + 9));
        else if (std::strcmp(argv[i], "--smoke") == 0) smoke = true;
        else dir = argv[i];
    }
    std::vector<Corpus> corpora;
    std::vector<Bytes> originals;
    if (dir.empty() || !loadCorpus(dir, &corpora, &originals)) {
        std::fprintf(stderr, "usage: inflate_ratio CORPUSDIR (made by bench/make_real_corpus.py) [--rounds=N]\n");
        return 2;
    }
    if (smoke) rounds = 1;
    std::mt19937 shuffle(12345);
    int failures = 0;
    std::printf("%-22s %9s", "corpus (MB/s)", "size MB");
    for (const Decoder& d : kDecoders) std::printf(" %11s", d.name);
    std::printf("  vexal/best peer\n");
    for (const Corpus& c : corpora) {
        Bytes out(c.original->size() + 1, 0);  // allocated and touched once, shared by all
        bool ok[kDecoderCount];
        for (size_t k = 0; k < kDecoderCount; ++k) {
            size_t written = 0;
            std::fill(out.begin(), out.end(), 0);
            ok[k] = kDecoders[k].decode(c.raw, out.data(), out.size(), &written) && written == c.original->size() &&
                    std::equal(c.original->begin(), c.original->end(), out.begin());
            if (!ok[k]) {
                std::fprintf(stderr, "%s: %s's output differs from the original\n", c.name.c_str(), kDecoders[k].name);
                ++failures;
            }
        }
        // About 20 ms a turn, from one decode of ours.
        double once = timeDecodes(kDecoders[0], c, &out, 1);
        int repeats = smoke ? 1 : std::max(1, int(0.02 / std::max(once, 1e-7)));
        std::vector<std::vector<double>> times(kDecoderCount);
        std::vector<size_t> order(kDecoderCount);
        for (size_t k = 0; k < kDecoderCount; ++k) order[k] = k;
        for (int r = 0; r < rounds; ++r) {
            std::shuffle(order.begin(), order.end(), shuffle);
            for (size_t k : order)
                if (ok[k]) times[k].push_back(timeDecodes(kDecoders[k], c, &out, repeats));
        }
        const double megabytes = double(c.original->size()) / 1e6;
        std::printf("%-22s %9.2f", c.name.c_str(), megabytes);
        double best = 0;
        for (size_t k = 0; k < kDecoderCount; ++k) {
            double t = median(times[k]);
            if (!ok[k] || t <= 0) {
                std::printf(" %11s", "-");
                continue;
            }
            std::printf(" %11.0f", megabytes / t);
            if (k > 0) best = std::max(best, megabytes / t);
        }
        double own = ok[0] ? median(times[0]) : 0;
        if (own > 0 && best > 0) std::printf("  %.2f\n", megabytes / own / best);
        else std::printf("  -\n");
    }
    return failures ? 1 : 0;
}
