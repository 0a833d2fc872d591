// Shared pieces of the Windows benchmarks (see bench_support_win.h).
#include "bench_support_win.h"

#include <algorithm>
#include <cstdio>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include "stb_image_write.h"

namespace {

void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

struct Search {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK findShownMainWindow(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    char cls[16] = "";
    GetClassNameA(window, cls, sizeof cls);
    if (pid == search->processId && lstrcmpA(cls, "Vexal") == 0 && IsWindowVisible(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK findQuestionPane(HWND window, LPARAM param) {
    char cls[16] = "";
    GetClassNameA(window, cls, sizeof cls);
    if (lstrcmpA(cls, "#32770") == 0 && (GetWindowLongA(window, GWL_STYLE) & WS_VSCROLL)) {
        *reinterpret_cast<HWND*>(param) = window;
        return FALSE;
    }
    return TRUE;
}

// Whether question `q`'s picture box holds a bitmap (the figures mean nothing
// if the pictures were not decoded).
bool pictureShown(HWND mainWindow, int q) {
    HWND pane = nullptr;
    EnumChildWindows(mainWindow, findQuestionPane, reinterpret_cast<LPARAM>(&pane));
    return pane && SendDlgItemMessageA(pane, 9900 + q, STM_GETIMAGE, IMAGE_BITMAP, 0) != 0;
}

}  // namespace

double nowMs() {
    static LARGE_INTEGER frequency = [] { LARGE_INTEGER f; QueryPerformanceFrequency(&f); return f; }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::vector<uint8_t> photoLikeJpeg(int q, int w, int h) {
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    uint32_t seed = 2654435761u * static_cast<uint32_t>(q);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            int grain = static_cast<int>(seed >> 28) - 8;
            uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
            p[0] = static_cast<uint8_t>(std::clamp((x * 255 / w + q * 17) % 256 + grain, 0, 255));
            p[1] = static_cast<uint8_t>(std::clamp((y * 255 / h + q * 29) % 256 + grain, 0, 255));
            p[2] = static_cast<uint8_t>(std::clamp(((x + y) * 128 / (w + h) + q * 7) % 256 + grain, 0, 255));
        }
    std::vector<uint8_t> jpeg;
    stbi_write_jpg_to_func(appendBytes, &jpeg, w, h, 3, rgb.data(), 85);
    return jpeg;
}

bool writeWholeFile(const std::string& path, const void* data, size_t size) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD put = 0;
    bool ok = WriteFile(f, data, static_cast<DWORD>(size), &put, nullptr) && put == size;
    CloseHandle(f);
    return ok;
}

double timePlayerStart(const std::string& exe, const std::string& directory, int questions, DWORD patience) {
    CreateDirectoryA(directory.c_str(), nullptr);
    std::string answers = directory + "\\" + exe.substr(exe.find_last_of("\\/") + 1);
    answers.replace(answers.size() - 3, 3, "txt");
    DeleteFileA(answers.c_str());  // every run starts without saved answers

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::string commandLine = "\"" + exe + "\"";
    double start = nowMs();
    if (!CreateProcessA(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, directory.c_str(),
                        &startup, &process)) {
        std::fprintf(stderr, "CreateProcess %s: error %lu\n", exe.c_str(), GetLastError());
        return -1;
    }
    Search search{process.dwProcessId, nullptr};
    double shown = -1;
    while (nowMs() - start < patience) {
        EnumWindows(findShownMainWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found) {
            shown = nowMs() - start;
            break;
        }
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) {
            DWORD code = 0;
            GetExitCodeProcess(process.hProcess, &code);
            std::fprintf(stderr, "%s ended before showing its window, exit code 0x%lx\n", exe.c_str(), code);
            break;
        }
        Sleep(1);
    }
    if (search.found && questions > 0 && !(pictureShown(search.found, 1) && pictureShown(search.found, questions))) {
        std::fprintf(stderr, "%s shows no pictures\n", exe.c_str());
        shown = -1;
    }
    if (search.found) PostMessageA(search.found, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.hProcess, patience) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
        shown = -1;
    }
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    DeleteFileA(answers.c_str());
    return shown;
}
