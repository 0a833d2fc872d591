// Vexal Studio's window driven through its controls: samples opened, edited and saved byte for byte; builds equal to vexal-pack's; a quiz made from nothing and answered in the player; damaged, missing and read-only files; layout; undo and redo; questions imported from tables, pasted cells and folders of pictures, and exported.
#include <gtest/gtest.h>

#include <cstdio>
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "images/image_loader_win.h"
#include "quiz_document.h"
#include "quizdata/quiz_executable_win.h"
#include "studio_window_win.h"
#include "tests/made_up_text.h"
#include "web_output_win.h"
#include "support/answer_pane_fixture.h"
#include "support/test_pictures.h"
#include "support/player_process.h"
#include "support/win_test_support.h"

namespace {

// Milliseconds. It is the default for waitUntil and the wait for vexal-pack and the player; tests
// that expect a quicker result pass their own shorter time.
constexpr DWORD kPatience = 60000;

std::string readBytes(const std::string& path) {
    std::string text;
    HANDLE f = CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return "<missing>";
    char buf[65536];
    DWORD got;
    while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got > 0) text.append(buf, got);
    CloseHandle(f);
    return text;
}

void writeBytes(const std::string& path, const std::string& bytes) {
    HANDLE f = CreateFileW(widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD put = 0;
    WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
    CloseHandle(f);
}

void copyTree(const std::string& from, const std::string& to) {
    CreateDirectoryW(widen(to).c_str(), nullptr);
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(widen(from + "\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        std::string name = narrow(found.cFileName);
        if (name == "." || name == "..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) copyTree(from + "\\" + name, to + "\\" + name);
        else CopyFileW(widen(from + "\\" + name).c_str(), widen(to + "\\" + name).c_str(), FALSE);
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

void removeTree(const std::string& dir) {
    std::wstring from = widen(dir) + L'\0';
    SHFILEOPSTRUCTW op = {};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NO_UI;
    SHFileOperationW(&op);
}

// Answers the Studio's message boxes and system dialogs (dialog class "#32770"
// of this process) with `answer`, or IDOK / IDCANCEL where the box has no such
// button, and keeps their texts.
class BoxAnswerer {
public:
    // The watching needs its own thread, because a modal box keeps the test's thread inside the
    // call that opened it. For the same reason the object must exist before the command that
    // brings up the box.
    explicit BoxAnswerer(int answer) : answer_(answer), thread_([this] { run(); }) {}
    ~BoxAnswerer() {
        // The loop sees the flag after its present sleep of 20 ms at the latest, or after the box
        // it is handling. The join has to come before the members go, since run() uses them.
        stop_ = true;
        thread_.join();
    }
    // Gives a copy made under the lock, because run() may add a text while the test reads.
    std::vector<std::string> texts() {
        std::lock_guard<std::mutex> lock(mutex_);
        return texts_;
    }
    // One line per box, in the order they were answered. It works on the copy from texts(), so the
    // lock is not held while the string is put together.
    std::string all() {
        std::string out;
        for (const std::string& t : texts()) out += t + "\n";
        return out;
    }

private:
    static BOOL CALLBACK find(HWND window, LPARAM param) {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        wchar_t cls[32] = L"";
        GetClassNameW(window, cls, 32);
        if (pid == GetCurrentProcessId() && lstrcmpW(cls, L"#32770") == 0 && IsWindowVisible(window)) {
            *reinterpret_cast<HWND*>(param) = window;
            return FALSE;
        }
        return TRUE;
    }
    static BOOL CALLBACK collect(HWND child, LPARAM param) {
        wchar_t cls[32] = L"";
        GetClassNameW(child, cls, 32);
        if (lstrcmpiW(cls, L"Static") == 0) {
            wchar_t text[2048] = L"";
            GetWindowTextW(child, text, 2048);
            if (text[0]) *reinterpret_cast<std::string*>(param) += narrow(text) + " ";
        }
        return TRUE;
    }
    void run() {
        while (!stop_) {
            HWND box = nullptr;
            EnumWindows(find, reinterpret_cast<LPARAM>(&box));
            if (box && box != last_) {
                std::string text;
                EnumChildWindows(box, collect, reinterpret_cast<LPARAM>(&text));
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    texts_.push_back(text);
                }
                int id = GetDlgItem(box, answer_) ? answer_ : GetDlgItem(box, IDOK) ? IDOK : IDCANCEL;
                PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                             reinterpret_cast<LPARAM>(GetDlgItem(box, id)));
                last_ = box;
            }
            Sleep(20);
        }
    }
    int answer_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::string> texts_;
    HWND last_ = nullptr;
    std::thread thread_;
};

// What answerOpen and answerSave hand out in place of a file dialog. SetUp empties both before
// each test; a test sets one just before the command that asks for a path.
std::wstring nextOpenPath, nextSavePath;
// The dialogs that studioDialogs held at the start, kept so that a test can put them back for a
// while.
StudioDialogs systemDialogs;

// Takes the place of the open dialog: it shows nothing, hands over nextOpenPath and returns false
// when that is empty.
bool answerOpen(HWND, const char*, std::wstring* path) {
    *path = nextOpenPath;
    return !path->empty();
}

// As answerOpen, for saving and building. The name that the Studio suggests is ignored.
bool answerSave(HWND, const char*, const std::wstring&, std::wstring* path) {
    *path = nextSavePath;
    return !path->empty();
}

int nextWebForm = -1;  // -1: the choice is cancelled
bool answerWebForm(HWND, int* form) {
    *form = nextWebForm;
    return nextWebForm >= 0;
}

// Polls `done` and handles this thread's messages in between. The Studio's window lives on this
// thread, so with plain sleeping its timers and posted results would not be handled and the
// condition might not come true. It returns false when the time is up and reports nothing itself,
// so callers wrap it in an expectation where the result matters.
bool waitUntil(const std::function<bool()>& done, DWORD ms = kPatience) {
    DWORD start = GetTickCount();
    while (!done()) {
        // The unsigned difference stays right when the tick count wraps: a start of 0xFFFFFFF0 and
        // a present 0x10 give 0x20, so 32 ms.
        if (GetTickCount() - start > ms) return false;
        pumpMessages();
        Sleep(5);
    }
    // One more round, so that messages still queued when the condition came true are handled
    // before the caller looks at the window.
    pumpMessages();
    return true;
}

// vexal-pack.exe with `args`, run as from a command line: its output goes to
// `log` (so it never takes itself for a dropped file and waits on a message
// box). Its exit code; a run that does not end is ended.
DWORD runPack(const std::string& args, const std::string& log) {
    std::string command = "\"" VEXAL_PACK_EXE "\" " + args;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE out = CreateFileW(widen(log).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) return 9997;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = out;
    si.hStdError = out;
    PROCESS_INFORMATION pi = {};
    DWORD code = 9999;
    if (CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi)) {
        if (WaitForSingleObject(pi.hProcess, kPatience) != WAIT_OBJECT_0) {
            ADD_FAILURE() << "vexal-pack " << args << " did not end";
            TerminateProcess(pi.hProcess, 9998);
            WaitForSingleObject(pi.hProcess, 5000);
        }
        GetExitCodeProcess(pi.hProcess, &code);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    CloseHandle(out);
    return code;
}

// Notes the process of each top-level window of class "Vexal", whoever started it; endOwnChildren
// then keeps those that are its own children. A player is known by its window because its program
// file bears whatever name the quiz was built under.
BOOL CALLBACK collectPlayer(HWND window, LPARAM pids) {
    wchar_t cls[16] = L"";
    GetClassNameW(window, cls, 16);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (lstrcmpW(cls, L"Vexal") == 0) reinterpret_cast<std::vector<DWORD>*>(pids)->push_back(pid);
    return TRUE;
}

// Ends the players and vexal-pack runs this test program started and left
// running (a try-out whose test failed half-way), so that none outlives a
// test. Only its own children, and none of the system's (Wine starts its
// desktop from the first program that shows a window): other test programs
// run beside it on the same desktop.
void endOwnChildren() {
    std::vector<DWORD> players;
    EnumWindows(collectPlayer, reinterpret_cast<LPARAM>(&players));
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ParentProcessID != GetCurrentProcessId() || entry.th32ProcessID == GetCurrentProcessId()) continue;
        const bool player = std::find(players.begin(), players.end(), entry.th32ProcessID) != players.end();
        if (!player && lstrcmpiW(entry.szExeFile, L"vexal-pack.exe") != 0) continue;
        if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID)) {
            if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) {
                ADD_FAILURE() << "left running: " << narrow(entry.szExeFile);
                TerminateProcess(process, 1);
                WaitForSingleObject(process, 5000);
            }
            CloseHandle(process);
        }
    }
    CloseHandle(snapshot);
}

class Studio : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        ASSERT_TRUE(registerStudioClass(GetModuleHandleW(nullptr)));
        systemDialogs = studioDialogs;
        studioDialogs = {answerOpen, answerSave, answerWebForm};
    }
    void SetUp() override {
        work_ = makeTemporaryDirectory("vexal_studio");
        ASSERT_FALSE(work_.empty());
        // An earlier test's quiz never saved would be offered back at a start with no file.
        DeleteFileW(studioRecoveryCopyPath(L"").c_str());
        nextOpenPath.clear();
        nextSavePath.clear();
        nextWebForm = -1;
    }
    void TearDown() override {
        if (window_) DestroyWindow(window_);
        pumpMessages();
        endOwnChildren();
        removeTree(work_);
    }
    void open(const std::string& path) {
        window_ = createStudioWindow(GetModuleHandleW(nullptr), widen(path));
        ASSERT_NE(window_, nullptr);
        ShowWindow(window_, SW_SHOW);
        pumpMessages();
    }
    HWND item(int id) const { return GetDlgItem(window_, id); }
    std::string text(int id) const {
        wchar_t buffer[2048] = L"";
        GetWindowTextW(item(id), buffer, 2048);
        return narrow(buffer);
    }
    // What a user's typing does: the control's text changes and it says so.
    void type(int id, const std::string& value) {
        SendMessageW(item(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(widen(value).c_str()));
        pumpMessages();
    }
    void command(int cmd) {
        SendMessageW(window_, WM_COMMAND, MAKEWPARAM(cmd, 1), 0);
        pumpMessages();
    }
    void click(int id) {
        SendMessageW(item(id), BM_CLICK, 0, 0);
        pumpMessages();
    }
    void choose(int comboId, int index) {
        SendMessageW(item(comboId), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessageW(window_, WM_COMMAND, MAKEWPARAM(comboId, CBN_SELCHANGE), reinterpret_cast<LPARAM>(item(comboId)));
        pumpMessages();
    }
    void selectRow(int listId, int row) {
        LVITEMW state = {};
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(item(listId), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
        pumpMessages();
    }
    void activateProblem(int row) {
        selectRow(kIdProblems, row);
        NMITEMACTIVATE activate = {};
        activate.hdr.hwndFrom = item(kIdProblems);
        activate.hdr.idFrom = kIdProblems;
        activate.hdr.code = NM_DBLCLK;
        activate.iItem = row;
        SendMessageW(window_, WM_NOTIFY, kIdProblems, reinterpret_cast<LPARAM>(&activate));
        pumpMessages();
    }
    int rows(int listId) const { return static_cast<int>(SendMessageW(item(listId), LVM_GETITEMCOUNT, 0, 0)); }
    std::string cell(int listId, int row, int column) const {
        wchar_t buffer[1024] = L"";
        LVITEMW it = {};
        it.iSubItem = column;
        it.pszText = buffer;
        it.cchTextMax = 1024;
        SendMessageW(item(listId), LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it));
        return narrow(buffer);
    }
    // The pixels of the thumbnail that row `row` of the question list shows; empty when none.
    std::vector<uint32_t> thumbnailPixels(int row) const {
        HWND list = item(kIdQuestionList);
        LVITEMW it = {};
        it.mask = LVIF_IMAGE;
        it.iItem = row;
        it.iImage = -1;
        SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it));
        HIMAGELIST images = reinterpret_cast<HIMAGELIST>(SendMessageW(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
        IMAGEINFO info = {};
        if (it.iImage < 0 || !images || !ImageList_GetImageInfo(images, it.iImage, &info)) return {};
        const int w = info.rcImage.right - info.rcImage.left, h = info.rcImage.bottom - info.rcImage.top;
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP dib = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(dc, dib);
        ImageList_Draw(images, it.iImage, dc, 0, 0, ILD_NORMAL);
        GdiFlush();
        std::vector<uint32_t> out(static_cast<const uint32_t*>(bits), static_cast<const uint32_t*>(bits) + w * h);
        SelectObject(dc, old);
        DeleteObject(dib);
        DeleteDC(dc);
        return out;
    }
    // The row of the problems list whose text holds `part`, or -1.
    int problemRow(const std::string& part) const {
        for (int r = 0; r < rows(kIdProblems); ++r) {
            if (cell(kIdProblems, r, 3).find(part) != std::string::npos) return r;
        }
        return -1;
    }
    // Builds through "Créer le quiz…" into `exe`; the summary shown.
    std::string buildThroughStudio(const std::string& exe) {
        BoxAnswerer boxes(IDOK);
        nextSavePath = widen(exe);
        command(kCmdBuild);
        EXPECT_TRUE(studioBusy(window_) || !boxes.texts().empty());
        EXPECT_TRUE(waitUntil([&] { return !studioBusy(window_) && !boxes.texts().empty(); }));
        return boxes.all();
    }

    std::string work_;
    HWND window_ = nullptr;
};

// Replaces the first `: old` that ends a line with `: now`.
std::string replaceValue(std::string text, const std::string& old, const std::string& now) {
    // A hit counts when the value fills the rest of its line. With "Paris" as the old value,
    // "titre: Paris en fleurs" is passed over because a space follows, and a later line that ends
    // in ": Paris" is changed. `at` + 2 skips the colon and the space. Without a hit the test
    // fails and the text comes back unchanged.
    for (size_t at = text.find(": " + old); at != std::string::npos; at = text.find(": " + old, at + 1)) {
        size_t end = at + 2 + old.size();
        if (end == text.size() || text[end] == '\r' || text[end] == '\n') return text.replace(at + 2, old.size(), now);
    }
    ADD_FAILURE() << "no value " << old;
    return text;
}

TEST_F(Studio, SamplesSaveUnchangedAndAfterEditsOnlyTheEditedLinesDiffer) {
    for (const char* name : {"capitales", "drapeaux", "mots", "formes"}) {
        SCOPED_TRACE(name);
        copyTree(std::string(VEXAL_SOURCE_DIR) + "/examples/" + name, work_ + "\\" + name);
        const std::string source = work_ + "\\" + name + "\\" + name + ".quiz";
        const std::string original = readBytes(source);
        open(source);
        ASSERT_FALSE(studioModified(window_));
        EXPECT_EQ(rows(kIdProblems), 0) << cell(kIdProblems, 0, 3);
        EXPECT_EQ(rows(kIdQuestionList), questionCount(*studioDocument(window_)));
        EXPECT_EQ(studioSelectedQuestion(window_), 1);

        command(kCmdSave);
        EXPECT_EQ(readBytes(source), original) << "saved unchanged";
        EXPECT_EQ(GetFileAttributesW(widen(source + ".enregistrement").c_str()), INVALID_FILE_ATTRIBUTES);

        const std::string title = text(kIdTitle), answer = text(kIdAnswer1);
        type(kIdTitle, "Un titre tout neuf");
        type(kIdAnswer1, "Réponse changée");
        EXPECT_TRUE(studioModified(window_));
        EXPECT_EQ(cell(kIdQuestionList, 0, 1).rfind("Réponse changée", 0), 0u) << cell(kIdQuestionList, 0, 1);
        command(kCmdSave);
        EXPECT_FALSE(studioModified(window_));
        EXPECT_EQ(readBytes(source),
                  replaceValue(replaceValue(original, title, "Un titre tout neuf"), answer, "Réponse changée"));

        // The Studio's build and vexal-pack's of the saved source are the same program.
        const std::string studioExe = work_ + "\\" + name + "\\studio.exe";
        const std::string packExe = work_ + "\\" + name + "\\pack.exe";
        std::string summary = buildThroughStudio(studioExe);
        EXPECT_NE(summary.find("Quiz cr\xC3\xA9\xC3\xA9"), std::string::npos) << summary;
        if (std::string(name) == "drapeaux") {
            // The sample's pictures are no larger than the player shows them: kept as they are.
            for (const char* line : {"6 questions, quiz images", "question 1 : JPG 180 x 120, 1 Ko, reprise telle quelle",
                                     "question 1, image r\xC3\xA9ponse : PNG 180 x 120, 2 Ko, reprise telle quelle",
                                     "question 6, image r\xC3\xA9ponse : GIF 180 x 120, 2 Ko, reprise telle quelle",
                                     "images : 16 Ko \xE2\x86\x92 16 Ko"}) {
                EXPECT_NE(summary.find(line), std::string::npos) << "want \"" << line << "\" in " << summary;
            }
        }
        const std::string log = work_ + "\\" + name + "\\pack.log";
        ASSERT_EQ(runPack("build \"" + source + "\" -o \"" + packExe + "\"", log), 0u) << readBytes(log);
        const std::string built = readBytes(studioExe);
        EXPECT_GT(built.size(), 100000u);
        EXPECT_TRUE(built == readBytes(packExe)) << "the Studio's build differs from vexal-pack's";

        DestroyWindow(window_);
        window_ = nullptr;
        pumpMessages();
    }
}

// A 24-bit BMP file of `width` x `height`, a colour ramp.
std::string bmpFile(int width, int height) {
    // BMP rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, and (15 + 3) / 4 * 4
    // makes 16. A width of 800 gives 2400 and needs no padding.
    const int row = (width * 3 + 3) / 4 * 4;
    // 54 bytes of headers, 14 for the file and 40 for the picture, come before the pixels. 800 x
    // 600 makes 54 + 2400 * 600 = 1440054 bytes.
    const uint32_t size = 54 + static_cast<uint32_t>(row * height);
    std::string b(size, '\0');
    // Writes the lowest `n` bytes of `v`, the lowest first, as BMP numbers are stored. Header
    // fields that are not put stay zero.
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    put(2, size, 4), put(10, 54, 4), put(14, 40, 4), put(18, static_cast<uint32_t>(width), 4);
    put(22, static_cast<uint32_t>(height), 4), put(26, 1, 2), put(28, 24, 2);
    // With a positive height the first row in the file is the bottom one, so y counts upwards
    // here.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t at = 54 + static_cast<size_t>(y * row + x * 3);
            // Blue grows with x, green with y, and red is the same throughout. In an 800 wide
            // picture x = 400 gives 127. Because of the ramp a turned or reshaped picture has
            // other pixels.
            b[at] = static_cast<char>(x * 255 / width), b[at + 1] = static_cast<char>(y * 255 / height), b[at + 2] = 'P';
        }
    }
    return b;
}

// A picture the player could not show as it is: the Studio prepares it as
// vexal-pack build does, the same bytes, and says what it did.
TEST_F(Studio, ALargePictureIsPreparedAsVexalPackPreparesIt) {
    writeBytes(work_ + "\\grande.bmp", bmpFile(800, 600));
    const std::string source = work_ + "\\grande.quiz";
    writeBytes(source, "titre: Grande\ntype: image\n\nimage: grande.bmp\nr\xC3\xA9ponse: Rien\n");
    open(source);
    ASSERT_TRUE(waitUntil([&] { return rows(kIdProblems) == 0; }, 20000)) << cell(kIdProblems, 0, 3);
    const std::string summary = buildThroughStudio(work_ + "\\studio.exe");
    // 1440054 bytes shown as 1407 Ko is the size rounded up. The 260 is the longer side after
    // fitting, and 600 * 260 / 800 gives 195. The literal is split after \xA9 because the "d" that
    // follows is a hex digit and would be read as part of the escape.
    EXPECT_NE(summary.find("question 1 : BMP 800 x 600, 1407 Ko, r\xC3\xA9" "duite en JPG 260 x 195, "), std::string::npos)
        << summary;
    const std::string log = work_ + "\\pack.log";
    ASSERT_EQ(runPack("build \"" + source + "\" -o \"" + work_ + "\\pack.exe\"", log), 0u) << readBytes(log);
    EXPECT_NE(readBytes(log).find("-> 260x195"), std::string::npos) << readBytes(log);
    EXPECT_TRUE(readBytes(work_ + "\\studio.exe") == readBytes(work_ + "\\pack.exe"))
        << "the Studio's build differs from vexal-pack's";
}

// Sets the last-write time of `path` `seconds` later than it is.
void writtenLater(const std::string& path, int seconds) {
    HANDLE f = CreateFileW(widen(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    FILETIME written;
    GetFileTime(f, nullptr, nullptr, &written);
    ULARGE_INTEGER t = {{written.dwLowDateTime, written.dwHighDateTime}};
    t.QuadPart += static_cast<ULONGLONG>(seconds) * 10000000u;
    written = {t.LowPart, t.HighPart};
    SetFileTime(f, nullptr, nullptr, &written);
    CloseHandle(f);
}

// The Studio keeps the pictures it prepared while their files stay as they
// were: a picture changed on disk, even to another of the same size, is
// prepared afresh by the next build and judged afresh by the next check.
TEST_F(Studio, APictureChangedOnDiskIsCheckedAndBuiltAfresh) {
    const std::string picture = work_ + "\\photo.bmp", source = work_ + "\\photo.quiz";
    const std::string wideOne = bmpFile(300, 200), tallOne = bmpFile(200, 300);
    // 300 x 200 takes 900 * 200 bytes of pixels and 200 x 300 takes 600 * 300: both files have
    // 180054 bytes. The size alone therefore cannot tell the Studio that the picture changed.
    ASSERT_EQ(wideOne.size(), tallOne.size());
    writeBytes(picture, wideOne);
    writeBytes(source, "titre: Photo\ntype: image\n\nimage: photo.bmp\nr\xC3\xA9ponse: Rien\n");
    open(source);
    // Waits for a finished check first. Until then an empty problems list would just mean that the
    // file had not been looked at.
    ASSERT_TRUE(waitUntil([&] { return studioFileChecksDone(window_) > 0; }, 20000));
    EXPECT_EQ(rows(kIdProblems), 0) << cell(kIdProblems, 0, 3);
    ASSERT_TRUE(waitUntil([&] { return !thumbnailPixels(0).empty(); }, 20000)) << "no thumbnail";
    const std::vector<uint32_t> wideThumbnail = thumbnailPixels(0);
    std::string summary = buildThroughStudio(work_ + "\\avant.exe");
    EXPECT_NE(summary.find("question 1 : BMP 300 x 200"), std::string::npos) << summary;

    writeBytes(picture, tallOne);
    // Both writes may fall so close together that their times are equal. Ten seconds more makes
    // the second one clearly later.
    writtenLater(picture, 10);
    // Coming back to the Studio shows the picture as it is now.
    SendMessageW(window_, WM_ACTIVATE, WA_ACTIVE, 0);
    // An empty result does not count as new, since the old thumbnail may go before the next one is
    // ready.
    EXPECT_TRUE(waitUntil([&] {
        const std::vector<uint32_t> now = thumbnailPixels(0);
        return !now.empty() && now != wideThumbnail;
    }, 20000)) << "the thumbnail is still the old picture's";
    summary = buildThroughStudio(work_ + "\\studio.exe");
    EXPECT_NE(summary.find("question 1 : BMP 200 x 300"), std::string::npos) << summary;
    // 200 x 300 fitted to 260 high: 200 * 260 / 300 is 173.
    EXPECT_NE(summary.find(" 173 x 260"), std::string::npos) << summary;
    const std::string log = work_ + "\\pack.log";
    ASSERT_EQ(runPack("build \"" + source + "\" -o \"" + work_ + "\\pack.exe\"", log), 0u) << readBytes(log);
    EXPECT_TRUE(readBytes(work_ + "\\studio.exe") == readBytes(work_ + "\\pack.exe"))
        << "the Studio's build differs from vexal-pack's";

    // Coming back to the Studio, from a picture editor say, shows a damaged
    // file as it is now, without an edit: a problem and no thumbnail.
    writeBytes(picture, wideOne.substr(0, 200));  // cut short: damaged
    SendMessageW(window_, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_TRUE(waitUntil([&] { return problemRow("photo.bmp") >= 0; }, 20000)) << rows(kIdProblems);
    EXPECT_TRUE(waitUntil([&] { return thumbnailPixels(0).empty(); }, 20000)) << "a thumbnail of a damaged picture";
    type(kIdAnswer1, "Rien du tout");
    writeBytes(picture, wideOne);
    writtenLater(picture, 20);
    // No WM_ACTIVATE is sent this time, so the edit by itself has to bring the new check of the
    // repaired picture.
    type(kIdAnswer1, "Rien");
    EXPECT_TRUE(waitUntil([&] { return rows(kIdProblems) == 0; }, 20000)) << cell(kIdProblems, 0, 3);
}

TEST_F(Studio, QuestionsAreAddedMovedAndDeletedWithTheButtons) {
    copyTree(std::string(VEXAL_SOURCE_DIR) + "/examples/capitales", work_ + "\\capitales");
    open(work_ + "\\capitales\\capitales.quiz");
    const int count = rows(kIdQuestionList);
    selectRow(kIdQuestionList, 1);
    ASSERT_EQ(studioSelectedQuestion(window_), 2);
    const std::string second = text(kIdAnswer1);
    // The selection follows the moved question: it is now number 1 and the form still shows its
    // answer.
    click(kIdMoveUp);
    EXPECT_EQ(studioSelectedQuestion(window_), 1);
    EXPECT_EQ(text(kIdAnswer1), second);
    EXPECT_EQ(cell(kIdQuestionList, 0, 1), second);

    click(kIdAddQuestion);
    EXPECT_EQ(rows(kIdQuestionList), count + 1);
    // A new question goes to the end, whichever one was selected, and is then selected itself.
    EXPECT_EQ(studioSelectedQuestion(window_), count + 1);
    EXPECT_EQ(text(kIdPrompt), "");
    // Checked without waiting. Problems of the text itself are there right after an edit, unlike
    // those of files on disk.
    EXPECT_GE(problemRow("n'a pas de texte"), 0);  // the new question wants its text
    type(kIdPrompt, "Quelle est la capitale de la Grèce ?");
    type(kIdAnswer1, "Athènes");
    EXPECT_EQ(rows(kIdProblems), 0) << cell(kIdProblems, 0, 3);
    // The sample reveals nothing: an explanation is warned of, and nothing more.
    type(kIdQuestionExplanation, "Le Parthénon.");
    ASSERT_EQ(rows(kIdProblems), 1);
    EXPECT_EQ(cell(kIdProblems, 0, 0), "Avertissement");
    EXPECT_NE(cell(kIdProblems, 0, 3).find("laissée hors du quiz"), std::string::npos) << cell(kIdProblems, 0, 3);
    type(kIdQuestionExplanation, "");
    EXPECT_EQ(rows(kIdProblems), 0) << cell(kIdProblems, 0, 3);

    click(kIdDuplicateQuestion);
    EXPECT_EQ(rows(kIdQuestionList), count + 2);
    EXPECT_EQ(text(kIdAnswer1), "Athènes");
    {
        // IDYES and then IDNO: the same button is pressed twice with different answers, and the
        // row count goes down just the first time.
        BoxAnswerer boxes(IDYES);
        click(kIdDeleteQuestion);
        EXPECT_EQ(boxes.texts().size(), 1u);
    }
    EXPECT_EQ(rows(kIdQuestionList), count + 1);
    {
        BoxAnswerer boxes(IDNO);  // refused: nothing goes
        click(kIdDeleteQuestion);
    }
    EXPECT_EQ(rows(kIdQuestionList), count + 1);
    const QuizDocument* doc = studioDocument(window_);
    // The form's texts are compared as UTF-8, but the document's source holds them in the code
    // page of the quiz, where "è" is the single byte E8.
    EXPECT_EQ(doc->source.questions.back().answers[0].value, "Ath\xE8nes");  // code page 1252 in the quiz
    // `second` is UTF-8 from the form, so this comparison holds as long as the sample's second
    // answer is plain ASCII.
    EXPECT_EQ(doc->source.questions[0].answers[0].value, second);
}

TEST_F(Studio, AQuizMadeFromNothingIsBuiltAndAnsweredInThePlayer) {
    open("");
    command(kCmdNewText);
    type(kIdTitle, "Villes");
    choose(kIdReveal, 2);  // explanations
    ASSERT_EQ(studioSelectedQuestion(window_), 1);
    type(kIdPrompt, "Capitale de la France ?");
    type(kIdAnswer1, "Paris");
    type(kIdQuestionExplanation, "Sur la Seine.");
    click(kIdAddQuestion);
    type(kIdPrompt, "Capitale de l'Italie ?");
    type(kIdAnswer1, "Rome");
    type(kIdQuestionExplanation, "Sur le Tibre.");
    type(kIdCode, "fini");
    // A text quiz shows no explanations: one warning, from the first, which does not stop the build.
    ASSERT_EQ(rows(kIdProblems), 1) << cell(kIdProblems, 1, 3);
    EXPECT_EQ(cell(kIdProblems, 0, 0), "Avertissement");
    EXPECT_EQ(cell(kIdProblems, 0, 1), "en-t\xC3\xAAte");  // the reveal mode: the question column names the header
    EXPECT_EQ(cell(kIdProblems, 0, 4), "3");             // and the hidden column its line
    EXPECT_EQ(cell(kIdProblems, 0, 3),
              "un quiz de texte ne montre aucune explication, quelle que soit la révélation : le lecteur ne les "
              "montre que sous les images, sons et films des autres types (la première est à la ligne 7)");

    const std::string source = work_ + "\\villes.quiz", exe = work_ + "\\villes.exe";
    nextSavePath = widen(source);
    command(kCmdSave);
    EXPECT_EQ(readBytes(source),
              "titre: Villes\r\ntype: texte\r\nr\xC3\xA9v\xC3\xA9lation: explication\r\n\r\n"
              "question: Capitale de la France ?\r\nr\xC3\xA9ponse: Paris\r\nexplication: Sur la Seine.\r\n\r\n"
              "question: Capitale de l'Italie ?\r\nr\xC3\xA9ponse: Rome\r\nexplication: Sur le Tibre.\r\ncode: fini\r\n");
    std::string summary = buildThroughStudio(exe);
    EXPECT_NE(summary.find("2 questions, quiz texte"), std::string::npos) << summary;

    PlayerProcess player;
    ASSERT_TRUE(player.start(exe, work_));
    HWND main = player.waitForMainWindow(kPatience);
    ASSERT_NE(main, nullptr);
    player.waitUntilIdle(kPatience);
    EXPECT_EQ(windowText(main), "Villes");
    HWND pane = nullptr;
    for (HWND p : childWindows(main, "#32770")) {
        if (GetWindowLongA(p, GWL_STYLE) & WS_VSCROLL) pane = p;
    }
    ASSERT_NE(pane, nullptr);
    HWND field = GetDlgItem(pane, 4002), verdict = GetDlgItem(pane, 5002);
    SendMessageA(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("rome"));
    PostMessageA(field, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    PostMessageA(field, WM_KEYUP, VK_RETURN, 0xC01C0001);
    DWORD start = GetTickCount();
    while (windowText(verdict) != "BRAVO" && GetTickCount() - start < kPatience) Sleep(20);
    EXPECT_EQ(windowText(verdict), "BRAVO");
    PostMessageA(main, WM_CLOSE, 0, 0);
    DWORD code = 99;
    EXPECT_TRUE(player.waitForExit(kPatience, &code));
}

// "Créer la page web…": each form chosen is made where it was named, and the
// summary says in one line how to share it; a cancelled choice makes nothing.
TEST_F(Studio, TheWebPageIsMadeInTheChosenFormWithHowToShareIt) {
    copyTree(std::string(VEXAL_SOURCE_DIR) + "/examples/drapeaux", work_ + "\\drapeaux");
    open(work_ + "\\drapeaux\\drapeaux.quiz");
    struct Case {
        WebForm form;
        std::string output, share, head;  // `head`: what the output (index.html for the folder) starts with
    };
    const Case cases[] = {
        {WebForm::Folder, work_ + "\\en-ligne", "donnez son lien, pas une pi\xC3\xA8" "ce jointe", "<!DOCTYPE html"},
        {WebForm::SingleFile, work_ + "\\drapeaux.html", "tout navigateur l'ouvre", "<!DOCTYPE html"},
        {WebForm::Scorm, work_ + "\\drapeaux.zip", "comme activit\xC3\xA9 SCORM dans Moodle ou l'ENT", "PK\x03\x04"},
    };
    for (const Case& c : cases) {
        BoxAnswerer boxes(IDOK);
        nextWebForm = static_cast<int>(c.form);
        nextSavePath = widen(c.output);
        command(kCmdBuildWeb);
        ASSERT_TRUE(waitUntil([&] { return !studioBusy(window_) && !boxes.texts().empty(); }));
        const std::string summary = boxes.all();
        EXPECT_NE(summary.find("Page web cr\xC3\xA9\xC3\xA9" "e"), std::string::npos) << summary;
        EXPECT_NE(summary.find("Pour la partager : "), std::string::npos) << summary;
        EXPECT_NE(summary.find(c.share), std::string::npos) << summary;
        const std::string made = readBytes(c.form == WebForm::Folder ? c.output + "\\index.html" : c.output);
        EXPECT_EQ(made.rfind(c.head, 0), 0u) << c.output;
    }
    EXPECT_NE(readBytes(work_ + "\\en-ligne\\quiz.js").find("globalThis.vexalQuiz"), std::string::npos);
    EXPECT_FALSE(readBytes(work_ + "\\en-ligne\\media\\q1.jpg").empty());

    // Cancelled at the choice of form, or at the name: nothing is made.
    nextWebForm = -1;
    nextSavePath = widen(work_ + "\\jamais.html");
    command(kCmdBuildWeb);
    nextWebForm = static_cast<int>(WebForm::SingleFile);
    nextSavePath.clear();
    command(kCmdBuildWeb);
    EXPECT_FALSE(studioBusy(window_));
    EXPECT_EQ(GetFileAttributesW(widen(work_ + "\\jamais.html").c_str()), INVALID_FILE_ATTRIBUTES);

    // The system's own choice of form shows, and cancelling it makes nothing.
    studioDialogs.chooseWebForm = systemDialogs.chooseWebForm;
    {
        BoxAnswerer boxes(IDCANCEL);
        command(kCmdBuildWeb);
        EXPECT_EQ(boxes.texts().size(), 1u) << "the choice of form was never shown";
    }
    studioDialogs.chooseWebForm = answerWebForm;
    EXPECT_FALSE(studioBusy(window_));
}

TEST_F(Studio, TryingOutStartsThePlayerAwayFromTheAuthorsFiles) {
    copyTree(std::string(VEXAL_SOURCE_DIR) + "/examples/capitales", work_ + "\\capitales");
    open(work_ + "\\capitales\\capitales.quiz");
    type(kIdTitle, "Essai des capitales");
    command(kCmdTry);
    ASSERT_TRUE(waitUntil([&] { return text(kIdStatus).rfind("Essai : ", 0) == 0; })) << text(kIdStatus);
    const std::string exe = text(kIdStatus).substr(8);
    EXPECT_EQ(exe.find(work_), std::string::npos) << exe;
    HWND player = nullptr;
    waitUntil([&] { return (player = FindWindowW(L"Vexal", L"Essai des capitales")) != nullptr; });
    ASSERT_NE(player, nullptr);
    DWORD pid = 0;
    GetWindowThreadProcessId(player, &pid);
    EXPECT_NE(pid, GetCurrentProcessId());
    PostMessageW(player, WM_CLOSE, 0, 0);
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (process) {
        WaitForSingleObject(process, kPatience);
        CloseHandle(process);
    }
    // The player's answers went beside the tried program, the source folder is as it was.
    std::string answers = exe.substr(0, exe.size() - 3) + "txt";
    EXPECT_NE(readBytes(answers), "<missing>");
    EXPECT_EQ(GetFileAttributesW(widen(work_ + "\\capitales\\capitales.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(studioModified(window_));  // trying saves nothing

    // The next try clears away the ended one.
    command(kCmdTry);
    ASSERT_TRUE(waitUntil([&] { return text(kIdStatus).rfind("Essai : ", 0) == 0 && text(kIdStatus).substr(8) != exe; }));
    EXPECT_EQ(readBytes(exe), "<missing>");
    EXPECT_EQ(readBytes(answers), "<missing>");
    HWND second = nullptr;
    waitUntil([&] { return (second = FindWindowW(L"Vexal", L"Essai des capitales")) != nullptr; });
    ASSERT_NE(second, nullptr);
    GetWindowThreadProcessId(second, &pid);
    PostMessageW(second, WM_CLOSE, 0, 0);
    process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (process) {
        WaitForSingleObject(process, kPatience);
        CloseHandle(process);
    }
}

TEST_F(Studio, ADamagedSourceOpensWithItsProblemsAndLosesNothing) {
    const std::string source = work_ + "\\abime.quiz";
    const std::string bytes = "titre: Caf\xE9 \x98 cr\xE8me\r\nvolume: 3\r\n\r\nquestion: Q\r\nr\xC3\xA9ponse: R\r\n";
    writeBytes(source, bytes);
    open(source);
    // Not UTF-8 and an unknown field, in any order; the title is read as code
    // page 1252, so no "no title" follows from the first.
    ASSERT_EQ(rows(kIdProblems), 2);
    const int encoding = cell(kIdProblems, 0, 4) == "1" ? 0 : 1;
    EXPECT_EQ(cell(kIdProblems, encoding, 0), "Erreur");
    EXPECT_EQ(cell(kIdProblems, encoding, 1), "en-t\xC3\xAAte");
    EXPECT_EQ(cell(kIdProblems, encoding, 4), "1");
    EXPECT_EQ(cell(kIdProblems, encoding, 3).rfind("cette ligne n'est pas du texte UTF-8 (octet 11)", 0), 0u)
        << cell(kIdProblems, encoding, 3);
    EXPECT_EQ(cell(kIdProblems, 1 - encoding, 0), "Erreur");
    EXPECT_EQ(cell(kIdProblems, 1 - encoding, 4), "2");
    EXPECT_EQ(cell(kIdProblems, 1 - encoding, 2), "volume");
    EXPECT_EQ(cell(kIdProblems, 1 - encoding, 3), "champ inconnu ; les noms des champs sont dans docs/quiz-source.md");
    EXPECT_EQ(problemRow("pas de titre"), -1);
    command(kCmdSave);
    EXPECT_EQ(readBytes(source), bytes);
    type(kIdAnswer1, "S");
    command(kCmdSave);
    std::string want = bytes;
    want.replace(want.size() - 3, 1, "S");
    EXPECT_EQ(readBytes(source), want);
    // Building is refused while there is an error.
    BoxAnswerer boxes(IDOK);
    nextSavePath = widen(work_ + "\\abime.exe");
    command(kCmdBuild);
    EXPECT_TRUE(waitUntil([&] { return !boxes.texts().empty(); }));
    EXPECT_NE(boxes.all().find("erreurs"), std::string::npos) << boxes.all();
    EXPECT_EQ(GetFileAttributesW(nextSavePath.c_str()), INVALID_FILE_ATTRIBUTES);
}

// A file the reader could not take as text (UTF-16, a picture under a quiz's
// name) is shown with the reason and never written over, nor saved elsewhere.
TEST_F(Studio, ASourceNotReadAsTextIsShownReadOnlyAndStaysByteForByte) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"utf16.quiz", std::string("\xFF\xFEt\0i\0t\0r\0e\0:\0 \0A\0\r\0\n\0", 22), "UTF-16"},
        {"image.quiz", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\ntitre: X\nquestion: q\n", 39), "octets nuls"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = work_ + "\\" + c.name;
        writeBytes(source, c.bytes);
        open(source);
        EXPECT_NE(text(kIdStatus).find("lecture seule"), std::string::npos) << text(kIdStatus);
        EXPECT_NE(text(kIdStatus).find(c.reason), std::string::npos) << text(kIdStatus);
        EXPECT_TRUE(GetWindowLongW(item(kIdTitle), GWL_STYLE) & ES_READONLY);
        type(kIdTitle, "Test");
        EXPECT_FALSE(studioModified(window_));
        EXPECT_EQ(text(kIdTitle), "") << "the field shows what the document does not hold";
        command(kCmdAddQuestion);
        {
            BoxAnswerer boxes(IDOK);
            command(kCmdSave);
            nextSavePath = widen(work_ + "\\copie.quiz");
            command(kCmdSaveAs);
            ASSERT_TRUE(waitUntil([&] { return boxes.texts().size() >= 2; })) << boxes.all();
            EXPECT_NE(boxes.texts()[0].find(c.reason), std::string::npos) << boxes.all();
        }
        EXPECT_EQ(readBytes(source), c.bytes);
        EXPECT_EQ(readBytes(work_ + "\\copie.quiz"), "<missing>");
        DestroyWindow(window_);
        window_ = nullptr;
        pumpMessages();
    }
}

// A source of tens of thousands of tiny questions (far beyond the 96 that
// can be built): what is typed is in the document at once, it is read again
// off the window's thread, and the problems it gives come back and go.
TEST_F(Studio, AHugeSourceTakesTypingAtOnceAndListsItsProblemsWhenRead) {
    std::string big = "titre: Grand\r\n";
    for (int q = 1; q <= 30000; ++q) big += "\r\nquestion: " + std::to_string(q) + "\r\nanswer: a\r\n";
    const std::string source = work_ + "\\grand.quiz";
    writeBytes(source, big);
    open(source);
    ASSERT_EQ(rows(kIdQuestionList), 30000);
    const int before = rows(kIdProblems);
    EXPECT_LT(before, 5) << "the questions beyond the largest quiz are one problem, not one each";
    selectRow(kIdQuestionList, 0);
    ASSERT_EQ(studioSelectedQuestion(window_), 1);
    type(kIdAnswer1, "");
    EXPECT_EQ(fieldValue(*studioDocument(window_), 1, DocField::Answer1), "");
    EXPECT_TRUE(studioModified(window_));
    ASSERT_TRUE(waitUntil([&] { return !studioReading(window_) && rows(kIdProblems) == before + 1; }))
        << rows(kIdProblems);
    type(kIdAnswer1, "b");
    ASSERT_TRUE(waitUntil([&] { return !studioReading(window_) && rows(kIdProblems) == before; })) << rows(kIdProblems);
    command(kCmdSave);
    std::string saved = big;
    saved.replace(saved.find("answer: a"), 9, "answer: b");
    EXPECT_EQ(readBytes(source), saved);
}

TEST_F(Studio, AMissingPictureIsAProblemThatLeadsToItsField) {
    const std::string source = work_ + "\\images.quiz";
    writeBytes(source, "titre: Images\ntype: image\n\nimage: absente.png\nr\xC3\xA9ponse: Rien\n");
    open(source);
    ASSERT_TRUE(waitUntil([&] { return problemRow("absente.png") >= 0; }, 20000)) << rows(kIdProblems);
    const int row = problemRow("absente.png");
    EXPECT_EQ(cell(kIdProblems, row, 1), "1");  // question 1, its picture, line 4 of the source
    EXPECT_EQ(cell(kIdProblems, row, 2), "image");
    EXPECT_EQ(cell(kIdProblems, row, 4), "4");
    EXPECT_EQ(SendMessageW(item(kIdProblems), LVM_GETCOLUMNWIDTH, 4, 0), 0) << "the line's column is hidden";
    EXPECT_EQ(cell(kIdProblems, row, 3).rfind("impossible d'ouvrir « ", 0), 0u) << cell(kIdProblems, row, 3);
    EXPECT_NE(cell(kIdProblems, row, 3).find("absente.png » : ce fichier n'existe pas"), std::string::npos)
        << cell(kIdProblems, row, 3);
    SetFocus(item(kIdTitle));
    activateProblem(row);
    EXPECT_EQ(studioSelectedQuestion(window_), 1);
    EXPECT_EQ(GetFocus(), item(kIdPicture));
    // Building is refused as long as the file is missing.
    {
        BoxAnswerer boxes(IDOK);
        command(kCmdTry);
        EXPECT_TRUE(waitUntil([&] { return !boxes.texts().empty() && !studioBusy(window_); }));
        EXPECT_NE(boxes.all().find("erreurs"), std::string::npos) << boxes.all();
    }
    // Once the file is there, trying at once works and the problem goes.
    CopyFileW(widen(std::string(VEXAL_SOURCE_DIR) + "/examples/drapeaux/images/allemagne.png").c_str(),
              widen(work_ + "\\absente.png").c_str(), FALSE);
    command(kCmdTry);
    ASSERT_TRUE(waitUntil([&] { return text(kIdStatus).rfind("Essai : ", 0) == 0; })) << text(kIdStatus);
    EXPECT_EQ(problemRow("absente.png"), -1);
    HWND player = nullptr;
    waitUntil([&] { return (player = FindWindowW(L"Vexal", L"Images")) != nullptr; });
    ASSERT_NE(player, nullptr);
    DWORD pid = 0;
    GetWindowThreadProcessId(player, &pid);
    PostMessageW(player, WM_CLOSE, 0, 0);
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (process) {
        WaitForSingleObject(process, kPatience);
        CloseHandle(process);
    }
}

// The saved source is the same file to the system as before (attributes
// kept), a program holding it for a moment is waited for, and a save cut short
// with the source taken away is found again at the next opening.
TEST_F(Studio, SavingKeepsTheFilesAttributesOutwaitsAProgramHoldingItAndRecoversACutSave) {
    const std::string source = work_ + "\\garde.quiz";
    writeBytes(source, "titre: Garde\r\nquestion: Q\r\nr\xC3\xA9ponse: R\r\n");
    SetFileAttributesW(widen(source).c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    open(source);
    type(kIdTitle, "Garde 2");
    {
        // Held without sharing, as an antivirus scan holds a file, for a quarter of a second.
        HANDLE held = CreateFileW(widen(source).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        std::thread release([held] {
            Sleep(250);
            CloseHandle(held);
        });
        BoxAnswerer boxes(IDOK);
        command(kCmdSave);
        release.join();
        EXPECT_EQ(boxes.all(), "");
    }
    EXPECT_FALSE(studioModified(window_));
    EXPECT_EQ(readBytes(source), "titre: Garde 2\r\nquestion: Q\r\nr\xC3\xA9ponse: R\r\n");
    EXPECT_TRUE(GetFileAttributesW(widen(source).c_str()) & FILE_ATTRIBUTE_HIDDEN) << "the attributes were lost";
    EXPECT_EQ(readBytes(source + ".enregistrement"), "<missing>");

    // Cut short: the source gone, the new text whole under the save's own name.
    DestroyWindow(window_);
    window_ = nullptr;
    pumpMessages();
    const std::string cut = "titre: Garde 3\r\nquestion: Q\r\nr\xC3\xA9ponse: R\r\n";
    SetFileAttributesW(widen(source).c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(widen(source).c_str());
    writeBytes(source + ".enregistrement", cut);
    open(source);
    EXPECT_EQ(text(kIdTitle), "Garde 3");
    EXPECT_EQ(readBytes(source), cut);
    EXPECT_EQ(readBytes(source + ".enregistrement"), "<missing>");
}

// Logoff or restart with edits not saved: the end is held, the edits go to a
// recovery copy beside the source (never over it), and the next opening offers
// them back; a session ending during a build leaves no half-made file.
TEST_F(Studio, TheSessionsEndIsHeldForUnsavedEditsAndTheirCopyIsOfferedAtTheNextOpening) {
    const std::string source = work_ + "\\fin.quiz", copy = source + ".recuperation";
    const std::string original = "titre: Fin\r\nquestion: Q\r\nr\xC3\xA9ponse: R\r\n";
    writeBytes(source, original);
    open(source);
    EXPECT_EQ(SendMessageW(window_, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE) << "nothing to lose";
    type(kIdTitle, "Fin du jour");
    EXPECT_EQ(SendMessageW(window_, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), FALSE);
    SendMessageW(window_, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    EXPECT_EQ(readBytes(source), original);
    EXPECT_EQ(readBytes(copy), "titre: Fin du jour\r\nquestion: Q\r\nr\xC3\xA9ponse: R\r\n");
    DestroyWindow(window_);
    window_ = nullptr;
    pumpMessages();
    {
        BoxAnswerer boxes(IDYES);
        open(source);
        EXPECT_NE(boxes.all().find("copie"), std::string::npos) << boxes.all();
    }
    EXPECT_EQ(text(kIdTitle), "Fin du jour");
    EXPECT_TRUE(studioModified(window_));
    command(kCmdSave);
    EXPECT_EQ(readBytes(source), "titre: Fin du jour\r\nquestion: Q\r\nr\xC3\xA9ponse: R\r\n");
    EXPECT_EQ(readBytes(copy), "<missing>") << "the copy outlives the save";

    // A build running when the session ends.
    const std::string exe = work_ + "\\fin.exe";
    nextSavePath = widen(exe);
    command(kCmdBuild);
    ASSERT_TRUE(studioBusy(window_));
    EXPECT_EQ(SendMessageW(window_, WM_QUERYENDSESSION, 0, 0), FALSE);
    SendMessageW(window_, WM_ENDSESSION, TRUE, 0);
    EXPECT_EQ(GetFileAttributesW(widen(exe + ".part").c_str()), INVALID_FILE_ATTRIBUTES);
    BoxAnswerer boxes(IDOK);
    pumpMessages();
}

TEST_F(Studio, APictureClaimingMillionsOfPixelsIsRefusedBeforeAnyDecoderSeesIt) {
    // 17 bytes of JPEG whose frame header claims 60000 x 60000: decoded, it
    // would take gigabytes or crash the decoder, and the document with it.
    const std::string bomb("\xFF\xD8\xFF\xC0\x00\x0B\x08\xEA\x60\xEA\x60\x01\x01\x11\x00\xFF\xD9", 17);
    writeBytes(work_ + "\\bombe.jpg", bomb);
    const std::string source = work_ + "\\bombe.quiz";
    writeBytes(source, "titre: Bombe\ntype: image\n\nimage: bombe.jpg\nr\xC3\xA9ponse: Rien\n");
    open(source);
    ASSERT_TRUE(waitUntil([&] { return problemRow("bombe.jpg") >= 0; }, 20000)) << rows(kIdProblems);
    const std::string said = cell(kIdProblems, problemRow("bombe.jpg"), 3);
    EXPECT_NE(said.find("image JPEG de 60000 x 60000 pixels, plus que les 50 millions"), std::string::npos) << said;
    selectRow(kIdQuestionList, 0);
    ASSERT_EQ(studioSelectedQuestion(window_), 1);
    EXPECT_EQ(SendMessageW(item(kIdPreview), STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    EXPECT_EQ(thumbnailPixels(0).size(), 0u);
    // The Studio is still there, with its document.
    type(kIdTitle, "Bombe 2");
    EXPECT_EQ(studioDocument(window_)->source.title.value, "Bombe 2");
}

// Edits not saved are copied beside the source before any picture goes to a
// decoder (the preview, the thumbnails, the check), so a decoder that crashes
// the Studio takes none of them; the copy goes when the edits are given up.
TEST_F(Studio, EditsAreCopiedOutBeforeAPictureIsDecoded) {
    CopyFileW(widen(std::string(VEXAL_SOURCE_DIR) + "/examples/drapeaux/images/allemagne.png").c_str(),
              widen(work_ + "\\allemagne.png").c_str(), FALSE);
    const std::string source = work_ + "\\garde.quiz", copy = source + ".recuperation";
    writeBytes(source, "titre: Garde\ntype: image\n\nimage: allemagne.png\nr\xC3\xA9ponse: Allemagne\n");
    open(source);
    EXPECT_EQ(readBytes(copy), "<missing>") << "a copy of nothing changed";
    type(kIdTitle, "Garde 2");
    selectRow(kIdQuestionList, 0);
    ASSERT_EQ(studioSelectedQuestion(window_), 1);
    EXPECT_NE(SendMessageW(item(kIdPreview), STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    const std::string edited = "titre: Garde 2\ntype: image\n\nimage: allemagne.png\nr\xC3\xA9ponse: Allemagne\n";
    EXPECT_TRUE(waitUntil([&] { return readBytes(copy) == edited; }, 5000)) << readBytes(copy);
    {
        BoxAnswerer boxes(IDNO);  // not saved: given up
        SendMessageW(window_, WM_CLOSE, 0, 0);
        pumpMessages();
    }
    window_ = nullptr;
    EXPECT_EQ(readBytes(copy), "<missing>") << "the copy of edits given up is kept";

    // A quiz never saved: its copy goes to the user's own folder.
    open("");
    const std::string unsaved = narrow(studioRecoveryCopyPath(L""));
    type(kIdTitle, "Jamais enregistr\xC3\xA9");
    EXPECT_TRUE(waitUntil([&] { return readBytes(unsaved).find("Jamais enregistr\xC3\xA9") != std::string::npos; }, 5000))
        << readBytes(unsaved);
    {
        BoxAnswerer boxes(IDNO);
        SendMessageW(window_, WM_CLOSE, 0, 0);
        pumpMessages();
    }
    window_ = nullptr;
    EXPECT_EQ(readBytes(unsaved), "<missing>");
}

// The gauge of the texts' room: a small quiz takes little of it; one whose
// texts do not fit is over 100 % and has its problem listed, with how much.
TEST_F(Studio, TheTextsRoomIsGaugedAndAQuizOverItIsAProblem) {
    const std::string small = work_ + "\\petit.quiz";
    writeBytes(small, "titre: Petit\n\nquestion: Q\nr\xC3\xA9ponse: R\n");
    open(small);
    int percent = -1;
    auto gauged = [&] { return std::sscanf(text(kIdTextRoom).c_str(), "Place des textes : %d %%", &percent) == 1; };
    ASSERT_TRUE(waitUntil(gauged, 10000)) << text(kIdTextRoom);
    EXPECT_GE(percent, 1);
    EXPECT_LE(percent, 2);
    DestroyWindow(window_);
    window_ = nullptr;
    // 96 questions with 250 letters of question and of explanation that compress little.
    std::string wordy = "titre: Long\nr\xC3\xA9v\xC3\xA9lation: explication\n";
    uint32_t seed = 7;
    for (int i = 0; i < 96; ++i)
        wordy += "\nquestion: " + madeUpText(250, &seed) + "\nr\xC3\xA9ponse: " + madeUpText(30, &seed) +
                 "\nexplication: " + madeUpText(250, &seed) + "\n";
    const std::string large = work_ + "\\long.quiz";
    writeBytes(large, wordy);
    open(large);
    ASSERT_TRUE(waitUntil([&] { return gauged() && percent > 100; }, 10000)) << text(kIdTextRoom);
    ASSERT_TRUE(waitUntil([&] { return problemRow("que lit le lecteur") >= 0; }, 10000)) << rows(kIdProblems);
    const int row = problemRow("que lit le lecteur : raccourcissez ou \xC3\xB4tez environ");
    ASSERT_GE(row, 0) << rows(kIdProblems);
    EXPECT_EQ(cell(kIdProblems, row, 1), "");
}

TEST_F(Studio, AReadOnlySourceIsNotSavedAndSaysSo) {
    const std::string source = work_ + "\\fige.quiz";
    const std::string bytes = "titre: Fig\xC3\xA9\nquestion: Q\nanswer: R\n";
    writeBytes(source, bytes);
    SetFileAttributesW(widen(source).c_str(), FILE_ATTRIBUTE_READONLY);
    open(source);
    EXPECT_NE(text(kIdStatus).find("lecture seule"), std::string::npos) << text(kIdStatus);
    type(kIdTitle, "Autre");
    {
        BoxAnswerer boxes(IDOK);
        command(kCmdSave);
        EXPECT_TRUE(waitUntil([&] { return !boxes.texts().empty(); }, 5000));
        EXPECT_NE(boxes.all().find("lecture seule"), std::string::npos) << boxes.all();
    }
    EXPECT_EQ(readBytes(source), bytes);
    EXPECT_TRUE(studioModified(window_));
    // Closing asks; "Annuler" keeps the window and the edit.
    {
        BoxAnswerer boxes(IDCANCEL);
        SendMessageW(window_, WM_CLOSE, 0, 0);
        pumpMessages();
        EXPECT_EQ(boxes.texts().size(), 1u);
    }
    EXPECT_TRUE(IsWindow(window_));
    EXPECT_EQ(text(kIdTitle), "Autre");
    SetFileAttributesW(widen(source).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// What fails is said in French, as the teacher's own failure and not another's.
TEST_F(Studio, FailuresOfTryingAndBuildingAreSaidInTheTeachersWords) {
    copyTree(std::string(VEXAL_SOURCE_DIR) + "/examples/capitales", work_ + "\\capitales");
    open(work_ + "\\capitales\\capitales.quiz");
    // The program cannot be written: a folder that does not exist.
    {
        BoxAnswerer boxes(IDOK);
        nextSavePath = widen(work_ + "\\absent\\quiz.exe");
        command(kCmdBuild);
        ASSERT_TRUE(waitUntil([&] { return !studioBusy(window_) && !boxes.texts().empty(); }));
        EXPECT_NE(boxes.all().find("Le quiz n'a pas \xC3\xA9t\xC3\xA9 cr\xC3\xA9\xC3\xA9 : le programme n'a pas pu"),
                  std::string::npos)
            << boxes.all();
        EXPECT_EQ(boxes.all().find("error"), std::string::npos) << boxes.all();
    }
    // Trying out with no temporary folder: the try is what failed, not the quiz.
    wchar_t tmp[MAX_PATH] = L"", temp[MAX_PATH] = L"";
    GetEnvironmentVariableW(L"TMP", tmp, MAX_PATH);
    GetEnvironmentVariableW(L"TEMP", temp, MAX_PATH);
    const std::string blocked = work_ + "\\un-fichier";
    writeBytes(blocked, "x");
    SetEnvironmentVariableW(L"TMP", widen(blocked).c_str());
    SetEnvironmentVariableW(L"TEMP", widen(blocked).c_str());
    {
        BoxAnswerer boxes(IDOK);
        command(kCmdTry);
        ASSERT_TRUE(waitUntil([&] { return !studioBusy(window_) && !boxes.texts().empty(); }));
        EXPECT_EQ(boxes.all().rfind("L'essai n'a pas pu commencer : ", 0), 0u) << boxes.all();
        EXPECT_EQ(boxes.all().find("Le quiz n'a pas"), std::string::npos) << boxes.all();
        EXPECT_EQ(text(kIdStatus), "L'essai n'a pas pu commencer");
    }
    SetEnvironmentVariableW(L"TMP", tmp);
    SetEnvironmentVariableW(L"TEMP", temp);
}

TEST_F(Studio, ASecondAnswerSaysTheRuleWhereItIsWrittenAndOffersItToAll) {
    open("");
    for (const char* answer : {"Paris", "Rome", "Berne"}) {
        type(kIdPrompt, std::string("Capitale ? ") + answer);
        type(kIdAnswer1, answer);
        if (std::string(answer) != "Berne") click(kIdAddQuestion);
    }
    selectRow(kIdQuestionList, 1);
    type(kIdAnswer2, "Italie");
    const int rule = problemRow("a deux r\xC3\xA9ponses et d'autres une seule");
    ASSERT_GE(rule, 0) << rows(kIdProblems);
    EXPECT_EQ(cell(kIdProblems, rule, 1), "2") << "on the question edited";
    EXPECT_NE(cell(kIdProblems, rule, 3).find("ajouter \xC2\xAB R\xC3\xA9ponse 2 \xC2\xBB"), std::string::npos)
        << cell(kIdProblems, rule, 3);
    {
        BoxAnswerer boxes(IDNO);
        activateProblem(rule);
        EXPECT_EQ(boxes.texts().size(), 1u);
    }
    EXPECT_EQ(fieldLine(*studioDocument(window_), 1, DocField::Answer2), 0) << "declined: nothing added";
    {
        BoxAnswerer boxes(IDYES);
        activateProblem(problemRow("a deux r\xC3\xA9ponses et d'autres une seule"));
    }
    const QuizDocument& doc = *studioDocument(window_);
    for (int q : {1, 3}) EXPECT_GT(fieldLine(doc, q, DocField::Answer2), 0) << q;
    EXPECT_EQ(fieldValue(doc, 2, DocField::Answer2), "Italie");
    EXPECT_EQ(problemRow("d'autres une seule"), -1);
    EXPECT_EQ(problemRow("d'autres en ont deux"), -1);
    EXPECT_EQ(studioSelectedQuestion(window_), 2);
    EXPECT_EQ(GetFocus(), item(kIdAnswer2));
}

TEST_F(Studio, TheHeaderFormFollowsTheKindAndTheColourChooser) {
    open("");
    command(kCmdNewText);
    EXPECT_FALSE(IsWindowEnabled(item(kIdPicture)));
    EXPECT_FALSE(IsWindowEnabled(item(kIdLabel1)));
    choose(kIdKind, 1);  // image
    EXPECT_TRUE(IsWindowEnabled(item(kIdPicture)));
    EXPECT_TRUE(IsWindowEnabled(item(kIdLabel1)));
    EXPECT_EQ(studioDocument(window_)->source.kind, QuizKind::Image);
    // A problem of a field the source lacks names it in French alone.
    const int noPicture = problemRow("n'a pas d'image");
    ASSERT_GE(noPicture, 0);
    EXPECT_EQ(cell(kIdProblems, noPicture, 2), "image");
    {
        BoxAnswerer boxes(IDOK);  // the colour chooser, taken as it opens
        click(kIdColour);
    }
    EXPECT_NE(quizDocumentText(*studioDocument(window_)).find("fond: #5A5F96\r\n"), std::string::npos)
        << quizDocumentText(*studioDocument(window_));
    // To sound: the empty picture fields go, and with them the problem they would be.
    choose(kIdKind, 2);
    EXPECT_EQ(quizDocumentText(*studioDocument(window_)).find("image"), std::string::npos)
        << quizDocumentText(*studioDocument(window_));
    EXPECT_EQ(problemRow("image de question"), -1) << cell(kIdProblems, problemRow("image de question"), 3);
    EXPECT_GE(problemRow("n'a ni son ni film"), 0);
}

// Files dropped as Explorer drops them: a DROPFILES block naming them, and the point of the drop.
void dropFiles(HWND window, HWND on, const std::vector<std::string>& paths) {
    RECT r;
    GetWindowRect(on, &r);
    POINT at = {r.left + 3, r.top + 3};
    ScreenToClient(window, &at);
    std::wstring names;
    for (const std::string& p : paths) names += widen(p) + L'\0';
    HGLOBAL block = GlobalAlloc(GHND, sizeof(DROPFILES) + (names.size() + 1) * sizeof(wchar_t));
    DROPFILES* drop = static_cast<DROPFILES*>(GlobalLock(block));
    drop->pFiles = sizeof(DROPFILES);
    drop->pt = at;
    drop->fWide = TRUE;
    memcpy(drop + 1, names.c_str(), names.size() * sizeof(wchar_t));
    GlobalUnlock(block);
    SendMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0);
    pumpMessages();
}

void dropFile(HWND window, HWND on, const std::string& path) { dropFiles(window, on, {path}); }

TEST_F(Studio, DroppedFilesGoToTheFieldTheyAreDroppedOnOrAreOpened) {
    copyTree(std::string(VEXAL_SOURCE_DIR) + "/examples/drapeaux", work_ + "\\drapeaux");
    open(work_ + "\\drapeaux\\drapeaux.quiz");
    dropFile(window_, item(kIdAnswerPicture), work_ + "\\drapeaux\\images\\suede.png");
    EXPECT_EQ(text(kIdAnswerPicture), "images/suede.png");  // named from the source's folder
    EXPECT_EQ(fieldValue(*studioDocument(window_), 1, DocField::AnswerPicture), "images/suede.png");
    dropFile(window_, item(kIdQuestionList), work_ + "\\drapeaux\\images\\japon.jpg");
    EXPECT_EQ(text(kIdPicture), "images/japon.jpg");  // on the window: the question's picture
    // A source dropped on the window opens, once the changes are dealt with.
    copyTree(std::string(VEXAL_SOURCE_DIR) + "/examples/capitales", work_ + "\\capitales");
    {
        BoxAnswerer boxes(IDNO);  // do not save
        dropFile(window_, item(kIdTitle), work_ + "\\capitales\\capitales.quiz");
        EXPECT_EQ(boxes.texts().size(), 1u);
    }
    EXPECT_EQ(narrow(studioPath(window_)), work_ + "\\capitales\\capitales.quiz");
    EXPECT_EQ(studioDocument(window_)->source.kind, QuizKind::Text);
}

TEST_F(Studio, ADroppedBmpOrTiffIsTakenAndAFileWithNoPlaceIsNamed) {
    open("");
    {
        BoxAnswerer boxes(IDNO);
        command(kCmdNewImage);
    }
    const std::string d = work_ + "\\";
    const QuizDocument& doc = *studioDocument(window_);
    dropFile(window_, item(kIdQuestionList), d + "chat.BMP");  // on the window: the question's picture
    EXPECT_EQ(fieldValue(doc, 1, DocField::Picture), d + "chat.BMP");
    dropFile(window_, item(kIdAnswerPicture), d + "loup.tif");
    EXPECT_EQ(fieldValue(doc, 1, DocField::AnswerPicture), d + "loup.tif");
    {
        BoxAnswerer boxes(IDCANCEL);  // a sound in a picture quiz: said, not dropped in silence
        dropFile(window_, item(kIdQuestionList), d + "cri.mp3");
        EXPECT_TRUE(waitUntil([&] { return !boxes.texts().empty(); }, 5000));
        EXPECT_NE(boxes.all().find(d + "cri.mp3"), std::string::npos) << boxes.all();
    }
    EXPECT_EQ(questionCount(doc), 1);
    EXPECT_EQ(fieldValue(doc, 1, DocField::Picture), d + "chat.BMP");
}

TEST_F(Studio, SavedElsewhereTheSourceStillNamesItsPictures) {
    copyTree(std::string(VEXAL_SOURCE_DIR) + "/examples/drapeaux", work_ + "\\drapeaux");
    open(work_ + "\\drapeaux\\drapeaux.quiz");
    CreateDirectoryW(widen(work_ + "\\ailleurs").c_str(), nullptr);
    nextSavePath = widen(work_ + "\\ailleurs\\copie.quiz");
    {
        BoxAnswerer boxes(IDNO);  // not copied: named by their full paths
        command(kCmdSaveAs);
        EXPECT_NE(boxes.all().find(" fichiers du quiz ne sont pas dans le dossier"), std::string::npos) << boxes.all();
    }
    EXPECT_EQ(narrow(studioPath(window_)), work_ + "\\ailleurs\\copie.quiz");
    EXPECT_EQ(text(kIdPicture), work_ + "\\drapeaux\\images\\france.jpg");
    EXPECT_NE(readBytes(work_ + "\\ailleurs\\copie.quiz").find("image: " + work_ + "\\drapeaux\\images\\france.jpg"),
              std::string::npos);
    EXPECT_EQ(readBytes(work_ + "\\drapeaux\\drapeaux.quiz"), readBytes(std::string(VEXAL_SOURCE_DIR) + "/examples/drapeaux/drapeaux.quiz"));
    EXPECT_TRUE(waitUntil([&] { return rows(kIdProblems) == 0; }, 5000)) << cell(kIdProblems, 0, 3);
    // Names written as absolute ones stay as they are.
    nextSavePath = widen(work_ + "\\drapeaux\\retour.quiz");
    command(kCmdSaveAs);
    EXPECT_EQ(text(kIdPicture), work_ + "\\drapeaux\\images\\france.jpg");

    // From the samples' own folder to one below it and to another: names
    // stay relative where the files lie below the new folder, and are copied
    // beside it otherwise (the answer by default).
    DestroyWindow(window_);
    window_ = nullptr;
    open(work_ + "\\drapeaux\\drapeaux.quiz");
    const std::string first = text(kIdPicture);
    nextSavePath = widen(work_ + "\\drapeaux\\images\\dedans.quiz");
    {
        BoxAnswerer boxes(IDNO);
        command(kCmdSaveAs);
        EXPECT_EQ(boxes.all(), "") << "files below the new folder need no copy";
    }
    EXPECT_EQ(text(kIdPicture), first.substr(first.find('/') + 1));
    const std::string usb = work_ + "\\cle";
    CreateDirectoryW(widen(usb).c_str(), nullptr);
    nextSavePath = widen(usb + "\\drapeaux.quiz");
    {
        BoxAnswerer boxes(IDYES);
        command(kCmdSaveAs);
        EXPECT_NE(boxes.all().find("Les copier"), std::string::npos) << boxes.all();
    }
    EXPECT_EQ(text(kIdPicture), "images/" + first.substr(first.find('/') + 1));
    EXPECT_EQ(readBytes(usb + "\\" + "images\\" + first.substr(first.find('/') + 1)),
              readBytes(work_ + "\\drapeaux\\" + first));
    EXPECT_NE(readBytes(usb + "\\drapeaux.quiz").find("image: images/"), std::string::npos);
    EXPECT_TRUE(waitUntil([&] { return rows(kIdProblems) == 0; }, 5000)) << cell(kIdProblems, 0, 3);
}

// A bitmap's size and 32-bit pixels.
struct Pixels {
    int width = 0, height = 0;
    std::vector<uint32_t> bits;
};

// GetDIBits turns a bitmap of whatever depth into 32-bit rows from the top down, so two bitmaps
// can be compared by value. A null or unreadable handle gives a size of 0 x 0 and no pixels.
Pixels pixelsOf(HBITMAP bitmap) {
    Pixels p;
    BITMAP info;
    if (!bitmap || !GetObjectW(bitmap, sizeof info, &info)) return p;
    p.width = info.bmWidth;
    p.height = info.bmHeight;
    p.bits.resize(static_cast<size_t>(p.width) * p.height);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = p.width;
    bi.bmiHeader.biHeight = -p.height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    HDC screen = GetDC(nullptr);
    GetDIBits(screen, bitmap, 0, static_cast<UINT>(p.height), p.bits.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return p;
}

TEST_F(Studio, PicturesArePreviewedAsThePlayerFitsThemAndBrowsedFor) {
    copyTree(std::string(VEXAL_SOURCE_DIR) + "/examples/drapeaux", work_ + "\\drapeaux");
    open("");
    command(kCmdNewImage);
    const std::string picture = work_ + "\\drapeaux\\images\\france.jpg";
    nextOpenPath = widen(picture);
    click(kIdBrowsePicture);
    EXPECT_EQ(text(kIdPicture), picture);  // a quiz not saved yet names it in full
    const std::string bytes = readBytes(picture);
    HBITMAP theirs = fitBitmap(loadPicture(bytes.data(), bytes.size()), 260, 260);
    const Pixels want = pixelsOf(theirs);
    DeleteObject(theirs);
    const Pixels have =
        pixelsOf(reinterpret_cast<HBITMAP>(SendMessageW(item(kIdPreview), STM_GETIMAGE, IMAGE_BITMAP, 0)));
    ASSERT_GT(want.width, 0);
    EXPECT_EQ(have.width, want.width);
    EXPECT_EQ(have.height, want.height);
    EXPECT_TRUE(have.bits == want.bits) << "the preview differs from the player's picture";
    // The list's thumbnail comes in shortly after.
    LVITEMW it = {};
    it.mask = LVIF_IMAGE;
    EXPECT_TRUE(waitUntil([&] {
        it.iImage = -1;
        SendMessageW(item(kIdQuestionList), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it));
        return it.iImage >= 0;
    }, 10000));
}

// A kind of file opened, for this user, by the program beside the test
// programs that notes what it was given (tests/win/programs); taken out again
// at the end. Written where a user's associations go,
// HKEY_CURRENT_USER\\Software\\Classes, which HKEY_CLASSES_ROOT merges over the
// machine's; Wine 8 shows only the machine's there (its bug 14771), so where
// the merged view lacks it, it goes into the machine's too.
class FileAssociation {
public:
    // Two entries are written: the extension names a kind, for instance ".vxessai" gives
    // "VexalStudioTest.vxessai", and that kind holds the command to open it. A test must ask ok()
    // before it relies on them.
    FileAssociation(const std::wstring& extension, const std::wstring& marker)
        : extension_(extension), kind_(L"VexalStudioTest" + extension) {
        wchar_t self[MAX_PATH] = L"";
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring recorder = self;
        // The part of this program's path up to and including the last backslash, followed by the
        // recorder's name.
        recorder = recorder.substr(0, recorder.find_last_of(L'\\') + 1) + L"opened_file_recorder.exe";
        // The shell puts the opened file's path in place of %1. The quotes keep a path with spaces
        // in one argument.
        const std::wstring command = L"\"" + recorder + L"\" \"" + marker + L"\" \"%1\"";
        ok_ = GetFileAttributesW(recorder.c_str()) != INVALID_FILE_ATTRIBUTES && write(HKEY_CURRENT_USER, command);
        HKEY merged = nullptr;
        // Asks whether the new extension can be seen in the merged view. If it can, the user's
        // entry is enough.
        if (ok_ && RegOpenKeyExW(HKEY_CLASSES_ROOT, extension_.c_str(), 0, KEY_READ, &merged) == ERROR_SUCCESS) {
            RegCloseKey(merged);
        } else if (ok_) {
            machineToo_ = true;
            // This may be refused for lack of rights; ok_ is then false, and the destructor still
            // takes out whatever was written.
            ok_ = write(HKEY_LOCAL_MACHINE, command);
        }
    }
    ~FileAssociation() {
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            // The machine's entries are touched only if the constructor went there.
            if (root == HKEY_LOCAL_MACHINE && !machineToo_) continue;
            RegDeleteTreeW(root, (L"Software\\Classes\\" + extension_).c_str());
            RegDeleteTreeW(root, (L"Software\\Classes\\" + kind_).c_str());
        }
    }
    bool ok() const { return ok_; }

private:
    bool write(HKEY root, const std::wstring& command) {
        // The second entry is not tried if the first fails.
        return setDefault(root, L"Software\\Classes\\" + extension_, kind_) &&
               setDefault(root, L"Software\\Classes\\" + kind_ + L"\\shell\\open\\command", command);
    }
    static bool setDefault(HKEY root, const std::wstring& key, const std::wstring& value) {
        HKEY k = nullptr;
        if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr) != ERROR_SUCCESS) {
            return false;
        }
        // The size is in bytes and includes the closing zero, as a registry string requires.
        const LONG set = RegSetValueExW(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(k);
        return set == ERROR_SUCCESS;
    }
    std::wstring extension_, kind_;
    bool ok_ = false, machineToo_ = false;
};

TEST_F(Studio, LireOpensTheMediaFileWithTheProgramOfItsKindOrSaysWhyNot) {
    const std::string marker = work_ + "\\ouvert.txt";
    FileAssociation association(L".vxessai", widen(marker));
    ASSERT_TRUE(association.ok());
    CreateDirectoryW(widen(work_ + "\\sons et films").c_str(), nullptr);
    const std::string mp3 = "ID3\x03\x00\x00\x00\x00\x00\x00\xFF\xFB\x90\x00";
    writeBytes(work_ + "\\sons et films\\\xCE\xA9mega \xC3\xA9t\xC3\xA9.vxessai", mp3);
    writeBytes(work_ + "\\son.vxessai", mp3);
    writeBytes(work_ + "\\vide.vxessai", "");
    writeBytes(work_ + "\\son.vxaucun", mp3);
    open("");
    command(kCmdNewAudio);
    nextSavePath = widen(work_ + "\\sons.quiz");
    command(kCmdSave);
    ASSERT_TRUE(IsWindowEnabled(item(kIdPlayMedia)));
    struct Case {
        const char* written;  // in the media field
        const char* opened;   // what the program of its kind got, from the source's folder; null: nothing
        std::vector<const char*> said;  // in the message shown instead
    };
    const Case cases[] = {
        {"sons et films/\xCE\xA9mega \xC3\xA9t\xC3\xA9.vxessai", "sons et films\\\xCE\xA9mega \xC3\xA9t\xC3\xA9.vxessai", {}},
        {"son.vxessai", "son.vxessai", {}},
        {"", nullptr, {"La question 1 n'a pas de son ni de film"}},
        {"absent.vxessai", nullptr, {"absent.vxessai est introuvable"}},
        {"sons et films", nullptr, {"sons et films est introuvable"}},
        {"vide.vxessai", nullptr, {"vide.vxessai est vide"}},
        {"son.vxaucun", nullptr, {"Impossible de lire ", "son.vxaucun : aucun programme"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        type(kIdMedia, c.written);
        DeleteFileW(widen(marker).c_str());
        BoxAnswerer boxes(IDOK);
        click(kIdPlayMedia);
        if (c.opened) {
            EXPECT_TRUE(waitUntil([&] { return readBytes(marker) != "<missing>"; }, 20000));
            EXPECT_EQ(readBytes(marker), work_ + "\\" + c.opened + "\n");
            EXPECT_TRUE(boxes.texts().empty()) << boxes.all();
        } else {
            ASSERT_TRUE(waitUntil([&] { return !boxes.texts().empty(); }, 10000));
            for (const char* part : c.said) EXPECT_NE(boxes.all().find(part), std::string::npos) << boxes.all();
            if (c.written[0]) EXPECT_NE(boxes.all().find(work_ + "\\" + c.written), std::string::npos) << boxes.all();
            EXPECT_EQ(readBytes(marker), "<missing>");
        }
    }
}

TEST_F(Studio, AQuizExecutableOpensAsItsExtractedSource) {
    copyTree(std::string(VEXAL_SOURCE_DIR) + "/examples/drapeaux", work_ + "\\drapeaux");
    const std::string exe = work_ + "\\drapeaux.exe";
    ASSERT_EQ(runPack("build \"" + work_ + "\\drapeaux\\drapeaux.quiz\" -o \"" + exe + "\"", work_ + "\\pack.log"), 0u)
        << readBytes(work_ + "\\pack.log");
    open("");
    nextOpenPath = widen(exe);
    command(kCmdOpen);
    EXPECT_EQ(narrow(studioPath(window_)), work_ + "\\drapeaux (2)\\drapeaux.quiz")
        << "the folder drapeaux exists already";
    EXPECT_EQ(text(kIdTitle), "Drapeaux du monde");
    EXPECT_EQ(rows(kIdQuestionList), 6);
    EXPECT_EQ(text(kIdPicture), "question01.jpg");
    EXPECT_TRUE(waitUntil([&] { return rows(kIdProblems) == 0; }, 5000)) << cell(kIdProblems, 0, 3);
    // What the source cannot carry over is said when it opens.
    const std::string stray = work_ + "\\parasite.exe";
    std::string error;
    ASSERT_TRUE(writeQuizExecutable(exe.c_str(), stray.c_str(), {{"IMG", 999, {1, 2, 3}}}, &error)) << error;
    BoxAnswerer boxes(IDOK);
    nextOpenPath = widen(stray);
    command(kCmdOpen);
    EXPECT_EQ(narrow(studioPath(window_)), work_ + "\\parasite\\parasite.quiz");
    ASSERT_TRUE(waitUntil([&] { return !boxes.texts().empty(); })) << "no box";
    EXPECT_NE(boxes.all().find("diffère du quiz"), std::string::npos) << boxes.all();
    // In the words of a teacher: no resource names or numbers.
    EXPECT_NE(boxes.all().find("une image du programme n'appartient à aucune question"), std::string::npos)
        << boxes.all();
    EXPECT_EQ(boxes.all().find("ressource"), std::string::npos) << boxes.all();
    EXPECT_EQ(boxes.all().find("999"), std::string::npos) << boxes.all();
}

// A user profile with an accent is enough to hold every path below: the
// temporary folder, the source, the output, and a name outside the ANSI code
// page (a Polish "ł").
TEST_F(Studio, AccentedPathsBuildTryAndOpen) {
    const std::string temp = work_ + "\\H\xC3\xA9l\xC3\xA8ne\\Temp";
    CreateDirectoryW(widen(work_ + "\\H\xC3\xA9l\xC3\xA8ne").c_str(), nullptr);
    ASSERT_TRUE(CreateDirectoryW(widen(temp).c_str(), nullptr));
    wchar_t oldTmp[MAX_PATH] = L"", oldTemp[MAX_PATH] = L"";
    GetEnvironmentVariableW(L"TMP", oldTmp, MAX_PATH);
    GetEnvironmentVariableW(L"TEMP", oldTemp, MAX_PATH);
    SetEnvironmentVariableW(L"TMP", widen(temp + "\\").c_str());
    SetEnvironmentVariableW(L"TEMP", widen(temp + "\\").c_str());
    struct Restore {
        const wchar_t* tmp;
        const wchar_t* tempValue;
        ~Restore() {
            SetEnvironmentVariableW(L"TMP", *tmp ? tmp : nullptr);
            SetEnvironmentVariableW(L"TEMP", *tempValue ? tempValue : nullptr);
        }
    } restore{oldTmp, oldTemp};

    const std::string folder = work_ + "\\donn\xC3\xA9" "es";
    copyTree(std::string(VEXAL_SOURCE_DIR) + "/examples/capitales", folder);
    const std::string source = folder + "\\g\xC3\xA9o.quiz";
    ASSERT_TRUE(MoveFileW(widen(folder + "\\capitales.quiz").c_str(), widen(source).c_str()));
    open(source);
    ASSERT_EQ(narrow(studioPath(window_)), source);

    struct Output {
        const char* name;
    } const outputs[] = {{"g\xC3\xA9ographie.exe"}, {"\xC5\x82\xC3\xB3" "d\xC5\xBA.exe"}};
    for (const Output& o : outputs) {
        const std::string exe = folder + "\\" + o.name;
        const std::string summary = buildThroughStudio(exe);
        EXPECT_NE(summary.find("Quiz cr\xC3\xA9\xC3\xA9 : " + exe), std::string::npos) << summary;
        EXPECT_NE(GetFileAttributesW(widen(exe).c_str()), INVALID_FILE_ATTRIBUTES) << o.name;
    }

    command(kCmdTry);
    ASSERT_TRUE(waitUntil([&] { return text(kIdStatus).rfind("Essai : ", 0) == 0; })) << text(kIdStatus);
    const std::string tried = text(kIdStatus).substr(8);
    EXPECT_EQ(tried.rfind(temp, 0), 0u) << tried;
    HWND player = nullptr;
    waitUntil([&] { return (player = FindWindowW(L"Vexal", L"Capitales d'Europe")) != nullptr; });
    ASSERT_NE(player, nullptr) << "the tried quiz did not start";
    DWORD pid = 0;
    GetWindowThreadProcessId(player, &pid);
    PostMessageW(player, WM_CLOSE, 0, 0);
    if (HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid)) {
        WaitForSingleObject(process, kPatience);
        CloseHandle(process);
    }

    nextOpenPath = widen(folder + "\\g\xC3\xA9ographie.exe");
    command(kCmdOpen);
    EXPECT_EQ(narrow(studioPath(window_)), folder + "\\g\xC3\xA9ographie\\g\xC3\xA9ographie.quiz");
    EXPECT_EQ(text(kIdTitle), "Capitales d'Europe");
}

TEST_F(Studio, TheSystemFileDialogOpensAndCancelsUnderThisSystem) {
    // The common item dialog is there (Wine 8 has it too); GetOpenFileNameW stands in where it is not.
    IFileOpenDialog* dialog = nullptr;
    ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                           reinterpret_cast<void**>(&dialog))));
    dialog->Release();
    open("");
    const std::string before = quizDocumentText(*studioDocument(window_));
    studioDialogs = systemDialogs;
    {
        BoxAnswerer boxes(IDCANCEL);
        command(kCmdOpen);
        EXPECT_EQ(boxes.texts().size(), 1u) << "the open dialog was never shown";
    }
    studioDialogs = {answerOpen, answerSave, answerWebForm};
    EXPECT_EQ(quizDocumentText(*studioDocument(window_)), before);
    EXPECT_TRUE(studioPath(window_).empty());
}

TEST_F(Studio, ANewDpiScalesTheLayoutAndTheFont) {
    open("");
    command(kCmdNewImage);
    SetWindowPos(window_, nullptr, 0, 0, 820, 600, SWP_NOZORDER);  // room on the test's screen to grow by half
    pumpMessages();
    RECT before;
    GetWindowRect(item(kIdTitle), &before);
    LOGFONTW fontBefore = {};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(item(kIdTitle), WM_GETFONT, 0, 0)), sizeof fontBefore, &fontBefore);
    RECT suggested, work;
    GetWindowRect(window_, &suggested);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Half as large again, as far as the screen allows: the system suggests a rectangle on a monitor.
    suggested.right = suggested.left + std::min<LONG>((suggested.right - suggested.left) * 3 / 2, work.right - suggested.left);
    suggested.bottom = suggested.top + std::min<LONG>((suggested.bottom - suggested.top) * 3 / 2, work.bottom - suggested.top);
    SendMessageW(window_, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    pumpMessages();
    RECT after, window;
    GetWindowRect(item(kIdTitle), &after);
    GetWindowRect(window_, &window);
    EXPECT_EQ(window.right - window.left, suggested.right - suggested.left) << "the suggested rectangle is taken";
    EXPECT_EQ(after.bottom - after.top, (before.bottom - before.top) * 3 / 2);
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(item(kIdTitle), WM_GETFONT, 0, 0));
    LOGFONTW lf = {};
    GetObjectW(font, sizeof lf, &lf);
    EXPECT_NEAR(lf.lfHeight, MulDiv(fontBefore.lfHeight, 144, 96), 1) << "the message font, at the new DPI";
    // The thumbnails and the preview's box grow with it.
    int cx = 0, cy = 0;
    ImageList_GetIconSize(reinterpret_cast<HIMAGELIST>(SendMessageW(item(kIdQuestionList), LVM_GETIMAGELIST, LVSIL_SMALL, 0)),
                          &cx, &cy);
    EXPECT_EQ(cx, 60);
    RECT preview;
    GetWindowRect(item(kIdPreview), &preview);
    EXPECT_EQ(preview.right - preview.left, MulDiv(260, 144, 96) + 4);
}

// A key pressed in `focus`, through what the Studio's message loop does with it.
void press(HWND window, HWND focus, UINT key, bool ctrl = false, bool shift = false, bool alt = false) {
    // Loaded at the first key press and shared by the later ones.
    static HACCEL keys = studioAccelerators();
    BYTE state[256];
    GetKeyboardState(state);
    state[VK_CONTROL] = state[VK_LCONTROL] = ctrl ? 0x80 : 0;
    state[VK_SHIFT] = state[VK_LSHIFT] = shift ? 0x80 : 0;
    state[VK_MENU] = state[VK_LMENU] = alt ? 0x80 : 0;
    // Sets the keys as this thread sees them. The accelerators and the Shift of a Shift+Tab are
    // read from this state, not from the message, so it must be in place before the message is
    // handled.
    SetKeyboardState(state);
    MSG msg = {};
    msg.hwnd = focus;
    // With Alt held, Windows sends the "system" form of the message and sets bit 29 of its lParam;
    // Alt+Down is recognised by that.
    msg.message = alt ? WM_SYSKEYDOWN : WM_KEYDOWN;
    msg.wParam = key;
    msg.lParam = 1 | (alt ? 1 << 29 : 0);
    // What the Studio takes as a shortcut or a move between fields is done with. The rest goes on
    // to the control, as in a normal message loop.
    if (!studioTranslateMessage(window, keys, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // Lets the keys go again, or the next press or click would still see Ctrl, Shift or Alt held.
    state[VK_CONTROL] = state[VK_LCONTROL] = state[VK_SHIFT] = state[VK_LSHIFT] = state[VK_MENU] = state[VK_LMENU] = 0;
    SetKeyboardState(state);
    pumpMessages();
}

// Drives the popup menu that a key opens, from a timer of this thread: the
// menu's own modal loop dispatches it. Once the menu shows (class "#32768",
// its menu through MN_GETHMENU), its items are kept, Ctrl (held for Ctrl+N)
// is let go as a hand lets go, and Down is pressed until item `choice` is
// highlighted, then Enter; a negative `choice` presses Escape. A menu that
// does not end is ended (WM_CANCELMODE to its owner), and the test fails.
class MenuDriver {
public:
    // Must exist before the key that opens the menu, because that call does not return until the
    // menu has closed. One driver at a time: the timer's callback gets no pointer of its own and
    // finds the object through current_.
    MenuDriver(HWND owner, int choice) : owner_(owner), choice_(choice) {
        current_ = this;
        timer_ = SetTimer(nullptr, 0, 30, tick);
    }
    ~MenuDriver() {
        // A timer without a window is known by the number that SetTimer returned, which is why it
        // is kept.
        KillTimer(nullptr, timer_);
        current_ = nullptr;
    }
    std::vector<std::string> items;  // as the menu shows them, "&" and all
    bool pressedKey = false;         // Enter or Escape went to the menu

private:
    static BOOL CALLBACK find(HWND window, LPARAM param) {
        wchar_t cls[16] = L"";
        GetClassNameW(window, cls, 16);
        if (lstrcmpW(cls, L"#32768") == 0 && IsWindowVisible(window) &&
            GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) {
            *reinterpret_cast<HWND*>(param) = window;
            return FALSE;
        }
        return TRUE;
    }
    static void post(HWND menu, UINT key, UINT scan) {
        PostMessageW(menu, WM_KEYDOWN, key, 1 | (scan << 16));
        PostMessageW(menu, WM_KEYUP, key, 1 | (scan << 16) | 0xC0000000u);
    }
    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
        MenuDriver* d = current_;
        if (!d || d->pressedKey) return;
        HWND window = nullptr;
        EnumWindows(find, reinterpret_cast<LPARAM>(&window));
        if (!window) return;
        HMENU menu = reinterpret_cast<HMENU>(SendMessageW(window, MN_GETHMENU, 0, 0));
        if (d->items.empty()) {
            for (int i = 0; i < GetMenuItemCount(menu); ++i) {
                wchar_t name[128] = L"";
                GetMenuStringW(menu, static_cast<UINT>(i), name, 128, MF_BYPOSITION);
                d->items.push_back(narrow(name));
            }
            BYTE state[256];
            GetKeyboardState(state);
            state[VK_CONTROL] = state[VK_LCONTROL] = 0;
            SetKeyboardState(state);
        }
        if (++d->ticks > 100) {
            ADD_FAILURE() << "the menu did not take the keys";
            SendMessageW(d->owner_, WM_CANCELMODE, 0, 0);
            d->pressedKey = true;
        } else if (d->choice_ < 0) {
            post(window, VK_ESCAPE, 0x01);
            d->pressedKey = true;
        } else if (GetMenuState(menu, static_cast<UINT>(d->choice_), MF_BYPOSITION) & MF_HILITE) {
            post(window, VK_RETURN, 0x1C);
            d->pressedKey = true;
        } else {
            post(window, VK_DOWN, 0x50);
        }
    }
    static MenuDriver* current_;
    HWND owner_;
    int choice_;
    int ticks = 0;
    UINT_PTR timer_ = 0;
};

MenuDriver* MenuDriver::current_ = nullptr;

TEST_F(Studio, CtrlNOpensTheKindMenuAndItsChoiceMakesTheNewQuizOnceTheChangesAreDealtWith) {
    copyTree(std::string(VEXAL_SOURCE_DIR) + "/examples/capitales", work_ + "\\capitales");
    const std::string source = work_ + "\\capitales\\capitales.quiz";
    const std::string original = readBytes(source);
    open(source);
    const std::vector<std::string> kinds = {"Quiz &texte", "Quiz &image", "Quiz &audio", "Quiz &vid\xC3\xA9o"};
    // Ctrl+N in the title field with the menu answered by `choice` and the
    // question of the changes by `answer`; the questions' texts.
    auto newThroughMenu = [&](int choice, int answer) {
        BoxAnswerer boxes(answer);
        MenuDriver menu(window_, choice);
        press(window_, item(kIdTitle), 'N', true);
        EXPECT_EQ(menu.items, kinds);
        EXPECT_TRUE(menu.pressedKey);
        pumpMessages();
        Sleep(100);  // time for a question to show, were there one
        pumpMessages();
        return boxes.texts();
    };
    struct Case {
        int choice;
        int answer;
        bool asked;
        bool replaced;
    };
    type(kIdTitle, "Titre chang\xC3\xA9");
    for (Case c : {Case{-1, IDOK, false, false},     // Escape: no question, nothing changes
                   Case{3, IDCANCEL, true, false},  // "Annuler": the edit stays
                   Case{1, IDNO, true, true}}) {    // "Non": the edit goes
        SCOPED_TRACE(c.choice);
        const std::string before = quizDocumentText(*studioDocument(window_));
        const std::vector<std::string> asked = newThroughMenu(c.choice, c.answer);
        ASSERT_EQ(asked.size(), c.asked ? 1u : 0u);
        if (c.asked) EXPECT_NE(asked[0].find("Enregistrer les modifications de " + source), std::string::npos) << asked[0];
        if (!c.replaced) {
            EXPECT_EQ(quizDocumentText(*studioDocument(window_)), before);
            EXPECT_EQ(narrow(studioPath(window_)), source);
            EXPECT_TRUE(studioModified(window_));
            EXPECT_EQ(text(kIdTitle), "Titre chang\xC3\xA9");
        }
    }
    EXPECT_EQ(studioDocument(window_)->source.kind, QuizKind::Image);
    EXPECT_TRUE(studioPath(window_).empty());
    EXPECT_FALSE(studioModified(window_));
    EXPECT_EQ(text(kIdTitle), "Nouveau quiz");
    EXPECT_EQ(readBytes(source), original);
    // Unchanged, each kind is taken at once.
    for (int choice : {2, 3, 0}) {
        SCOPED_TRACE(choice);
        EXPECT_TRUE(newThroughMenu(choice, IDCANCEL).empty());
        EXPECT_EQ(studioDocument(window_)->source.kind, static_cast<QuizKind>(choice));
        EXPECT_EQ(SendMessageW(item(kIdKind), CB_GETCURSEL, 0, 0), choice);
    }
    // "Oui" saves the changes first, under the name the user gives.
    type(kIdTitle, "Gard\xC3\xA9");
    nextSavePath = widen(work_ + "\\garde.quiz");
    EXPECT_EQ(newThroughMenu(1, IDYES).size(), 1u);
    EXPECT_NE(readBytes(work_ + "\\garde.quiz").find("titre: Gard\xC3\xA9\r\n"), std::string::npos);
    EXPECT_EQ(studioDocument(window_)->source.kind, QuizKind::Image);
    EXPECT_TRUE(studioPath(window_).empty());
}

TEST_F(Studio, TheKeyboardAloneSavesOpensTriesMovesAndTabsThroughTheFields) {
    copyTree(std::string(VEXAL_SOURCE_DIR) + "/examples/capitales", work_ + "\\capitales");
    const std::string source = work_ + "\\capitales\\capitales.quiz";
    open(source);
    SetForegroundWindow(window_);
    SetFocus(item(kIdTitle));
    press(window_, item(kIdTitle), VK_TAB);
    EXPECT_EQ(GetFocus(), item(kIdAuthor));
    press(window_, item(kIdAuthor), VK_TAB);
    EXPECT_EQ(GetFocus(), item(kIdExplanation));
    press(window_, item(kIdExplanation), VK_TAB, false, true);
    EXPECT_EQ(GetFocus(), item(kIdAuthor));

    type(kIdAuthor, "Au clavier");
    press(window_, item(kIdAuthor), 'S', true);
    EXPECT_FALSE(studioModified(window_));
    EXPECT_NE(readBytes(source).find("auteur: Au clavier"), std::string::npos);

    const std::string first = text(kIdAnswer1);
    press(window_, item(kIdQuestionList), VK_DOWN, false, false, true);  // Alt+Down
    EXPECT_EQ(studioSelectedQuestion(window_), 2);
    EXPECT_EQ(cell(kIdQuestionList, 1, 1), first);

    type(kIdAnswer1, "");  // an error: F5 is refused and says so
    {
        BoxAnswerer boxes(IDOK);
        press(window_, item(kIdAnswer1), VK_F5);
        EXPECT_TRUE(waitUntil([&] { return !boxes.texts().empty(); }, 5000));
        EXPECT_NE(boxes.all().find("erreurs"), std::string::npos) << boxes.all();
    }
    copyTree(std::string(VEXAL_SOURCE_DIR) + "/examples/mots", work_ + "\\mots");
    nextOpenPath = widen(work_ + "\\mots\\mots.quiz");
    {
        BoxAnswerer boxes(IDNO);  // the changes are not kept
        press(window_, item(kIdAnswer1), 'O', true);
    }
    EXPECT_EQ(narrow(studioPath(window_)), work_ + "\\mots\\mots.quiz");
}

TEST_F(Studio, TheLayoutFollowsTheWindowSize) {
    open("");
    // One small and one large size, in the same window, so the second round also checks that the
    // controls follow a change of size.
    for (SIZE size : {SIZE{900, 650}, SIZE{1500, 1000}}) {
        SetWindowPos(window_, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOMOVE);
        pumpMessages();
        RECT client;
        GetClientRect(window_, &client);
        // A control's place in the window's client coordinates. The two corners of the rectangle
        // are converted as two points.
        auto place = [&](int id) {
            RECT r;
            GetWindowRect(item(id), &r);
            MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&r), 2);
            return r;
        };
        for (int id : {kIdTitle, kIdQuestionList, kIdMoveDown, kIdPrompt, kIdBrowseMedia, kIdProblems}) {
            RECT r = place(id);
            EXPECT_GE(r.left, 0) << id;
            EXPECT_LE(r.right, client.right) << id;
            EXPECT_LE(r.bottom, client.bottom) << id;
        }
        // The question list stands to the left of the question's form, and its buttons stand above
        // the problems list.
        EXPECT_LT(place(kIdQuestionList).right, place(kIdPrompt).left);
        EXPECT_LT(place(kIdMoveDown).bottom, place(kIdProblems).top);
        // The right margin equals the left one: with a client width of 884 and a list that starts
        // at 8, it has to end at 876.
        EXPECT_EQ(place(kIdProblems).right, client.right - (place(kIdProblems).left - client.left));
    }
}

// The Studio's own message loop, as vexal-studio runs it, until the queue has
// been empty for a moment.
void studioPump(HWND window) {
    static HACCEL keys = studioAccelerators();
    for (DWORD quiet = GetTickCount(); GetTickCount() - quiet < 60;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            quiet = GetTickCount();
            if (studioTranslateMessage(window, keys, &msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(5);
    }
}

// Keys pressed for real (SendInput), `held` (VK_MENU for Alt, VK_CONTROL) down
// around them, taken by the Studio's loop. `keys`: letters, digits, spaces,
// or one virtual key given as a string of one WORD.
void pressReally(HWND window, const std::vector<WORD>& keys, WORD held = 0) {
    std::vector<INPUT> input;
    auto add = [&](WORD vk, bool up) {
        INPUT i = {};
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = vk;
        i.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
        i.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) |
                       (vk == VK_UP || vk == VK_DOWN || vk == VK_LEFT || vk == VK_RIGHT ? KEYEVENTF_EXTENDEDKEY : 0);
        input.push_back(i);
    };
    if (held) add(held, false);
    for (WORD k : keys) {
        add(k, false);
        add(k, true);
    }
    if (held) add(held, true);
    SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT));
    studioPump(window);
}

std::vector<WORD> keysOf(const std::string& text) {
    std::vector<WORD> keys;
    for (char c : text) keys.push_back(c == ' ' ? VK_SPACE : static_cast<WORD>(toupper(static_cast<unsigned char>(c))));
    return keys;
}

std::string captionOf(HWND window) {
    wchar_t text[512] = L"";
    GetWindowTextW(window, text, 512);
    return narrow(text);
}

// The letter after the single "&" of a caption, upper case; 0 when none.
char mnemonic(const std::string& caption) {
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] == '&' && caption[i + 1] != '&') return static_cast<char>(toupper(static_cast<unsigned char>(caption[i + 1])));
        if (caption[i] == '&') ++i;
    }
    return 0;
}

TEST_F(Studio, PlainLettersAreTypedAndAltLettersLeadToTheirFields) {
    open("");
    SetForegroundWindow(window_);
    studioPump(window_);
    ASSERT_EQ(GetFocus(), item(kIdTitle)) << "focus on control " << GetDlgCtrlID(GetFocus());
    const int questions = questionCount(*studioDocument(window_));
    {
        BoxAnswerer boxes(IDCANCEL);
        pressReally(window_, keysOf("abc"));  // "A" is Ajouter's letter, "C" Couleur's
        EXPECT_EQ(text(kIdTitle), "abc") << "typed over the given title";
        SetFocus(item(kIdAddQuestion));
        pressReally(window_, keysOf("r1c"));  // Créer, Réponse 1, Couleur
        SetFocus(item(kIdQuestionList));
        pressReally(window_, keysOf("ac"));
        EXPECT_EQ(boxes.all(), "");
    }
    EXPECT_FALSE(studioBusy(window_));
    EXPECT_EQ(questionCount(*studioDocument(window_)), questions);
    EXPECT_EQ(fieldValue(*studioDocument(window_), 0, DocField::Title), "abc");

    {
        BoxAnswerer boxes(IDNO);  // the new title is not kept
        command(kCmdNewImage);    // every field enabled
    }
    studioPump(window_);
    EXPECT_EQ(GetFocus(), item(kIdTitle)) << "after Nouveau, focus on control " << GetDlgCtrlID(GetFocus());
    struct Case {
        char letter;
        int field;
    };
    for (Case c : {Case{'U', kIdAuthor}, Case{'X', kIdExplanation}, Case{'Y', kIdKind}, Case{'V', kIdReveal},
                   Case{'B', kIdLabel1}, Case{'L', kIdLabel2}, Case{'N', kIdQuestionList}, Case{'Q', kIdPrompt},
                   Case{'1', kIdAnswer1}, Case{'2', kIdAnswer2}, Case{'P', kIdQuestionExplanation},
                   Case{'O', kIdCode}, Case{'I', kIdPicture}, Case{'G', kIdAnswerPicture}, Case{'M', kIdProblems},
                   Case{'T', kIdTitle}}) {
        SCOPED_TRACE(std::string(1, c.letter));
        pressReally(window_, {static_cast<WORD>(c.letter)}, VK_MENU);
        EXPECT_EQ(GetFocus(), item(c.field)) << "focus on control " << GetDlgCtrlID(GetFocus());
    }
    pressReally(window_, {'A'}, VK_MENU);  // a button's letter presses it
    EXPECT_EQ(questionCount(*studioDocument(window_)), questions + 1);

    // Each letter once, the menu bar's too; each list named by the caption just before it.
    std::string letters;
    for (HWND c = GetWindow(window_, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (char m = mnemonic(captionOf(c))) letters += m;
    }
    HMENU bar = GetMenu(window_);
    for (int i = 0; i < GetMenuItemCount(bar); ++i) {
        wchar_t name[64] = L"";
        GetMenuStringW(bar, static_cast<UINT>(i), name, 64, MF_BYPOSITION);
        if (char m = mnemonic(narrow(name))) letters += m;
    }
    std::string sorted = letters;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << sorted;
    EXPECT_EQ(captionOf(GetWindow(item(kIdQuestionList), GW_HWNDPREV)), "Questio&ns");
    EXPECT_EQ(captionOf(GetWindow(item(kIdProblems), GW_HWNDPREV)), "Probl\xC3\xA8&mes");
}

TEST_F(Studio, ASpaceTypedAtTheEndOfAFieldStaysWhereItWasTyped) {
    open("");
    command(kCmdNewImage);
    SetForegroundWindow(window_);
    studioPump(window_);
    for (int id : {kIdLabel1, kIdLabel2, kIdTitle, kIdAnswer1, kIdPrompt}) {
        SCOPED_TRACE(id);
        SetFocus(item(id));
        SendMessageW(item(id), EM_SETSEL, 0, -1);
        pressReally(window_, keysOf("nom de l animal"));
        EXPECT_EQ(text(id), "nom de l animal");
    }
    EXPECT_EQ(fieldValue(*studioDocument(window_), 0, DocField::Label1), "nom de l animal");
    EXPECT_EQ(fieldValue(*studioDocument(window_), 1, DocField::Answer1), "nom de l animal");
}

TEST_F(Studio, KeysThatAFocusedControlOwnsAreNotCommands) {
    copyTree(std::string(VEXAL_SOURCE_DIR) + "/examples/capitales", work_ + "\\capitales");
    open(work_ + "\\capitales\\capitales.quiz");
    SetForegroundWindow(window_);
    studioPump(window_);
    const std::string before = quizDocumentText(*studioDocument(window_));
    for (int combo : {kIdKind, kIdReveal}) {
        SCOPED_TRACE(combo);
        SetFocus(item(combo));
        pressReally(window_, {VK_DOWN}, VK_MENU);
        EXPECT_TRUE(SendMessageW(item(combo), CB_GETDROPPEDSTATE, 0, 0)) << "Alt+Down opens the list";
        pressReally(window_, {VK_UP}, VK_MENU);
        EXPECT_FALSE(SendMessageW(item(combo), CB_GETDROPPEDSTATE, 0, 0)) << "Alt+Up closes it";
        EXPECT_EQ(studioSelectedQuestion(window_), 1);
    }
    EXPECT_EQ(quizDocumentText(*studioDocument(window_)), before);
    EXPECT_FALSE(studioModified(window_));
    // Where no control owns them, they are the commands they are.
    SetFocus(item(kIdQuestionList));
    pressReally(window_, {VK_DOWN}, VK_MENU);
    EXPECT_EQ(studioSelectedQuestion(window_), 2);
    EXPECT_TRUE(studioModified(window_));
}

TEST_F(Studio, TheFocusComesBackAfterADialogAndAfterAnotherWindow) {
    copyTree(std::string(VEXAL_SOURCE_DIR) + "/examples/capitales", work_ + "\\capitales");
    open(work_ + "\\capitales\\capitales.quiz");
    SetForegroundWindow(window_);
    studioPump(window_);
    SetFocus(item(kIdAnswer1));
    {
        BoxAnswerer boxes(IDNO);  // "Supprimer la question 1 ?"
        command(kCmdDeleteQuestion);
        EXPECT_EQ(boxes.texts().size(), 1u);
    }
    studioPump(window_);
    EXPECT_EQ(GetFocus(), item(kIdAnswer1)) << "after a message box, focus on control " << GetDlgCtrlID(GetFocus());
    SetFocus(item(kIdColour));
    {
        BoxAnswerer boxes(IDCANCEL);  // the colour chooser
        pressReally(window_, {VK_SPACE});
        EXPECT_EQ(boxes.texts().size(), 1u);
    }
    studioPump(window_);
    EXPECT_EQ(GetFocus(), item(kIdColour)) << "after the colour chooser, focus on control " << GetDlgCtrlID(GetFocus());
    // Another program's window, as the player's is after Essayer, comes and goes.
    SetFocus(item(kIdCode));
    HWND other = CreateWindowExW(0, L"Static", L"autre", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
    SetForegroundWindow(other);
    studioPump(window_);
    EXPECT_NE(GetFocus(), item(kIdCode));
    DestroyWindow(other);
    SetForegroundWindow(window_);
    studioPump(window_);
    EXPECT_EQ(GetFocus(), item(kIdCode)) << "back from another window, focus on control " << GetDlgCtrlID(GetFocus());
}

// The screen's pixels inside `window` (its window rectangle), as shown.
std::vector<COLORREF> shownPixels(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    std::vector<COLORREF> out;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = SelectObject(dc, bitmap);
    BitBlt(dc, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) out.push_back(GetPixel(dc, x, y));
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return out;
}

// The first size fits the screen's work area (the test screen is 1024 x 768),
// the smallest size fits it too, and after maximising, restoring and resizing
// every button shows its caption without the mouse passing over it.
TEST_F(Studio, TheWindowFitsTheScreenAndItsButtonsArePaintedAfterEveryResize) {
    open("");
    RECT work, window;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(window_, &window);
    EXPECT_GE(window.left, work.left);
    EXPECT_GE(window.top, work.top);
    EXPECT_LE(window.right, work.right) << "wider than the screen";
    EXPECT_LE(window.bottom, work.bottom) << "taller than the screen";
    MINMAXINFO limits = {};
    SendMessageW(window_, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_LE(limits.ptMinTrackSize.x, 1024);
    EXPECT_LE(limits.ptMinTrackSize.y, 768);

    SetForegroundWindow(window_);
    for (int how : {SW_MAXIMIZE, SW_RESTORE, -1}) {
        SCOPED_TRACE(how);
        if (how < 0) {
            SetWindowPos(window_, nullptr, 0, 0, 900, 680, SWP_NOZORDER);
        } else {
            ShowWindow(window_, how);
        }
        waitUntil([] { return false; }, 300);  // painted as the system paints it, mouse away
        for (int id : {kIdTry, kIdBuild, kIdColour, kIdAddQuestion, kIdDeleteQuestion}) {
            std::vector<COLORREF> pixels = shownPixels(item(id));
            const COLORREF face = GetSysColor(COLOR_BTNFACE), ink = GetSysColor(COLOR_BTNTEXT);
            const long faces = std::count(pixels.begin(), pixels.end(), face);
            long inked = 0;
            for (COLORREF p : pixels) inked += p == ink || (GetRValue(p) < 96 && GetGValue(p) < 96 && GetBValue(p) < 96);
            EXPECT_GT(faces, static_cast<long>(pixels.size() / 3)) << "button " << id << " is not painted";
            EXPECT_GT(inked, 10) << "button " << id << " shows no caption";
        }
    }
}

// A change of the system's colours (high contrast) reaches the common
// controls, and the thumbnails are made again on the window colour.
TEST_F(Studio, ASystemColourChangeReachesTheControlsAndRemakesTheThumbnails) {
    copyTree(std::string(VEXAL_SOURCE_DIR) + "/examples/drapeaux", work_ + "\\drapeaux");
    open(work_ + "\\drapeaux\\drapeaux.quiz");
    ASSERT_TRUE(waitUntil([&] { return !thumbnailPixels(0).empty(); }));
    static int told[2];
    told[0] = told[1] = 0;
    struct Counter {
        static LRESULT CALLBACK proc(HWND w, UINT m, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR) {
            if (m == WM_SYSCOLORCHANGE) ++told[id];
            return DefSubclassProc(w, m, wp, lp);
        }
    };
    SetWindowSubclass(item(kIdQuestionList), Counter::proc, 0, 0);
    SetWindowSubclass(item(kIdProblems), Counter::proc, 1, 0);
    HIMAGELIST before = reinterpret_cast<HIMAGELIST>(SendMessageW(item(kIdQuestionList), LVM_GETIMAGELIST, LVSIL_SMALL, 0));
    SendMessageW(window_, WM_SYSCOLORCHANGE, 0, 0);
    pumpMessages();
    EXPECT_EQ(told[0], 1);
    EXPECT_EQ(told[1], 1);
    HIMAGELIST after = reinterpret_cast<HIMAGELIST>(SendMessageW(item(kIdQuestionList), LVM_GETIMAGELIST, LVSIL_SMALL, 0));
    EXPECT_NE(after, before) << "the thumbnails were not made again";
    ASSERT_TRUE(waitUntil([&] { return !thumbnailPixels(0).empty(); })) << "the thumbnails did not come back";
    // The flags are wider than tall: the square's top row is the window colour.
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    const uint32_t corner = thumbnailPixels(0)[0] & 0xFFFFFF;
    EXPECT_EQ(corner, static_cast<uint32_t>(GetBValue(window) | GetGValue(window) << 8 | GetRValue(window) << 16));
    RemoveWindowSubclass(item(kIdQuestionList), Counter::proc, 0);
    RemoveWindowSubclass(item(kIdProblems), Counter::proc, 1);
}

// The Édition menu's items as the menu bar shows them, and whether they can be chosen.
std::string editMenuItem(HWND window, int command) {
    wchar_t name[256] = L"";
    GetMenuStringW(GetMenu(window), static_cast<UINT>(command), name, 256, MF_BYCOMMAND);
    const UINT state = GetMenuState(GetMenu(window), static_cast<UINT>(command), MF_BYCOMMAND);
    return narrow(name) + ((state & MF_GRAYED) ? " (grayed)" : "");
}

// Undo and redo go through every kind of edit, each back to the source as it
// was, byte for byte, comments and blank lines included; the menu names the step.
TEST_F(Studio, UndoAndRedoReturnTheSourceToEachEarlierStateByteForByte) {
    copyTree(std::string(VEXAL_SOURCE_DIR) + "/examples/capitales", work_ + "\\capitales");
    const std::string source = work_ + "\\capitales\\capitales.quiz";
    open(source);
    EXPECT_EQ(editMenuItem(window_, kCmdUndo), "&Annuler\tCtrl+Z (grayed)");
    std::vector<std::string> states{quizDocumentText(*studioDocument(window_))};
    std::vector<std::string> labels;
    auto took = [&](const std::string& label) {
        states.push_back(quizDocumentText(*studioDocument(window_)));
        labels.push_back(label);
        EXPECT_NE(states.back(), states[states.size() - 2]) << label;
        EXPECT_EQ(editMenuItem(window_, kCmdUndo), "&Annuler : " + label + "\tCtrl+Z") << label;
    };
    type(kIdTitle, "Cap");
    type(kIdTitle, "Capitales !");  // typing on in one field is one step
    took("saisie dans \xC2\xAB titre \xC2\xBB");
    Sleep(1100);
    type(kIdTitle, "Capitales ?");  // after a pause, a step of its own
    took("saisie dans \xC2\xAB titre \xC2\xBB");
    selectRow(kIdQuestionList, 3);
    type(kIdAnswer1, "Lutece");
    took("saisie dans \xC2\xAB r\xC3\xA9ponse \xC2\xBB de la question 4");
    command(kCmdAddQuestion);
    took("ajout d'une question");
    selectRow(kIdQuestionList, 1);
    command(kCmdDuplicateQuestion);
    took("duplication de la question 2");
    command(kCmdMoveDown);
    took("d\xC3\xA9placement de la question 3");
    {
        BoxAnswerer yes(IDYES);
        command(kCmdDeleteQuestion);
    }
    took("suppression de la question 4");
    choose(kIdKind, 1);
    took("changement du type");
    choose(kIdReveal, 2);
    took("changement de la r\xC3\xA9v\xC3\xA9lation");
    command(kCmdSave);
    EXPECT_FALSE(studioModified(window_));
    // Ctrl+Z in a field undoes the document's last step; undone after saving, the quiz is modified again.
    for (size_t i = states.size() - 1; i > 0; --i) {
        SetFocus(item(kIdTitle));
        press(window_, item(kIdTitle), 'Z', true);
        EXPECT_EQ(quizDocumentText(*studioDocument(window_)), states[i - 1]) << "undoing " << labels[i - 1];
        EXPECT_TRUE(studioModified(window_));
        EXPECT_EQ(text(kIdTitle), fieldValue(*studioDocument(window_), 0, DocField::Title));
        EXPECT_EQ(rows(kIdQuestionList), questionCount(*studioDocument(window_)));
    }
    EXPECT_EQ(editMenuItem(window_, kCmdUndo), "&Annuler\tCtrl+Z (grayed)");
    EXPECT_EQ(editMenuItem(window_, kCmdRedo), "&R\xC3\xA9tablir : " + labels[0] + "\tCtrl+Y");
    for (size_t i = 1; i < states.size(); ++i) {
        const bool shifted = i % 2 == 0;  // Ctrl+Y and Ctrl+Maj+Z alike
        press(window_, item(kIdTitle), shifted ? 'Z' : 'Y', true, shifted);
        EXPECT_EQ(quizDocumentText(*studioDocument(window_)), states[i]) << "redoing " << labels[i - 1];
    }
    EXPECT_FALSE(studioModified(window_));  // the state saved again
    EXPECT_EQ(readBytes(source), states.back());
}

// Answers the import preview ("Importer des questions") from a timer of this
// thread, which the dialog's modal loop dispatches: `look` reads and changes
// it, then `button` (IDOK, IDCANCEL) is clicked. A preview that does not end
// is cancelled, and the test fails.
class ImportDriver {
public:
    ImportDriver(std::function<void(HWND)> look, int button) : look_(std::move(look)), button_(button) {
        current_ = this;
        timer_ = SetTimer(nullptr, 0, 30, tick);
    }
    ~ImportDriver() {
        KillTimer(nullptr, timer_);
        current_ = nullptr;
    }
    bool shown = false;

    static int count(HWND dialog, int list) {
        return static_cast<int>(SendDlgItemMessageW(dialog, list, LVM_GETITEMCOUNT, 0, 0));
    }
    static std::string cell(HWND dialog, int list, int row, int column) {
        wchar_t buffer[1024] = L"";
        LVITEMW it = {};
        it.iSubItem = column;
        it.pszText = buffer;
        it.cchTextMax = 1024;
        SendDlgItemMessageW(dialog, list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it));
        return narrow(buffer);
    }
    static std::string title(HWND dialog, int column) {
        wchar_t buffer[256] = L"";
        LVCOLUMNW c = {};
        c.mask = LVCF_TEXT;
        c.pszText = buffer;
        c.cchTextMax = 256;
        SendDlgItemMessageW(dialog, kIdImportRows, LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&c));
        return narrow(buffer);
    }
    static std::string text(HWND dialog, int id) {
        wchar_t buffer[1024] = L"";
        GetDlgItemTextW(dialog, id, buffer, 1024);
        return narrow(buffer);
    }
    static void choose(HWND dialog, int combo, int index) {
        SendDlgItemMessageW(dialog, combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(combo, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, combo)));
    }
    static void click(HWND dialog, int id) { SendDlgItemMessageW(dialog, id, BM_CLICK, 0, 0); }
    // Every problem listed: "rows: reason" lines.
    static std::string problems(HWND dialog) {
        std::string out;
        for (int r = 0; r < count(dialog, kIdImportProblems); ++r) {
            out += cell(dialog, kIdImportProblems, r, 0) + ": " + cell(dialog, kIdImportProblems, r, 1) + "\n";
        }
        return out;
    }

private:
    static BOOL CALLBACK find(HWND window, LPARAM param) {
        wchar_t caption[64] = L"";
        GetWindowTextW(window, caption, 64);
        if (IsWindowVisible(window) && lstrcmpW(caption, L"Importer des questions") == 0) {
            *reinterpret_cast<HWND*>(param) = window;
            return FALSE;
        }
        return TRUE;
    }
    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
        ImportDriver* d = current_;
        if (!d) return;
        HWND dialog = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), find, reinterpret_cast<LPARAM>(&dialog));
        if (!dialog) return;
        if (!d->shown) {
            d->shown = true;
            d->look_(dialog);
            click(dialog, d->button_);
        }
        if (++d->ticks_ > 50) {
            ADD_FAILURE() << "the preview did not end";
            EndDialog(dialog, IDCANCEL);
        }
    }
    static ImportDriver* current_;
    std::function<void(HWND)> look_;
    int button_;
    int ticks_ = 0;
    UINT_PTR timer_ = 0;
};

ImportDriver* ImportDriver::current_ = nullptr;

// The CSV export of each sample, imported in place of its questions, builds
// into the same quiz byte for byte.
TEST_F(Studio, TheCsvExportOfEachSampleImportsBackIntoTheSameQuiz) {
    for (const char* name : {"capitales", "drapeaux", "mots", "formes"}) {
        SCOPED_TRACE(name);
        copyTree(std::string(VEXAL_SOURCE_DIR) + "/examples/" + name, work_ + "\\" + name);
        const std::string folder = work_ + "\\" + name + "\\";
        open(folder + name + ".quiz");
        const int count = questionCount(*studioDocument(window_));
        buildThroughStudio(folder + "before.exe");
        nextSavePath = widen(folder + name + ".csv");
        command(kCmdExport);
        const std::string csv = readBytes(folder + name + ".csv");
        ASSERT_EQ(csv.compare(0, 3, "\xEF\xBB\xBF"), 0) << csv.substr(0, 40);
        nextOpenPath = widen(folder + name + ".csv");
        std::string problems;
        int shownRows = 0;
        {
            ImportDriver driver(
                [&](HWND dialog) {
                    ImportDriver::click(dialog, kIdImportReplace);
                    shownRows = ImportDriver::count(dialog, kIdImportRows);
                    problems = ImportDriver::problems(dialog);
                },
                IDOK);
            command(kCmdImport);
            EXPECT_TRUE(driver.shown);
        }
        EXPECT_EQ(shownRows, count + 1);  // the header row too
        EXPECT_EQ(problems, "");
        EXPECT_EQ(questionCount(*studioDocument(window_)), count);
        buildThroughStudio(folder + "after.exe");
        EXPECT_TRUE(readBytes(folder + "before.exe") == readBytes(folder + "after.exe")) << "the quiz built differs";
        DestroyWindow(window_);
        window_ = nullptr;
        pumpMessages();
    }
}

// Cells copied from a spreadsheet (tab-separated CF_UNICODETEXT) and pasted in
// the question list: the preview guesses the columns, one is changed, and the
// rows come after the questions; one undo takes them all away.
TEST_F(Studio, APastedTableBecomesQuestionsWithTheColumnsChosenInThePreview) {
    copyTree(std::string(VEXAL_SOURCE_DIR) + "/examples/capitales", work_ + "\\capitales");
    const std::string source = work_ + "\\capitales\\capitales.quiz";
    open(source);
    const std::string before = quizDocumentText(*studioDocument(window_));
    std::wstring table;
    for (int i = 1; i <= 20; ++i) {
        table += L"Ville " + std::to_wstring(i) + L"\tR\u00e9ponse " + std::to_wstring(i) + L"\tC" + std::to_wstring(i) + L"\r\n";
    }
    ASSERT_TRUE(OpenClipboard(window_));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (table.size() + 1) * sizeof(wchar_t));
    memcpy(GlobalLock(block), table.c_str(), (table.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(block);
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
    std::string guessed, changed, summary;
    int shownRows = 0;
    {
        ImportDriver driver(
            [&](HWND dialog) {
                shownRows = ImportDriver::count(dialog, kIdImportRows);
                guessed = ImportDriver::title(dialog, 1) + "; " + ImportDriver::title(dialog, 2) + "; " +
                          ImportDriver::title(dialog, 3);
                ImportDriver::choose(dialog, kIdImportColumn, 2);
                ImportDriver::choose(dialog, kIdImportField, 5);  // code
                changed = ImportDriver::title(dialog, 3);
                summary = ImportDriver::text(dialog, kIdImportSummary);
            },
            IDOK);
        SetFocus(item(kIdQuestionList));
        press(window_, item(kIdQuestionList), 'V', true);
        EXPECT_TRUE(driver.shown);
    }
    EXPECT_EQ(shownRows, 20);
    EXPECT_EQ(guessed, "A : question; B : r\xC3\xA9ponse; C : r\xC3\xA9ponse 2");
    EXPECT_EQ(changed, "C : code");
    EXPECT_EQ(summary, "20 questions seront ajout\xC3\xA9" "es.");
    const QuizDocument& doc = *studioDocument(window_);
    ASSERT_EQ(questionCount(doc), 32);
    for (int i = 1; i <= 20; ++i) {
        EXPECT_EQ(fieldValue(doc, 12 + i, DocField::Prompt), "Ville " + std::to_string(i));
        EXPECT_EQ(fieldValue(doc, 12 + i, DocField::Answer1), "R\xC3\xA9ponse " + std::to_string(i));
        EXPECT_EQ(fieldValue(doc, 12 + i, DocField::Code), "C" + std::to_string(i));
    }
    EXPECT_EQ(rows(kIdQuestionList), 32);
    EXPECT_EQ(studioSelectedQuestion(window_), 13);
    press(window_, item(kIdQuestionList), 'Z', true);
    EXPECT_EQ(quizDocumentText(*studioDocument(window_)), before);
    EXPECT_EQ(rows(kIdQuestionList), 12);
}

// A folder of pictures dropped on the list: one question per picture, in
// file-name order, answered by the file's name; several files dropped at once
// show the same preview, and cancelling it changes nothing.
TEST_F(Studio, AFolderOfPicturesBecomesOneQuestionPerPictureInOrder) {
    copyTree(std::string(VEXAL_SOURCE_DIR) + "/examples/drapeaux", work_ + "\\drapeaux");
    open(work_ + "\\drapeaux\\drapeaux.quiz");
    const std::string folder = work_ + "\\drapeaux\\animaux";
    CreateDirectoryW(widen(folder).c_str(), nullptr);
    for (int i = 1; i <= 30; ++i) {
        const std::vector<uint8_t> png = solidPng(24, 16, static_cast<uint8_t>(i * 8), 40, 90);
        writeBytes(folder + "\\animal_" + std::to_string(i) + ".png", std::string(png.begin(), png.end()));
    }
    writeBytes(folder + "\\notes.txt", "pas une image");
    const std::string original = quizDocumentText(*studioDocument(window_));
    {
        ImportDriver driver([&](HWND dialog) { EXPECT_EQ(ImportDriver::count(dialog, kIdImportRows), 2); }, IDCANCEL);
        dropFiles(window_, item(kIdQuestionList), {folder + "\\animal_2.png", folder + "\\animal_1.png"});
        EXPECT_TRUE(driver.shown);
    }
    EXPECT_EQ(quizDocumentText(*studioDocument(window_)), original);
    std::string first, last;
    {
        ImportDriver driver(
            [&](HWND dialog) {
                const int n = ImportDriver::count(dialog, kIdImportRows);
                first = ImportDriver::cell(dialog, kIdImportRows, 0, 1) + "=" + ImportDriver::cell(dialog, kIdImportRows, 0, 2);
                last = ImportDriver::cell(dialog, kIdImportRows, n - 1, 1) + "=" +
                       ImportDriver::cell(dialog, kIdImportRows, n - 1, 2);
                EXPECT_EQ(n, 30);
                EXPECT_EQ(ImportDriver::problems(dialog), "");
            },
            IDOK);
        dropFile(window_, item(kIdQuestionList), folder);
        EXPECT_TRUE(driver.shown);
    }
    EXPECT_EQ(first, "animal_1.png=animal 1");
    EXPECT_EQ(last, "animal_30.png=animal 30");
    const QuizDocument& doc = *studioDocument(window_);
    ASSERT_EQ(questionCount(doc), 36);
    for (int i = 1; i <= 30; ++i) {
        EXPECT_EQ(fieldValue(doc, 6 + i, DocField::Picture), "animaux/animal_" + std::to_string(i) + ".png");
        EXPECT_EQ(fieldValue(doc, 6 + i, DocField::Answer1), "animal " + std::to_string(i));
    }
    // The reveal mode asks each question for an explanation: listed, as for a question added by hand.
    EXPECT_EQ(doc.errors.size(), 30u);
    EXPECT_TRUE(waitUntil([&] { return !thumbnailPixels(35).empty(); })) << "no thumbnail for the last picture";
}

// What cannot be a table says so and changes nothing; a huge table is taken up
// to the quiz's limit, the rest listed; long cells are listed as rows not taken.
TEST_F(Studio, BadTablesAreRefusedClearlyAndNothingOfTheQuizIsLost) {
    copyTree(std::string(VEXAL_SOURCE_DIR) + "/examples/capitales", work_ + "\\capitales");
    open(work_ + "\\capitales\\capitales.quiz");
    const std::string original = quizDocumentText(*studioDocument(window_));
    const std::vector<uint8_t> png = solidPng(4, 4, 1, 2, 3);
    writeBytes(work_ + "\\image.csv", std::string(png.begin(), png.end()));
    HANDLE huge = CreateFileW(widen(work_ + "\\huge.csv").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    LARGE_INTEGER size;
    size.QuadPart = 200ll << 20;
    SetFilePointerEx(huge, size, nullptr, FILE_BEGIN);
    SetEndOfFile(huge);
    CloseHandle(huge);
    for (const char* name : {"image.csv", "huge.csv"}) {
        BoxAnswerer boxes(IDOK);
        nextOpenPath = widen(work_ + "\\" + name);
        command(kCmdImport);
        EXPECT_EQ(boxes.texts().size(), 1u) << name;
        EXPECT_NE(boxes.all().find(name), std::string::npos) << boxes.all();
        EXPECT_NE(boxes.all().find(std::string(name) == "huge.csv" ? "16777216 au plus" : "n'est pas un tableau"),
                  std::string::npos) << boxes.all();
    }
    EXPECT_EQ(quizDocumentText(*studioDocument(window_)), original);
    EXPECT_FALSE(studioModified(window_));

    std::string table = "question;r\xC3\xA9ponse\r\n" + std::string(10000, 'x') + ";long\r\n";
    for (int i = 1; i <= 100000; ++i) table += "q" + std::to_string(i) + ";r\r\n";
    writeBytes(work_ + "\\many.csv", table);
    nextOpenPath = widen(work_ + "\\many.csv");
    std::string problems, summary;
    {
        ImportDriver driver(
            [&](HWND dialog) {
                EXPECT_EQ(ImportDriver::count(dialog, kIdImportRows), 100);  // the first rows
                problems = ImportDriver::problems(dialog);
                summary = ImportDriver::text(dialog, kIdImportSummary);
            },
            IDCANCEL);
        command(kCmdImport);
        EXPECT_TRUE(driver.shown);
    }
    EXPECT_NE(problems.find("2: question : fait 10000 octets"), std::string::npos) << problems;
    EXPECT_NE(problems.find("87\xE2\x80\x93" "100002: non prises : un quiz a au plus 96 questions"), std::string::npos)
        << problems;
    EXPECT_EQ(summary, "84 questions seront ajout\xC3\xA9" "es ; les lignes list\xC3\xA9" "es ci-dessous ne sont pas prises.");
    EXPECT_EQ(quizDocumentText(*studioDocument(window_)), original);
}

}  // namespace
