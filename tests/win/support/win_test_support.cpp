#include "support/win_test_support.h"

void pumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

MessageBoxWatcher::MessageBoxWatcher(DWORD processId) : processId_(processId) {
    thread_ = std::thread([this] { run(); });
}

MessageBoxWatcher::~MessageBoxWatcher() {
    stop_ = true;
    thread_.join();
}

std::vector<MessageBoxWatcher::Seen> MessageBoxWatcher::seen() {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
}

std::vector<MessageBoxWatcher::Seen> MessageBoxWatcher::waitFor(size_t count, DWORD ms) {
    DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        if (seen().size() >= count) break;
        Sleep(20);
    }
    return seen();
}

namespace {
struct Search {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK findBox(HWND window, LPARAM param) {
    Search* s = reinterpret_cast<Search*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    char cls[64] = "";
    GetClassNameA(window, cls, sizeof cls);
    if (pid == s->processId && lstrcmpA(cls, "#32770") == 0 && IsWindowVisible(window) &&
        GetParent(window) == nullptr && (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) == 0) {
        s->found = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK collectText(HWND child, LPARAM param) {
    char cls[64] = "";
    GetClassNameA(child, cls, sizeof cls);
    if (lstrcmpiA(cls, "Static") == 0) {
        char text[1024] = "";
        GetWindowTextA(child, text, sizeof text);
        std::string* all = reinterpret_cast<std::string*>(param);
        if (text[0]) {
            if (!all->empty()) *all += "\n";
            *all += text;
        }
    }
    return TRUE;
}
}  // namespace

void MessageBoxWatcher::run() {
    while (!stop_) {
        Search s{processId_, nullptr};
        EnumWindows(findBox, reinterpret_cast<LPARAM>(&s));
        if (s.found) {
            Seen seen;
            char title[256] = "";
            GetWindowTextA(s.found, title, sizeof title);
            seen.title = title;
            seen.probeEnabled = probe_ && IsWindowEnabled(probe_);
            EnumChildWindows(s.found, collectText, reinterpret_cast<LPARAM>(&seen.text));
            {
                std::lock_guard<std::mutex> lock(mutex_);
                seen_.push_back(seen);
            }
            PostMessageA(s.found, WM_COMMAND, IDOK, 0);
            // Wait for it to go before looking again, so one box counts once.
            for (int i = 0; i < 200 && IsWindow(s.found) && IsWindowVisible(s.found); ++i) Sleep(10);
        }
        Sleep(20);
    }
}
