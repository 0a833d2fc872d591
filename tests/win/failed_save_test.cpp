// A save that cannot be made is told: "Sauver" and F2 show a box and the player
// goes on; closing asks first and "Non" keeps the window and every answer; an
// answers file that could not be read at start is never overwritten.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/app_state_win.h"
#include "questions/question_pane_win.h"
#include "quizdata/quiz.h"
#include "shell/main_window_win.h"
#include "support/answer_pane_fixture.h"
#include "support/player_process.h"
#include "support/win_test_support.h"

namespace {

const char kFile[] = "failed_save_test.txt";  // this program's name, "exe" replaced
const char kEarlier[] = "Lyon\r\nNice\r\n";
// The first words of every failure box (code page 1252).
const std::string kFailureStart = std::string("Les r\xE9ponses n'ont pas pu \xEAtre enregistr\xE9") + "es dans " + kFile;
// What a folder in the file's place is told as, and what it is not: it holds no answers.
const char kFolderWords[] = "un dossier porte ce nom";
const char kUnreadWords[] = "lu au d\xE9marrage";

struct Box {
    std::string title;
    std::string text;
    bool yesNo;  // "Oui" and "Non" rather than one OK button
};

// Answers every message box of this process from another thread, as a user
// would: OK boxes with OK, Yes/No boxes with `reply`; records what each said.
class BoxAnswerer {
public:
    explicit BoxAnswerer(int reply) : reply_(reply), thread_([this] { run(); }) {}
    ~BoxAnswerer() {
        stop_ = true;
        thread_.join();
    }
    std::vector<Box> boxes() {
        std::lock_guard<std::mutex> lock(mutex_);
        return boxes_;
    }

private:
    static BOOL CALLBACK find(HWND window, LPARAM param) {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        char cls[16] = "";
        GetClassNameA(window, cls, sizeof cls);
        if (pid != GetCurrentProcessId() || lstrcmpA(cls, "#32770") != 0 || !IsWindowVisible(window)) return TRUE;
        *reinterpret_cast<HWND*>(param) = window;
        return FALSE;
    }
    static BOOL CALLBACK collect(HWND child, LPARAM param) {
        char cls[16] = "", text[1024] = "";
        GetClassNameA(child, cls, sizeof cls);
        GetWindowTextA(child, text, sizeof text);
        std::string* all = reinterpret_cast<std::string*>(param);
        if (lstrcmpiA(cls, "Static") == 0 && text[0]) *all += (all->empty() ? "" : "\n") + std::string(text);
        return TRUE;
    }
    void run() {
        while (!stop_) {
            HWND box = nullptr;
            EnumWindows(find, reinterpret_cast<LPARAM>(&box));
            if (box) {
                Box seen;
                char title[256] = "";
                GetWindowTextA(box, title, sizeof title);
                seen.title = title;
                EnumChildWindows(box, collect, reinterpret_cast<LPARAM>(&seen.text));
                seen.yesNo = GetDlgItem(box, IDYES) && GetDlgItem(box, IDNO) && !GetDlgItem(box, IDOK);
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    boxes_.push_back(seen);
                }
                PostMessageA(box, WM_COMMAND, seen.yesNo ? reply_ : IDOK, 0);
                for (int i = 0; i < 300 && IsWindow(box) && IsWindowVisible(box); ++i) Sleep(10);
            }
            Sleep(10);
        }
    }
    int reply_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<Box> boxes_;
    std::thread thread_;
};

void writeFile(const char* name, const char* bytes) {
    HANDLE h = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD n = 0;
    WriteFile(h, bytes, lstrlenA(bytes), &n, nullptr);
    CloseHandle(h);
}

bool isFolder(const char* name) {
    DWORD a = GetFileAttributesA(name);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// What stands in the answers file's place.
enum class Place { Writable, ReadOnlyFile, Folder };

void arrange(Place place) {
    if (place == Place::ReadOnlyFile) {
        writeFile(kFile, kEarlier);
        SetFileAttributesA(kFile, FILE_ATTRIBUTE_READONLY);
    } else if (place == Place::Folder) {
        CreateDirectoryA(kFile, nullptr);
    }
}

// The earlier answers file (or folder) is as it was, and nothing else was left beside it.
void expectUntouched(Place place) {
    if (place == Place::ReadOnlyFile) EXPECT_EQ(fileText(kFile), kEarlier);
    if (place == Place::Folder) EXPECT_TRUE(isFolder(kFile));
    EXPECT_EQ(GetFileAttributesA((std::string(kFile) + ".tmp").c_str()), INVALID_FILE_ATTRIBUTES);
}

enum class Request { Sauver, F2, CloseNo, CloseYes };

const char* nameOf(Request r) {
    switch (r) {
    case Request::Sauver: return "Sauver";
    case Request::F2: return "F2";
    case Request::CloseNo: return "close, Non";
    case Request::CloseYes: return "close, Oui";
    }
    return "";
}

class FailedSave : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerMainWindowClass(GetModuleHandleA(nullptr)); }
    void SetUp() override {
        quit_ = false;
        std::string error;
        ASSERT_TRUE(pane_.build(QuizKind::Text, 1, 0, {{"Paris", "", ""}, {"Rome", "", ""}}, {}, &error)) << error;
        captionBrush = CreateSolidBrush(0x00C8D0D4);
        window_ = CreateWindowExA(0, kMainWindowClass, "Quiz", WS_OVERLAPPEDWINDOW, 0, 0, kMainWindowWidth,
                                  kMainWindowHeight, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override {
        SetFileAttributesA(kFile, FILE_ATTRIBUTE_NORMAL);
        RemoveDirectoryA(kFile);
        if (IsWindow(window_)) DestroyWindow(window_);
        pane_.tear();
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {}  // also the WM_QUIT of closing
        DeleteObject(captionBrush);
        captionBrush = nullptr;
    }
    HWND field(int id) const { return GetDlgItem(pane_.questionPane, id); }
    // Typed but not yet saved.
    void typeAnswers() {
        SetWindowTextA(field(4001), "Nantes");
        SetWindowTextA(field(4002), "Brest");
    }
    void request(Request r) {
        switch (r) {
        case Request::Sauver:
            SendMessageA(GetDlgItem(pane_.headerPane, 27), BM_CLICK, 0, 0);
            break;
        case Request::F2:
            SetFocus(field(4002));
            SendMessageA(field(4002), WM_KEYUP, VK_F2, 0xC0000001);
            break;
        case Request::CloseNo:
        case Request::CloseYes:
            SendMessageA(window_, WM_CLOSE, 0, 0);
            break;
        }
        pumpMessagesButQuit();
    }
    void pumpMessagesButQuit() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quit_ = true;
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    // Builds the question pane again, as a new start does, with the file as it is now.
    void restart() {
        DestroyWindow(pane_.questionPane);
        pane_.questionPane = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1001),
                                                pane_.mainWindow, questionPaneProc, 0);
        pane_.quiz->questionPane = pane_.questionPane;
    }

    AnswerPane pane_;
    HWND window_ = nullptr;
    bool quit_ = false;
};

// Each box costs about two seconds under Wine on a display without a window
// manager (its window waits to be withdrawn), so each place takes the requests
// in turn on one player: "Non" to closing keeps it for the next.
TEST_F(FailedSave, EachRequestTellsOfAFailureAndOnlyAnsweredYesCloses) {
    for (Place place : {Place::Writable, Place::ReadOnlyFile, Place::Folder}) {
        const char* where = place == Place::Writable ? "writable" : place == Place::Folder ? "folder" : "read-only";
        TearDown();
        SetUp();
        arrange(place);
        typeAnswers();
        for (Request r : {Request::Sauver, Request::F2, Request::CloseNo, Request::CloseYes}) {
            SCOPED_TRACE(std::string(nameOf(r)) + ", " + where);
            std::vector<Box> boxes;
            {
                BoxAnswerer answerer(r == Request::CloseYes ? IDYES : IDNO);
                request(r);
                boxes = answerer.boxes();
            }
            const bool closing = r == Request::CloseNo || r == Request::CloseYes;
            if (place == Place::Writable) {
                EXPECT_TRUE(boxes.empty()) << "a box after a save that worked: " << boxes[0].text;
                EXPECT_EQ(fileText(kFile), "Nantes\r\nBrest\r\n");
                EXPECT_EQ(quit_, closing);
                if (quit_) break;
                continue;
            }
            ASSERT_EQ(boxes.size(), 1u) << "the failure was not told";
            EXPECT_EQ(boxes[0].title, "Vexal");
            EXPECT_EQ(boxes[0].text.compare(0, kFailureStart.size(), kFailureStart), 0) << boxes[0].text;
            EXPECT_EQ(boxes[0].yesNo, closing);
            if (closing) EXPECT_NE(boxes[0].text.find("Fermer quand m\xEAme ?"), std::string::npos) << boxes[0].text;
            EXPECT_EQ(boxes[0].text.find(kFolderWords) != std::string::npos, place == Place::Folder) << boxes[0].text;
            EXPECT_EQ(boxes[0].text.find(kUnreadWords), std::string::npos) << boxes[0].text;
            expectUntouched(place);
            if (r == Request::CloseYes) {
                EXPECT_TRUE(quit_);
                EXPECT_FALSE(IsWindow(pane_.questionPane));
                continue;
            }
            // The player goes on, every answer as typed.
            EXPECT_FALSE(quit_);
            EXPECT_TRUE(IsWindow(window_));
            ASSERT_TRUE(IsWindow(pane_.questionPane));
            EXPECT_EQ(pane_.quiz->questionPane, pane_.questionPane);
            EXPECT_EQ(pane_.text(4001), "Nantes");
            EXPECT_EQ(pane_.text(4002), "Brest");
        }
    }
}

// The session's end cannot ask: it saves and goes on, quietly.
TEST_F(FailedSave, EndOfSessionAsksNothing) {
    arrange(Place::ReadOnlyFile);
    typeAnswers();
    BoxAnswerer answerer(IDNO);
    SendMessageA(window_, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    pumpMessagesButQuit();
    Sleep(100);
    EXPECT_TRUE(answerer.boxes().empty());
    expectUntouched(Place::ReadOnlyFile);
    SetFileAttributesA(kFile, FILE_ATTRIBUTE_NORMAL);
    SendMessageA(window_, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    EXPECT_EQ(fileText(kFile), "Nantes\r\nBrest\r\n");
}

// A file that exists but cannot be read at start holds answers the fields do
// not show: no save writes the empty fields over it, and each says so. A
// folder there holds none: it is told as a place nothing can be saved to.
TEST_F(FailedSave, AnAnswersFileUnreadAtStartIsNeverOverwritten) {
    struct Case {
        const char* name;
        bool lockWhileStarting;  // held by another program without sharing, then let go
        Request request;
    } cases[] = {{"held without sharing", true, Request::Sauver}, {"a folder", false, Request::CloseNo}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        HANDLE lock = INVALID_HANDLE_VALUE;
        if (c.lockWhileStarting) {
            writeFile(kFile, kEarlier);
            lock = CreateFileA(kFile, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(lock, INVALID_HANDLE_VALUE);
        } else {
            arrange(Place::Folder);
        }
        restart();
        if (lock != INVALID_HANDLE_VALUE) CloseHandle(lock);
        EXPECT_EQ(pane_.text(4001), "") << "nothing could be restored";
        SetWindowTextA(field(4002), "Brest");
        {
            SCOPED_TRACE(nameOf(c.request));
            BoxAnswerer answerer(IDNO);
            request(c.request);
            std::vector<Box> boxes = answerer.boxes();
            ASSERT_EQ(boxes.size(), 1u) << "the refusal was not told once";
            EXPECT_EQ(boxes[0].text.compare(0, kFailureStart.size(), kFailureStart), 0) << boxes[0].text;
            EXPECT_NE(boxes[0].text.find(c.lockWhileStarting ? kUnreadWords : kFolderWords), std::string::npos)
                << boxes[0].text;
            EXPECT_EQ(boxes[0].text.find(c.lockWhileStarting ? kFolderWords : kUnreadWords), std::string::npos)
                << boxes[0].text;
            EXPECT_FALSE(quit_);
            EXPECT_EQ(pane_.text(4002), "Brest");
            if (c.lockWhileStarting) {
                EXPECT_EQ(fileText(kFile), kEarlier);
            } else {
                EXPECT_TRUE(isFolder(kFile));
            }
        }
        SendMessageA(window_, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
        if (c.lockWhileStarting) EXPECT_EQ(fileText(kFile), kEarlier) << "the end of the session overwrote it";
    }
}

// Once the unread file is gone, nothing is in the way of a save.
TEST_F(FailedSave, AnUnreadFileThatWentAwayNoLongerStopsSaving) {
    arrange(Place::Folder);
    restart();
    RemoveDirectoryA(kFile);
    typeAnswers();
    BoxAnswerer answerer(IDNO);
    request(Request::Sauver);
    EXPECT_TRUE(answerer.boxes().empty());
    EXPECT_EQ(fileText(kFile), "Nantes\r\nBrest\r\n");
}

}  // namespace
