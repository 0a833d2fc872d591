// The saved answers file name rule, the reader's line rules and the writer's line format.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "evaluation/saved_answers.h"

namespace {

// Checks three parts of saving answers: deriving the file name from the module path, reading lines
// back into fields, and writing them. The helpers run the product code on heap buffers filled with
// a non-zero byte and hand back plain strings, so the tests can compare tables of cases. The
// reader is opened once over the content and then asked for one field at a time, its position
// carrying over between calls. The last test joins writer and reader in a round trip.
std::string fileNameFor(const std::string& modulePath) {
    std::vector<char> out(260, '\x55');  // heap, so ASan sees a write past 260
    answersFileName(modulePath.c_str(), out.data());
    return std::string(out.data());
}

// The wide rule over the same path, one code unit per byte, narrowed back.
std::string wideFileNameFor(const std::string& modulePath) {
    // Widening byte by byte and narrowing back loses nothing here because the paths in the table
    // are plain ASCII.
    std::wstring path(modulePath.begin(), modulePath.end());
    std::vector<wchar_t> out(260, L'\x55');
    answersFileName(path.c_str(), out.data());
    std::wstring have(out.data());
    return std::string(have.begin(), have.end());
}

// The texts `count` answer fields would get from `content`.
std::vector<std::string> readFields(const std::string& content, int count) {
    std::vector<char> bytes(content.begin(), content.end());  // exactly sized for ASan
    SavedAnswersReader reader;
    openSavedAnswers(&reader, bytes.data(), bytes.size());
    std::vector<std::string> fields;
    for (int i = 0; i < count; ++i) {
        // A fresh filled buffer for each field, with one byte beyond the limit for the NUL, so
        // neither a missing terminator nor text left from the previous field can pass unnoticed.
        std::vector<char> out(kSavedAnswerLimit + 1, '\x55');
        nextSavedAnswer(&reader, out.data());
        // The copy stops at the first NUL, so bytes after it are not compared.
        fields.push_back(out.data());
        EXPECT_LE(reader.position, reader.length);
    }
    return fields;
}

// Makes failures readable: each field stands in brackets, so an empty one shows as [], and a byte
// outside printable ASCII becomes hex, as in [\xE9t].
std::string show(const std::vector<std::string>& fields) {
    std::string s;
    for (const std::string& f : fields) {
        s += "[";
        // Read as unsigned, 0xE9 is 233 and prints as two digits; a negative char would widen to
        // FFFFFFE9 and not fit in hex.
        for (unsigned char c : f) {
            if (c >= 32 && c < 127) {
                s += static_cast<char>(c);
            } else {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                s += hex;
            }
        }
        s += "]";
    }
    return s;
}

}  // namespace

// The name is what follows the last backslash, less its final three characters, plus "txt". The
// dot survives only because it stands before those three: "jeu.exe" keeps "jeu.", while "quiz"
// keeps "q". At most 256 characters are kept, so 300 letters give 256 + 3 = 259, which with the
// NUL fills the 260 buffer.
TEST(AnswersFileName, NameRule) {
    struct Case { std::string path, want; } cases[] = {
        {"C:\\Jeux\\jeu.exe", "jeu.txt"},
        {"jeu.exe", "jeu.txt"},
        {"Z:\\home\\quiz\\Vexal Histoire.EXE", "Vexal Histoire.txt"},
        {"C:\\Jeux\\jeu.exe.bak", "jeu.exe.txt"},
        {"C:\\Jeux\\quiz", "qtxt"},          // no extension: the last three go anyway
        {"C:\\Jeux.d\\abcd", "atxt"},
        {"C:\\Jeux\\abc", "txt"},
        {"C:\\Jeux\\ab", "txt"},           // shorter than three: nothing is kept
        {"C:\\Jeux\\a", "txt"},
        {"C:\\Jeux\\", "txt"},
        {"", "txt"},
        {"C:\\Jeux/sub\\jeu.exe", "jeu.txt"},
        {"C:/Jeux/jeu.exe", "C:/Jeux/jeu.txt"},  // only '\' separates
        {"C:\\Jeux/jeu.exe", "Jeux/jeu.txt"},
        {"C:\\" + std::string(300, 'a'), std::string(256, 'a') + "txt"},
        {std::string(259, 'b'), std::string(256, 'b') + "txt"},
        {std::string(255, 'b') + ".exe", std::string(255, 'b') + ".txt"},
    };
    for (const Case& c : cases) {
        std::string have = fileNameFor(c.path);
        EXPECT_EQ(have, c.want) << "path \"" << c.path << "\"";
        EXPECT_LE(have.size(), 259u);
        EXPECT_EQ(wideFileNameFor(c.path), c.want) << "wide path \"" << c.path << "\"";
    }
}

// Code units outside the ANSI range come through the wide rule unchanged.
TEST(AnswersFileName, WideNamesKeepEveryCodeUnit) {
    wchar_t out[260];
    answersFileName(L"C:\\Quiz-\u03A9mega\\\u03A9quiz.exe", out);
    EXPECT_EQ(std::wstring(out), L"\u03A9quiz.txt");
}

// A field's text ends at the first CR, and the rest of that line is skipped up to and including
// the next LF. An LF met before any CR is therefore ordinary text and counts towards the 40: 30
// a's, the LF and 9 b's fill the field.
TEST(SavedAnswersReader, LineRules) {
    const std::string fifty(50, 'x');
    // The case with a NUL inside passes its length, 11, because a string built from the literal
    // alone would end at "ab".
    struct Case { const char* what; std::string content; int count; std::vector<std::string> want; } cases[] = {
        {"two lines", "PARIS\r\nROME\r\n", 3, {"PARIS", "ROME", ""}},
        {"50 characters", fifty + "\r\nnext\r\n", 2, {fifty.substr(0, 40), "next"}},
        {"40 characters", fifty.substr(0, 40) + "\r\nnext\r\n", 2, {fifty.substr(0, 40), "next"}},
        {"empty line", "\r\nsecond\r\n", 2, {"", "second"}},
        {"fewer lines", "one\r\n", 4, {"one", "", "", ""}},
        {"more lines", "a\r\nb\r\nc\r\n", 2, {"a", "b"}},
        {"bare LF", "ab\ncd\r\nef\r\n", 2, {"ab\ncd", "ef"}},
        {"bare LF past 40", std::string(30, 'a') + "\n" + std::string(20, 'b') + "\r\nnext\r\n", 2,
         {std::string(30, 'a') + "\n" + std::string(9, 'b'), "next"}},
        {"bare CR runs to the next LF", "ab\rcd\ref\r\ngh\r\n", 2, {"ab", "gh"}},
        {"LF before the CR", "\nab\r\ncd\r\n", 2, {"\nab", "cd"}},
        {"no line end", "last", 2, {"last", ""}},
        {"no line end, long", std::string(45, 'y'), 2, {std::string(40, 'y'), ""}},
        {"CR at the end", "abc\r", 2, {"abc", ""}},
        {"binary bytes", "\x01\xFF\x80\t\x7F\x1A\r\n\xE9t\xE9\r\n", 2, {"\x01\xFF\x80\t\x7F\x1A", "\xE9t\xE9"}},
        {"thousands per line", std::string(5000, 'q') + "\r\n" + "z\r\n", 2, {std::string(40, 'q'), "z"}},
        {"NUL inside", std::string("ab\0cd\r\nef\r\n", 11), 2, {"ab", "ef"}},
        {"NUL line", std::string(3, '\0') + "\r\nok\r\n", 2, {"", "ok"}},
        {"empty file", "", 3, {"", "", ""}},
        {"CR LF only", "\r\n\r\n", 3, {"", "", ""}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> have = readFields(c.content, c.count);
        EXPECT_EQ(have, c.want) << c.what << ": have " << show(have) << " want " << show(c.want);
    }
}

TEST(SavedAnswersReader, NoFileAndExhaustion) {
    SavedAnswersReader reader;
    openSavedAnswers(&reader, nullptr, 0);
    // The old text shows that the call writes an empty string even when there is no content,
    // instead of leaving the buffer alone.
    char out[kSavedAnswerLimit + 1] = "stale";
    nextSavedAnswer(&reader, out);
    EXPECT_STREQ(out, "");

    const char content[] = "x\r\n";
    // Length 3 leaves out the array's own terminating NUL.
    openSavedAnswers(&reader, content, 3);
    nextSavedAnswer(&reader, out);
    EXPECT_STREQ(out, "x");
    // Reading past the end can be repeated: every further call gives an empty field and the
    // position stays at the length.
    for (int i = 0; i < 200; ++i) {
        std::strcpy(out, "stale");
        nextSavedAnswer(&reader, out);
        ASSERT_STREQ(out, "");
        ASSERT_EQ(reader.position, 3u);
    }
}

TEST(SavedAnswersWriter, LineFormatAndRoundTrip) {
    std::string content;
    appendSavedAnswer(&content, "PARIS");
    appendSavedAnswer(&content, "");
    appendSavedAnswer(&content, "\xE9t\xE9");
    // An empty answer still writes its CR LF; without it, later answers would move up one field
    // when read back.
    EXPECT_EQ(content, "PARIS\r\n\r\n\xE9t\xE9\r\n");

    const std::vector<std::string> texts = {
        "PARIS", "", "  a b  ", "\xE9t\xE9 \x9C", std::string(40, 'x'), std::string(41, 'w'), "with\nLF",
        std::string(259, 'y'), std::string(300, 'z'),
    };
    // The nine texts come to 623 bytes once the 300 z's are cut to 259, and nine line ends add 18,
    // giving 641.
    content.clear();
    for (const std::string& t : texts) appendSavedAnswer(&content, t.c_str());
    // Saved in full up to 259 bytes, restored cut to 40.
    EXPECT_EQ(content.size(), 5 + 0 + 7 + 5 + 40 + 41 + 7 + 259 + 259 + 2 * texts.size());
    EXPECT_EQ(content.substr(content.size() - 261), std::string(259, 'z') + "\r\n");
    std::vector<std::string> want;
    for (const std::string& t : texts) want.push_back(t.substr(0, 40));
    // One field more than was saved is read, and it must come back empty.
    want.push_back("");
    std::vector<std::string> have = readFields(content, static_cast<int>(texts.size()) + 1);
    EXPECT_EQ(have, want) << "have " << show(have) << " want " << show(want);

    // What was restored saves back to the same bytes, and reads back the same.
    std::string again;
    // Stops at texts.size() to leave out that extra field, which would otherwise add a blank line.
    for (size_t i = 0; i < texts.size(); ++i) appendSavedAnswer(&again, have[i].c_str());
    std::string resaved;
    // After the first cut to 40 nothing is lost any more, so a second pass must reproduce the
    // bytes exactly.
    for (const std::string& t : readFields(again, static_cast<int>(texts.size()))) appendSavedAnswer(&resaved, t.c_str());
    EXPECT_EQ(resaved, again);
}
