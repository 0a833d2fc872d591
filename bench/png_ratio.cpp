// Full PNG decoding (scan, inflate, unfilter, convert) of vexal against the
// peers built beside it, on every PNG file of the folders given: the same
// program natively and with MinGW (run under Wine), so the figures are those
// of what ships.
//
// Alike for all: every decoder allocates a fresh output for each decode (ours
// mallocs its image data, work rows and pixels; stb_image and spng malloc
// theirs), none checks a CRC or the Adler-32 (spng is told to skip both), and
// each output is compared with vexal's, as plain 8-bit channels, before
// anything is timed. Palette images: vexal and spng give indices, stb_image
// can only expand them. The decoders take turns in a shuffled order in each
// round; the figure is the median over the rounds.
//
//   png_ratio DIR... [--rounds=N] [--smoke]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
#if VEXAL_PEER_SPNG
#include <spng.h>
#endif

#include "images/png_decoder.h"
#include "images/png_rows.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Picture {
    std::string name;
    Bytes file;
    uint32_t width, height;
    uint8_t colourType, depth, interlace;
};

bool readFile(const std::string& path, Bytes* out) {
    std::ifstream f(path, std::ios::binary | std::ios::ate);
    if (!f) return false;
    out->resize(size_t(f.tellg()));
    f.seekg(0);
    return bool(f.read(reinterpret_cast<char*>(out->data()), std::streamsize(out->size())));
}

uint32_t bigEndian(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }

// The plain channels a decoder's output stands for: RGB, or RGBA for colour
// type 6; palette images as indices (`indexed`) or expanded.
struct Plain {
    Bytes samples;
    bool ok = false;
};

// ---- one decode each; `keep` receives the output in the plain form -------------

bool decodeVexal(const Picture& p, Plain* keep) {
    PngDecoder decoder{};
    bool ok = false;
    if (loadPngFromMemory(&decoder, p.file.data(), p.file.size()) && decodePng(&decoder)) {
        PngPixelFormat format;
        if (pngPixelFormat(&decoder, &format) == PngError::Ok) {
            uint8_t* pixels = static_cast<uint8_t*>(std::malloc(size_t(format.size)));
            size_t workSize = pngRowWorkSize(&decoder);
            uint8_t* work = static_cast<uint8_t*>(std::malloc(workSize));
            ok = pixels && work &&
                 convertPngRows(&decoder, &format, pixels, size_t(format.size), work, workSize) == PngError::Ok;
            if (ok && keep) {
                for (uint32_t y = 0; y < p.height; ++y) {
                    const uint8_t* row = pixels + size_t(y) * format.stride;
                    for (uint32_t x = 0; x < p.width; ++x) {
                        if (format.bitsPerPixel == 8) keep->samples.push_back(row[x]);
                        else if (format.bitsPerPixel == 24) keep->samples.insert(keep->samples.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
                        else if (format.bitsPerPixel == 32) keep->samples.insert(keep->samples.end(), {row[4 * x + 2], row[4 * x + 1], row[4 * x], row[4 * x + 3]});
                        else ok = false;
                    }
                }
            }
            std::free(work);
            std::free(pixels);
        }
    }
    releasePngDecoder(&decoder);
    return ok;
}

bool decodeStb(const Picture& p, Plain* keep) {
    int w = 0, h = 0, n = 0;
    const int channels = p.colourType == 6 ? 4 : 3;
    stbi_uc* pixels = stbi_load_from_memory(p.file.data(), int(p.file.size()), &w, &h, &n, channels);
    if (!pixels) return false;
    if (keep) keep->samples.assign(pixels, pixels + size_t(w) * h * channels);
    stbi_image_free(pixels);
    return true;
}

#if VEXAL_PEER_SPNG
bool decodeSpng(const Picture& p, Plain* keep) {
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_IGNORE_ADLER32);
    if (!ctx) return false;
    const int format = p.colourType == 3 ? SPNG_FMT_PNG : p.colourType == 6 ? SPNG_FMT_RGBA8 : SPNG_FMT_RGB8;
    size_t size = 0;
    bool ok = false;
    if (spng_set_crc_action(ctx, SPNG_CRC_USE, SPNG_CRC_USE) == 0 &&
        spng_set_png_buffer(ctx, p.file.data(), p.file.size()) == 0 &&
        spng_decoded_image_size(ctx, format, &size) == 0) {
        uint8_t* pixels = static_cast<uint8_t*>(std::malloc(size));
        ok = pixels && spng_decode_image(ctx, pixels, size, format, 0) == 0;
        if (ok && keep) keep->samples.assign(pixels, pixels + size);
        std::free(pixels);
    }
    spng_ctx_free(ctx);
    return ok;
}
#endif

struct Decoder {
    const char* name;
    bool (*decode)(const Picture&, Plain*);
    bool indexed;  // palette images as indices
};

const Decoder kDecoders[] = {
    {"vexal", decodeVexal, true},
    {"stb_image", decodeStb, false},
#if VEXAL_PEER_SPNG
    {"spng", decodeSpng, true},
#endif
};
constexpr size_t kDecoderCount = sizeof kDecoders / sizeof kDecoders[0];

// The expanded form of vexal's indices, to compare with a decoder that expands.
Bytes expanded(const Picture& p, const Bytes& indices) {
    const uint8_t* palette = nullptr;
    uint32_t count = 0;
    for (size_t at = 8; at + 8 <= p.file.size();) {
        uint32_t length = bigEndian(&p.file[at]);
        if (std::memcmp(&p.file[at + 4], "PLTE", 4) == 0 && at + 8 + length <= p.file.size()) {
            palette = &p.file[at + 8];
            count = length / 3;
            break;
        }
        at += 12 + size_t(length);
    }
    Bytes out;
    for (uint8_t i : indices) {
        if (i < count) out.insert(out.end(), {palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]});
        else out.insert(out.end(), {0, 0, 0});
    }
    return out;
}

double secondsNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double timeDecodes(const Decoder& d, const Picture& p, int repeats) {
    double start = secondsNow();
    for (int i = 0; i < repeats; ++i) d.decode(p, nullptr);
    return (secondsNow() - start) / repeats;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void addPictures(const std::string& dir, std::vector<Picture>* pictures) {
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) names.push_back(name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        Picture p;
        p.name = name.substr(0, name.size() - 4);
        if (!readFile(dir + "/" + name, &p.file) || p.file.size() < 33) continue;
        p.width = bigEndian(&p.file[16]);
        p.height = bigEndian(&p.file[20]);
        p.depth = p.file[24];
        p.colourType = p.file[25];
        p.interlace = p.file[28];
        // The plain forms compared here are those of 8-bit colour pictures.
        if (p.depth == 8 && (p.colourType == 2 || p.colourType == 3 || p.colourType == 6))
            pictures->push_back(std::move(p));
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Picture> pictures;
    int rounds = 15;
    bool smoke = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rounds=", 9) == 0) rounds = std::max(1, std::atoi(argv[i] + 9));
        else if (std::strcmp(argv[i], "--smoke") == 0) smoke = true;
        else addPictures(argv[i], &pictures);
    }
    if (pictures.empty()) {
        std::fprintf(stderr, "usage: png_ratio DIR... (folders of 8-bit colour PNG files) [--rounds=N]\n");
        return 2;
    }
    if (smoke) rounds = 1;
    std::mt19937 shuffle(12345);
    int failures = 0;
    std::printf("%-28s %10s", "picture (ms a decode)", "megapixels");
    for (const Decoder& d : kDecoders) std::printf(" %10s", d.name);
    std::printf("  vexal/best peer\n");
    for (const Picture& p : pictures) {
        Plain own;
        own.ok = decodeVexal(p, &own);
        bool ok[kDecoderCount];
        ok[0] = own.ok;
        for (size_t k = 1; k < kDecoderCount; ++k) {
            Plain theirs;
            ok[k] = own.ok && kDecoders[k].decode(p, &theirs) &&
                    theirs.samples == (p.colourType == 3 && !kDecoders[k].indexed ? expanded(p, own.samples) : own.samples);
        }
        for (size_t k = 0; k < kDecoderCount; ++k) {
            if (ok[k]) continue;
            std::fprintf(stderr, "%s: %s %s\n", p.name.c_str(), kDecoders[k].name,
                         k ? "differs from vexal" : "did not decode");
            ++failures;
        }
        double once = timeDecodes(kDecoders[0], p, 1);
        int repeats = smoke ? 1 : std::max(1, int(0.03 / std::max(once, 1e-7)));
        std::vector<std::vector<double>> times(kDecoderCount);
        std::vector<size_t> order(kDecoderCount);
        for (size_t k = 0; k < kDecoderCount; ++k) order[k] = k;
        for (int r = 0; r < rounds; ++r) {
            std::shuffle(order.begin(), order.end(), shuffle);
            for (size_t k : order)
                if (ok[k]) times[k].push_back(timeDecodes(kDecoders[k], p, repeats));
        }
        std::printf("%-28s %10.2f", p.name.c_str(), double(p.width) * p.height / 1e6);
        double best = 0;
        for (size_t k = 0; k < kDecoderCount; ++k) {
            double t = median(times[k]);
            if (!ok[k] || t <= 0) {
                std::printf(" %10s", "-");
                continue;
            }
            std::printf(" %10.2f", t * 1e3);
            if (k > 0 && (best == 0 || t < best)) best = t;
        }
        double mine = ok[0] ? median(times[0]) : 0;
        if (mine > 0 && best > 0) std::printf("  %.2f\n", best / mine);
        else std::printf("  -\n");
    }
    return failures ? 1 : 0;
}
