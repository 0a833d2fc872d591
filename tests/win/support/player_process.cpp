#include "support/player_process.h"

#include "quizdata/package_key.h"
#include "quizdata/package_writer.h"
#include "quizdata/quiz_executable_win.h"

PlayerProcess::~PlayerProcess() {
    if (info_.hProcess) {
        if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(info_.hProcess, 99);
            WaitForSingleObject(info_.hProcess, 5000);
        }
        CloseHandle(info_.hProcess);
        CloseHandle(info_.hThread);
    }
}

bool PlayerProcess::start(const std::string& exe, const std::string& directory, const std::string& arguments,
                          int showState) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    if (showState != -1) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = static_cast<WORD>(showState);
    }
    std::string commandLine = "\"" + exe + "\"" + (arguments.empty() ? "" : " " + arguments);
    return CreateProcessA(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, directory.c_str(),
                          &startup, &info_) != 0;
}

namespace {
struct MainWindowSearch {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK findMainWindow(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<MainWindowSearch*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    char cls[32] = "";
    GetClassNameA(window, cls, sizeof cls);
    if (pid == search->processId && lstrcmpA(cls, "Vexal") == 0 && IsWindowVisible(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

struct ChildSearch {
    const char* className;
    std::vector<HWND>* out;
};

BOOL CALLBACK collectChild(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<ChildSearch*>(param);
    char cls[64] = "";
    GetClassNameA(window, cls, sizeof cls);
    if (!search->className || lstrcmpiA(cls, search->className) == 0) search->out->push_back(window);
    return TRUE;
}
}  // namespace

HWND PlayerProcess::waitForMainWindow(DWORD ms) const {
    DWORD start = GetTickCount();
    do {
        MainWindowSearch search{info_.dwProcessId, nullptr};
        EnumWindows(findMainWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found) return search.found;
        if (WaitForSingleObject(info_.hProcess, 0) == WAIT_OBJECT_0) return nullptr;
        Sleep(5);
    } while (GetTickCount() - start < ms);
    return nullptr;
}

bool PlayerProcess::waitForExit(DWORD ms, DWORD* exitCode) {
    if (WaitForSingleObject(info_.hProcess, ms) != WAIT_OBJECT_0) return false;
    GetExitCodeProcess(info_.hProcess, exitCode);
    return true;
}

std::vector<HWND> childWindows(HWND window, const char* className) {
    std::vector<HWND> out;
    ChildSearch search{className, &out};
    EnumChildWindows(window, collectChild, reinterpret_cast<LPARAM>(&search));
    return out;
}

std::string windowText(HWND window) {
    char text[512] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string fileText(const std::string& path) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return "<missing>";
    std::string out;
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) out.append(buf, n);
    CloseHandle(h);
    return out;
}

bool writeQuizProgram(const Quiz* quiz, const std::string& path, const std::vector<QuizResource>& extra,
                      std::string* error) {
    std::vector<uint8_t> quizPackage, codesPackage;
    if (!writeQuizPackage(quiz, packageKey, &quizPackage, error)) return false;
    if (!writeCodesPackage(quiz, packageKey, &codesPackage, error)) return false;
    std::vector<QuizResource> resources = {{"PATCH", 104, quizPackage}, {"PATCH", 105, codesPackage}};
    resources.insert(resources.end(), extra.begin(), extra.end());
    return writeQuizExecutable(VEXAL_PLAYER_EXE, path.c_str(), resources, error);
}
