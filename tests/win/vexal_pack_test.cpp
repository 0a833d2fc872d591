// vexal-pack.exe end to end: the sample quizzes build into sound executables, start and show their quiz; extract then
// build reproduces them; bad sources give their message and no file; folders named beyond the ANSI code page work;
// started without a console it builds a dropped source and answers in a message box; a table imports into a source.
#include <gtest/gtest.h>
#include <windows.h>
#include <wincrypt.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "images/image_loader_win.h"
#include "quizdata/quiz_executable_win.h"
#include "support/executable_checks.h"
#include "support/win_test_support.h"

namespace {

struct PackRun {
    DWORD exitCode;
    std::string out, err;
};

std::string readFile(const std::string& path) {
    std::string text;
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (f == INVALID_HANDLE_VALUE) return text;
    char buf[65536];
    DWORD got;
    while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got > 0) text.append(buf, got);
    CloseHandle(f);
    return text;
}

void writeFile(const std::string& path, const std::string& text) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE) << path;
    DWORD put;
    WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &put, nullptr);
    CloseHandle(f);
}

bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string scratchDir() {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::string dir = std::string(temp) + "vexal_pack_test\\";
    CreateDirectoryA(dir.c_str(), nullptr);
    return dir;
}

struct PackStart {
    DWORD flags = 0;           // creation flags: 0 shares this console
    std::wstring environment;  // a whole block; empty for this process's
    std::unique_ptr<MessageBoxWatcher>* boxes = nullptr;  // watches the process's message boxes when set
};

// Runs vexal-pack.exe with `args` (UTF-8), its output going to files of the scratch folder.
PackRun runPack(const std::string& args, const PackStart& start = {}) {
    std::string dir = scratchDir();
    std::string outPath = dir + "stdout.txt", errPath = dir + "stderr.txt";
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE out = CreateFileA(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    HANDLE err = CreateFileA(errPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    if (start.flags == 0) {
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        si.hStdOutput = out;
        si.hStdError = err;
    }
    PROCESS_INFORMATION pi = {};
    std::wstring command = widen("\"" VEXAL_PACK_EXE "\" " + args);
    PackRun run = {9999, "", ""};
    void* environment = start.environment.empty() ? nullptr : const_cast<wchar_t*>(start.environment.c_str());
    DWORD flags = start.flags | (environment ? CREATE_UNICODE_ENVIRONMENT : 0);
    if (CreateProcessW(nullptr, &command[0], nullptr, nullptr, start.flags == 0, flags, environment, nullptr, &si, &pi)) {
        if (start.boxes) start.boxes->reset(new MessageBoxWatcher(pi.dwProcessId));
        if (WaitForSingleObject(pi.hProcess, 120000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 9998);
        GetExitCodeProcess(pi.hProcess, &run.exitCode);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    CloseHandle(out);
    CloseHandle(err);
    run.out = readFile(outPath);
    run.err = readFile(errPath);
    return run;
}

std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

std::string examplePath(const char* relative) {
    std::string path = std::string(VEXAL_SOURCE_DIR) + "/examples/" + relative;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

std::vector<uint8_t> bytesOf(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

std::vector<uint8_t> swapped(std::vector<uint8_t> bytes) {
    for (uint8_t& b : bytes) b = static_cast<uint8_t>((b << 4) | (b >> 4));
    return bytes;
}

struct Example {
    const char* name;
    const char* source;  // under examples/
    const char* title;   // code page 1252
    int questions;
    int answers;
    int kind;  // 0 text, 1 image, 2 audio, 3 video
};

const Example kExamples[] = {
    {"capitales", "capitales/capitales.quiz", "Capitales d'Europe", 12, 1, 0},
    {"drapeaux", "drapeaux/drapeaux.quiz", "Drapeaux du monde", 6, 1, 1},
    {"mots", "mots/mots.quiz", "Mots \xE0 l'oreille", 6, 1, 2},
    {"formes", "formes/formes.quiz", "Formes et couleurs", 6, 2, 3},
};

std::string builtExample(const Example& e) { return scratchDir() + e.name + ".exe"; }

class VexalPack : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        for (const Example& e : kExamples) {
            DeleteFileA(builtExample(e).c_str());
            PackRun r = runPack("build " + inQuotes(examplePath(e.source)) + " -o " + inQuotes(builtExample(e)));
            ASSERT_EQ(r.exitCode, 0u) << e.name << ":\n" << r.err;
        }
    }
    static std::vector<QuizResource> resourcesOf(const std::string& exe) {
        std::vector<QuizResource> resources;
        std::string error;
        EXPECT_TRUE(readQuizExecutable(exe.c_str(), &resources, &error)) << exe << ": " << error;
        return resources;
    }
};

const QuizResource* find(const std::vector<QuizResource>& list, const char* type, int number) {
    for (const QuizResource& r : list) {
        if (r.typeName == type && r.number == number) return &r;
    }
    return nullptr;
}

TEST_F(VexalPack, PicturesGoUnderTheirNumbersAndAnswerPicturesAreScrambledUnlessPng) {
    std::vector<QuizResource> got = resourcesOf(builtExample(kExamples[1]));
    struct Want {
        const char* type;
        int number;
        const char* file;
        bool swap;
    };
    const Want want[] = {
        {"IMG", 401, "france.jpg", false},       {"IMG", 402, "italie.gif", false},
        {"", 403, "allemagne.png", false},       {"IMG", 404, "japon.jpg", false},
        {"IMG", 405, "suisse.gif", false},       {"", 406, "suede.png", false},
        {"", 10401, "france-nom.png", false},    {"IMG", 10402, "italie-nom.jpg", true},
        {"IMG", 10403, "allemagne-nom.gif", true}, {"", 10404, "japon-nom.png", false},
        {"IMG", 10405, "suisse-nom.jpg", true},  {"IMG", 10406, "suede-nom.gif", true},
    };
    EXPECT_EQ(got.size(), 2 + sizeof want / sizeof want[0]);
    EXPECT_NE(find(got, "PATCH", 104), nullptr);
    EXPECT_NE(find(got, "PATCH", 105), nullptr);
    for (const Want& w : want) {
        const QuizResource* r = find(got, w.type, w.number);
        ASSERT_NE(r, nullptr) << "missing " << (w.type[0] ? w.type : "RCDATA") << " " << w.number;
        std::vector<uint8_t> file = bytesOf(readFile(examplePath((std::string("drapeaux/images/") + w.file).c_str())));
        ASSERT_FALSE(file.empty()) << w.file;
        EXPECT_TRUE(r->bytes == (w.swap ? swapped(file) : file)) << w.number << " does not hold " << w.file;
    }
    // Media go into IMG 400 + n byte for byte.
    std::vector<QuizResource> audio = resourcesOf(builtExample(kExamples[2]));
    const QuizResource* first = find(audio, "IMG", 401);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->bytes == bytesOf(readFile(examplePath("mots/sons/mot1.wav"))));
    EXPECT_NE(find(audio, "IMG", 406), nullptr);
    EXPECT_EQ(find(audio, "IMG", 407), nullptr);
}

TEST_F(VexalPack, ExtractThenBuildGivesTheSameResources) {
    for (const Example& e : kExamples) {
        std::string folder = scratchDir() + e.name + "_extracted";
        PackRun x = runPack("extract " + inQuotes(builtExample(e)) + " -o " + inQuotes(folder) + " --force");
        ASSERT_EQ(x.exitCode, 0u) << e.name << ":\n" << x.err;
        EXPECT_TRUE(x.err.empty()) << e.name << " warned:\n" << x.err;
        std::string again = scratchDir() + e.name + "_again.exe";
        PackRun b = runPack("build " + inQuotes(folder + "\\" + e.name + ".quiz") + " -o " + inQuotes(again));
        ASSERT_EQ(b.exitCode, 0u) << e.name << ":\n" << b.err;
        std::vector<QuizResource> original = resourcesOf(builtExample(e));
        std::vector<QuizResource> rebuilt = resourcesOf(again);
        ASSERT_EQ(rebuilt.size(), original.size()) << e.name;
        for (size_t i = 0; i < original.size(); ++i) {
            EXPECT_EQ(rebuilt[i].typeName, original[i].typeName) << e.name;
            EXPECT_EQ(rebuilt[i].number, original[i].number) << e.name;
            EXPECT_TRUE(rebuilt[i].bytes == original[i].bytes)
                << e.name << ": resource " << original[i].typeName << " " << original[i].number << " differs";
        }
        // A second extract into the same folder replaces nothing without --force.
        PackRun refused = runPack("extract " + inQuotes(builtExample(e)) + " -o " + inQuotes(folder));
        EXPECT_EQ(refused.exitCode, 1u) << e.name;
        EXPECT_NE(refused.err.find("nothing was written"), std::string::npos) << refused.err;
    }
}

// The player's main window, found among the windows of process `pid`.
HWND findMainWindow(DWORD pid) {
    struct Search {
        DWORD pid;
        HWND found;
    } s = {pid, nullptr};
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            Search* s = reinterpret_cast<Search*>(p);
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            char cls[64] = "";
            GetClassNameA(w, cls, sizeof cls);
            if (owner == s->pid && lstrcmpA(cls, "Vexal") == 0) {
                s->found = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&s));
    return s.found;
}

// The first descendant of `root` with the control identifier `id`.
HWND findControl(HWND root, int id) {
    struct Search {
        int id;
        HWND found;
    } s = {id, nullptr};
    EnumChildWindows(
        root,
        [](HWND w, LPARAM p) -> BOOL {
            Search* s = reinterpret_cast<Search*>(p);
            if (GetDlgCtrlID(w) == s->id) {
                s->found = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&s));
    return s.found;
}

std::string textOf(HWND w) {
    char text[512] = "";
    GetWindowTextA(w, text, sizeof text);
    return text;
}

// A built example running in the scratch folder, closed at the end.
class RunningQuiz {
public:
    explicit RunningQuiz(const Example& e) : savedAnswers_(scratchDir() + e.name + ".txt") {
        DeleteFileA(savedAnswers_.c_str());  // no answers from an earlier run
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        std::string command = inQuotes(builtExample(e));
        if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, scratchDir().c_str(), &si, &pi_))
            return;
        boxes_.reset(new MessageBoxWatcher(pi_.dwProcessId));
        WaitForInputIdle(pi_.hProcess, 20000);
        for (int i = 0; i < 400 && !main_; ++i) {
            main_ = findMainWindow(pi_.dwProcessId);
            if (!main_) Sleep(50);
        }
        Sleep(300);
    }
    ~RunningQuiz() {
        if (!pi_.hProcess) return;
        if (main_) PostMessageA(main_, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(pi_.hProcess, 20000) != WAIT_OBJECT_0) {
            ADD_FAILURE() << "the player did not close";
            TerminateProcess(pi_.hProcess, 1);
        }
        CloseHandle(pi_.hThread);
        CloseHandle(pi_.hProcess);
        DeleteFileA(savedAnswers_.c_str());
    }
    HWND main() const { return main_; }
    std::vector<MessageBoxWatcher::Seen> boxes() const { return boxes_ ? boxes_->seen() : std::vector<MessageBoxWatcher::Seen>(); }

    // Types `answer` into answer field `field` and releases Enter there, which has it judged.
    void answer(int field, const char* text) {
        HWND edit = findControl(main_, 4000 + field);
        ASSERT_NE(edit, nullptr) << "answer field " << field;
        SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
        PostMessageA(edit, WM_KEYDOWN, VK_RETURN, 1);
        PostMessageA(edit, WM_KEYUP, VK_RETURN, 0xC0000001);
        for (int i = 0; i < 100 && textOf(findControl(main_, 5000 + field)) == "?"; ++i) Sleep(50);
    }

private:
    std::string savedAnswers_;
    PROCESS_INFORMATION pi_ = {};
    std::unique_ptr<MessageBoxWatcher> boxes_;
    HWND main_ = nullptr;
};

TEST_F(VexalPack, EachExampleStartsAndShowsItsQuiz) {
    for (const Example& e : kExamples) {
        SCOPED_TRACE(e.name);
        RunningQuiz quiz(e);
        HWND main = quiz.main();
        ASSERT_NE(main, nullptr) << "no main window";
        EXPECT_EQ(textOf(main), e.title);
        HWND score = findControl(main, 32);
        ASSERT_NE(score, nullptr) << "no score label";
        EXPECT_EQ(textOf(score), " 0 / " + std::to_string(e.questions));
        // "Cacher" only in a picture quiz; play buttons only with sounds and films.
        EXPECT_EQ(findControl(main, 33) != nullptr, e.kind == 1);
        EXPECT_EQ(findControl(main, 6001) != nullptr, e.kind >= 2);
        // One answer field per answer: 4001 ... 4000 + questions x answers.
        int fields = e.questions * e.answers;
        EXPECT_NE(findControl(main, 4000 + fields), nullptr) << "answer field " << fields;
        EXPECT_EQ(findControl(main, 4001 + fields), nullptr) << "answer field " << fields + 1;
        // Every picture box of a picture quiz holds its picture (JPEG, GIF and PNG alike).
        for (int q = 1; e.kind == 1 && q <= e.questions; ++q) {
            HWND box = findControl(main, 9900 + q);
            ASSERT_NE(box, nullptr) << "picture box " << q;
            EXPECT_NE(SendMessageA(box, STM_GETIMAGE, IMAGE_BITMAP, 0), 0) << "no picture in box " << q;
        }
        std::vector<MessageBoxWatcher::Seen> boxes = quiz.boxes();
        EXPECT_TRUE(boxes.empty()) << boxes[0].title << ": " << boxes[0].text;
    }
}

// A found question of the flags quiz shows its answer picture in place of its
// picture: PNG (question 1), scrambled JPEG (2) and scrambled GIF (3) alike.
TEST_F(VexalPack, AnswerPicturesAreRevealed) {
    RunningQuiz quiz(kExamples[1]);
    ASSERT_NE(quiz.main(), nullptr);
    const char* answers[] = {"France", "italie", "ALLEMAGNE"};
    for (int q = 1; q <= 3; ++q) {
        HWND box = findControl(quiz.main(), 9900 + q);
        ASSERT_NE(box, nullptr);
        LRESULT before = SendMessageA(box, STM_GETIMAGE, IMAGE_BITMAP, 0);
        quiz.answer(q, answers[q - 1]);
        EXPECT_EQ(textOf(findControl(quiz.main(), 5000 + q)), "BRAVO") << "question " << q;
        EXPECT_NE(SendMessageA(box, STM_GETIMAGE, IMAGE_BITMAP, 0), before) << "question " << q << " kept its picture";
        EXPECT_TRUE(IsWindowVisible(findControl(quiz.main(), 8000 + q))) << "explanation " << q;
    }
    EXPECT_EQ(textOf(findControl(quiz.main(), 32)), " 3 / 6");
    EXPECT_TRUE(quiz.boxes().empty());
}

// Photograph-like pixels: gradients and grain, 3 bytes each (blue, green, red).
std::string photoPixels(int w, int h) {
    std::string bgr(static_cast<size_t>(w) * h * 3, '\0');
    uint32_t seed = 7;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            int grain = static_cast<int>(seed >> 28);
            char* p = &bgr[(static_cast<size_t>(y) * w + x) * 3];
            p[0] = static_cast<char>((x * 200 / w + grain) & 0xFF);
            p[1] = static_cast<char>((y * 200 / h + grain) & 0xFF);
            p[2] = static_cast<char>(((x + y) * 100 / (w + h) + 80 + grain) & 0xFF);
        }
    return bgr;
}

std::string little(uint32_t v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return out;
}

// A 24-bit BMP file, rows bottom-up and padded to 4 bytes.
std::string bmpFile(int w, int h) {
    const std::string bgr = photoPixels(w, h);
    const int stride = (w * 3 + 3) / 4 * 4;
    std::string rows;
    for (int y = h - 1; y >= 0; --y) rows += bgr.substr(static_cast<size_t>(y) * w * 3, w * 3) + std::string(stride - w * 3, '\0');
    return "BM" + little(54 + static_cast<uint32_t>(rows.size()), 4) + little(0, 4) + little(54, 4) + little(40, 4) +
           little(w, 4) + little(h, 4) + little(1, 2) + little(24, 2) + little(0, 4) +
           little(static_cast<uint32_t>(rows.size()), 4) + little(2835, 4) + little(2835, 4) + little(0, 4) +
           little(0, 4) + rows;
}

// An uncompressed RGB TIFF file (little-endian, one strip).
std::string tiffFile(int w, int h) {
    std::string rgb = photoPixels(w, h);
    for (size_t i = 0; i < rgb.size(); i += 3) std::swap(rgb[i], rgb[i + 2]);
    const uint32_t ifd = 8 + static_cast<uint32_t>(rgb.size()), bits = ifd + 2 + 9 * 12 + 4;
    auto entry = [](int tag, int type, uint32_t count, uint32_t value) {
        return little(tag, 2) + little(type, 2) + little(count, 4) + little(value, 4);
    };
    return "II*" + std::string(1, '\0') + little(ifd, 4) + rgb + little(9, 2) + entry(256, 4, 1, w) +
           entry(257, 4, 1, h) + entry(258, 3, 3, bits) + entry(259, 3, 1, 1) + entry(262, 3, 1, 2) +
           entry(273, 4, 1, 8) + entry(277, 3, 1, 3) + entry(278, 4, 1, h) +
           entry(279, 4, 1, static_cast<uint32_t>(rgb.size())) + little(0, 4) + little(8, 2) + little(8, 2) +
           little(8, 2);
}

// The size of the picture a JPEG or GIF resource holds, as the player decodes it.
SIZE decodedSize(const std::vector<uint8_t>& bytes) {
    SIZE size = {0, 0};
    HBITMAP bitmap = loadPicture(bytes.data(), bytes.size());
    BITMAP info;
    if (bitmap && GetObjectA(bitmap, sizeof info, &info)) size = {info.bmWidth, info.bmHeight};
    if (bitmap) DeleteObject(bitmap);
    return size;
}

// Phone-sized pictures are scaled down to the size the player shows them at, so
// it shows them 1:1; BMP and TIFF are converted; small pictures are kept byte
// for byte; --keep-pictures keeps the originals; extract then build gives the
// same quiz again.
TEST_F(VexalPack, LargePicturesArePreparedToTheSizeThePlayerShows) {
    const std::string dir = scratchDir();
    writeFile(dir + "photo.bmp", bmpFile(1600, 1200));
    writeFile(dir + "photo.tif", tiffFile(600, 800));
    const std::string france = readFile(examplePath("drapeaux/images/france.jpg"));
    writeFile(dir + "france.jpg", france);
    writeFile(dir + "photos.quiz",
              "titre: Photos\ntype: image\nr\xC3\xA9v\xC3\xA9lation: image\n\n"
              "image: photo.bmp\nimage r\xC3\xA9ponse: photo.tif\nr\xC3\xA9ponse: un\n\n"
              "image: france.jpg\nr\xC3\xA9ponse: deux\n");
    const Example photos = {"photos", "", "Photos", 2, 1, 1};
    PackRun r = runPack("build " + inQuotes(dir + "photos.quiz") + " -o " + inQuotes(builtExample(photos)));
    ASSERT_EQ(r.exitCode, 0u) << r.err;
    const char* said[] = {
        "question 1, picture photo.bmp: 1600x1200 BMP, 5.8 MB -> 260x195 JPEG, ",
        "question 1, answer picture photo.tif: 600x800 TIFF, 1.4 MB -> 195x260 JPEG, ",
        "question 2, picture france.jpg: kept: ",
    };
    for (const char* s : said) EXPECT_NE(r.out.find(s), std::string::npos) << "want \"" << s << "\", have\n" << r.out;
    EXPECT_NE(r.err.find("photos.quiz:6: image r\xC3\xA9ponse: the player shows this answer picture at 195x260 in the "
                         "260x195 box of its question picture, which cuts off 65 pixels of its height"),
              std::string::npos)
        << r.err;

    std::vector<QuizResource> got = resourcesOf(builtExample(photos));
    const QuizResource* picture = find(got, "IMG", 401);
    const QuizResource* answer = find(got, "IMG", 10401);
    const QuizResource* kept = find(got, "IMG", 402);
    ASSERT_TRUE(picture && answer && kept);
    SIZE size = decodedSize(picture->bytes);
    EXPECT_TRUE(size.cx == 260 && size.cy == 195) << size.cx << "x" << size.cy;
    size = decodedSize(swapped(answer->bytes));
    EXPECT_TRUE(size.cx == 195 && size.cy == 260) << size.cx << "x" << size.cy;
    EXPECT_TRUE(kept->bytes == bytesOf(france));
    {
        RunningQuiz quiz(photos);
        ASSERT_NE(quiz.main(), nullptr);
        // The picture box takes its bitmap's size (the bitmap itself belongs to the player's process).
        HWND box = findControl(quiz.main(), 9901);
        ASSERT_NE(box, nullptr);
        EXPECT_NE(SendMessageA(box, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
        RECT r = {};
        GetWindowRect(box, &r);
        EXPECT_TRUE(r.right - r.left == 260 && r.bottom - r.top == 195) << r.right - r.left << "x" << r.bottom - r.top;
        EXPECT_TRUE(quiz.boxes().empty());
    }

    const std::string folder = dir + "photos_extracted";
    ASSERT_EQ(runPack("extract " + inQuotes(builtExample(photos)) + " -o " + inQuotes(folder) + " --force").exitCode, 0u);
    PackRun again = runPack("build " + inQuotes(folder + "\\photos.quiz") + " -o " + inQuotes(dir + "photos_again.exe"));
    ASSERT_EQ(again.exitCode, 0u) << again.err;
    EXPECT_NE(again.out.find("question 1, picture question01.jpg: kept: 260x195 JPEG"), std::string::npos) << again.out;
    std::vector<QuizResource> rebuilt = resourcesOf(dir + "photos_again.exe");
    ASSERT_EQ(rebuilt.size(), got.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(rebuilt[i].bytes == got[i].bytes) << got[i].number;

    PackRun original = runPack("build " + inQuotes(dir + "photos.quiz") + " -o " + inQuotes(dir + "photos_kept.exe") +
                               " --keep-pictures");
    ASSERT_EQ(original.exitCode, 0u) << original.err;
    EXPECT_NE(original.out.find("picture photo.bmp: 1600x1200 BMP, 5.8 MB -> 1600x1200 JPEG"), std::string::npos)
        << original.out;
    EXPECT_NE(original.out.find("picture france.jpg: kept: "), std::string::npos) << original.out;
}

// The fenced examples of docs/quiz-source.md, in order.
std::vector<std::string> documentationExamples() {
    std::string doc = readFile(std::string(VEXAL_SOURCE_DIR) + "\\docs\\quiz-source.md");
    std::vector<std::string> blocks;
    for (size_t at = doc.find("\n```\n"); at != std::string::npos; at = doc.find("\n```\n", at)) {
        size_t end = doc.find("\n```\n", at + 5);
        if (end == std::string::npos) break;
        blocks.push_back(doc.substr(at + 5, end - at - 4));
        at = end + 5;
    }
    // And the README's, indented in its list: from "titre:" to the first line
    // neither blank nor indented as deep.
    std::string readme = readFile(std::string(VEXAL_SOURCE_DIR) + "\\README.md");
    const std::string indent = "       ";
    std::string block;
    for (size_t at = readme.find("\n" + indent + "titre:"); at != std::string::npos && at + 1 < readme.size();) {
        size_t end = readme.find('\n', at + 1);
        std::string line = readme.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.compare(0, indent.size(), indent) == 0) block += line.substr(indent.size()) + "\n";
        else if (line.empty()) block += "\n";
        else break;
        at = end;
    }
    blocks.push_back(block);
    return blocks;
}

// The pane-client rectangle of a control.
RECT rectIn(HWND pane, HWND control) {
    RECT r = {};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, pane, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The docs' examples build without a warning and play: the text quiz with two
// answers per question, the picture quiz on the flags sample's pictures, and
// the README's.
// With two answers, the second verdict of the text quiz lies partly outside the
// window at its default size, as the docs say.
TEST_F(VexalPack, DocumentationExamplesBuildAndPlay) {
    std::vector<std::string> blocks = documentationExamples();
    ASSERT_EQ(blocks.size(), 3u);
    const std::string dir = scratchDir() + "docs\\";
    CreateDirectoryA(dir.c_str(), nullptr);
    CreateDirectoryA((dir + "images").c_str(), nullptr);
    for (const char* f : {"france.jpg", "france-nom.png", "italie.gif", "italie-nom.jpg"})
        writeFile(dir + "images\\" + f, readFile(examplePath((std::string("drapeaux/images/") + f).c_str())));
    const Example examples[] = {{"doc1", "", "Capitales", 3, 2, 0},
                                {"doc2", "", "Drapeaux", 2, 2, 1},
                                {"readme", "", "Capitales d'Europe", 1, 1, 0}};
    for (int i = 0; i < 3; ++i) {
        const Example& e = examples[i];
        SCOPED_TRACE(e.name);
        writeFile(dir + e.name + ".quiz", blocks[i]);
        PackRun r = runPack("build " + inQuotes(dir + e.name + ".quiz") + " -o " + inQuotes(builtExample(e)));
        ASSERT_EQ(r.exitCode, 0u) << r.err;
        EXPECT_EQ(r.err.find("warning:"), std::string::npos) << r.err;
        RunningQuiz quiz(e);
        ASSERT_NE(quiz.main(), nullptr);
        EXPECT_EQ(textOf(quiz.main()), e.title);
        if (e.answers == 2) quiz.answer(1, "France");
        quiz.answer(e.answers, "Paris");
        for (int a = 1; a <= e.answers; ++a) EXPECT_EQ(textOf(findControl(quiz.main(), 5000 + a)), "BRAVO") << a;
        EXPECT_EQ(textOf(findControl(quiz.main(), 32)), " 1 / " + std::to_string(e.questions));
        if (e.answers == 1) {
            // An edit control of another process gives its text only to WM_GETTEXT.
            char code[64] = "";
            SendMessageA(findControl(quiz.main(), 30), WM_GETTEXT, sizeof code, reinterpret_cast<LPARAM>(code));
            EXPECT_STREQ(code, "BRAVO") << "the code";
        } else if (e.kind == 0) {
            HWND verdict = findControl(quiz.main(), 5002);
            HWND pane = GetParent(verdict);
            RECT client = {};
            GetClientRect(pane, &client);
            RECT r = rectIn(pane, verdict);
            EXPECT_GT(r.right, client.right) << "the second verdict ends at x " << r.right << " in a pane "
                                             << client.right << " wide";
        } else {
            EXPECT_TRUE(IsWindowVisible(findControl(quiz.main(), 8001))) << "explanation 1";
            EXPECT_EQ(textOf(findControl(quiz.main(), 8001)), "Bleu, blanc, rouge depuis 1794.");
        }
        EXPECT_TRUE(quiz.boxes().empty());
    }
}

// Text errors and file problems come out of one check, and a misspelt field
// gives its nearest name and nothing that follows from it.
TEST(VexalPackImport, ATableBecomesASourceRowByRow) {
    std::string dir = scratchDir() + "import\\";
    CreateDirectoryA(dir.c_str(), nullptr);
    CreateDirectoryA((dir + "table\\").c_str(), nullptr);
    writeFile(dir + "table\\vache.jpg", readFile(examplePath("drapeaux/images/france.jpg")));
    writeFile(dir + "table\\animaux.csv", "\xEF\xBB\xBFimage;r\xC3\xA9ponse\r\nvache.jpg;la vache\r\nabsent.jpg;rien\r\n");
    const std::string quiz = dir + "animaux.quiz";
    DeleteFileA(quiz.c_str());
    PackRun run = runPack("import " + inQuotes(dir + "table\\animaux.csv") + " --kind images -o " + inQuotes(quiz));
    EXPECT_EQ(run.exitCode, 0u) << run.err;
    EXPECT_NE(run.out.find("1 question, picture quiz"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("animaux.csv: row 3: image: no file \"absent.jpg\""), std::string::npos) << run.err;
    const std::string source = readFile(quiz);
    EXPECT_NE(source.find("type: image\r\n"), std::string::npos) << source;
    EXPECT_NE(source.find("image: table/vache.jpg\r\nr\xC3\xA9ponse: la vache\r\n"), std::string::npos) << source;
    PackRun check = runPack("check " + inQuotes(quiz));
    EXPECT_EQ(check.exitCode, 0u) << check.err;

    // What would be lost or cannot be read is refused, nothing written.
    writeFile(dir + "table\\binary.csv", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    writeFile(dir + "table\\empty.csv", "question;r\xC3\xA9ponse\r\n;\r\n");
    struct Case {
        std::string args;
        DWORD exit;
        const char* said;
    } cases[] = {
        {"import " + inQuotes(dir + "table\\animaux.csv") + " -o " + inQuotes(quiz), 1, "exists; nothing was written"},
        {"import " + inQuotes(dir + "table\\binary.csv") + " -o " + inQuotes(dir + "b.quiz"), 1, "is not a table"},
        {"import " + inQuotes(dir + "table\\empty.csv") + " -o " + inQuotes(dir + "e.quiz"), 1, "nothing was written"},
        {"import " + inQuotes(dir + "table\\animaux.csv") + " --kind tableau -o " + inQuotes(dir + "k.quiz"), 2,
         "unknown kind \"tableau\""},
        {"import " + inQuotes(dir + "absent.csv"), 1, "absent.csv"},
    };
    for (const Case& c : cases) {
        PackRun r = runPack(c.args);
        EXPECT_EQ(r.exitCode, c.exit) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << c.args << "\n" << r.err;
    }
    EXPECT_EQ(readFile(quiz), source);
    for (const char* made : {"b.quiz", "e.quiz", "k.quiz", "absent.quiz"}) EXPECT_FALSE(exists(dir + made)) << made;
}

TEST(VexalPackErrors, OneCheckShowsEveryProblem) {
    std::string dir = scratchDir() + "every\\";
    CreateDirectoryA(dir.c_str(), nullptr);
    writeFile(dir + "words.jpg", "just some words");
    writeFile(dir + "every.quiz", "titre: t\ntype: image\n\nimage: gone.jpg\nr\xC3\xA9ponce: a\n\n"
                                  "image: words.jpg\nr\xC3\xA9ponse: \xCE\xA9\xCE\xB1\n");
    PackRun check = runPack("check " + inQuotes(dir + "every.quiz"));
    EXPECT_EQ(check.exitCode, 1u);
    const std::string source = dir + "every.quiz";
    const std::string want[] = {
        "error: " + source + ":5: r\xC3\xA9ponce: unknown field; did you mean \"r\xC3\xA9ponse\"?",
        "error: " + source + ":8: r\xC3\xA9ponse: the characters '\xCE\xA9' (U+03A9) and '\xCE\xB1' (U+03B1) cannot be written",
        "error: " + source + ":4: image: cannot open",
        "error: " + source + ":7: image: \"words.jpg\" is a text file, not a picture",
    };
    size_t lines = 0;
    for (char c : check.err) lines += c == '\n';
    EXPECT_EQ(lines, 4u) << check.err;
    for (const std::string& w : want) EXPECT_NE(check.err.find(w), std::string::npos) << "want " << w << "\nhave\n" << check.err;
}

TEST(VexalPackErrors, BadSourcesGiveTheirMessageAndNoFile) {
    std::string dir = scratchDir() + "bad\\";
    CreateDirectoryA(dir.c_str(), nullptr);
    writeFile(dir + "words.png", "just some words, no picture");
    writeFile(dir + "words.wav", "RIFF....WAVX no sound either");
    writeFile(dir + "real.wav", readFile(examplePath("mots/sons/mot1.wav")));
    writeFile(dir + "real.png", readFile(examplePath("drapeaux/images/suede.png")));
    // The same picture with a chunk after its header that readers must know and the player does not.
    std::string unknownChunk = readFile(examplePath("drapeaux/images/suede.png"));
    ASSERT_GT(unknownChunk.size(), 33u);
    unknownChunk.insert(33, std::string("\0\0\0\0CgBI\0\0\0\0", 12));
    writeFile(dir + "cgbi.png", unknownChunk);
    // A frame header claiming 60000 x 60000 in 17 bytes.
    writeFile(dir + "bomb.jpg", std::string("\xFF\xD8\xFF\xC0\x00\x0B\x08\xEA\x60\xEA\x60\x01\x01\x11\x00\xFF\xD9", 17));
    const std::string head = "titre: t\n";
    struct Case {
        const char* what;
        std::string source;
        const char* message;  // after the source's path
    };
    const Case cases[] = {
        {"missing file", head + "type: image\n\nimage: nowhere.jpg\nr\xC3\xA9ponse: r\n", ":4: image: cannot open"},
        {"picture that is none", head + "type: image\n\nimage: words.png\nr\xC3\xA9ponse: r\n",
         ":4: image: \"words.png\" is a text file, not a picture"},
        {"answer picture that is none", head + "type: image\n\nimage: real.png\nimage r\xC3\xA9ponse: words.png\nr\xC3\xA9ponse: r\n",
         ":5: image r\xC3\xA9ponse: \"words.png\" is a text file, not a picture"},
        {"a sound as a picture", head + "type: image\n\nimage: real.wav\nr\xC3\xA9ponse: r\n",
         ":4: image: \"real.wav\" is a WAV sound, not a picture"},
        {"PNG the player cannot show", head + "type: image\n\nimage: cgbi.png\nr\xC3\xA9ponse: r\n",
         ":4: image: \"cgbi.png\" is a PNG picture the player cannot show: it holds the chunk \"CgBI\""},
        {"answer too long for a picture quiz's field", head + "type: image\n\nimage: real.png\nr\xC3\xA9ponse: " + std::string(41, 'x') + "\n",
         ":5: r\xC3\xA9ponse: is 41 characters long; the answer fields of a picture quiz take at most 40"},
        {"picture claiming 60000 x 60000", head + "type: image\n\nimage: bomb.jpg\nr\xC3\xA9ponse: r\n",
         ":4: image: \"bomb.jpg\" is a JPEG picture of 60000 x 60000 pixels, more than the 50 million pixels"},
        {"media that is none", head + "type: audio\n\nson: words.wav\nr\xC3\xA9ponse: r\n",
         ":4: son: \"words.wav\" is a text file, not an MP3, WAV, AVI, WMV or MPEG file"},
        {"picture in a text quiz", head + "\nquestion: q\nr\xC3\xA9ponse: r\nimage: real.png\n", ":5: image: a picture in a text quiz"},
        {"three answers", head + "\nquestion: q\nanswer: a\nanswer: b\nanswer: c\n", ":6: answer: a third answer"},
        {"| in a text", head + "\nquestion: a|b\nanswer: a\n", ":3: question: contains '|'"},
        {"text over 259 bytes", head + "\nquestion: " + std::string(260, 'x') + "\nanswer: a\n", ":3: question: is 260 bytes long"},
        {"not in code page 1252", head + "\nquestion: \xCE\xA9?\nanswer: a\n", ":3: question: the character '\xCE\xA9' (U+03A9) cannot be written"},
        {"explanations missing", head + "type: image\nreveal: 2\n\nimage: real.png\nanswer: a\n", ":5: explication (explanation): question 1 has no explanation"},
        {"empty title", "titre:\n\nquestion: q\nanswer: a\n", ":1: titre: the title is empty"},
        {"two answers where others have one", head + "\nquestion: a\nanswer: 1\n\nquestion: b\nanswer: 2\nanswer: 3\n",
         ":8: answer: question 2 has two answers where others have one"},
    };
    for (const Case& c : cases) {
        std::string source = dir + "bad.quiz", output = dir + "bad.exe";
        writeFile(source, c.source);
        DeleteFileA(output.c_str());
        PackRun r = runPack("build " + inQuotes(source) + " -o " + inQuotes(output));
        EXPECT_EQ(r.exitCode, 1u) << c.what;
        EXPECT_NE(r.err.find(source + c.message), std::string::npos)
            << c.what << ": want \"" << source << c.message << "\", have\n" << r.err;
        EXPECT_NE(r.err.find("nothing was built"), std::string::npos) << c.what;
        EXPECT_FALSE(exists(output)) << c.what << ": an output was written";
        PackRun check = runPack("check " + inQuotes(source));
        EXPECT_EQ(check.exitCode, 1u) << c.what;
        EXPECT_NE(check.err.find(source + c.message), std::string::npos) << c.what << ":\n" << check.err;
    }
}

// Pictures kept as they are pass the same checks: their header, then a real decode.
TEST(VexalPackErrors, KeptPicturesAreCheckedAsPreparedOnesAre) {
    std::string dir = scratchDir() + "kept\\";
    CreateDirectoryA(dir.c_str(), nullptr);
    const std::string jpeg = readFile(examplePath("drapeaux/images/france.jpg"));
    // The same JPEG with its frame header's sides set to 20000 x 20000.
    std::string claim = jpeg;
    const size_t sof = claim.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    claim.replace(sof + 5, 4, "\x4E\x20\x4E\x20");
    writeFile(dir + "claim.jpg", claim);
    // A GIF of 19 bytes: its screen and a comment, no frame.
    writeFile(dir + "empty.gif", std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00\x21\xFE\x01x\x00\x3B", 19));
    // A JPEG cut after its frame header: the header is whole, the pixels are not.
    writeFile(dir + "cut.jpg", jpeg.substr(0, sof + 40));
    struct Case {
        const char* picture;
        const char* message;
    } cases[] = {
        {"claim.jpg", "is a JPEG picture of 20000 x 20000 pixels"},
        {"empty.gif", "is a damaged GIF picture"},
        {"cut.jpg", "is a damaged JPEG picture: its pixels cannot be read"},
    };
    for (const Case& c : cases) {
        const std::string source = dir + "kept.quiz", output = dir + "kept.exe";
        writeFile(source, std::string("titre: t\ntype: image\n\nimage: ") + c.picture + "\nr\xC3\xA9ponse: r\n");
        PackRun r = runPack("build " + inQuotes(source) + " -o " + inQuotes(output) + " --keep-pictures");
        EXPECT_EQ(r.exitCode, 1u) << c.picture;
        EXPECT_NE(r.err.find(source + ":4: image: \"" + c.picture + "\" " + c.message), std::string::npos)
            << c.picture << ": have\n" << r.err;
        EXPECT_FALSE(exists(output)) << c.picture;
    }
}

// Explanations under a reveal mode that shows none: a warning, and the quiz is built without them.
TEST(VexalPackWarnings, ExplanationsTheRevealModeLeavesOutStillBuild) {
    std::string dir = scratchDir() + "warned\\";
    CreateDirectoryA(dir.c_str(), nullptr);
    std::string source = dir + "rien.quiz", output = dir + "rien.exe";
    writeFile(source, "titre: t\nr\xC3\xA9v\xC3\xA9lation: rien\n\nquestion: q\nr\xC3\xA9ponse: r\nexplication: e\n");
    DeleteFileA(output.c_str());
    PackRun r = runPack("build " + inQuotes(source) + " -o " + inQuotes(output));
    EXPECT_EQ(r.exitCode, 0u) << r.err;
    EXPECT_NE(r.err.find("warning: " + source + ":6: explication: left out of the quiz"), std::string::npos) << r.err;
    EXPECT_TRUE(exists(output));
    PackRun check = runPack("check " + inQuotes(source));
    EXPECT_EQ(check.exitCode, 0u) << check.err;
}

// A code is measured with the header's own font against its code field: a long
// one is warned of with what the player would show of it; a short one is not.
TEST(VexalPackWarnings, CodesWiderThanTheHeadersFieldAreMeasured) {
    std::string dir = scratchDir() + "codes\\";
    CreateDirectoryA(dir.c_str(), nullptr);
    std::string source = dir + "codes.quiz";
    writeFile(source, "titre: t\n\nquestion: q\nr\xC3\xA9ponse: a\ncode: AB\n\n"
                      "question: q\nr\xC3\xA9ponse: b\ncode: Tout est trouv\xC3\xA9, bravo !\n");
    PackRun check = runPack("check " + inQuotes(source));
    EXPECT_EQ(check.exitCode, 0u) << check.err;
    EXPECT_EQ(check.err.find(":5: code:"), std::string::npos) << check.err;
    const std::string want = "warning: " + source + ":9: code: the header's code field shows ";
    const size_t at = check.err.find(want);
    ASSERT_NE(at, std::string::npos) << check.err;
    int field = 0, width = 0;
    char shown[64] = "";
    ASSERT_EQ(std::sscanf(check.err.c_str() + at + want.size(),
                          "%d pixels of text and this code is %d pixels wide at its font, so the player shows only \"%63[^\"]",
                          &field, &width, shown), 3) << check.err;
    // The measure of the field itself: the header's 53 pixels less the edit control's margins.
    EXPECT_GT(field, 30);
    EXPECT_LE(field, 53);
    EXPECT_GT(width, field);
    EXPECT_EQ(std::string("Tout est trouv\xC3\xA9, bravo !").compare(0, std::strlen(shown), shown), 0) << shown;
    EXPECT_LT(std::strlen(shown), 12u) << shown;
}

TEST_F(VexalPack, RefusesOutputsThatWouldDestroyTheUsersFiles) {
    std::string dir = scratchDir() + "outputs\\";
    CreateDirectoryA(dir.c_str(), nullptr);
    std::string good = "titre: t\ntype: image\n\nimage: flag.png\nanswer: a\n";
    writeFile(dir + "flag.png", readFile(examplePath("drapeaux/images/suede.png")));
    writeFile(dir + "quiz.quiz", good);
    writeFile(dir + "quiz.txt", good);
    writeFile(dir + "notes.exe", "my notes, not a program");
    struct Case {
        const char* what;
        std::string source, output;
        const char* message;
        std::string kept;  // a file that must keep its content
    };
    const Case cases[] = {
        {"the source itself", dir + "quiz.quiz", dir + "quiz.quiz", "one of the quiz's own files", dir + "quiz.quiz"},
        {"one of its pictures", dir + "quiz.quiz", dir + "FLAG.png", "one of the quiz's own files", dir + "flag.png"},
        {"a source the player would overwrite", dir + "quiz.txt", dir + "quiz.exe", "saves its answers as", dir + "quiz.txt"},
        {"a file that is no program", dir + "quiz.quiz", dir + "notes.exe", "is not a program", dir + "notes.exe"},
        // Windows drops the dots and spaces that end a name: these are quiz.exe.
        {"the same with a dot after it", dir + "quiz.txt", dir + "quiz.exe.", "saves its answers as", dir + "quiz.txt"},
        {"the same with a space after it", dir + "quiz.txt", dir + "quiz.exe ", "saves its answers as", dir + "quiz.txt"},
        {"a read-only program", dir + "quiz.quiz", dir + "fixed.exe", "is read-only, so it is not replaced",
         dir + "fixed.exe"},
        {"a source named as a device", dir + "aux.quiz", dir + "aux.exe", "the name is that of the device aux",
         dir + "quiz.quiz"},
    };
    writeFile(dir + "fixed.exe", "MZ, a program its owner made read-only");
    SetFileAttributesA((dir + "fixed.exe").c_str(), FILE_ATTRIBUTE_READONLY);
    for (const Case& c : cases) {
        std::string before = readFile(c.kept);
        PackRun r = runPack("build " + inQuotes(c.source) + " -o " + inQuotes(c.output));
        EXPECT_EQ(r.exitCode, 1u) << c.what;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ":\n" << r.err;
        EXPECT_EQ(readFile(c.kept), before) << c.what;
    }
    SetFileAttributesA((dir + "fixed.exe").c_str(), FILE_ATTRIBUTE_NORMAL);
    // A program of 600 MB (sparse: its start only is written) is known as one by its first bytes.
    {
        HANDLE big = CreateFileA((dir + "big.exe").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(big, INVALID_HANDLE_VALUE);
        DWORD put = 0;
        WriteFile(big, "MZ", 2, &put, nullptr);
        LARGE_INTEGER end;
        end.QuadPart = 600ll << 20;
        SetFilePointerEx(big, end, nullptr, FILE_BEGIN);
        SetEndOfFile(big);
        CloseHandle(big);
        PackRun over = runPack("build " + inQuotes(dir + "quiz.quiz") + " -o " + inQuotes(dir + "big.exe"));
        EXPECT_EQ(over.exitCode, 0u) << over.err;
        WIN32_FILE_ATTRIBUTE_DATA after = {};
        GetFileAttributesExA((dir + "big.exe").c_str(), GetFileExInfoStandard, &after);
        EXPECT_TRUE(after.nFileSizeHigh == 0 && after.nFileSizeLow < (1u << 20)) << "not replaced";
    }
    // Rebuilding over an earlier quiz replaces it.
    PackRun first = runPack("build " + inQuotes(dir + "quiz.quiz") + " -o " + inQuotes(dir + "again.exe"));
    ASSERT_EQ(first.exitCode, 0u) << first.err;
    PackRun second = runPack("build " + inQuotes(dir + "quiz.quiz") + " -o " + inQuotes(dir + "again.exe"));
    EXPECT_EQ(second.exitCode, 0u) << second.err;
    // Without -o the executable lands beside the source.
    PackRun beside = runPack("build " + inQuotes(dir + "quiz.quiz"));
    EXPECT_EQ(beside.exitCode, 0u) << beside.err;
    EXPECT_TRUE(exists(dir + "quiz.exe"));
}


// The bytes of a base64 text, decoded by the system (CryptStringToBinaryA).
std::vector<uint8_t> fromBase64(const std::string& text) {
    DWORD size = 0;
    if (!CryptStringToBinaryA(text.c_str(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64, nullptr, &size,
                              nullptr, nullptr)) {
        return {};
    }
    std::vector<uint8_t> bytes(size);
    CryptStringToBinaryA(text.c_str(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64, bytes.data(), &size,
                         nullptr, nullptr);
    return bytes;
}

// The text between `key: "` and the next quote in quiz.js.
std::string quotedValue(const std::string& js, const std::string& key) {
    const size_t at = js.find(key + ": \"");
    if (at == std::string::npos) return "";
    const size_t start = at + key.size() + 3;
    return js.substr(start, js.find('"', start) - start);
}

// The one file of `folder` named `stem`.*, read whole ("" when none).
std::string fileByStem(const std::string& folder, const std::string& stem) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + stem + ".*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return "";
    FindClose(search);
    return readFile(folder + found.cFileName);
}

// The three web forms carry the executable's own packages and prepared
// pictures, byte for byte; without -o no executable is made.
TEST_F(VexalPack, WebFormsCarryTheExecutablesPackagesAndPictures) {
    for (const Example& e : kExamples) {
        const std::string base = scratchDir() + "web-" + e.name;
        const std::string folder = base + "\\", single = base + ".html", scorm = base + ".zip";
        DeleteFileA(single.c_str());
        DeleteFileA(scorm.c_str());
        const std::string besideSource = examplePath(e.source).substr(0, examplePath(e.source).size() - 5) + ".exe";
        DeleteFileA(besideSource.c_str());
        PackRun r = runPack("build " + inQuotes(examplePath(e.source)) + " --web " + inQuotes(base) + " --web-single " +
                            inQuotes(single) + " --scorm " + inQuotes(scorm));
        ASSERT_EQ(r.exitCode, 0u) << e.name << ":\n" << r.err;
        EXPECT_FALSE(exists(besideSource)) << e.name;
        for (const char* said : {"web folder", "one-file web page", "SCORM package", "to share: put the folder",
                                 "to share: import the zip"}) {
            EXPECT_NE(r.out.find(said), std::string::npos) << said << " in\n" << r.out;
        }

        const std::vector<QuizResource> resources = resourcesOf(builtExample(e));
        const std::string quiz = readFile(folder + "quiz.js");
        EXPECT_EQ(fromBase64(quotedValue(quiz, "quizPackage")), find(resources, "PATCH", 104)->bytes) << e.name;
        EXPECT_EQ(fromBase64(quotedValue(quiz, "codesPackage")), find(resources, "PATCH", 105)->bytes) << e.name;
        int media = 0;
        for (const QuizResource& res : resources) {
            if (res.number < 400 || res.typeName == "PATCH") continue;
            const bool answer = res.number > 10400;
            const std::string stem = (answer ? "a" : "q") + std::to_string(res.number - (answer ? 10400 : 400));
            EXPECT_EQ(bytesOf(fileByStem(folder + "media\\", stem)), res.bytes) << e.name << " " << stem;
            ++media;
        }
        EXPECT_EQ(media, e.kind == 0 ? 0 : e.kind == 1 ? 2 * e.questions : e.questions) << e.name;
        for (const char* page : {"index.html", "engine.js", "vexal.js", "vexal.css", "sw.js"}) {
            EXPECT_TRUE(exists(folder + page)) << page;
        }

        const std::string html = readFile(single);
        EXPECT_EQ(html.rfind("<!DOCTYPE html", 0), 0u);
        EXPECT_EQ(html.find("src=\"engine.js\""), std::string::npos);
        EXPECT_NE(html.find("codesPackage: \"" + quotedValue(quiz, "codesPackage") + "\""), std::string::npos);
        const std::string zip = readFile(scorm);
        EXPECT_EQ(zip.rfind("PK\x03\x04", 0), 0u);
        EXPECT_NE(zip.find("imsmanifest.xml"), std::string::npos);
        // Made again over itself: the earlier forms are replaced.
        PackRun again = runPack("build " + inQuotes(examplePath(e.source)) + " --web " + inQuotes(base) +
                                " --web-single " + inQuotes(single) + " --scorm " + inQuotes(scorm));
        EXPECT_EQ(again.exitCode, 0u) << again.err;
    }
}

TEST_F(VexalPack, WebFormsRefuseOutputsThatWouldDestroyTheUsersFiles) {
    const std::string dir = scratchDir() + "web-outputs\\";
    CreateDirectoryA(dir.c_str(), nullptr);
    CreateDirectoryA((dir + "photos").c_str(), nullptr);
    writeFile(dir + "photos\\holiday.txt", "mine");
    writeFile(dir + "flag.png", readFile(examplePath("drapeaux/images/suede.png")));
    writeFile(dir + "quiz.quiz", "titre: t\ntype: image\n\nimage: flag.png\nanswer: a\n");
    writeFile(dir + "letter.html", "Dear all");
    writeFile(dir + "notes.zip", "not a zip");
    const std::string source = inQuotes(dir + "quiz.quiz");
    struct Case {
        std::string args, message, kept;
    };
    const Case cases[] = {
        {"--web " + inQuotes(dir + "photos"), "holds other files", dir + "photos\\holiday.txt"},
        {"--web " + inQuotes(dir + "letter.html"), "is a file, not a folder", dir + "letter.html"},
        {"--web-single " + inQuotes(dir + "letter.html"), "is not a web page", dir + "letter.html"},
        {"--scorm " + inQuotes(dir + "notes.zip"), "is not a zip", dir + "notes.zip"},
        {"--scorm " + inQuotes(dir + "FLAG.png"), "one of the quiz's own files", dir + "flag.png"},
        {"--web-single " + inQuotes(dir + "quiz.quiz"), "one of the quiz's own files", dir + "quiz.quiz"},
    };
    for (const Case& c : cases) {
        const std::string before = readFile(c.kept);
        PackRun r = runPack("build " + source + " " + c.args);
        EXPECT_EQ(r.exitCode, 1u) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ":\n" << r.err;
        EXPECT_EQ(readFile(c.kept), before) << c.args;
    }
    EXPECT_FALSE(exists(dir + "photos\\index.html"));
    for (const char* args : {"check --web x", "build --web", "build --scorm a.zip --scorm b.zip"}) {
        PackRun r = runPack(std::string(args) + (std::string(args).rfind("check", 0) == 0 ? " " + source : ""));
        EXPECT_EQ(r.exitCode, 2u) << args << ":\n" << r.err;
    }
}

// Explorer's Properties and the task manager name the quiz, not the player: its
// title, its author, the source it was built from; one version resource, the
// player's replaced.
TEST_F(VexalPack, TheQuizNamesItselfInItsVersionResource) {
    std::string dir = scratchDir() + "version\\";
    CreateDirectoryA(dir.c_str(), nullptr);
    const std::string source = dir + "capitales.quiz", output = dir + "quiz.exe";
    writeFile(source, "titre: Capitales d'Europe \xE2\x80\x94 \xC3\xA9t\xC3\xA9\nauteur: Mme Durand\n\n"
                      "question: France\nr\xC3\xA9ponse: Paris\n");
    PackRun r = runPack("build " + inQuotes(source) + " -o " + inQuotes(output));
    ASSERT_EQ(r.exitCode, 0u) << r.err;
    const std::wstring exe = widen(output);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<uint8_t> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, info.data()));
    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &value, &length));
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(static_cast<WORD*>(value)[0], 0x040C);
    EXPECT_EQ(static_cast<WORD*>(value)[1], 1200);
    const struct {
        const wchar_t* key;
        std::wstring want;
    } strings[] = {
        {L"FileDescription", L"Capitales d'Europe \u2014 \u00e9t\u00e9"},
        {L"ProductName", L"Capitales d'Europe \u2014 \u00e9t\u00e9"},
        {L"OriginalFilename", L"capitales.quiz"},
        {L"CompanyName", L"Mme Durand"},
    };
    for (const auto& s : strings) {
        const std::wstring query = std::wstring(L"\\StringFileInfo\\040C04B0\\") + s.key;
        ASSERT_TRUE(VerQueryValueW(info.data(), query.c_str(), &value, &length)) << static_cast<int>(&s - strings);
        EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(value)), s.want) << static_cast<int>(&s - strings);
    }
    VS_FIXEDFILEINFO* fixed = nullptr;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    // One version resource: the player's was replaced, not joined by a second.
    HMODULE module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    int languages = 0;
    EnumResourceLanguagesW(module, MAKEINTRESOURCEW(16), MAKEINTRESOURCEW(1),
                           [](HMODULE, LPCWSTR, LPCWSTR, WORD, LONG_PTR count) -> BOOL {
                               ++*reinterpret_cast<int*>(count);
                               return TRUE;
                           },
                           reinterpret_cast<LONG_PTR>(&languages));
    FreeLibrary(module);
    EXPECT_EQ(languages, 1);
}

// vexal-pack.exe as released: no symbol table, the program's icon, and a
// manifest that runs it as the user who starts it.
TEST(VexalPackProgram, IsStrippedAndCarriesItsIconAndManifest) {
    const std::string exe = VEXAL_PACK_EXE;
    const std::string bytes = readFile(exe);
    ASSERT_GT(bytes.size(), 0x40u);
    uint32_t header = 0;
    std::memcpy(&header, bytes.data() + 0x3C, 4);
    ASSERT_LT(header + 4 + sizeof(IMAGE_FILE_HEADER), bytes.size());
    IMAGE_FILE_HEADER file;
    std::memcpy(&file, bytes.data() + header + 4, sizeof file);
    EXPECT_EQ(file.PointerToSymbolTable, 0u);
    EXPECT_EQ(file.NumberOfSymbols, 0u);
    HMODULE module = LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    EXPECT_NE(FindResourceA(module, "A", MAKEINTRESOURCEA(14) /* RT_GROUP_ICON */), nullptr);
    HRSRC manifest = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24) /* RT_MANIFEST */);
    ASSERT_NE(manifest, nullptr);
    const char* text = static_cast<const char*>(LockResource(LoadResource(module, manifest)));
    const std::string said(text, SizeofResource(module, manifest));
    EXPECT_NE(said.find("requestedExecutionLevel level=\"asInvoker\""), std::string::npos) << said;
    FreeLibrary(module);
}

TEST_F(VexalPack, EveryExecutableItMakesHasSoundHeadersAndItsChecksum) {
    for (const Example& e : kExamples) {
        EXPECT_EQ(executableProblems(builtExample(e)), "") << e.name;
    }
}

// The environment of this process with TEMP and TMP replaced.
std::wstring environmentWithTemp(const std::wstring& temp) {
    std::wstring block;
    wchar_t* all = GetEnvironmentStringsW();
    for (const wchar_t* v = all; *v; v += wcslen(v) + 1) {
        if (_wcsnicmp(v, L"TEMP=", 5) != 0 && _wcsnicmp(v, L"TMP=", 4) != 0) block.append(v).push_back(L'\0');
    }
    FreeEnvironmentStringsW(all);
    block += L"TEMP=" + temp + L'\0' + L"TMP=" + temp + L'\0';
    return block;
}

bool existsW(const std::string& utf8) { return GetFileAttributesW(widen(utf8).c_str()) != INVALID_FILE_ATTRIBUTES; }

// Names in UTF-8 within the folders; file contents go through the wide-character calls.
void writeFileW(const std::string& utf8, const std::string& bytes) {
    HANDLE f = CreateFileW(widen(utf8).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE) << utf8;
    DWORD put;
    WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
    CloseHandle(f);
}

std::string readFileW(const std::string& utf8) {
    HANDLE f = CreateFileW(widen(utf8).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return "<missing>";
    std::string text;
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got > 0) text.append(buf, got);
    CloseHandle(f);
    return text;
}

int filesIn(const std::string& folder) {
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW(widen(folder + "*").c_str(), &found);
    int count = 0;
    if (h == INVALID_HANDLE_VALUE) return 0;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++count;
    } while (FindNextFileW(h, &found));
    FindClose(h);
    return count;
}

// An account named Hélène keeps its temporary files under her name; sources
// sit in folders whose names hold é and Ω (no ANSI code page has both).
TEST(VexalPackNames, TemporaryAndSourceFoldersBeyondTheAnsiCodePage) {
    const std::string temp = scratchDir() + "Temp-H\xC3\xA9l\xC3\xA8ne \xCE\xA9\\";
    const std::string folder = scratchDir() + "Quiz \xC3\xA9t\xC3\xA9 \xCE\xA9\\";
    for (const std::string& f : {temp, folder, folder + "images \xCE\xA9\\"}) CreateDirectoryW(widen(f).c_str(), nullptr);
    writeFileW(folder + "images \xCE\xA9\\drapeau \xC3\xA9.png", readFile(examplePath("drapeaux/images/suede.png")));
    const std::string source = folder + "su\xC3\xA8" "de.quiz";
    writeFileW(source, "titre: t\ntype: image\n\nimage: images \xCE\xA9/drapeau \xC3\xA9.png\nr\xC3\xA9ponse: Su\xC3\xA8" "de\n");
    const std::string output = folder + "su\xC3\xA8" "de.exe";
    DeleteFileW(widen(output).c_str());
    PackStart start;
    start.environment = environmentWithTemp(widen(temp));

    PackRun built = runPack("build " + inQuotes(source), start);
    ASSERT_EQ(built.exitCode, 0u) << built.err;
    EXPECT_EQ(built.out.find(output + ": 1 question, picture quiz"), 0u) << built.out;
    ASSERT_TRUE(existsW(output));
    EXPECT_EQ(executableProblems(output), "");
    EXPECT_EQ(filesIn(temp), 0) << "temporary files left behind";
    std::vector<QuizResource> resources;
    std::string error;
    ASSERT_TRUE(readQuizExecutable(output.c_str(), &resources, &error)) << error;
    const QuizResource* picture = find(resources, "", 401);
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->bytes == bytesOf(readFile(examplePath("drapeaux/images/suede.png"))));

    PackRun checked = runPack("check " + inQuotes(source), start);
    EXPECT_EQ(checked.exitCode, 0u) << checked.err;
    EXPECT_EQ(checked.out.find(source + ": fine"), 0u) << checked.out;

    const std::string extracted = folder + "extrait \xCE\xA9";
    PackRun x = runPack("extract " + inQuotes(output) + " -o " + inQuotes(extracted) + " --force", start);
    EXPECT_EQ(x.exitCode, 0u) << x.err;
    EXPECT_TRUE(existsW(extracted + "\\su\xC3\xA8" "de.quiz")) << x.out;

    // The player names its answers file after its own file in UTF-16: a quiz
    // named with "\xCE\xA9" is built, and keeps its players' answers beside it.
    const std::string omega = folder + "su\xC3\xA8" "de \xCE\xA9.exe";
    const std::string omegaAnswers = folder + "su\xC3\xA8" "de \xCE\xA9.txt";
    DeleteFileW(widen(omega).c_str());
    DeleteFileW(widen(omegaAnswers).c_str());
    PackRun named = runPack("build " + inQuotes(source) + " -o " + inQuotes(omega), start);
    ASSERT_EQ(named.exitCode, 0u) << named.err;
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::wstring command = L"\"" + widen(omega) + L"\"";
    ASSERT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, widen(folder).c_str(), &si,
                               &pi));
    WaitForInputIdle(pi.hProcess, 20000);
    HWND main = nullptr, field = nullptr;
    for (int i = 0; i < 400 && !field; ++i) {
        main = findMainWindow(pi.dwProcessId);
        field = main ? findControl(main, 4001) : nullptr;
        if (!field) Sleep(50);
    }
    EXPECT_NE(field, nullptr) << "the player named with \xCE\xA9 shows no answer field";
    if (field) SendMessageA(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Suede"));
    if (main) PostMessageA(main, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(pi.hProcess, 20000) != WAIT_OBJECT_0) {
        ADD_FAILURE() << "the player did not close";
        TerminateProcess(pi.hProcess, 1);
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT_EQ(readFileW(omegaAnswers), "Suede\r\n");
    DeleteFileW(widen(omegaAnswers).c_str());
}

// A source dropped on vexal-pack.exe in Explorer: no verb, one argument, and a
// console made for the program alone (or none). It builds NAME.exe beside the
// source and says so, or says what is wrong, in a message box.
TEST(VexalPackDropped, BuildsBesideTheSourceAndAnswersInAMessageBox) {
    std::string dir = scratchDir() + "dropped here\\";  // a space: the source is handed on quoted
    CreateDirectoryA(dir.c_str(), nullptr);
    writeFile(dir + "good.quiz", "titre: t\n\nquestion: q\nr\xC3\xA9ponse: r\n");
    writeFile(dir + "bad.quiz", "titre: t\n\nquestion: q\n");
    struct Case {
        const char* what;
        DWORD flags;
    };
    const Case starts[] = {{"a console of its own", CREATE_NEW_CONSOLE}, {"no console", DETACHED_PROCESS}};
    const std::string temp = dir + "temp\\";
    CreateDirectoryA(temp.c_str(), nullptr);
    for (const Case& c : starts) {
        SCOPED_TRACE(c.what);
        DeleteFileA((dir + "good.exe").c_str());
        DeleteFileA((dir + "bad.exe").c_str());
        std::unique_ptr<MessageBoxWatcher> boxes;
        PackStart start;
        start.flags = c.flags;
        start.boxes = &boxes;
        start.environment = environmentWithTemp(widen(temp));
        PackRun good = runPack(inQuotes(dir + "good.quiz"), start);
        EXPECT_EQ(good.exitCode, 0u);
        EXPECT_TRUE(exists(dir + "good.exe"));
        EXPECT_EQ(executableProblems(dir + "good.exe"), "");
        ASSERT_TRUE(boxes);
        std::vector<MessageBoxWatcher::Seen> seen = boxes->seen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].title, "vexal-pack");
        EXPECT_NE(seen[0].text.find(dir + "good.exe: 1 question, text quiz"), std::string::npos) << seen[0].text;

        PackRun bad = runPack(inQuotes(dir + "bad.quiz"), start);
        EXPECT_EQ(bad.exitCode, 1u);
        EXPECT_FALSE(exists(dir + "bad.exe"));
        seen = boxes->seen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_NE(seen[0].text.find(dir + "bad.quiz:3"), std::string::npos) << seen[0].text;
        EXPECT_NE(seen[0].text.find("nothing was built"), std::string::npos) << seen[0].text;

        // Started by a double click, with nothing dropped: how to use it.
        runPack("", start);
        seen = boxes->seen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_NE(seen[0].text.find("Drop a quiz source"), std::string::npos) << seen[0].text;
        EXPECT_EQ(filesIn(temp), 0) << "temporary files left behind";
    }
    // From a console it is a command line program as before: no box, and a lone source is no command.
    std::unique_ptr<MessageBoxWatcher> boxes;
    PackStart shared;
    shared.boxes = &boxes;
    PackRun fromConsole = runPack(inQuotes(dir + "good.quiz"), shared);
    EXPECT_EQ(fromConsole.exitCode, 2u);
    EXPECT_NE(fromConsole.err.find("unknown command"), std::string::npos) << fromConsole.err;
    EXPECT_TRUE(boxes->seen().empty());
}

}  // namespace
