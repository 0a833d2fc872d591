// PNG decoding: PngSuite against its reference decodings, the chunk and header rules, filters and conversions.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "images/inflate.h"
#include "images/png_decoder.h"
#include "images/png_rows.h"

#if !__has_include("images/inflate.cpp")
// Until the project's own inflate is in the tree, zlib stands in for it.
InflateStatus inflateZlib(const InflateSegment* segments, size_t segmentCount, uint8_t* out, size_t outCapacity,
                          size_t* written) {
    std::vector<uint8_t> in;
    for (size_t s = 0; s < segmentCount; ++s) in.insert(in.end(), segments[s].data, segments[s].data + segments[s].size);
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return InflateStatus::BadHeader;
    z.next_in = in.data();
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out;
    z.avail_out = static_cast<uInt>(outCapacity);
    int ret = inflate(&z, Z_FINISH);
    *written = outCapacity - z.avail_out;
    if (ret != Z_STREAM_END && z.avail_out == 0) {  // full: more to come, or only the checksum?
        uint8_t extra;
        z.next_out = &extra;
        z.avail_out = 1;
        ret = inflate(&z, Z_FINISH);
        if (z.avail_out == 0) ret = Z_BUF_ERROR - 100;
    }
    inflateEnd(&z);
    if (ret == Z_STREAM_END) return InflateStatus::Ok;
    if (ret == Z_BUF_ERROR - 100) return InflateStatus::OutputFull;
    return ret == Z_BUF_ERROR ? InflateStatus::InputEnded : InflateStatus::BadHeader;
}
#endif

namespace {

using Bytes = std::vector<uint8_t>;

const std::string kSuite = std::string(VEXAL_TESTDATA_DIR) + "/pngsuite/";
const std::string kReference = std::string(VEXAL_TESTDATA_DIR) + "/pngsuite-reference/";

Bytes readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// ---- Building PNG files ------------------------------------------------------

void put32(Bytes* b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b->push_back(static_cast<uint8_t>(v >> s));
}

struct Chunk {
    std::string type;
    Bytes data;
};

Bytes pngFile(const std::vector<Chunk>& chunks) {
    Bytes f = {137, 80, 78, 71, 13, 10, 26, 10};
    for (const Chunk& c : chunks) {
        put32(&f, static_cast<uint32_t>(c.data.size()));
        size_t typeAt = f.size();
        f.insert(f.end(), c.type.begin(), c.type.end());
        f.insert(f.end(), c.data.begin(), c.data.end());
        put32(&f, static_cast<uint32_t>(crc32(0, f.data() + typeAt, static_cast<uInt>(f.size() - typeAt))));
    }
    return f;
}

Chunk ihdr(uint32_t w, uint32_t h, uint8_t depth, uint8_t type, uint8_t interlace = 0, uint8_t compression = 0,
           uint8_t filter = 0) {
    Bytes d;
    put32(&d, w);
    put32(&d, h);
    d.insert(d.end(), {depth, type, compression, filter, interlace});
    return {"IHDR", d};
}

Bytes zlibOf(const Bytes& raw) {
    uLongf n = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(n);
    compress2(out.data(), &n, raw.data(), static_cast<uLong>(raw.size()), 6);
    out.resize(n);
    return out;
}

// An image as channel samples, one vector of `channels` values per pixel.
struct Image {
    uint32_t width = 0, height = 0;
    uint8_t colourType = 0, depth = 8;
    std::vector<uint16_t> samples;  // row-major, channels per pixel
    Bytes palette;                  // RGB triples
};

unsigned channelsOf(uint8_t type) { return type == 2 ? 3 : type == 4 ? 2 : type == 6 ? 4 : 1; }

// Packs pixels [x0, x0 + step, ...) of row y into PNG row bytes (no filter byte).
Bytes packRow(const Image& im, uint32_t y, uint32_t x0, uint32_t step) {
    unsigned ch = channelsOf(im.colourType);
    Bytes row;
    unsigned acc = 0, nbits = 0;
    for (uint32_t x = x0; x < im.width; x += step) {
        for (unsigned c = 0; c < ch; ++c) {
            uint16_t v = im.samples[(size_t(y) * im.width + x) * ch + c];
            if (im.depth == 16) {
                row.push_back(static_cast<uint8_t>(v >> 8));
                row.push_back(static_cast<uint8_t>(v));
            } else if (im.depth == 8) {
                row.push_back(static_cast<uint8_t>(v));
            } else {
                acc = (acc << im.depth) | v;
                nbits += im.depth;
                if (nbits == 8) row.push_back(static_cast<uint8_t>(acc)), acc = 0, nbits = 0;
            }
        }
    }
    if (nbits) row.push_back(static_cast<uint8_t>(acc << (8 - nbits)));
    return row;
}

int paethPredict(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return (pa <= pb && pa <= pc) ? a : pb <= pc ? b : c;
}

// Filters the rows with filter types drawn from `filters` in turn.
void appendFiltered(Bytes* out, const std::vector<Bytes>& rows, size_t bpp, const std::vector<uint8_t>& filters,
                    size_t* turn) {
    Bytes prev(rows.empty() ? 0 : rows[0].size(), 0);
    for (const Bytes& row : rows) {
        uint8_t f = filters[(*turn)++ % filters.size()];
        out->push_back(f);
        for (size_t i = 0; i < row.size(); ++i) {
            int a = i >= bpp ? row[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
            int pred = f == 1 ? a : f == 2 ? b : f == 3 ? (a + b) / 2 : f == 4 ? paethPredict(a, b, c) : 0;
            out->push_back(static_cast<uint8_t>(row[i] - pred));
        }
        prev = row;
    }
}

const uint8_t kPass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                             {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

// The filtered image data, plain or Adam7.
Bytes filteredData(const Image& im, bool adam7, const std::vector<uint8_t>& filters) {
    unsigned bits = channelsOf(im.colourType) * im.depth;
    size_t bpp = bits >= 8 ? bits / 8 : 1;
    Bytes out;
    size_t turn = 0;
    if (!adam7) {
        std::vector<Bytes> rows;
        for (uint32_t y = 0; y < im.height; ++y) rows.push_back(packRow(im, y, 0, 1));
        appendFiltered(&out, rows, bpp, filters, &turn);
        return out;
    }
    for (const auto& p : kPass) {
        if (p[0] >= im.width || p[1] >= im.height) continue;
        std::vector<Bytes> rows;
        for (uint32_t y = p[1]; y < im.height; y += p[3]) rows.push_back(packRow(im, y, p[0], p[2]));
        appendFiltered(&out, rows, bpp, filters, &turn);
    }
    return out;
}

Bytes encode(const Image& im, bool adam7, const std::vector<uint8_t>& filters = {0, 1, 2, 3, 4}) {
    std::vector<Chunk> chunks = {ihdr(im.width, im.height, im.depth, im.colourType, adam7 ? 1 : 0)};
    if (!im.palette.empty()) chunks.push_back({"PLTE", im.palette});
    chunks.push_back({"IDAT", zlibOf(filteredData(im, adam7, filters))});
    chunks.push_back({"IEND", {}});
    return pngFile(chunks);
}

// ---- Decoding and expanding ----------------------------------------------------

struct Decoded {
    PngError loadError = PngError::Ok;
    PngError decodeError = PngError::Ok;
    PngError convertError = PngError::Ok;
    uint32_t width = 0, height = 0, imageDataSize = 0;
    PngPixelFormat format{};
    Bytes pixels;
    bool ok() const { return loadError == PngError::Ok && decodeError == PngError::Ok && convertError == PngError::Ok; }
};

// The whole path with buffers sized exactly, so the sanitizers see any overrun.
Decoded decode(const Bytes& file) {
    Decoded d;
    Bytes copy(file);  // exactly sized
    PngDecoder decoder{};
    if (!loadPngFromMemory(&decoder, copy.data(), copy.size())) {
        d.loadError = decoder.error;
        EXPECT_EQ(decoder.state, PngState::Empty);
        EXPECT_EQ(decoder.source, kPngSourceNone);
        return d;
    }
    d.width = decoder.width;
    d.height = decoder.height;
    if (!decodePng(&decoder)) {
        d.decodeError = decoder.error;
        EXPECT_EQ(decoder.state, PngState::Loaded);
        EXPECT_EQ(decoder.imageData, nullptr);
        releasePngDecoder(&decoder);
        return d;
    }
    d.imageDataSize = decoder.imageDataSize;
    EXPECT_EQ(pngPixelFormat(&decoder, &d.format), PngError::Ok);
    d.pixels.assign(static_cast<size_t>(d.format.size), 0xCD);
    Bytes work(pngRowWorkSize(&decoder));
    d.convertError = convertPngRows(&decoder, &d.format, d.pixels.data(), d.pixels.size(), work.data(), work.size());
    EXPECT_EQ(decoder.state, PngState::Decoded);
    releasePngDecoder(&decoder);
    PngDecoder zero{};
    EXPECT_EQ(std::memcmp(&decoder, &zero, sizeof zero), 0) << "release leaves fields set";
    return d;
}

struct Rgba {
    uint8_t r, g, b, a;
};

// The bitmap's pixel (x, y) as RGBA through its colour table (A = 255 below 32 bits).
Rgba pixelAt(const Decoded& d, uint32_t x, uint32_t y) {
    const uint8_t* row = d.pixels.data() + size_t(y) * d.format.stride;
    unsigned bits = d.format.bitsPerPixel;
    if (bits == 24) return {row[3 * x + 2], row[3 * x + 1], row[3 * x], 255};
    if (bits == 32) return {row[4 * x + 2], row[4 * x + 1], row[4 * x], row[4 * x + 3]};
    unsigned index = bits == 8 ? row[x] : bits == 4 ? (row[x / 2] >> (x % 2 ? 0 : 4)) & 15 : (row[x / 8] >> (7 - x % 8)) & 1;
    const PngColour& c = d.format.colours[index];
    EXPECT_LT(index, d.format.colourCount);
    return {c.red, c.green, c.blue, 255};
}

// Compares with a reference in R, G, B (and A when `withAlpha`); returns the first
// difference, or an empty text.
std::string compare(const Decoded& d, const Bytes& rgba, bool withAlpha) {
    if (rgba.size() != size_t(d.width) * d.height * 4) return "reference size differs";
    for (uint32_t y = 0; y < d.height; ++y) {
        for (uint32_t x = 0; x < d.width; ++x) {
            Rgba have = pixelAt(d, x, y);
            const uint8_t* want = &rgba[(size_t(y) * d.width + x) * 4];
            if (have.r != want[0] || have.g != want[1] || have.b != want[2] || (withAlpha && have.a != want[3])) {
                char text[160];
                std::snprintf(text, sizeof text, "pixel (%u, %u): have %02x%02x%02x%02x, want %02x%02x%02x%02x", x, y,
                              have.r, have.g, have.b, have.a, want[0], want[1], want[2], want[3]);
                return text;
            }
        }
    }
    return "";
}

struct ManifestEntry {
    uint32_t width, height;
    int colourType, depth, interlace;
};

std::map<std::string, ManifestEntry> readManifest() {
    std::map<std::string, ManifestEntry> m;
    std::ifstream f(kReference + "manifest.tsv");
    std::string line;
    std::getline(f, line);  // column names
    while (std::getline(f, line)) {
        std::istringstream s(line);
        std::string name;
        ManifestEntry e{};
        if (s >> name >> e.width >> e.height >> e.colourType >> e.depth >> e.interlace) m[name] = e;
    }
    return m;
}

// ---- PngSuite -----------------------------------------------------------------

TEST(PngSuite, EveryValidImageMatchesItsReference) {
    std::map<std::string, ManifestEntry> manifest = readManifest();
    ASSERT_EQ(manifest.size(), 161u);
    for (const auto& [name, entry] : manifest) {
        SCOPED_TRACE(name);
        Decoded d = decode(readFile(kSuite + name + ".png"));
        ASSERT_TRUE(d.ok()) << "load " << std::hex << uint32_t(d.loadError) << " decode " << uint32_t(d.decodeError)
                            << " convert " << uint32_t(d.convertError);
        EXPECT_EQ(d.width, entry.width);
        EXPECT_EQ(d.height, entry.height);
        // Alpha survives only in RGB-with-alpha images; grey-with-alpha drops it.
        EXPECT_EQ(compare(d, readFile(kReference + name + ".rgba"), entry.colourType == 6), "");
    }
}

TEST(PngSuite, DamagedFilesAreRefusedByTheRules) {
    struct Case {
        const char* name;
        PngError load;
        const char* sameAs;  // for the two whose only damage is a CRC
    };
    const Case cases[] = {
        {"xs1n0g01", PngError::BadData, nullptr},     {"xs2n0g01", PngError::BadData, nullptr},
        {"xs4n0g01", PngError::BadData, nullptr},     {"xs7n0g01", PngError::BadData, nullptr},
        {"xcrn0g04", PngError::BadData, nullptr},     {"xlfn0g04", PngError::BadData, nullptr},
        {"xc1n0g08", PngError::Unsupported, nullptr}, {"xc9n2c08", PngError::Unsupported, nullptr},
        {"xd0n2c08", PngError::Unsupported, nullptr}, {"xd3n2c08", PngError::Unsupported, nullptr},
        {"xd9n2c08", PngError::Unsupported, nullptr}, {"xdtn0g01", PngError::BadData, nullptr},
        {"xhdn0g08", PngError::Ok, "basn0g08"},       {"xcsn0g01", PngError::Ok, "basn0g01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d = decode(readFile(kSuite + c.name + ".png"));
        EXPECT_EQ(d.loadError, c.load) << "have 0x" << std::hex << uint32_t(d.loadError);
        if (c.sameAs) {
            ASSERT_TRUE(d.ok());
            EXPECT_EQ(compare(d, readFile(kReference + c.sameAs + ".rgba"), false), "");
        }
    }
}

// ---- Generated images: every variant, every filter, plain and Adam7 -------------

// What the bitmap must show for pixel i of `im`.
Rgba expectedPixel(const Image& im, size_t i) {
    unsigned ch = channelsOf(im.colourType);
    const uint16_t* s = &im.samples[i * ch];
    auto level = [&](uint16_t v) -> uint8_t {
        return im.depth == 16 ? v >> 8 : im.depth == 8 ? v : static_cast<uint8_t>(v * 255 / ((1 << im.depth) - 1));
    };
    switch (im.colourType) {
    case 0:
    case 4:
        return {level(s[0]), level(s[0]), level(s[0]), 255};
    case 2:
        return {level(s[0]), level(s[1]), level(s[2]), 255};
    case 3:
        if (size_t(s[0]) * 3 + 2 < im.palette.size()) {
            return {im.palette[s[0] * 3], im.palette[s[0] * 3 + 1], im.palette[s[0] * 3 + 2], 255};
        }
        return {0, 0, 0, 255};
    default:
        return {level(s[0]), level(s[1]), level(s[2]), level(s[3])};
    }
}

Image randomImage(std::mt19937* rng, uint32_t w, uint32_t h, uint8_t type, uint8_t depth) {
    Image im;
    im.width = w;
    im.height = h;
    im.colourType = type;
    im.depth = depth;
    unsigned ch = channelsOf(type);
    uint32_t top = depth == 16 ? 0xFFFF : (1u << depth) - 1;
    // Smooth ramps with noise, so every predictor is exercised with small and large differences.
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            for (unsigned c = 0; c < ch; ++c) {
                uint32_t v = ((*rng)() % 4 == 0) ? (*rng)() : (x * 37 + y * 11 + c * 50) * (top / 64 + 1) + (*rng)() % 5;
                im.samples.push_back(static_cast<uint16_t>(v & top));
            }
        }
    }
    if (type == 3) {
        unsigned entries = std::min(1u << depth, 200u) - (depth > 1 ? 1 : 0);  // some indices fall past the palette
        for (unsigned i = 0; i < entries * 3; ++i) im.palette.push_back(static_cast<uint8_t>((*rng)()));
    }
    return im;
}

TEST(PngRows, EveryVariantAndFilterRoundTrips) {
    const uint8_t variants[15][2] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8},  {2, 16}, {3, 1},
                                     {3, 2}, {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};
    const uint32_t sizes[][2] = {{1, 1}, {1, 9}, {3, 3}, {5, 2}, {13, 7}, {33, 17}};
    std::mt19937 rng(1234);
    for (const auto& v : variants) {
        for (const auto& size : sizes) {
            for (bool adam7 : {false, true}) {
                for (uint8_t only = 0; only <= 5; ++only) {  // each filter alone, then all in turn
                    Image im = randomImage(&rng, size[0], size[1], v[0], v[1]);
                    std::vector<uint8_t> filters = only < 5 ? std::vector<uint8_t>{only} : std::vector<uint8_t>{4, 3, 2, 1, 0};
                    Decoded d = decode(encode(im, adam7, filters));
                    SCOPED_TRACE(testing::Message() << "type " << int(v[0]) << " depth " << int(v[1]) << " size "
                                                    << size[0] << "x" << size[1] << (adam7 ? " adam7" : "")
                                                    << " filter " << int(only));
                    ASSERT_TRUE(d.ok());
                    std::string diff;
                    for (size_t i = 0; i < im.samples.size() / channelsOf(v[0]) && diff.empty(); ++i) {
                        Rgba have = pixelAt(d, uint32_t(i % im.width), uint32_t(i / im.width));
                        Rgba want = expectedPixel(im, i);
                        if (have.r != want.r || have.g != want.g || have.b != want.b || have.a != want.a) {
                            char text[120];
                            std::snprintf(text, sizeof text, "pixel %zu: have %02x%02x%02x%02x want %02x%02x%02x%02x",
                                          i, have.r, have.g, have.b, have.a, want.r, want.g, want.b, want.a);
                            diff = text;
                        }
                    }
                    EXPECT_EQ(diff, "");
                }
            }
        }
    }
}

TEST(PngRows, OutputFormatsAndColourTables) {
    struct Case {
        uint8_t type, depth;
        unsigned bits, colourCount, coloursUsed;
        uint32_t stride;  // for width 13
    };
    const Case cases[] = {
        {0, 1, 1, 2, 2, 4},    {0, 2, 4, 4, 4, 8},    {0, 4, 4, 16, 16, 8},  {0, 8, 8, 256, 256, 16},
        {0, 16, 8, 256, 256, 16}, {2, 8, 24, 0, 0, 40}, {2, 16, 24, 0, 0, 40}, {3, 1, 1, 2, 0, 4},
        {3, 2, 4, 16, 0, 8},   {3, 4, 4, 16, 0, 8},   {3, 8, 8, 256, 0, 16}, {4, 8, 8, 256, 256, 16},
        {4, 16, 8, 256, 256, 16}, {6, 8, 32, 0, 0, 52}, {6, 16, 32, 0, 0, 52},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " depth " << int(c.depth));
        std::vector<Chunk> chunks = {ihdr(13, 2, c.depth, c.type)};
        const Bytes six = {10, 20, 30, 40, 50, 60, 70, 80, 90, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        if (c.type == 3) chunks.push_back({"PLTE", six});
        chunks.push_back({"IDAT", zlibOf(Bytes(100))});
        PngDecoder decoder{};
        Bytes file = pngFile(chunks);
        ASSERT_TRUE(loadPngFromMemory(&decoder, file.data(), file.size()));
        PngPixelFormat f;
        ASSERT_EQ(pngPixelFormat(&decoder, &f), PngError::Ok);
        EXPECT_EQ(f.bitsPerPixel, c.bits);
        EXPECT_EQ(f.colourCount, c.colourCount);
        EXPECT_EQ(f.coloursUsed, c.coloursUsed);
        EXPECT_EQ(f.stride, c.stride);
        EXPECT_EQ(f.size, uint64_t(c.stride) * 2);
        for (unsigned i = 0; i < f.colourCount; ++i) {
            PngColour want{};
            if (c.type == 3 && i < 6) want = {six[3 * i + 2], six[3 * i + 1], six[3 * i], 0};
            if (c.type != 3) {
                uint8_t g = static_cast<uint8_t>(i * 255 / (c.colourCount - 1));
                want = {g, g, g, 0};
            }
            const PngColour& have = f.colours[i];
            ASSERT_TRUE(have.blue == want.blue && have.green == want.green && have.red == want.red && have.reserved == 0)
                << "entry " << i << ": have " << int(have.red) << "," << int(have.green) << "," << int(have.blue)
                << " want " << int(want.red) << "," << int(want.green) << "," << int(want.blue);
        }
        if (c.type == 0 && c.depth == 2) {
            EXPECT_EQ(f.colours[1].red, 85);
            EXPECT_EQ(f.colours[2].red, 170);
            EXPECT_EQ(f.colours[3].red, 255);
        }
        releasePngDecoder(&decoder);
    }
}

}  // namespace
