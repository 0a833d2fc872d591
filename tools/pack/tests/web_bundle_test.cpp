// The web forms: which files the folder holds and what quiz.js lists, the
// one-file page's inlining, the SCORM zip read back by zlib's CRC, and the
// clear refusals of a broken page or foreign resources.
#include "web_bundle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <zlib.h>

#include "quiz_check.h"
#include "quiz_resources.h"
#include "quiz_source.h"
#include "said_in_french.h"
#include "zip_writer.h"

namespace {

std::vector<uint8_t> bytesOf(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }
std::string textOf(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

// A page as small as the writer accepts, shaped as web/page's index.html.
std::vector<WebFile> smallPage() {
    return {
        {"index.html", bytesOf("<!DOCTYPE html>\n<html><head>\n<link rel=\"stylesheet\" href=\"vexal.css\">\n"
                               "<link rel=\"manifest\" href=\"manifest.webmanifest\">\n"
                               "<script src=\"engine.js\" defer></script>\n<script src=\"quiz.js\" defer></script>\n"
                               "<script src=\"vexal.js\" defer></script>\n</head><body><main></main></body></html>\n")},
        {"vexal.css", bytesOf("main { color: red; }")},
        {"engine.js", bytesOf("var engine = '</script><!-- </SCRIPT>';")},
        {"vexal.js", bytesOf("var page = 1;")},
        {"sw.js", bytesOf("// offline")},
    };
}

QuizSource pictureQuiz() {
    QuizSource source;
    source.kind = QuizKind::Image;
    source.title.value = "Drapeaux \xE0 trouver & <deviner>";  // held in code page 1252
    return source;
}

// Packages, a JPEG question picture, a PNG answer picture (RCDATA) and a
// nibble-swapped JPEG answer picture (IMG), as makeQuizResources makes them.
std::vector<QuizResource> pictureResources() {
    std::vector<uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3};
    std::vector<uint8_t> swapped = jpeg;
    swapNibbles(&swapped);
    return {
        {"PATCH", 104, {1, 2, 3}},
        {"PATCH", 105, {4, 5}},
        {"IMG", 401, jpeg},
        {"", 10401, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 9}},
        {"IMG", 10402, swapped},
    };
}

const WebFile* named(const std::vector<WebFile>& files, const std::string& name) {
    for (const WebFile& f : files) {
        if (f.name == name) return &f;
    }
    return nullptr;
}

uint32_t read32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

}  // namespace

TEST(WebBundle, FolderHoldsThePageTheQuizAndTheMedia) {
    std::vector<WebFile> files;
    Wording error;
    ASSERT_TRUE(makeWebFolder(pictureQuiz(), pictureResources(), smallPage(), &files, &error)) << error.en;
    std::vector<std::string> names;
    for (const WebFile& f : files) names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"index.html", "vexal.css", "engine.js", "vexal.js", "sw.js", "quiz.js",
                                               "media/q1.jpg", "media/a1.png", "media/a2.bin"}));
    EXPECT_EQ(named(files, "media/a2.bin")->bytes, pictureResources()[4].bytes);  // as in the executable
    const std::string quiz = textOf(named(files, "quiz.js")->bytes);
    for (const char* part : {"format: 1,", "quizPackage: \"AQID\"", "codesPackage: \"BAU=\"",
                             "{ question: 1, role: \"picture\", src: \"media/q1.jpg\", type: \"image/jpeg\" }",
                             "{ question: 1, role: \"answer\", src: \"media/a1.png\", type: \"image/png\" }",
                             // swapped: read by the page, so inline even in the folder (a page from disk fetches nothing)
                             "{ question: 2, role: \"answer\", src: \"data:application/octet-stream;base64,/43/DhAgMA==\", "
                             "type: \"image/jpeg\", swapped: true }"}) {
        EXPECT_NE(quiz.find(part), std::string::npos) << part << " not in\n" << quiz;
    }
    EXPECT_NE(quiz.find("id: \"" + webQuizId(pictureResources()) + "\""), std::string::npos);
}

TEST(WebBundle, SoundsAndFilmsAreMedia) {
    QuizSource source;
    source.kind = QuizKind::Audio;
    std::vector<QuizResource> resources = {{"PATCH", 104, {1}}, {"PATCH", 105, {2}},
                                           {"IMG", 403, bytesOf(std::string("RIFF\x10\0\0\0WAVEfmt ", 16))}};
    std::vector<WebFile> files;
    Wording error;
    ASSERT_TRUE(makeWebFolder(source, resources, smallPage(), &files, &error)) << error.en;
    EXPECT_NE(named(files, "media/q3.wav"), nullptr);
    EXPECT_NE(textOf(named(files, "quiz.js")->bytes).find("role: \"media\", src: \"media/q3.wav\", type: \"audio/wav\""),
              std::string::npos);
}

TEST(WebBundle, IdentityFollowsBothPackages) {
    std::vector<QuizResource> a = pictureResources(), b = a, c = a;
    b[0].bytes[1] ^= 1;
    c[1].bytes.push_back(0);
    const std::string id = webQuizId(a);
    EXPECT_EQ(id.size(), 16u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(id, webQuizId(b));
    EXPECT_NE(id, webQuizId(c));
    a[2].bytes.push_back(7);  // a picture changes nothing of the answers kept
    EXPECT_EQ(id, webQuizId(a));
}

TEST(WebBundle, OneFileInlinesEverythingInOrder) {
    std::string html;
    Wording error;
    ASSERT_TRUE(makeWebSingleFile(pictureQuiz(), pictureResources(), smallPage(), &html, &error)) << error.en;
    EXPECT_EQ(html.find("src=\""), std::string::npos) << html;
    EXPECT_EQ(html.find("manifest"), std::string::npos);
    EXPECT_NE(html.find("<style>\nmain { color: red; }\n</style>"), std::string::npos);
    const size_t engine = html.find("var engine"), quiz = html.find("globalThis.vexalQuiz"), page = html.find("var page");
    EXPECT_LT(html.find("<main>"), engine);  // after the body's elements: inline scripts do not wait
    EXPECT_LT(engine, quiz);
    EXPECT_LT(quiz, page);
    EXPECT_LT(page, html.find("</body>"));
    // The engine's own "</script" cannot end its script early.
    EXPECT_NE(html.find("var engine = '<\\/script><!-- <\\/SCRIPT>';"), std::string::npos);
    EXPECT_NE(html.find("src: \"data:image/jpeg;base64,/9j/4AECAw==\""), std::string::npos);
    EXPECT_NE(html.find("src: \"data:application/octet-stream;base64,"), std::string::npos);  // the swapped one
}

TEST(WebBundle, ScormZipHoldsTheFolderAndItsManifest) {
    std::vector<uint8_t> zip;
    Wording error;
    ASSERT_TRUE(makeScormPackage(pictureQuiz(), pictureResources(), smallPage(), &zip, &error)) << error.en;
    // Walk the local headers: each entry stored, its CRC as zlib computes it.
    std::vector<std::string> names;
    size_t at = 0;
    while (read32(zip, at) == 0x04034B50) {
        const uint32_t crc = read32(zip, at + 14), size = read32(zip, at + 18);
        const size_t nameLength = zip[at + 26] | zip[at + 27] << 8;
        const size_t data = at + 30 + nameLength + (zip[at + 28] | zip[at + 29] << 8);
        ASSERT_LE(data + size, zip.size());
        EXPECT_EQ(crc, static_cast<uint32_t>(::crc32(0, zip.data() + data, size)));
        EXPECT_EQ(zip[at + 8], 0);  // stored
        names.push_back(std::string(zip.begin() + at + 30, zip.begin() + at + 30 + nameLength));
        at = data + size;
    }
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(names[0], "imsmanifest.xml");
    EXPECT_EQ(read32(zip, zip.size() - 22), 0x06054B50u);
    std::vector<WebFile> files;
    makeWebFolder(pictureQuiz(), pictureResources(), smallPage(), &files, &error);
    const std::string manifest = scormManifest(pictureQuiz(), files);
    EXPECT_NE(manifest.find("<title>Drapeaux \xC3\xA0 trouver &amp; &lt;deviner&gt;</title>"), std::string::npos);
    EXPECT_NE(manifest.find("<file href=\"media/a2.bin\"/>"), std::string::npos);
    EXPECT_NE(manifest.find("adlcp:scormtype=\"sco\" href=\"index.html\""), std::string::npos);
}

TEST(WebBundle, RefusesABrokenPageAndForeignResources) {
    std::vector<WebFile> noEngine = smallPage();
    noEngine.erase(noEngine.begin() + 2);
    std::vector<WebFile> noScriptTag = smallPage();
    noScriptTag[0].bytes = bytesOf("<html><body></body></html>");
    std::vector<QuizResource> foreign = pictureResources();
    foreign.push_back({"IMG", 900, {1}});
    std::vector<QuizResource> noCodes = pictureResources();
    noCodes.erase(noCodes.begin() + 1);
    struct Case {
        const std::vector<WebFile>& page;
        const std::vector<QuizResource>& resources;
        const char* said;
    };
    const std::vector<WebFile> page = smallPage();
    const std::vector<QuizResource> resources = pictureResources();
    const Case cases[] = {
        {noEngine, resources, "engine.js is missing"},
        {noScriptTag, resources, "does not load"},
        {page, foreign, "IMG 900"},
        {page, noCodes, "no packages"},
    };
    std::vector<QuizProblem> problems;
    for (const Case& c : cases) {
        std::string html;
        std::vector<WebFile> files;
        std::vector<uint8_t> zip;
        Wording single, folder, scorm;
        EXPECT_FALSE(makeWebSingleFile(pictureQuiz(), c.resources, c.page, &html, &single));
        EXPECT_NE(single.en.find(c.said), std::string::npos) << single.en;
        EXPECT_TRUE(html.empty());
        const bool folderOk = makeWebFolder(pictureQuiz(), c.resources, c.page, &files, &folder);
        EXPECT_EQ(folderOk, &c.page == &noScriptTag) << c.said;  // the folder loads its scripts by name
        EXPECT_EQ(makeScormPackage(pictureQuiz(), c.resources, c.page, &zip, &scorm), folderOk);
        problems.push_back({Severity::Error, "", 0, "", single.en, single.fr});
    }
    expectSaidInFrench(problems);
}

TEST(ZipWriter, RefusesNamesThatWouldLeaveTheFolder) {
    const std::vector<uint8_t> bytes = {1};
    for (const char* name : {"", "/etc/x", "a/../b", "..", "a\\b", "a//b", "./a"}) {
        std::vector<uint8_t> zip;
        Wording error;
        EXPECT_FALSE(writeStoredZip({{name, &bytes}}, &zip, &error)) << name;
        EXPECT_TRUE(zip.empty());
    }
    std::vector<uint8_t> zip;
    Wording error;
    EXPECT_FALSE(writeStoredZip({{"a", &bytes}, {"a", &bytes}}, &zip, &error));
    EXPECT_TRUE(writeStoredZip({{"media/a.bin", &bytes}}, &zip, &error)) << error.en;
}
