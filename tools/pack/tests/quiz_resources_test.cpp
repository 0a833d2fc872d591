// From source to resources and back: numbering, scrambling, file checks, code page 1252 in the package, and extract-then-build giving the same bytes.
#include "quiz_resources.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <zlib.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include "stb_image_write.h"

#include "file_formats.h"
#include "file_io.h"
#include "prepared_picture_cache.h"
#include "quiz_extract.h"
#include "quiz_source.h"
#include "quizdata/package_key.h"
#include "quizdata/package_reader.h"
#include "quizdata/package_writer.h"
#include "quizdata/quiz.h"
#include "said_in_french.h"
#include "source_paths.h"

namespace fs = std::filesystem;

namespace {

std::string messages(const std::vector<SourceMessage>& list) {
    std::string out;
    for (const SourceMessage& m : list) out += "  " + formatSourceMessage(m) + "\n";
    return out;
}

std::vector<uint8_t> bytesOf(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// PNG files made here, CRCs and all (zlib).
std::string big32(uint32_t v) {
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return std::string(b, 4);
}

std::string pngChunk(const char* type, const std::string& data) {
    std::string typed = std::string(type, 4) + data;
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
    return big32(static_cast<uint32_t>(data.size())) + typed + big32(static_cast<uint32_t>(crc));
}

std::string pngHeader(uint32_t width, uint32_t height, uint8_t depth, uint8_t colourType, uint8_t interlace = 0) {
    return big32(width) + big32(height) + std::string{char(depth), char(colourType), 0, 0, char(interlace)};
}

std::string zlibOf(const std::string& raw) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(raw.data()),
              static_cast<uLong>(raw.size()), 9);
    out.resize(size);
    return out;
}

// Signature, IHDR, `chunks`, IEND.
std::string pngFile(const std::string& header, const std::string& chunks) {
    return std::string("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", header) + chunks + pngChunk("IEND", "");
}

// 2 x 2 RGB, rows filtered None and Sub.
const std::string kPngRows = std::string("\0\x10\x20\x30\x40\x50\x60\x01\x05\x05\x05\x01\x01\x01", 14);
const std::string kPng = pngFile(pngHeader(2, 2, 8, 2), pngChunk("IDAT", zlibOf(kPngRows)));
void appendTo(void* context, void* data, int size) { static_cast<std::string*>(context)->append(static_cast<char*>(data), size); }

// A w x h picture, as a JPEG ('j') or BMP ('b') file: gradients and grain.
std::string pictureFile(char kind, int w, int h) {
    std::string rgb(static_cast<size_t>(w) * h * 3, '\0');
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<char>((i * 7 + (i / 3 / w) * 3) % 251);
    std::string out;
    if (kind == 'j') stbi_write_jpg_to_func(appendTo, &out, w, h, 3, rgb.data(), 90);
    else stbi_write_bmp_to_func(appendTo, &out, w, h, 3, rgb.data());
    return out;
}

const std::string kJpeg = pictureFile('j', 16, 12);
// 2 x 2, red.
const std::string kGif("GIF89a\x02\0\x02\0\xF0\0\0\xFF\0\0\0\0\0!\xF9\x04\0\0\0\0\0,\0\0\0\0\x02\0\x02\0\0\x02\x02\x84Q\0;", 43);
const std::string kWav("RIFF\x10\0\0\0WAVEfmt wav body", 24);
const std::string kMp3Frame = "\xFF\xFB\x90\x64 mp3 frames";
const std::string kMp3F3 = "\xFF\xF3\x90\x64 mpeg-2 frames";

class Folder {
public:
    Folder() {
        path_ = fs::temp_directory_path() / ("vexal_pack_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~Folder() { fs::remove_all(path_); }
    std::string path(const std::string& name) const { return (path_ / name).string(); }
    void write(const std::string& name, const std::string& bytes) const {
        std::string why;
        fs::create_directories(fs::path(path(name)).parent_path());
        ASSERT_TRUE(writeWholeFile(path(name), bytes.data(), bytes.size(), &why)) << why;
    }

private:
    fs::path path_;
};

struct Made {
    bool ok;
    QuizSource source;
    std::vector<QuizResource> resources;
    std::vector<SourceMessage> errors, warnings, notes;
};

Made make(const std::string& sourcePath, const std::string& text) {
    Made m;
    m.ok = parseQuizSource(sourcePath, text, &m.source, &m.errors, &m.warnings) &&
           makeQuizResources(m.source, sourcePath, &m.resources, &m.errors, &m.notes);
    expectSaidInFrench(m.errors);
    expectSaidInFrench(m.warnings);
    expectSaidInFrench(m.notes);
    return m;
}

const QuizResource* find(const std::vector<QuizResource>& list, const char* type, int number) {
    for (const QuizResource& r : list) {
        if (r.typeName == type && r.number == number) return &r;
    }
    return nullptr;
}

// The quiz the player would read from the two packages.
void readBack(const std::vector<QuizResource>& resources, Quiz* quiz) {
    std::vector<uint8_t> credit;
    std::string why;
    ASSERT_TRUE(writeCreditBlock("x", "y", &credit, &why)) << why;
    const QuizResource* p = find(resources, "PATCH", 104);
    const QuizResource* c = find(resources, "PATCH", 105);
    ASSERT_TRUE(p && c);
    PackageInputs in = {{credit.data(), credit.size()}, {p->bytes.data(), p->bytes.size()}, {c->bytes.data(), c->bytes.size()}};
    PackageReport report = {};
    loadQuizPackage(quiz, in, packageKey, &report);
    ASSERT_EQ(report.count, 0) << report.messages[0].text;
}

TEST(QuizResources, AccentsReachThePackageInCodePage1252) {
    Folder folder;
    Made m = make(folder.path("a.quiz"),
                  "titre: Élève à l’école\nauteur: Zoé\nexplication: Œuf\nrévélation: explication et image\n"
                  "fond: 1 2 3\nlibellé 1: Là\nlibellé 2: Où\n\n"
                  "question: Qu’est-ce qu’un cœur ?\nréponse: cœur\nréponse: âme\nexplication: ça bat\ncode: é|è\n");
    ASSERT_TRUE(m.ok) << messages(m.errors);
    Quiz quiz;
    readBack(m.resources, &quiz);
    EXPECT_STREQ(quiz.title, "\xC9l\xE8ve \xE0 l\x92\xE9" "cole");
    EXPECT_STREQ(quiz.author, "Zo\xE9");
    EXPECT_STREQ(quiz.explanation, "\x8C" "uf");
    EXPECT_STREQ(quiz.answerLabel1, "L\xE0");
    EXPECT_STREQ(quiz.answerLabel2, "O\xF9");
    EXPECT_EQ(quiz.kind, 0);
    EXPECT_EQ(quiz.questionCount, 1);
    EXPECT_EQ(quiz.answersPerQuestion, 2);
    EXPECT_EQ(quiz.revealMode, 3);
    EXPECT_EQ(quiz.backgroundRed, 1);
    EXPECT_EQ(quiz.backgroundGreen, 2);
    EXPECT_EQ(quiz.backgroundBlue, 3);
    ASSERT_NE(quiz.questions, nullptr);
    EXPECT_STREQ(quiz.questions->prompt, "Qu\x92" "est-ce qu\x92un c\x9C" "ur ?");
    EXPECT_STREQ(quiz.questions->answer1, "c\x9C" "ur");
    EXPECT_STREQ(quiz.questions->answer2, "\xE2me");
    EXPECT_STREQ(quiz.questions->explanation, "\xE7" "a bat");
    EXPECT_STREQ(quiz.codes[0], "\xE9|\xE8");
}

TEST(QuizResources, NumbersTypesAndScrambling) {
    Folder folder;
    folder.write("img/q1.jpg", kJpeg);
    folder.write("img/q2.gif", kGif);
    folder.write("img/q3", kPng);  // judged by content, not by name
    folder.write("img/a1.png", kPng + "answer");
    folder.write("img/a2.jpeg", kJpeg + "answer");
    folder.write("img/a3.gif", kGif + "answer");
    Made m = make(folder.path("pics.quiz"),
                  "titre: t\ntype: image\nreveal: image\n\n"
                  "image: img/q1.jpg\nimage réponse: img/a1.png\nréponse: a\n\n"
                  "image: img\\q2.gif\nimage réponse: img/a2.jpeg\nréponse: b\n\n"
                  "image: " + folder.path("img/q3") + "\nimage réponse: img/a3.gif\nréponse: c\n");
    ASSERT_TRUE(m.ok) << messages(m.errors);
    ASSERT_EQ(m.resources.size(), 9u);  // two packages, six pictures, the version resource
    ASSERT_NE(find(m.resources, kVersionResourceType, 1), nullptr);
    struct Want {
        const char* type;
        int number;
        std::string bytes;
        bool swap;
    };
    const Want want[] = {
        {"IMG", 401, kJpeg, false},         {"IMG", 402, kGif, false},
        {"", 403, kPng, false},             {"", 10401, kPng + "answer", false},
        {"IMG", 10402, kJpeg + "answer", true}, {"IMG", 10403, kGif + "answer", true},
    };
    for (const Want& w : want) {
        const QuizResource* r = find(m.resources, w.type, w.number);
        ASSERT_NE(r, nullptr) << w.number;
        std::vector<uint8_t> bytes = bytesOf(w.bytes);
        if (w.swap) swapNibbles(&bytes);
        EXPECT_TRUE(r->bytes == bytes) << w.number;
    }
    EXPECT_EQ(find(m.resources, "IMG", 10402)->bytes[0], 0xFF);
    EXPECT_EQ(find(m.resources, "IMG", 10402)->bytes[1], 0x8D);  // D8 with its halves exchanged
}

// A cache of prepared pictures changes nothing in what is made: pictures are
// taken from it while their file is unchanged, and a file with a new size, or
// new content of the same size written later, is prepared afresh; a file that
// fails is never taken for the picture it was.
TEST(QuizResources, CachedPicturesAreReusedOnlyWhileTheirFileIsUnchanged) {
    Folder folder;
    const std::string wide = pictureFile('b', 300, 200), tall = pictureFile('b', 200, 300);
    ASSERT_EQ(wide.size(), tall.size());
    folder.write("a.bmp", wide);
    folder.write("b.jpg", pictureFile('j', 520, 390));
    const std::string path = folder.path("c.quiz");
    QuizSource source;
    std::vector<SourceMessage> sourceErrors, sourceWarnings;
    ASSERT_TRUE(parseQuizSource(path, "titre: t\ntype: image\n\nimage: a.bmp\nr\xC3\xA9ponse: r\n\nimage: b.jpg\nr\xC3\xA9ponse: s\n",
                                &source, &sourceErrors, &sourceWarnings));
    // The resources, and how the first picture was prepared.
    auto build = [&](PreparedPictureCache* cache, std::string* first) {
        ResourceOptions options;
        options.pictureCache = cache;
        std::vector<QuizResource> resources;
        std::vector<SourceMessage> errors, notes;
        std::vector<PictureReport> pictures;
        if (!makeQuizResources(source, path, &resources, &errors, &notes, options, nullptr, &pictures)) {
            *first = messages(errors);
            return resources;
        }
        *first = describePreparedPicture(pictures.at(0).prepared);
        return resources;
    };
    auto same = [](const std::vector<QuizResource>& a, const std::vector<QuizResource>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i].typeName != b[i].typeName || a[i].number != b[i].number || a[i].bytes != b[i].bytes) return false;
        }
        return true;
    };
    PreparedPictureCache cache;
    std::string plain, cached;
    const std::vector<QuizResource> without = build(nullptr, &plain);
    ASSERT_EQ(plain.rfind("300x200 BMP, 180 KB -> 260x173 ", 0), 0u) << plain;
    EXPECT_TRUE(same(build(&cache, &cached), without));
    EXPECT_EQ(cache.hits(), 0u);
    EXPECT_TRUE(same(build(&cache, &cached), without));
    EXPECT_EQ(cached, plain);
    EXPECT_EQ(cache.hits(), 2u);

    struct Change {
        std::string bytes;
        int later;             // seconds added to its last-write time
        const char* prepared;  // the start of what the first picture gives; null: it fails
    };
    const Change changes[] = {
        {tall, 10, "200x300 BMP, 180 KB -> 173x260 "},             // the same size, written later
        {pictureFile('b', 120, 90), 20, "120x90 BMP, 32 KB -> 120x90 "},  // another size
        {"BM not a picture", 30, nullptr},                          // fails: not cached
        {wide, 40, "300x200 BMP, 180 KB -> 260x173 "},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.later);
        const fs::file_time_type before = fs::last_write_time(folder.path("a.bmp"));
        folder.write("a.bmp", c.bytes);
        fs::last_write_time(folder.path("a.bmp"), before + std::chrono::seconds(c.later));
        const size_t hits = cache.hits();
        const std::vector<QuizResource> made = build(&cache, &cached);
        if (c.prepared) EXPECT_EQ(cached.rfind(c.prepared, 0), 0u) << cached;
        else EXPECT_TRUE(made.empty() && cached.find("\"a.bmp\"") != std::string::npos) << cached;
        EXPECT_EQ(cache.hits(), hits + 1) << "b.jpg, unchanged, is taken from the cache";
        EXPECT_TRUE(same(made, build(nullptr, &plain)));
        EXPECT_EQ(cached, plain);
    }
}

TEST(QuizResources, MediaAndTheMp3Tag) {
    Folder folder;
    folder.write("s1.wav", kWav);
    folder.write("s2.mp3", kMp3Frame);
    folder.write("s3.mp3", kMp3F3);
    folder.write("s4.mp3", "ID3\x03" + kMp3Frame);
    Made m = make(folder.path("s.quiz"),
                  "titre: t\ntype: audio\n\nson: s1.wav\nréponse: a\n\nson: s2.mp3\nréponse: b\n\n"
                  "son: s3.mp3\nréponse: c\n\nson: s4.mp3\nréponse: d\n");
    ASSERT_TRUE(m.ok) << messages(m.errors);
    EXPECT_TRUE(find(m.resources, "IMG", 401)->bytes == bytesOf(kWav));
    const std::vector<uint8_t>& tagged = find(m.resources, "IMG", 402)->bytes;
    ASSERT_EQ(tagged.size(), 27 + kMp3Frame.size());
    EXPECT_EQ(std::string(tagged.begin(), tagged.begin() + 3), "ID3");
    EXPECT_EQ(std::string(tagged.begin() + 27, tagged.end()), kMp3Frame);
    EXPECT_EQ(mediaFormat(tagged.data(), tagged.size()), MediaFormat::Mp3);
    EXPECT_TRUE(find(m.resources, "IMG", 403)->bytes == bytesOf(kMp3F3));  // the player knows FF F3
    EXPECT_TRUE(find(m.resources, "IMG", 404)->bytes == bytesOf("ID3\x03" + kMp3Frame));
    ASSERT_EQ(m.notes.size(), 1u);
    EXPECT_EQ(m.notes[0].line, 7);
}

TEST(QuizResources, FileErrorsNameLineAndFieldAndMakeNothing) {
    Folder folder;
    folder.write("words.png", "no picture here");
    folder.write("bitmap.bmp", std::string("BM\x01\x02\0\0\x7F no bitmap", 17));
    folder.write("good.png", kPng);
    folder.write("words.wav", std::string("RIFF\x10\0\0\0RMIDmidi", 16));
    folder.write("good.wav", kWav);
    struct Case {
        const char* what;
        std::string source;
        int line;
        const char* field;
        const char* message;
    };
    const Case cases[] = {
        {"missing file", "titre: t\ntype: image\n\nimage: gone.png\nréponse: r\n", 4, "image", "cannot open"},
        {"missing answer picture", "titre: t\ntype: image\n\nimage: good.png\nanswer picture: gone.gif\nréponse: r\n", 5, "answer picture", "cannot open"},
        {"missing media", "titre: t\ntype: video\n\nvidéo: gone.avi\nréponse: r\n", 4, "vidéo", "cannot open"},
        {"a folder", "titre: t\ntype: image\n\nimage: .\nréponse: r\n", 4, "image", ""},
        {"text as a picture", "titre: t\ntype: image\n\nimage: words.png\nréponse: r\n", 4, "image", "\"words.png\" is a text file, not a picture"},
        {"a WAV as a picture", "titre: t\ntype: image\n\nimage: good.wav\nréponse: r\n", 4, "image", "\"good.wav\" is a WAV sound, not a picture"},
        {"no picture at all", "titre: t\ntype: image\n\nimage: bitmap.bmp\nréponse: r\n", 4, "image", "\"bitmap.bmp\" is a damaged BMP picture: its header does not say its size"},
        {"media that is none", "titre: t\ntype: audio\n\nson: words.wav\nréponse: r\n", 4, "son", "\"words.wav\" is not an MP3, WAV, AVI, WMV or MPEG file (judged"},
        {"picture as media", "titre: t\ntype: audio\n\nson: good.png\nréponse: r\n", 4, "son", "\"good.png\" is a picture, not an MP3"},
    };
    for (const Case& c : cases) {
        Made m = make(folder.path("bad.quiz"), c.source);
        EXPECT_FALSE(m.ok) << c.what;
        EXPECT_TRUE(m.resources.empty()) << c.what;
        bool found = false;
        for (const SourceMessage& e : m.errors) {
            found = found || (e.line == c.line && e.field == c.field && e.text.find(c.message) != std::string::npos);
        }
        EXPECT_TRUE(found) << c.what << ": want line " << c.line << " field " << c.field << " \"" << c.message
                           << "\"; have\n" << messages(m.errors);
    }
}

// The player draws no transparency: a PNG with transparent pixels is warned of,
// an opaque one is not.
TEST(QuizResources, TransparentPicturesAreWarnedOf) {
    Folder folder;
    // 2 x 2 red with alpha: the right column transparent.
    const std::string rows("\0\xFF\0\0\xFF\xFF\0\0\0\0\xFF\0\0\xFF\xFF\0\0\0", 18);
    folder.write("clear.png", pngFile(pngHeader(2, 2, 8, 6), pngChunk("IDAT", zlibOf(rows))));
    folder.write("solid.png", kPng);
    const std::string path = folder.path("t.quiz");
    QuizSource source;
    std::vector<SourceMessage> errors, warnings, notes;
    ASSERT_TRUE(parseQuizSource(path,
                                "titre: t\ntype: image\n\nimage: clear.png\nréponse: a\n\nimage: solid.png\nréponse: b\n",
                                &source, &errors, &warnings))
        << messages(errors);
    std::vector<QuizResource> resources;
    ASSERT_TRUE(makeQuizResources(source, path, &resources, &errors, &notes, ResourceOptions(), &warnings))
        << messages(errors);
    expectSaidInFrench(warnings);
    ASSERT_EQ(warnings.size(), 1u) << messages(warnings);
    EXPECT_EQ(warnings[0].line, 4);
    EXPECT_EQ(warnings[0].text.rfind("\"clear.png\" has transparent parts, which the player shows in the colour", 0),
              0u)
        << warnings[0].text;
}

// The player shows an answer picture in its question picture's box: one of other
// proportions is clipped, and the warning says by how much.
TEST(QuizResources, AnswerPicturesOfOtherProportionsAreClippedWithAWarning) {
    Folder folder;
    folder.write("wide.jpg", pictureFile('j', 520, 390));  // shown at 260 x 195
    folder.write("tall.jpg", pictureFile('j', 390, 520));  // 195 x 260
    folder.write("small.jpg", pictureFile('j', 40, 30));   // enlarged to 260 x 195
    struct Case {
        const char* question;
        const char* answer;
        const char* mode;
        const char* warning;  // null: none
    };
    const Case cases[] = {
        {"wide.jpg", "tall.jpg", "image", "shows this answer picture at 195x260 in the 260x195 box of its question picture, which cuts off 65 pixels of its height"},
        {"tall.jpg", "wide.jpg", "explication et image", "cuts off 65 pixels of its width"},
        {"wide.jpg", "small.jpg", "image", nullptr},
        {"wide.jpg", "tall.jpg", "rien", nullptr},  // never shown: the source reader warns of that
    };
    for (const Case& c : cases) {
        Made m;
        const std::string text = std::string("titre: t\ntype: image\nrévélation: ") + c.mode + "\n\nimage: " + c.question +
                                 "\nimage réponse: " + c.answer + "\nréponse: r\nexplication: e\n";
        const std::string path = folder.path("c.quiz");
        ASSERT_TRUE(parseQuizSource(path, text, &m.source, &m.errors, &m.warnings)) << messages(m.errors);
        std::vector<SourceMessage> warnings;
        ASSERT_TRUE(makeQuizResources(m.source, path, &m.resources, &m.errors, &m.notes, ResourceOptions(), &warnings))
            << messages(m.errors);
        expectSaidInFrench(warnings);
        if (!c.warning) {
            EXPECT_TRUE(warnings.empty()) << c.question << " " << c.answer << ":\n" << messages(warnings);
            continue;
        }
        ASSERT_EQ(warnings.size(), 1u) << c.question << " " << c.answer;
        EXPECT_EQ(warnings[0].line, 6);
        EXPECT_NE(warnings[0].text.find(c.warning), std::string::npos) << messages(warnings);
    }
}

// Every PNG goes through the player's decoder: what it refuses, the tool refuses,
// naming the step and the decoder's status.
TEST(QuizResources, PngPicturesThePlayerCannotShowAreRefused) {
    const std::string idat = pngChunk("IDAT", zlibOf(kPngRows));
    const std::string rgb22 = pngHeader(2, 2, 8, 2);
    std::string cut = zlibOf(kPngRows);
    cut.resize(cut.size() / 2);
    std::string badFilter = kPngRows;
    badFilter[7] = 5;  // the second row's filter type
    // Adam7, palette, 1 bit: each pass's rows are one filter byte and one byte of pixels.
    std::string adam7Rows;
    for (int row = 0; row < 15; ++row) adam7Rows += std::string("\0\x80", 2);
    struct Case {
        const char* what;
        std::string png;
        const char* message;  // null: the picture builds
    };
    const Case cases[] = {
        {"good RGB", kPng, nullptr},
        {"good Adam7 palette", pngFile(pngHeader(8, 8, 1, 3, 1), pngChunk("PLTE", std::string("\0\0\0\xFF\xFF\xFF", 6)) +
                                                                 pngChunk("IDAT", zlibOf(adam7Rows))), nullptr},
        {"unknown critical chunk", pngFile(rgb22, pngChunk("CgBI", big32(0)) + idat),
         "the chunk \"CgBI\", which a reader must understand and the player does not (PNG decoder: Unsupported, reading the chunks)"},
        {"image data cut short", pngFile(rgb22, pngChunk("IDAT", cut)), "(PNG decoder: BadData, inflating the image data)"},
        {"one row where two are needed", pngFile(rgb22, pngChunk("IDAT", zlibOf(kPngRows.substr(0, 7)))),
         "holds more or less than 2 x 2 pixels need"},
        {"filter type 5", pngFile(rgb22, pngChunk("IDAT", zlibOf(badFilter))),
         "a row starts with a filter type above 4 (PNG decoder: BadData, converting the rows)"},
        {"over 64 MiB of image data", pngFile(pngHeader(5000, 5000, 8, 6), idat),
         "5000 x 5000 pixels make 95 MiB of image data; the player takes at most 64 MiB"},
        {"no image data", pngFile(rgb22, ""), "no image data (IDAT) (PNG decoder: BadData"},
        {"palette picture without a palette", pngFile(pngHeader(2, 2, 8, 3), idat), "without a palette (PLTE)"},
        {"no such colour format", pngFile(pngHeader(2, 2, 3, 2), idat), "colour type 2 with bit depth 3 is no PNG colour format"},
        {"interlace method 2", pngFile(pngHeader(2, 2, 8, 2, 2), idat), "interlace method (0, 0, 2)"},
        {"width 0", pngFile(pngHeader(0, 2, 8, 2), idat), "a width or height of 0"},
        {"header cut short", std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0", 18), "header (IHDR) is missing, damaged or cut short"},
    };
    Folder folder;
    folder.write("good.jpg", kJpeg);
    for (const Case& c : cases) {
        folder.write("p.png", c.png);
        for (bool answer : {false, true}) {
            Made m = make(folder.path("p.quiz"), answer ? "titre: t\ntype: image\nreveal: image\n\nimage: good.jpg\nimage r\xC3\xA9ponse: p.png\nr\xC3\xA9ponse: r\n"
                                                        : "titre: t\ntype: image\n\nimage: p.png\nr\xC3\xA9ponse: r\n");
            if (!c.message) {
                EXPECT_TRUE(m.ok) << c.what << ":\n" << messages(m.errors);
                continue;
            }
            EXPECT_FALSE(m.ok) << c.what;
            EXPECT_TRUE(m.resources.empty()) << c.what;
            const std::string want = "\"p.png\" is a PNG picture the player cannot show: ";
            ASSERT_EQ(m.errors.size(), 1u) << c.what << ":\n" << messages(m.errors);
            const SourceMessage& e = m.errors[0];
            EXPECT_TRUE(e.line == (answer ? 6 : 4) && e.field == (answer ? "image r\xC3\xA9ponse" : "image") &&
                        e.text.compare(0, want.size(), want) == 0 && e.text.find(c.message) != std::string::npos)
                << c.what << ": want line " << (answer ? 6 : 4) << " \"" << want << "...\" with \"" << c.message
                << "\"; have\n" << messages(m.errors);
        }
    }
}

// Explanations under a reveal mode that stores none are left out of the quiz,
// with a warning, and the quiz builds.
TEST(QuizResources, ExplanationsOfARevealModeThatShowsNoneAreLeftOut) {
    const char* modes[] = {"rien", "image", "0", "1"};
    for (const char* mode : modes) {
        Folder folder;
        Made m = make(folder.path("e.quiz"), std::string("titre: t\nr\xC3\xA9v\xC3\xA9lation: ") + mode +
                                                 "\n\nquestion: q1\nr\xC3\xA9ponse: a\nexplication: never shown\n"
                                                 "\nquestion: q2\nr\xC3\xA9ponse: b\nexplication: nor this\n");
        ASSERT_TRUE(m.ok) << mode << ":\n" << messages(m.errors);
        ASSERT_EQ(m.warnings.size(), 1u) << mode;
        EXPECT_EQ(m.warnings[0].line, 6) << mode;
        EXPECT_NE(m.warnings[0].text.find("left out of the quiz"), std::string::npos) << messages(m.warnings);
        Quiz quiz;
        readBack(m.resources, &quiz);
        EXPECT_EQ(quiz.questionCount, 2) << mode;
        for (const Question* q = quiz.questions; q; q = q->next) EXPECT_STREQ(q->explanation, "") << mode;
    }
}

// Writes the extracted files into `folder` and builds them again.
// The source is written under `name`, which the version resource gives.
Made rebuildExtracted(const std::vector<QuizResource>& resources, const Folder& folder, const std::string& name,
                      std::vector<Wording>* warnings) {
    std::string text;
    Wording why;
    std::vector<ExtractedFile> files;
    Made m;
    m.ok = extractQuizSource(resources, "quiz.exe", &text, &files, warnings, &why);
    EXPECT_TRUE(m.ok) << why.en;
    if (!m.ok) return m;
    for (const ExtractedFile& f : files) folder.write(f.name, std::string(f.bytes.begin(), f.bytes.end()));
    return make(folder.path(name), text);
}

TEST(QuizResources, ExtractThenBuildGivesTheSameResources) {
    const char* examples[] = {"capitales/capitales.quiz", "drapeaux/drapeaux.quiz", "mots/mots.quiz", "formes/formes.quiz"};
    for (const char* e : examples) {
        std::string path = std::string(VEXAL_SOURCE_DIR) + "/examples/" + e;
        std::vector<uint8_t> bytes;
        std::string why;
        ASSERT_TRUE(readWholeFile(path, 1 << 20, &bytes, &why)) << why;
        Made original = make(path, std::string(bytes.begin(), bytes.end()));
        ASSERT_TRUE(original.ok) << messages(original.errors);
        Folder folder;
        std::vector<Wording> warnings;
        Made again = rebuildExtracted(original.resources, folder, baseNameOf(path), &warnings);
        ASSERT_TRUE(again.ok) << e << "\n" << messages(again.errors);
        EXPECT_TRUE(warnings.empty()) << e << ": " << warnings[0].en;
        ASSERT_EQ(again.resources.size(), original.resources.size()) << e;
        for (size_t i = 0; i < original.resources.size(); ++i) {
            EXPECT_EQ(again.resources[i].typeName, original.resources[i].typeName) << e;
            EXPECT_EQ(again.resources[i].number, original.resources[i].number) << e;
            EXPECT_TRUE(again.resources[i].bytes == original.resources[i].bytes)
                << e << ": resource " << original.resources[i].number << " differs";
        }
    }
}

TEST(QuizResources, ExtractionOfWhatNoSourceHolds) {
    // A package made elsewhere: spaces around a title, a line break in a prompt.
    Quiz quiz;
    quiz.kind = 1;
    quiz.questionCount = 1;
    quiz.answersPerQuestion = 1;
    copyText(quiz.title, kTextSize, "  spaced ");
    addQuestion(&quiz, "a", "", "two\nlines");
    std::vector<uint8_t> package, codes;
    std::string why;
    ASSERT_TRUE(writeQuizPackage(&quiz, packageKey, &package, &why)) << why;
    ASSERT_TRUE(writeCodesPackage(&quiz, packageKey, &codes, &why)) << why;
    std::vector<QuizResource> resources = {{"PATCH", 104, package}, {"PATCH", 105, codes}, {"IMG", 999, {1, 2}}};
    std::string text;
    std::vector<ExtractedFile> files;
    std::vector<Wording> warnings;
    Wording failure;
    ASSERT_TRUE(extractQuizSource(resources, "x.exe", &text, &files, &warnings, &failure)) << failure.en;
    std::string all;
    for (const Wording& w : warnings) all += w.en + "\n";
    EXPECT_NE(all.find("spaces around titre"), std::string::npos) << all;
    EXPECT_NE(all.find("line break in question"), std::string::npos) << all;
    EXPECT_NE(all.find("question 1 has no picture"), std::string::npos) << all;
    EXPECT_NE(all.find("IMG 999 belongs to no question"), std::string::npos) << all;
    EXPECT_NE(text.find("question: two lines\r\n"), std::string::npos) << text;

    for (const Wording& w : warnings) all += w.fr + "\n";
    EXPECT_NE(all.find("la question 1 n'a pas d'image"), std::string::npos) << all;

    EXPECT_FALSE(extractQuizSource({{"PATCH", 105, codes}}, "x.exe", &text, &files, &warnings, &failure));
    EXPECT_NE(failure.en.find("no quiz package"), std::string::npos) << failure.en;
    EXPECT_NE(failure.fr.find("ce programme n'est pas un quiz"), std::string::npos) << failure.fr;
    EXPECT_EQ(failure.fr.find("ressource"), std::string::npos) << "a teacher's words: " << failure.fr;
    std::vector<uint8_t> garbage = {1, 2, 3, 4, 5};
    EXPECT_FALSE(extractQuizSource({{"PATCH", 104, garbage}}, "x.exe", &text, &files, &warnings, &failure));
    EXPECT_NE(failure.en.find("cannot be read"), std::string::npos) << failure.en;
}

}  // namespace
