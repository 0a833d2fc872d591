#include "support/pane_fixture.h"

#include <cstdio>

#include "base/app_state_win.h"
#include "questions/question_pane_win.h"
#include "shell/header_pane_win.h"
#include "shell/main_window_win.h"
#include "support/win_test_support.h"

namespace {

const char kParentClass[] = "VexalPaneTestParent";

// Forwards the wheel to the question pane with the main window's forwarding.
LRESULT CALLBACK parentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_MOUSEWHEEL && theQuiz && theQuiz->questionPane) {
        forwardWheel(theQuiz->questionPane, wParam);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// One parent for the whole program: without a window manager Wine waits up to
// two seconds for every top-level window it unmaps.
HWND sharedParent() {
    static HWND parent = nullptr;
    if (parent && IsWindow(parent)) return parent;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = parentProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kParentClass;
    RegisterClassA(&wc);
    parent = CreateWindowExA(0, kParentClass, "Vexal test", WS_OVERLAPPEDWINDOW, 0, 0, 1000, 720, nullptr,
                             nullptr, wc.hInstance, nullptr);
    ShowWindow(parent, SW_SHOWNORMAL);
    return parent;
}

void deleteTree(const std::string& dir) {
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            if (name != "." && name != "..") DeleteFileA((dir + "\\" + name).c_str());
        } while (FindNextFileA(h, &found));
        FindClose(h);
    }
    RemoveDirectoryA(dir.c_str());
}

}  // namespace

ScratchDirectory::ScratchDirectory() {
    char old[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof old, old);
    previous_ = old;
    char base[MAX_PATH] = "";
    GetTempPathA(sizeof base, base);
    static int serial = 0;
    char name[MAX_PATH];
    wsprintfA(name, "%svexal_pane_%lu_%d", base, GetCurrentProcessId(), ++serial);
    path_ = name;
    deleteTree(path_);
    CreateDirectoryA(path_.c_str(), nullptr);
    SetCurrentDirectoryA(path_.c_str());
}

ScratchDirectory::~ScratchDirectory() {
    SetCurrentDirectoryA(previous_.c_str());
    deleteTree(path_);
}

std::string savedAnswersName() {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string name = path;
    size_t slash = name.find_last_of('\\');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    return name.substr(0, name.size() - 3) + "txt";
}

void writeSavedAnswers(const std::string& content) {
    FILE* f = std::fopen(savedAnswersName().c_str(), "wb");
    if (!f) return;
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
}

std::string readSavedAnswers() {
    std::string out;
    FILE* f = std::fopen(savedAnswersName().c_str(), "rb");
    if (!f) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
}

std::unique_ptr<Quiz> makeQuiz(QuizKind kind, int questions, int answers, int revealMode) {
    std::unique_ptr<Quiz> quiz(new Quiz);
    quiz->kind = static_cast<int32_t>(kind);
    quiz->questionCount = questions;
    quiz->answersPerQuestion = answers;
    quiz->revealMode = revealMode;
    copyText(quiz->answerLabel1, kTextSize, "Titre");
    copyText(quiz->answerLabel2, kTextSize, "Auteur");
    for (int q = 1; q <= questions; ++q) {
        char answer1[32], answer2[32], prompt[32];
        wsprintfA(answer1, "REPONSE%d", q);
        wsprintfA(answer2, answers == 2 ? "SECOND%d" : "", q);
        wsprintfA(prompt, "Question %d", q);
        addQuestion(quiz.get(), answer1, answer2, prompt);
        wsprintfA(quiz->lastQuestion->explanation, "Explication %d", q);
    }
    return quiz;
}

PaneHarness::PaneHarness(Quiz* quiz, int clientWidth, int clientHeight) : quiz_(quiz) {
    theQuiz = quiz;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    parent_ = sharedParent();
    header_ = CreateDialogParamA(instance, MAKEINTRESOURCEA(1002), parent_, headerPaneProc, 0);
    if (header_) ShowWindow(header_, SW_SHOWNORMAL);
    quiz->headerPane = header_;
    pane_ = CreateDialogParamA(instance, MAKEINTRESOURCEA(1001), parent_, questionPaneProc, 0);
    quiz->questionPane = pane_;
    if (header_) SetWindowPos(header_, nullptr, 5, 2, clientWidth, 49, SWP_NOZORDER);
    setClientSize(clientWidth, clientHeight);
    ShowWindow(pane_, SW_SHOWNORMAL);
    SendMessageA(pane_, WM_VSCROLL, SB_TOP, 0);
    SetForegroundWindow(parent_);
    pumpMessages();
}

PaneHarness::~PaneHarness() {
    if (pane_) DestroyWindow(pane_);
    if (header_) DestroyWindow(header_);
    pumpMessages();
    quiz_->questionPane = nullptr;
    quiz_->headerPane = nullptr;
    theQuiz = nullptr;
}

std::string PaneHarness::text(HWND control) const {
    char buf[1024] = "";
    if (control) GetWindowTextA(control, buf, sizeof buf);
    return buf;
}

std::string PaneHarness::text(int id) const { return text(item(id)); }

RECT PaneHarness::place(HWND control) const {
    RECT r = {-1, -1, -1, -1};
    if (!control) return r;
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, pane_, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void PaneHarness::setClientSize(int width, int height) {
    RECT window, client;
    GetWindowRect(pane_, &window);
    GetClientRect(pane_, &client);
    const int extraX = (window.right - window.left) - client.right;
    const int extraY = (window.bottom - window.top) - client.bottom;
    SetWindowPos(pane_, nullptr, 5, 50, width + extraX, height + extraY, SWP_NOZORDER);
    pumpMessages();
}

SIZE PaneHarness::clientSize() const {
    RECT client;
    GetClientRect(pane_, &client);
    return {client.right, client.bottom};
}

std::vector<HWND> PaneHarness::all(int id) const {
    std::vector<HWND> found;
    for (HWND child = GetWindow(pane_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetDlgCtrlID(child) == id) found.push_back(child);
    }
    return found;
}

std::string describe(const RECT& r) {
    char buf[96];
    wsprintfA(buf, "(%ld, %ld) %ld x %ld", r.left, r.top, r.right - r.left, r.bottom - r.top);
    return buf;
}
