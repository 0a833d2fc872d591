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


namespace {

using Bytes = std::vector<uint8_t>;

// Both paths end in a slash because callers append a bare image name and an extension, as in
// kSuite + name + ".png".
const std::string kSuite = std::string(VEXAL_TESTDATA_DIR) + "/pngsuite/";
const std::string kReference = std::string(VEXAL_TESTDATA_DIR) + "/pngsuite-reference/";

// A file that cannot be opened yields an empty vector, not an error, so a missing reference shows
// up later as "reference size differs" from compare.
Bytes readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// ---- Building PNG files ------------------------------------------------------

void put32(Bytes* b, uint32_t v) {
    // Writes the high byte first, as PNG stores its integers: 13 becomes 00 00 00 0D. The counter
    // is signed so that it can drop to -8 and end the loop.
    for (int s = 24; s >= 0; s -= 8) b->push_back(static_cast<uint8_t>(v >> s));
}

// Length and CRC are not held here; pngFile derives both. The type is written as it stands, so it
// has to be four characters long for the file layout to hold.
struct Chunk {
    std::string type;
    Bytes data;
};

// Neither the order nor the content of the chunks is checked, which lets the tests build files
// that break the rules. Each chunk takes 12 bytes plus its data: 4 length, 4 type, 4 CRC. With the
// 8-byte signature and 13 bytes of IHDR data, the second chunk starts at offset 33, and several
// tests patch or compare at offsets worked out this way.
Bytes pngFile(const std::vector<Chunk>& chunks) {
    Bytes f = {137, 80, 78, 71, 13, 10, 26, 10};
    for (const Chunk& c : chunks) {
        put32(&f, static_cast<uint32_t>(c.data.size()));
        // The CRC covers type and data but not the length. An offset is kept here, not a pointer,
        // because the inserts below may reallocate the vector.
        size_t typeAt = f.size();
        f.insert(f.end(), c.type.begin(), c.type.end());
        f.insert(f.end(), c.data.begin(), c.data.end());
        put32(&f, static_cast<uint32_t>(crc32(0, f.data() + typeAt, static_cast<uInt>(f.size() - typeAt))));
    }
    return f;
}

// The parameters are ordered for convenience, with interlace ahead of compression and filter; the
// bytes below follow the PNG order of depth, colour type, compression, filter, interlace. Values
// go in unchecked, so a test can ask for width 0 or colour type 5.
Chunk ihdr(uint32_t w, uint32_t h, uint8_t depth, uint8_t type, uint8_t interlace = 0, uint8_t compression = 0,
           uint8_t filter = 0) {
    Bytes d;
    put32(&d, w);
    put32(&d, h);
    d.insert(d.end(), {depth, type, compression, filter, interlace});
    return {"IHDR", d};
}

Bytes zlibOf(const Bytes& raw) {
    // n goes into compress2 as the capacity of the buffer and comes back as the number of bytes
    // written, so the worst-case allocation is then cut to the real length.
    uLongf n = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(n);
    compress2(out.data(), &n, raw.data(), static_cast<uLong>(raw.size()), 6);
    out.resize(n);
    return out;
}

// An image as channel samples, one vector of `channels` values per pixel.
struct Image {
    // The defaults describe 8-bit grey, so a test that needs just that sets only the size and the
    // samples.
    uint32_t width = 0, height = 0;
    uint8_t colourType = 0, depth = 8;
    // Samples take 16 bits whatever the depth. Each must fit the image's depth, because packRow
    // ORs narrow values into a byte without masking them.
    std::vector<uint16_t> samples;  // row-major, channels per pixel
    // When this is empty, encode writes no PLTE chunk.
    Bytes palette;                  // RGB triples
};

// Grey (0) and palette (3) images have one channel, and so does a type not listed here.
unsigned channelsOf(uint8_t type) { return type == 2 ? 3 : type == 4 ? 2 : type == 6 ? 4 : 1; }

// Packs pixels [x0, x0 + step, ...) of row y into PNG row bytes (no filter byte).
Bytes packRow(const Image& im, uint32_t y, uint32_t x0, uint32_t step) {
    unsigned ch = channelsOf(im.colourType);
    Bytes row;
    // Samples narrower than a byte gather in acc, the leftmost pixel ending in the highest bits;
    // nbits counts the bits held so far.
    unsigned acc = 0, nbits = 0;
    for (uint32_t x = x0; x < im.width; x += step) {
        for (unsigned c = 0; c < ch; ++c) {
            // The cast makes the index arithmetic run in size_t, so y * width cannot wrap at 32
            // bits where size_t is wider.
            uint16_t v = im.samples[(size_t(y) * im.width + x) * ch + c];
            if (im.depth == 16) {
                row.push_back(static_cast<uint8_t>(v >> 8));
                row.push_back(static_cast<uint8_t>(v));
            } else if (im.depth == 8) {
                row.push_back(static_cast<uint8_t>(v));
            } else {
                // At depth 2 the samples 1, 2, 3, 0 give 01 10 11 00, or 0x6C. Depths 1, 2 and 4
                // divide 8, so nbits lands on exactly 8 and no sample straddles two bytes.
                acc = (acc << im.depth) | v;
                nbits += im.depth;
                if (nbits == 8) row.push_back(static_cast<uint8_t>(acc)), acc = 0, nbits = 0;
            }
        }
    }
    // A row ends on a whole byte, with the leftover bits moved to the top and zeros below: three
    // 1-bit pixels 1, 0, 1 leave acc = 5, written as 0xA0.
    if (nbits) row.push_back(static_cast<uint8_t>(acc << (8 - nbits)));
    return row;
}

// Picks the neighbour closest to a + b - c, with ties going to a, then b, then c. That order is
// part of the format, so changing it would break the round trip. For a = 10, b = 20, c = 15 the
// estimate is 15, the distances are 5, 5 and 0, and c is chosen.
int paethPredict(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return (pa <= pb && pa <= pc) ? a : pb <= pc ? b : c;
}

// Filters the rows with filter types drawn from `filters` in turn.
void appendFiltered(Bytes* out, const std::vector<Bytes>& rows, size_t bpp, const std::vector<uint8_t>& filters,
                    size_t* turn) {
    // The row above the first one counts as zeros. Rows in one call must share a length, since
    // prev is indexed by the current row's position; Adam7 passes differ in width and therefore
    // each get their own call.
    Bytes prev(rows.empty() ? 0 : rows[0].size(), 0);
    for (const Bytes& row : rows) {
        // The turn counter belongs to the caller, so the sequence of filters carries on from one
        // Adam7 pass to the next instead of starting over.
        uint8_t f = filters[(*turn)++ % filters.size()];
        out->push_back(f);
        for (size_t i = 0; i < row.size(); ++i) {
            // a is the byte one pixel to the left, b the byte above, c the one above a. They are
            // read from the unfiltered rows, because a decoder predicts from bytes it has already
            // restored. Left of the first pixel they count as 0.
            int a = i >= bpp ? row[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
            // The average is taken in int, so 200 and 100 give 150; a byte-wide sum would have
            // wrapped first. A filter type outside 1 to 4 predicts 0.
            int pred = f == 1 ? a : f == 2 ? b : f == 3 ? (a + b) / 2 : f == 4 ? paethPredict(a, b, c) : 0;
            // The difference is kept modulo 256: a byte of 10 predicted as 250 gives -240, stored
            // as 16, and adding 250 back yields 10 again.
            out->push_back(static_cast<uint8_t>(row[i] - pred));
        }
        prev = row;
    }
}

// The seven Adam7 passes in file order, each as first x, first y, x step, y step. The fourth, {2,
// 0, 4, 4}, takes columns 2, 6, 10... of rows 0, 4, 8...
const uint8_t kPass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                             {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

// The filtered image data, plain or Adam7.
Bytes filteredData(const Image& im, bool adam7, const std::vector<uint8_t>& filters) {
    unsigned bits = channelsOf(im.colourType) * im.depth;
    // Filters look back by whole bytes. Below 8 bits a pixel the distance is 1, so the neighbour
    // is the previous byte, not the previous pixel; 16-bit RGBA gives 8.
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
        // A pass without pixels adds nothing, not even filter bytes. A 1x1 image has only the
        // first pass; a 3x3 image skips the second and third.
        if (p[0] >= im.width || p[1] >= im.height) continue;
        std::vector<Bytes> rows;
        for (uint32_t y = p[1]; y < im.height; y += p[3]) rows.push_back(packRow(im, y, p[0], p[2]));
        appendFiltered(&out, rows, bpp, filters, &turn);
    }
    return out;
}

// The default list cycles all five filter types over the rows. An image needs colourType, depth
// and samples that agree, as nothing is checked here.
Bytes encode(const Image& im, bool adam7, const std::vector<uint8_t>& filters = {0, 1, 2, 3, 4}) {
    std::vector<Chunk> chunks = {ihdr(im.width, im.height, im.depth, im.colourType, adam7 ? 1 : 0)};
    if (!im.palette.empty()) chunks.push_back({"PLTE", im.palette});
    chunks.push_back({"IDAT", zlibOf(filteredData(im, adam7, filters))});
    chunks.push_back({"IEND", {}});
    return pngFile(chunks);
}

// ---- Decoding and expanding ----------------------------------------------------

struct Decoded {
    // Each stage has its own error, and a stage that was not reached keeps Ok. Reading one field
    // alone therefore does not show that the earlier stages succeeded; ok() looks at all three.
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
        // A failed load has to leave the decoder empty and without a source, which is why this
        // path returns without releasing it.
        EXPECT_EQ(decoder.state, PngState::Empty);
        EXPECT_EQ(decoder.source, kPngSourceNone);
        return d;
    }
    d.width = decoder.width;
    d.height = decoder.height;
    if (!decodePng(&decoder)) {
        d.decodeError = decoder.error;
        // A failed decode falls back to Loaded with no image data attached. The decoder still
        // holds its source, so it is released here.
        EXPECT_EQ(decoder.state, PngState::Loaded);
        EXPECT_EQ(decoder.imageData, nullptr);
        releasePngDecoder(&decoder);
        return d;
    }
    d.imageDataSize = decoder.imageDataSize;
    EXPECT_EQ(pngPixelFormat(&decoder, &d.format), PngError::Ok);
    // The fill keeps bytes that the conversion leaves unwritten from passing as black or
    // transparent pixels in the comparisons.
    d.pixels.assign(static_cast<size_t>(d.format.size), 0xCD);
    Bytes work(pngRowWorkSize(&decoder));
    d.convertError = convertPngRows(&decoder, &d.format, d.pixels.data(), d.pixels.size(), work.data(), work.size());
    // Expected whether or not the conversion succeeded: convertPngRows reports through its return
    // value and does not move the state.
    EXPECT_EQ(decoder.state, PngState::Decoded);
    releasePngDecoder(&decoder);
    PngDecoder zero{};
    // Compares the raw bytes of the whole struct, so a field added to PngDecoder is covered
    // without touching this test, provided its empty value is all zero bits.
    EXPECT_EQ(std::memcmp(&decoder, &zero, sizeof zero), 0) << "release leaves fields set";
    return d;
}

struct Rgba {
    uint8_t r, g, b, a;
};

// The bitmap's pixel (x, y) as RGBA through its colour table (A = 255 below 32 bits).
Rgba pixelAt(const Decoded& d, uint32_t x, uint32_t y) {
    // Rows are found through the stride, which can exceed the pixel bytes because of padding: 13
    // pixels of 24 bits take 39 bytes but a stride of 40.
    const uint8_t* row = d.pixels.data() + size_t(y) * d.format.stride;
    unsigned bits = d.format.bitsPerPixel;
    // Colour bytes lie in memory as blue, green, red, with alpha fourth at 32 bits, hence the
    // descending offsets.
    if (bits == 24) return {row[3 * x + 2], row[3 * x + 1], row[3 * x], 255};
    if (bits == 32) return {row[4 * x + 2], row[4 * x + 1], row[4 * x], row[4 * x + 3]};
    // Packed indices start at the high bits. At 4 bits, x = 5 is the low half of byte 2; at 1 bit,
    // x = 10 is byte 1 shifted right by 5.
    unsigned index = bits == 8 ? row[x] : bits == 4 ? (row[x / 2] >> (x % 2 ? 0 : 4)) & 15 : (row[x / 8] >> (7 - x % 8)) & 1;
    const PngColour& c = d.format.colours[index];
    EXPECT_LT(index, d.format.colourCount);
    return {c.red, c.green, c.blue, 255};
}

// Compares with a reference in R, G, B (and A when `withAlpha`); returns the first
// difference, or an empty text.
std::string compare(const Decoded& d, const Bytes& rgba, bool withAlpha) {
    // Checked first because the loops index rgba by the image's own size; a short or missing
    // reference would otherwise be read past its end.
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

// Fields are split at whitespace, so a name cannot contain blanks. A line with a missing or
// non-numeric field is skipped, a repeated name keeps its last entry, and an absent file gives an
// empty map.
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
    // Without a fixed count, a missing or truncated manifest would let the loop run over few or no
    // images and still pass.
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
    // Refusals are expected while loading, with BadData and Unsupported told apart. The last two
    // entries must load and show the same pixels as their intact counterparts, which pins down
    // that chunk CRCs are not enforced.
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
    // 16-bit samples drop their low byte without rounding. Narrow ones are stretched to the full
    // range: 2 at depth 2 becomes 510 / 3 = 170, and 9 at depth 4 becomes 2295 / 15 = 153.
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
        // The whole triple has to lie inside the palette; an index beyond it is expected as opaque
        // black.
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
    // The largest value at this depth, with all its bits set, so it also serves as the mask that
    // wraps the samples into range below.
    uint32_t top = depth == 16 ? 0xFFFF : (1u << depth) - 1;
    // Smooth ramps with noise, so every predictor is exercised with small and large differences.
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            for (unsigned c = 0; c < ch; ++c) {
                // About a quarter of the samples are pure noise. The rest follow a ramp scaled to
                // the depth: the factor is 1 at depth 1, 255 / 64 + 1 = 4 at depth 8 and 1024 at
                // depth 16.
                uint32_t v = ((*rng)() % 4 == 0) ? (*rng)() : (x * 37 + y * 11 + c * 50) * (top / 64 + 1) + (*rng)() % 5;
                im.samples.push_back(static_cast<uint16_t>(v & top));
            }
        }
    }
    if (type == 3) {
        // Gives 2, 3, 15 and 199 entries for depths 1, 2, 4 and 8, so only 1-bit images have a
        // colour for each possible index.
        unsigned entries = std::min(1u << depth, 200u) - (depth > 1 ? 1 : 0);  // some indices fall past the palette
        for (unsigned i = 0; i < entries * 3; ++i) im.palette.push_back(static_cast<uint8_t>((*rng)()));
    }
    return im;
}

TEST(PngRows, EveryVariantAndFilterRoundTrips) {
    const uint8_t variants[15][2] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8},  {2, 16}, {3, 1},
                                     {3, 2}, {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};
    // Small sizes leave Adam7 passes empty, and the widths are not multiples of 8, so packed rows
    // end in a partly filled byte.
    const uint32_t sizes[][2] = {{1, 1}, {1, 9}, {3, 3}, {5, 2}, {13, 7}, {33, 17}};
    // A fixed seed makes a failure repeatable. The generator is shared by all the loops, so adding
    // or removing a case changes the images that come after it.
    std::mt19937 rng(1234);
    for (const auto& v : variants) {
        for (const auto& size : sizes) {
            for (bool adam7 : {false, true}) {
                for (uint8_t only = 0; only <= 5; ++only) {  // each filter alone, then all in turn
                    Image im = randomImage(&rng, size[0], size[1], v[0], v[1]);
                    // The combined run goes from 4 down to 0, so the first row already uses Paeth,
                    // with nothing but zeros above it.
                    std::vector<uint8_t> filters = only < 5 ? std::vector<uint8_t>{only} : std::vector<uint8_t>{4, 3, 2, 1, 0};
                    Decoded d = decode(encode(im, adam7, filters));
                    SCOPED_TRACE(testing::Message() << "type " << int(v[0]) << " depth " << int(v[1]) << " size "
                                                    << size[0] << "x" << size[1] << (adam7 ? " adam7" : "")
                                                    << " filter " << int(only));
                    ASSERT_TRUE(d.ok());
                    std::string diff;
                    // The sample count over the channels gives the pixel count. The loop stops at
                    // the first difference, so a broken image reports one line.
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
        // The two counts differ for palette images: the table is filled to 2, 16 or 256 entries
        // while coloursUsed stays 0. For grey images both are the number of levels.
        unsigned bits, colourCount, coloursUsed;
        // Rows are padded to a multiple of 4 bytes. Thirteen pixels take 2 bytes at 1 bit, 7 at 4
        // bits and 39 at 24 bits, giving strides of 4, 8 and 40.
        uint32_t stride;  // for width 13
    };
    // Depth 2 comes out as 4 bits a pixel. For grey that table has only 4 entries, while the
    // palette form has 16.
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
        // The content does not matter, because the format is asked for after loading and nothing
        // is inflated. The list also has no IEND, and loading is expected to succeed without it.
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
            // PngColour is filled in the order blue, green, red, reserved, so the RGB triple is
            // read backwards. Entries past the six given must be zero.
            if (c.type == 3 && i < 6) want = {six[3 * i + 2], six[3 * i + 1], six[3 * i], 0};
            if (c.type != 3) {
                // Spreads the levels evenly over 0 to 255: steps of 255 for 2 entries, 85 for 4,
                // 17 for 16 and 1 for 256.
                uint8_t g = static_cast<uint8_t>(i * 255 / (c.colourCount - 1));
                want = {g, g, g, 0};
            }
            const PngColour& have = f.colours[i];
            ASSERT_TRUE(have.blue == want.blue && have.green == want.green && have.red == want.red && have.reserved == 0)
                << "entry " << i << ": have " << int(have.red) << "," << int(have.green) << "," << int(have.blue)
                << " want " << int(want.red) << "," << int(want.green) << "," << int(want.blue);
        }
        // Repeats the 2-bit grey levels as plain numbers, independent of the formula above.
        if (c.type == 0 && c.depth == 2) {
            EXPECT_EQ(f.colours[1].red, 85);
            EXPECT_EQ(f.colours[2].red, 170);
            EXPECT_EQ(f.colours[3].red, 255);
        }
        releasePngDecoder(&decoder);
    }
}

// ---- Hand-built files: the scan's rules ---------------------------------------

Bytes greyPixels(uint32_t w, uint32_t h) {  // filtered grey 8-bit data, filter 0
    Bytes raw;
    for (uint32_t y = 0; y < h; ++y) {
        raw.push_back(0);
        // Pixel (x, y) holds x * 16 + y, so each position in the default 4x3 image has its own
        // value; the last one, (3, 2), is 50.
        for (uint32_t x = 0; x < w; ++x) raw.push_back(static_cast<uint8_t>(x * 16 + y));
    }
    return raw;
}

// The defaults fit ihdr(4, 3, 8, 0): 3 rows of 1 + 4 bytes, 15 in total. The scan tests also put
// it under headers it does not match, which works because loading does not inflate it.
Chunk idat(uint32_t w = 4, uint32_t h = 3) { return {"IDAT", zlibOf(greyPixels(w, h))}; }

// chunkAt is the offset of the length field, where the chunk begins. The file is taken by value,
// so the caller's copy stays intact, and the CRC still matches because it does not cover the
// length.
Bytes withLength(Bytes file, size_t chunkAt, uint32_t length) {  // overwrites a chunk's length field
    for (int i = 0; i < 4; ++i) file[chunkAt + i] = static_cast<uint8_t>(length >> (24 - 8 * i));
    return file;
}

TEST(PngScan, HeaderAndChunkRules) {
    const Chunk grey = ihdr(4, 3, 8, 0);
    const Chunk plte = {"PLTE", Bytes(12, 7)};
    const Chunk iend = {"IEND", {}};
    Chunk shortHeader = grey;
    shortHeader.data.resize(12);
    Chunk lowerHeader = grey;
    lowerHeader.type = "iHDR";
    Bytes good = pngFile({grey, idat(), iend});
    Bytes badSignature = good;
    badSignature[1] = 'Q';
    Bytes headerPastEnd = good;
    // Signature, 12 bytes of framing and 12 of the 13 data bytes make 32, while the whole header
    // ends at 33. Only the last CRC byte is lost, so a chunk counts as present only if its CRC
    // fits too.
    headerPastEnd.resize(8 + 12 + 12);
    struct Case {
        const char* what;
        Bytes file;
        PngError want;
    };
    // Several entries fix that the scan goes on past IEND: an unknown critical chunk there is
    // still refused, and a palette or image data found there is still accepted. The largest header
    // must come out as Unsupported, so its size may not wrap round to something small.
    const Case cases[] = {
        {"a whole file", good, PngError::Ok},
        {"15 bytes", Bytes(good.begin(), good.begin() + 15), PngError::BadData},
        {"signature", badSignature, PngError::BadData},
        {"header not first", pngFile({{"gAMA", Bytes(4)}, grey, idat(), iend}), PngError::BadData},
        {"header of 12 bytes", pngFile({shortHeader, idat(), iend}), PngError::BadData},
        {"header past the end", headerPastEnd, PngError::BadData},
        {"header type iHDR (first letter's case ignored)", pngFile({lowerHeader, idat(), iend}), PngError::Ok},
        {"width 0", pngFile({ihdr(0, 3, 8, 0), idat(), iend}), PngError::BadData},
        {"height 0", pngFile({ihdr(4, 0, 8, 0), idat(), iend}), PngError::BadData},
        {"colour type 5", pngFile({ihdr(4, 3, 8, 5), idat(), iend}), PngError::Unsupported},
        {"palette of depth 16", pngFile({ihdr(4, 3, 16, 3), plte, idat(), iend}), PngError::Unsupported},
        {"grey of depth 3", pngFile({ihdr(4, 3, 3, 0), idat(), iend}), PngError::Unsupported},
        {"RGB of depth 4", pngFile({ihdr(4, 3, 4, 2), idat(), iend}), PngError::Unsupported},
        {"compression method 1", pngFile({ihdr(4, 3, 8, 0, 0, 1), idat(), iend}), PngError::Unsupported},
        {"filter method 1", pngFile({ihdr(4, 3, 8, 0, 0, 0, 1), idat(), iend}), PngError::Unsupported},
        {"interlace method 2", pngFile({ihdr(4, 3, 8, 0, 2), idat(), iend}), PngError::Unsupported},
        {"unknown ancillary chunk", pngFile({grey, {"zzZz", Bytes(9)}, idat(), iend}), PngError::Ok},
        {"unknown critical chunk", pngFile({grey, {"ZZZZ", Bytes(9)}, idat(), iend}), PngError::Unsupported},
        {"unknown critical chunk after IEND", pngFile({grey, idat(), iend, {"ZZZZ", {}}}), PngError::Unsupported},
        {"no image data", pngFile({grey, iend}), PngError::BadData},
        {"image data only after IEND", pngFile({grey, iend, idat()}), PngError::Ok},
        {"palette image without PLTE", pngFile({ihdr(4, 3, 8, 3), idat(), iend}), PngError::BadData},
        {"PLTE only after IEND", pngFile({ihdr(4, 3, 8, 3), idat(), iend, plte}), PngError::Ok},
        {"RGBA over the size limit", pngFile({ihdr(5000, 5000, 8, 6), idat(), iend}), PngError::Unsupported},
        {"largest header", pngFile({ihdr(0xFFFFFFFF, 0xFFFFFFFF, 16, 6, 1), idat(), iend}), PngError::Unsupported},
    };
    for (const Case& c : cases) {
        PngDecoder decoder{};
        // The decoder borrows these bytes instead of copying them, so the file has to outlive it;
        // the cases array does.
        bool loaded = loadPngFromMemory(&decoder, c.file.data(), c.file.size());
        EXPECT_EQ(decoder.error, c.want) << c.what << ": have 0x" << std::hex << uint32_t(decoder.error);
        EXPECT_EQ(loaded, c.want == PngError::Ok) << c.what;
        releasePngDecoder(&decoder);
    }
}

TEST(PngScan, ChunksThatDoNotFitEndTheScanSilently) {
    Bytes whole = pngFile({ihdr(4, 3, 8, 0), idat(), {"tEXt", Bytes(10, 'a')}, {"ZZZZ", {}}, {"IEND", {}}});
    // Steps back from the end over IEND (12), the empty ZZZZ (12) and tEXt with its 10 data bytes
    // (22), to reach tEXt's length field. Changing the chunks above means changing these numbers.
    size_t text = whole.size() - 12 - 12 - 22;
    struct Case {
        const char* what;
        Bytes file;
        bool decodes;
    };
    const Case cases[] = {
        // the tEXt chunk claims more bytes than the file has: it and the critical
        // chunk after it are never examined
        {"length past the end", withLength(whole, text, 1000), true},
        {"length 0xFFFFFFFF", withLength(whole, text, 0xFFFFFFFF), true},
        {"file cut inside the chunk", Bytes(whole.begin(), whole.begin() + text + 15), true},
        {"file cut inside the length field", Bytes(whole.begin(), whole.begin() + text + 2), true},
    };
    for (const Case& c : cases) {
        Decoded d = decode(c.file);
        EXPECT_EQ(d.loadError, PngError::Ok) << c.what;
        EXPECT_TRUE(d.ok()) << c.what;
    }
    // The critical chunk is refused once the file holds it whole.
    EXPECT_EQ(decode(whole).loadError, PngError::Unsupported);
}

TEST(PngScan, FirstPaletteAndFirstImageChunkAreKept) {
    Bytes first = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};  // 6 entries and 2 bytes
    Bytes file = pngFile({ihdr(4, 3, 8, 3), {"PLTE", first}, {"tEXt", Bytes(3)}, idat(), {"PLTE", Bytes(30, 99)},
                          {"IEND", {}}, {"IDAT", Bytes(5)}});
    PngDecoder decoder{};
    ASSERT_TRUE(loadPngFromMemory(&decoder, file.data(), file.size()));
    // 20 bytes make 6 whole entries and the 2 left over are dropped. The second PLTE would have
    // given 10.
    EXPECT_EQ(decoder.paletteCount, 6u);
    // The pointers lead into the caller's buffer. IHDR ends at 33 and the palette data follows 8
    // bytes of length and type.
    EXPECT_EQ(decoder.palette, file.data() + 33 + 8);
    // Points at the chunk's length field, not its data: 33, plus 32 for PLTE with its 20 bytes,
    // plus 15 for tEXt with its 3. The IDAT after IEND does not replace it.
    EXPECT_EQ(decoder.firstImageChunk, file.data() + 33 + 32 + 15);
    EXPECT_EQ(decoder.header, file.data() + 16);
    EXPECT_EQ(decoder.width, 4u);
    EXPECT_EQ(decoder.height, 3u);
    EXPECT_EQ(decoder.colourType, 3);
    EXPECT_EQ(decoder.bitDepth, 8);
    EXPECT_EQ(decoder.state, PngState::Loaded);
    EXPECT_EQ(decoder.source, kPngSourceBorrowed);
    releasePngDecoder(&decoder);
}

TEST(PngDecode, ExpectedImageDataSizes) {
    struct Case {
        uint32_t w, h;
        unsigned bits;
        bool adam7;
        uint64_t want;
    };
    // Sizes count one filter byte per row. The 8x8 case has 64 pixels of 8 bytes and 1 + 1 + 1 + 2
    // + 2 + 4 + 4 = 15 rows over the passes. The last two would need more than 64 bits and must
    // stop at UINT64_MAX instead of wrapping.
    const Case cases[] = {
        {1, 1, 8, false, 2},
        {9, 2, 1, false, 6},  // 2 bytes + filter byte a row
        {366, 283, 32, false, 283 * (366 * 4 + 1)},
        {1, 1, 8, true, 2},      // first pass only
        {3, 3, 8, true, 15},     // passes 1, 4, 5, 6, 7: 2 + 2 + 3 + 4 + 4
        {1, 8, 1, true, 16},     // 1 wide: passes 1, 3, 5, 7: 2 + 2 + 4 + 8
        {8, 8, 64, true, 8 * 8 * 8 + 15},
        {0xFFFFFFFF, 0xFFFFFFFF, 64, false, UINT64_MAX},
        {0xFFFFFFFF, 0xFFFFFFFF, 64, true, UINT64_MAX},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pngImageDataSize(c.w, c.h, c.bits, c.adam7), c.want)
            << c.w << "x" << c.h << " " << c.bits << " bits" << (c.adam7 ? " adam7" : "");
    }
}

TEST(PngDecode, SplitImageDataAfterAncillaryChunks) {
    std::mt19937 rng(7);
    Image im = randomImage(&rng, 366, 283, 6, 8);
    // The compressed stream is cut at byte 1000, with no regard to its structure, so the inflater
    // has to carry its state from one IDAT into the next.
    Bytes z = zlibOf(filteredData(im, false, {0, 1, 2, 3, 4}));
    Bytes file = pngFile({ihdr(366, 283, 8, 6), {"sRGB", {0}}, {"gAMA", Bytes(4)}, {"cHRM", Bytes(32)},
                          {"tEXt", Bytes(20, 'x')}, {"IDAT", Bytes(z.begin(), z.begin() + 1000)},
                          {"IDAT", Bytes(z.begin() + 1000, z.end())}, {"IEND", {}}});
    Decoded d = decode(file);
    ASSERT_TRUE(d.ok());
    EXPECT_EQ(d.imageDataSize, 283u * (366 * 4 + 1));
    EXPECT_EQ(d.format.bitsPerPixel, 32u);
    // Blue, green, red, alpha in memory.
    const uint8_t* p = d.pixels.data() + 5 * d.format.stride + 4 * 7;
    const uint16_t* s = &im.samples[(5 * 366 + 7) * 4];
    EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{s[2], s[1], s[0], s[3]}));
}

TEST(PngDecode, ImageDataChainAndZlibRules) {
    Bytes z = zlibOf(greyPixels(4, 3));
    // The first part holds the two zlib header bytes and three bytes of deflate data, so the break
    // falls inside the stream.
    Bytes head(z.begin(), z.begin() + 5), tail(z.begin() + 5, z.end());
    // Puts the given chunks between a 4x3 grey header and IEND, leaving the IDAT chain as what
    // varies.
    auto file = [](std::vector<Chunk> middle) {
        std::vector<Chunk> all = {ihdr(4, 3, 8, 0)};
        all.insert(all.end(), middle.begin(), middle.end());
        all.push_back({"IEND", {}});
        return pngFile(all);
    };
    Bytes badCrcs = file({{"IDAT", z}});
    for (size_t i = 29; i < 33; ++i) badCrcs[i] ^= 0x55;  // IHDR's CRC
    // IEND takes the last 12 bytes, so the 13th from the end is the final byte of IDAT's CRC.
    badCrcs[badCrcs.size() - 13] ^= 0x55;                 // IDAT's CRC
    Bytes badAdler = z;
    // The Adler-32 checksum is the end of a zlib stream, so this changes the checksum and leaves
    // the compressed data alone.
    badAdler.back() ^= 0xFF;
    Bytes pixels = greyPixels(4, 3);
    Bytes method7 = z, dictionary = z, shortData = zlibOf(Bytes(pixels.begin(), pixels.end() - 1));
    // The low four bits of the first zlib byte name the compression method; deflate is 8.
    method7[0] = (method7[0] & 0xF0) | 7;
    // Sets the bit in the second zlib byte that announces a preset dictionary.
    dictionary[1] |= 0x20;
    Bytes longData = pixels;
    longData.push_back(0);
    Bytes cutInSecond = file({{"IDAT", head}, {"IDAT", tail}});
    // The second IDAT's data is still complete. With its CRC gone the chunk no longer fits the
    // file, so it does not count and the stream stops short.
    cutInSecond.resize(cutInSecond.size() - 12 - 4);  // IEND and the second IDAT's CRC gone
    struct Case {
        const char* what;
        Bytes file;
        PngError want;
    };
    const Case cases[] = {
        {"two IDATs", file({{"IDAT", head}, {"IDAT", tail}}), PngError::Ok},
        {"an empty IDAT between", file({{"IDAT", head}, {"IDAT", {}}, {"IDAT", tail}}), PngError::Ok},
        {"a tEXt chunk ends the chain", file({{"IDAT", head}, {"tEXt", {}}, {"IDAT", tail}}), PngError::BadData},
        // iDAT is ancillary: skipped, never joined, so the data stops short as if it were absent
        {"an iDAT chunk ends the chain", file({{"IDAT", head}, {"iDAT", tail}}), PngError::BadData},
        {"the second IDAT cut off", cutInSecond, PngError::BadData},
        {"wrong CRCs", badCrcs, PngError::Ok},
        {"wrong Adler-32", file({{"IDAT", badAdler}}), PngError::Ok},
        {"compression method 7", file({{"IDAT", method7}}), PngError::BadData},
        {"preset dictionary", file({{"IDAT", dictionary}}), PngError::BadData},
        {"one byte short", file({{"IDAT", shortData}}), PngError::BadData},
        {"one byte too many", file({{"IDAT", zlibOf(longData)}}), PngError::BadData},
        {"not deflate data", file({{"IDAT", Bytes(40, 0xEE)}}), PngError::BadData},
    };
    // IDAt would continue the chain, but the scan already refuses it as an unknown critical chunk.
    EXPECT_EQ(decode(file({{"IDAT", head}, {"IDAt", tail}})).loadError, PngError::Unsupported);
    for (const Case& c : cases) {
        Decoded d = decode(c.file);
        // Loading looks at chunks only, so damage inside the compressed data has to surface in
        // decodePng, not here.
        EXPECT_EQ(d.loadError, PngError::Ok) << c.what;
        EXPECT_EQ(d.decodeError, c.want) << c.what << ": have 0x" << std::hex << uint32_t(d.decodeError);
        if (c.want == PngError::Ok) {
            ASSERT_TRUE(d.ok()) << c.what;
            // The last pixel, (3, 2), must be 50. It shows that the data after the split arrived
            // too; 8-bit grey is stored as its own index.
            EXPECT_EQ(d.pixels[2 * d.format.stride + 3], 3 * 16 + 2) << c.what;
        }
    }
}

TEST(PngDecode, StepsCheckTheirState) {
    Bytes file = pngFile({ihdr(4, 3, 8, 0), idat(), {"IEND", {}}});
    PngDecoder decoder{};
    PngPixelFormat format;
    // Ample for this image: 4 bytes a row with no padding, 12 in all. The calls below pass smaller
    // sizes to provoke the refusals.
    uint8_t pixels[64], work[64];
    EXPECT_FALSE(decodePng(&decoder));
    EXPECT_EQ(decoder.error, PngError::WrongState);
    // Here the error is the return value, while loading and decoding return a bool and store
    // theirs in decoder.error.
    EXPECT_EQ(pngPixelFormat(&decoder, &format), PngError::WrongState);
    ASSERT_TRUE(loadPngFromMemory(&decoder, file.data(), file.size()));
    // A second load is refused without disturbing the first: the state stays Loaded and the later
    // steps still work.
    EXPECT_FALSE(loadPngFromMemory(&decoder, file.data(), file.size()));
    EXPECT_EQ(decoder.error, PngError::AlreadyLoaded);
    EXPECT_EQ(decoder.state, PngState::Loaded);
    // The format is available as soon as the file is loaded, so a caller can size its pixel buffer
    // before decoding.
    ASSERT_EQ(pngPixelFormat(&decoder, &format), PngError::Ok);
    EXPECT_EQ(convertPngRows(&decoder, &format, pixels, sizeof pixels, work, sizeof work), PngError::WrongState);
    ASSERT_TRUE(decodePng(&decoder));
    EXPECT_EQ(decoder.error, PngError::Ok);
    // Decoding is allowed once per load, and the refusal must keep the decoded data usable for the
    // conversions that follow.
    EXPECT_FALSE(decodePng(&decoder));
    EXPECT_EQ(decoder.error, PngError::WrongState);
    EXPECT_EQ(decoder.state, PngState::Decoded);
    // The pixels need 12 bytes, so 11 is one short. The next call gives enough room for pixels but
    // too little work space.
    EXPECT_EQ(convertPngRows(&decoder, &format, pixels, 11, work, sizeof work), PngError::NoMemory);
    EXPECT_EQ(convertPngRows(&decoder, &format, pixels, sizeof pixels, work, 7), PngError::NoMemory);
    PngPixelFormat narrow = format;  // rows that would overlap
    // A row needs 4 bytes, but this stride moves on by 2. The size of 6 agrees with that stride,
    // so the total alone would not reveal the problem.
    narrow.stride = 2;
    narrow.size = 6;
    EXPECT_EQ(convertPngRows(&decoder, &narrow, pixels, sizeof pixels, work, sizeof work), PngError::NoMemory);
    // Converting does not use up the decoded data, so the same call may be repeated.
    EXPECT_EQ(convertPngRows(&decoder, &format, pixels, sizeof pixels, work, sizeof work), PngError::Ok);
    EXPECT_EQ(convertPngRows(&decoder, &format, pixels, sizeof pixels, work, sizeof work), PngError::Ok)
        << "converting twice";
    releasePngDecoder(&decoder);
    EXPECT_EQ(decoder.state, PngState::Empty);
    ASSERT_TRUE(loadPngFromMemory(&decoder, file.data(), file.size())) << "a released decoder loads again";
    releasePngDecoder(&decoder);  // Loaded: nothing to free
}

// ---- Hand-built files: conversion -----------------------------------------------

TEST(PngRows, FilterTypeAboveFourFails) {
    for (bool adam7 : {false, true}) {
        for (uint8_t filter : {5, 0xFF}) {
            Image im;
            im.width = 3;
            im.height = 3;
            im.samples.assign(9, 100);
            Bytes data = filteredData(im, adam7, {0});
            // The last row is a filter byte and 3 pixels, so its filter sits 4 bytes from the end.
            // This holds for Adam7 as well, whose seventh pass on a 3x3 image is a single
            // full-width row.
            data[data.size() - 4] = filter;  // the last row's filter byte
            Bytes file = pngFile({ihdr(3, 3, 8, 0, adam7), {"IDAT", zlibOf(data)}, {"IEND", {}}});
            Decoded d = decode(file);
            // Decoding only inflates and does not look at filter types; the bad one is met when
            // convertPngRows undoes the filters.
            EXPECT_EQ(d.decodeError, PngError::Ok);
            EXPECT_EQ(d.convertError, PngError::BadData) << "filter " << int(filter) << (adam7 ? " adam7" : "");
        }
    }
}

TEST(PngRows, PaletteEntriesPastThePaletteAreBlack) {
    // 184 x 184, 4-bit indices, 6 palette entries; index 9 is past the palette.
    Image im;
    im.width = im.height = 184;
    im.colourType = 3;
    im.depth = 4;
    // Indices run 0 to 9 and start again, carrying on across row ends, so 6 to 9 have no palette
    // entry and pixel (9, 0) holds index 9.
    for (uint32_t i = 0; i < 184 * 184; ++i) im.samples.push_back(static_cast<uint16_t>(i % 10));
    im.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 1, 2, 3, 200, 100, 50, 9, 8, 7};
    Decoded d = decode(encode(im, false));
    ASSERT_TRUE(d.ok());
    EXPECT_EQ(d.format.bitsPerPixel, 4u);
    EXPECT_EQ(d.format.colours[0].red, 255);
    EXPECT_EQ(d.format.colours[2].blue, 255);
    EXPECT_EQ(d.format.colours[5].blue, 7);
    Rgba past = pixelAt(d, 9, 0);
    EXPECT_EQ((std::vector<int>{past.r, past.g, past.b}), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(d.pixels[0], 0x01);  // indices copied as they are
    // Pixels 8 and 9 share byte 4. Indices past the palette are stored unchanged, and the black
    // comes from the zeroed colour table entries.
    EXPECT_EQ(d.pixels[4], 0x89);
}

TEST(PngRows, SixteenBitSamplesKeepTheHighByte) {
    Image im;
    im.width = 2;
    im.height = 1;
    im.colourType = 2;
    im.depth = 16;
    im.samples = {0x12AB, 0x34CD, 0x56EF, 0xFF00, 0x00FF, 0x8080};
    Decoded d = decode(encode(im, false));
    ASSERT_TRUE(d.ok());
    // Two RGB pixels come out as blue, green, red. 0x00FF becomes 0x00, so the low byte is cut
    // off; rounding would have given 0x01.
    EXPECT_EQ((Bytes(d.pixels.begin(), d.pixels.begin() + 6)), (Bytes{0x56, 0x34, 0x12, 0x80, 0x00, 0xFF}));
}

}  // namespace
