// Full PNG decoding (scan, inflate, unfilter, convert) against libpng, spng, stb_image and lodepng.
//
// Each decoder delivers what its API gives most directly for the image: RGB or
// RGBA bytes, palette indices with their palette where it can, 8-bit grey (or
// 16-bit samples) for the grey image. Before anything is timed every output is
// mapped to plain 8-bit channels and must equal Vexal's; a decoder that differs
// is reported as an error instead of timed.
#include <benchmark/benchmark.h>
#include <lodepng.h>
#include <png.h>
#include <spng.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "images/inflate.h"
#include "images/png_decoder.h"
#include "images/png_rows.h"


namespace {

using Bytes = std::vector<uint8_t>;

// All of these must be present for the corpus to count as complete. Without ".png", each name also
// becomes the last part of its benchmark names.
const char* const kImages[] = {
    "photo-2000x2000-rgb.png", "rgba-1000x1000.png",   "ui-1600x1200-rgb.png",
    "adam7-1024x768-rgb.png",  "palette-1200x900.png", "grey16-1000x1000.png",
};

Bytes readFile(const std::string& path) {
    // A file that cannot be opened yields an empty vector, which haveCorpus takes as missing.
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// A decoded image in the common form: `channels` 8-bit samples a pixel.
struct Plain {
    // Samples are stored row after row without padding, so a full image has width * height *
    // channels of them. A non-empty error means that the other fields are not to be used.
    uint32_t width = 0, height = 0;
    unsigned channels = 0;
    Bytes samples;
    std::string error;
};

// The image's own channel count in the common form: grey 1, palette and RGB 3, RGBA 4.
struct Info {
    uint32_t width, height;
    uint8_t colourType, depth;
};

// Reads the header fields at their fixed places: 8 signature bytes, then the IHDR chunk's length
// and type, put its data at offset 16. The file must have at least 26 bytes, as nothing here
// checks the length.
Info infoOf(const Bytes& file) {
    auto be = [&](size_t at) {
        // PNG integers are big-endian: 00 00 07 D0 gives 7 * 256 + 208 = 2000.
        return (uint32_t(file[at]) << 24) | (uint32_t(file[at + 1]) << 16) | (uint32_t(file[at + 2]) << 8) | file[at + 3];
    };
    // The file stores depth at 24 and colour type at 25, but Info declares them the other way
    // round, hence the swapped indices.
    return {be(16), be(20), file[25], file[24]};
}

unsigned commonChannels(const Info& info) {
    return info.colourType == 0 ? 1 : info.colourType == 6 ? 4 : 3;
}

// ---- One decode per implementation, timed as a whole -------------------------

struct VexalOut {
    PngPixelFormat format;
    uint8_t* pixels = nullptr;
    bool ok = false;
    // pixels comes from malloc in decodeVexal and belongs to this object, so a copy of it would
    // free the same block twice.
    ~VexalOut() { std::free(pixels); }
};

// Needs a fresh VexalOut for each call: pixels is overwritten without freeing an earlier buffer,
// unlike in decodeStb and decodeLodepng.
void decodeVexal(const Bytes& file, VexalOut* out) {
    PngDecoder decoder{};
    out->ok = false;
    // The order matters: each step works on what the previous one left in the decoder, and the &&
    // chain stops at the first failure. The pixel format then gives the output size, and the
    // decoder the size of the work buffer.
    if (loadPngFromMemory(&decoder, file.data(), file.size()) && decodePng(&decoder) &&
        pngPixelFormat(&decoder, &out->format) == PngError::Ok) {
        out->pixels = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(out->format.size)));
        size_t workSize = pngRowWorkSize(&decoder);
        uint8_t* work = static_cast<uint8_t*>(std::malloc(workSize));
        // Either malloc may have failed; the conversion runs only with both buffers, and free
        // accepts the null one.
        out->ok = out->pixels && work &&
                  convertPngRows(&decoder, &out->format, out->pixels, static_cast<size_t>(out->format.size), work,
                                 workSize) == PngError::Ok;
        std::free(work);
    }
    releasePngDecoder(&decoder);
}

struct LibpngOut {
    png_image image{};
    Bytes pixels, colourMap;
    bool ok = false;
};

void decodeLibpng(const Bytes& file, const Info& info, LibpngOut* out) {
    // libpng's simplified API requires the structure to be zeroed and its version set before
    // reading begins.
    out->image = png_image{};
    out->image.version = PNG_IMAGE_VERSION;
    out->ok = false;
    if (!png_image_begin_read_from_memory(&out->image, file.data(), file.size())) return;
    // The output format is chosen once the header has been read and before any size is computed,
    // because the size macros below depend on it. PNG_FORMAT_LINEAR_Y gives 16-bit grey samples.
    out->image.format = info.colourType == 3   ? PNG_FORMAT_RGB_COLORMAP
                        : info.colourType == 6 ? PNG_FORMAT_RGBA
                        : info.colourType == 0 ? PNG_FORMAT_LINEAR_Y
                                               : PNG_FORMAT_RGB;
    out->pixels.resize(PNG_IMAGE_SIZE(out->image));
    if (info.colourType == 3) out->colourMap.resize(PNG_IMAGE_COLORMAP_SIZE(out->image));
    // A row stride of 0 asks for tightly packed rows, which fromLibpng relies on when it indexes
    // pixels without a stride. The null background is allowed because no chosen format removes an
    // alpha channel.
    out->ok = png_image_finish_read(&out->image, nullptr, out->pixels.data(), 0,
                                    out->colourMap.empty() ? nullptr : out->colourMap.data()) != 0;
    png_image_free(&out->image);
}

int spngFormat(const Info& info) {
    // SPNG_FMT_PNG keeps the file's own layout: indices for a palette image, and 16-bit samples in
    // host byte order for 16-bit grey.
    return info.colourType == 3 || info.colourType == 0 ? SPNG_FMT_PNG
           : info.colourType == 6                      ? SPNG_FMT_RGBA8
                                                       : SPNG_FMT_RGB8;
}

struct SpngOut {
    Bytes pixels;
    spng_plte palette{};
    bool ok = false;
};

void decodeSpng(const Bytes& file, const Info& info, SpngOut* out) {
    out->ok = false;
    spng_ctx* ctx = spng_ctx_new(0);
    size_t size = 0;
    int format = spngFormat(info);
    // The spng calls return 0 on success. The decoded size depends on the format, so it is asked
    // for before the buffer is allocated.
    if (ctx && spng_set_png_buffer(ctx, file.data(), file.size()) == 0 &&
        spng_decoded_image_size(ctx, format, &size) == 0) {
        out->pixels.resize(size);
        out->ok = spng_decode_image(ctx, out->pixels.data(), size, format, 0) == 0;
        // The pixels are only indices here, so the palette has to be fetched before the context is
        // freed.
        if (info.colourType == 3) spng_get_plte(ctx, &out->palette);
    }
    spng_ctx_free(ctx);
}

struct StbOut {
    stbi_uc* pixels = nullptr;
    int width = 0, height = 0, channels = 0;
    ~StbOut() { stbi_image_free(pixels); }
};

void decodeStb(const Bytes& file, StbOut* out) {
    // Frees the result of an earlier call, so a StbOut can be reused; on a new one the pointer is
    // null and nothing happens. A null pointer after loading is the sign of failure.
    stbi_image_free(out->pixels);
    // The final 0 keeps the channel count found in the file; palette images come out already
    // expanded to colours.
    out->pixels = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &out->width, &out->height,
                                        &out->channels, 0);
}

struct LodepngOut {
    unsigned char* pixels = nullptr;
    unsigned width = 0, height = 0;
    LodePNGState state;
    bool ok = false;
    // The state must be initialised before any cleanup, and both decodeLodepng and the destructor
    // clean it up.
    LodepngOut() { lodepng_state_init(&state); }
    ~LodepngOut() {
        std::free(pixels);
        lodepng_state_cleanup(&state);
    }
};

void decodeLodepng(const Bytes& file, const Info& info, LodepngOut* out) {
    std::free(out->pixels);
    out->pixels = nullptr;
    // Cleanup comes before the new init, which would otherwise overwrite pointers to memory the
    // state still owns.
    lodepng_state_cleanup(&out->state);
    lodepng_state_init(&out->state);
    // info_raw describes the output wanted, not the file. With the depth of 8 set below, 16-bit
    // grey is reduced to one byte a sample during decoding.
    out->state.info_raw.colortype = info.colourType == 3   ? LCT_PALETTE
                                    : info.colourType == 6 ? LCT_RGBA
                                    : info.colourType == 0 ? LCT_GREY
                                                           : LCT_RGB;
    out->state.info_raw.bitdepth = 8;
    out->ok = lodepng_decode(&out->pixels, &out->width, &out->height, &out->state, file.data(), file.size()) == 0;
}

// ---- The common form ---------------------------------------------------------

Plain fromVexal(const Bytes& file, const Info& info) {
    Plain p;
    VexalOut out;
    decodeVexal(file, &out);
    // The comma expression stores the message and then returns p; the other converters use the
    // same form.
    if (!out.ok) return p.error = "did not decode", p;
    p.width = info.width, p.height = info.height, p.channels = commonChannels(info);
    for (uint32_t y = 0; y < p.height; ++y) {
        // Rows are located by the format's stride, which can be larger than the visible pixels
        // need.
        const uint8_t* row = out.pixels + size_t(y) * out.format.stride;
        for (uint32_t x = 0; x < p.width; ++x) {
            switch (out.format.bitsPerPixel) {
            case 8: {
                // Both palette and grey images can arrive as 8-bit indices into the colour table.
                // For grey, one component is enough.
                const PngColour& c = out.format.colours[row[x]];
                if (p.channels == 1) p.samples.push_back(c.red);
                else p.samples.insert(p.samples.end(), {c.red, c.green, c.blue});
                break;
            }
            // Vexal stores blue first, so the components are swapped into red, green, blue; the
            // 32-bit case does the same and keeps alpha last.
            case 24: p.samples.insert(p.samples.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]}); break;
            case 32:
                p.samples.insert(p.samples.end(), {row[4 * x + 2], row[4 * x + 1], row[4 * x], row[4 * x + 3]});
                break;
            default: return p.error = "unexpected format", p;
            }
        }
    }
    return p;
}

Plain fromLibpng(const Bytes& file, const Info& info) {
    Plain p;
    LibpngOut out;
    decodeLibpng(file, info, &out);
    if (!out.ok) return p.error = "did not decode", p;
    p.width = info.width, p.height = info.height, p.channels = commonChannels(info);
    size_t n = size_t(p.width) * p.height;
    if (info.colourType == 3) {
        for (size_t i = 0; i < n; ++i) {
            // Colour map entries are 3 bytes each in this format, so index 5 starts at byte 15.
            const uint8_t* c = &out.colourMap[3 * out.pixels[i]];
            p.samples.insert(p.samples.end(), c, c + 3);
        }
    } else if (info.colourType == 0) {
        const uint16_t* v = reinterpret_cast<const uint16_t*>(out.pixels.data());
        // Keeps the high byte of each 16-bit sample: 0xABCD becomes 0xAB.
        for (size_t i = 0; i < n; ++i) p.samples.push_back(static_cast<uint8_t>(v[i] >> 8));
    } else {
        p.samples.assign(out.pixels.begin(), out.pixels.begin() + n * p.channels);
    }
    return p;
}

Plain fromSpng(const Bytes& file, const Info& info) {
    Plain p;
    SpngOut out;
    decodeSpng(file, info, &out);
    if (!out.ok) return p.error = "did not decode", p;
    p.width = info.width, p.height = info.height, p.channels = commonChannels(info);
    size_t n = size_t(p.width) * p.height;
    if (info.colourType == 3) {
        for (size_t i = 0; i < n; ++i) {
            const spng_plte_entry& e = out.palette.entries[out.pixels[i]];
            p.samples.insert(p.samples.end(), {e.red, e.green, e.blue});
        }
    } else if (info.colourType == 0) {
        for (size_t i = 0; i < n; ++i) p.samples.push_back(out.pixels[2 * i + 1]);  // host order: high byte second
    } else {
        p.samples = out.pixels;
    }
    return p;
}

Plain fromStb(const Bytes& file, const Info& info) {
    Plain p;
    StbOut out;
    decodeStb(file, &out);
    if (!out.pixels) return p.error = "did not decode", p;
    // Size and channels come from the decoder itself here, so differs also checks them against the
    // values taken from the file header.
    p.width = out.width, p.height = out.height, p.channels = out.channels;
    p.samples.assign(out.pixels, out.pixels + size_t(out.width) * out.height * out.channels);
    return p;
}

Plain fromLodepng(const Bytes& file, const Info& info) {
    Plain p;
    LodepngOut out;
    decodeLodepng(file, info, &out);
    if (!out.ok) return p.error = "did not decode", p;
    p.width = out.width, p.height = out.height, p.channels = commonChannels(info);
    size_t n = size_t(p.width) * p.height;
    if (info.colourType == 3) {
        // The palette is taken from info_png, which describes the file. Its entries are 4 bytes
        // wide, so index 5 starts at byte 20, and the fourth byte, alpha, is left out.
        const unsigned char* palette = out.state.info_png.color.palette;  // RGBA entries
        for (size_t i = 0; i < n; ++i) p.samples.insert(p.samples.end(), palette + 4 * out.pixels[i], palette + 4 * out.pixels[i] + 3);
    } else {
        p.samples.assign(out.pixels, out.pixels + n * p.channels);
    }
    return p;
}

// Returns an empty string when the images are equal, else the first difference. Size and channels
// are compared before the samples, so that the loop, bounded by want, does not run past the end of
// have.
std::string differs(const Plain& have, const Plain& want) {
    if (!have.error.empty()) return have.error;
    if (have.width != want.width || have.height != want.height || have.channels != want.channels) {
        return "size or channels differ";
    }
    for (size_t i = 0; i < want.samples.size(); ++i) {
        if (have.samples[i] != want.samples[i]) {
            char text[96];
            std::snprintf(text, sizeof text, "sample %zu: have %d, want %d", i, have.samples[i], want.samples[i]);
            return text;
        }
    }
    return "";
}

// ---- Benchmarks -------------------------------------------------------------

struct Subject {
    std::string name;
    Bytes file;
    Info info;
};

void run(benchmark::State& state, const Subject* s, const std::string& impl, const std::string& mismatch) {
    if (!mismatch.empty()) {
        state.SkipWithError(mismatch.c_str());
        return;
    }
    // Each pass builds and destroys its own output object, so allocating and freeing the result is
    // part of the measured time for every decoder.
    for (auto _ : state) {
        if (impl == "vexal") {
            VexalOut out;
            decodeVexal(s->file, &out);
            benchmark::DoNotOptimize(out.pixels);
        } else if (impl == "libpng") {
            LibpngOut out;
            decodeLibpng(s->file, s->info, &out);
            benchmark::DoNotOptimize(out.pixels.data());
        } else if (impl == "spng") {
            SpngOut out;
            decodeSpng(s->file, s->info, &out);
            benchmark::DoNotOptimize(out.pixels.data());
        } else if (impl == "stb") {
            StbOut out;
            decodeStb(s->file, &out);
            benchmark::DoNotOptimize(out.pixels);
        } else {
            LodepngOut out;
            decodeLodepng(s->file, s->info, &out);
            benchmark::DoNotOptimize(out.pixels);
        }
    }
    // Counts the bytes of the common form, whatever the decoder really wrote: the 1200x900 palette
    // image counts 3,240,000 bytes a pass even for decoders that deliver indices. Starting from
    // int64_t keeps the product in 64 bits.
    state.SetBytesProcessed(int64_t(state.iterations()) * s->info.width * s->info.height * commonChannels(s->info));
}

// The part after inflating alone: unfiltering and conversion of data already inflated.
void runRows(benchmark::State& state, const Subject* s) {
    // Loading and inflating happen once, ahead of the loop, which then converts the same decoded
    // data again and again into buffers allocated once.
    PngDecoder decoder{};
    PngPixelFormat format;
    if (!loadPngFromMemory(&decoder, s->file.data(), s->file.size()) || !decodePng(&decoder) ||
        pngPixelFormat(&decoder, &format) != PngError::Ok) {
        state.SkipWithError("vexal did not decode");
        releasePngDecoder(&decoder);
        return;
    }
    Bytes pixels(static_cast<size_t>(format.size)), work(pngRowWorkSize(&decoder));
    for (auto _ : state) {
        PngError e = convertPngRows(&decoder, &format, pixels.data(), pixels.size(), work.data(), work.size());
        benchmark::DoNotOptimize(e);
        benchmark::ClobberMemory();
    }
    // Based on the decoder's imageDataSize and not on the common form, so this rate is not
    // directly comparable with those of run.
    state.SetBytesProcessed(int64_t(state.iterations()) * decoder.imageDataSize);
    releasePngDecoder(&decoder);
}

bool haveCorpus(const std::string& dir) {
    for (const char* name : kImages) {
        if (readFile(dir + "/" + name).empty()) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dir = VEXAL_BENCH_DATA_DIR;
    if (!haveCorpus(dir)) {
        std::string command = std::string("python3 \"") + VEXAL_SOURCE_DIR + "/bench/make_png_corpus.py\" \"" + dir + "\"";
        // The files are checked again after the script, since a successful exit alone does not
        // show that every image is there.
        if (std::system(command.c_str()) != 0 || !haveCorpus(dir)) {
            std::fprintf(stderr, "png_bench: cannot make the corpus with: %s\n", command.c_str());
            return 1;
        }
    }
    // Benchmarks keep pointers to these elements, so the vector must be complete before the first
    // registration: a later push_back could move them.
    static std::vector<Subject> subjects;
    for (const char* name : kImages) {
        Subject s{name, readFile(dir + "/" + name), {}};
        s.info = infoOf(s.file);
        subjects.push_back(std::move(s));
    }
    using Converter = Plain (*)(const Bytes&, const Info&);
    const std::pair<const char*, Converter> impls[] = {
        {"vexal", fromVexal}, {"libpng", fromLibpng}, {"spng", fromSpng}, {"stb", fromStb}, {"lodepng", fromLodepng},
    };
    for (const Subject& s : subjects) {
        std::string image = s.name.substr(0, s.name.size() - 4);
        // Each image is decoded once as the yardstick for all decoders. If that fails there is
        // nothing to compare with, and every decoder's benchmark for the image carries vexal's
        // error.
        Plain reference = fromVexal(s.file, s.info);
        for (const auto& [impl, convert] : impls) {
            std::string mismatch = reference.error.empty() ? differs(convert(s.file, s.info), reference)
                                                           : "vexal: " + reference.error;
            if (!mismatch.empty()) mismatch = std::string(impl) + " on " + image + ": " + mismatch;
            std::string name = std::string("PngDecode/") + impl + "/" + image;
            // The comparison has already run at this point, before Initialize reads the flags, so
            // a benchmark filter shortens the timing but not these checks.
            benchmark::RegisterBenchmark(name.c_str(), run, &s, std::string(impl), mismatch)->Unit(benchmark::kMillisecond);
        }
    }
    for (const Subject& s : subjects) {
        std::string name = "PngRows/vexal/" + s.name.substr(0, s.name.size() - 4);
        benchmark::RegisterBenchmark(name.c_str(), runRows, &s)->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
