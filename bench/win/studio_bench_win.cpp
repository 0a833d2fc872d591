// Vexal Studio with the largest picture quiz: a 96-question image quiz (96 JPEG
// pictures, made here) opened in the Studio's window: the time until its list
// shows, and until every thumbnail is in; then the cost of one keystroke in the
// question form: the document edit with its live check alone, and the whole
// path from the edit control's change to the lists redrawn. Medians of the runs.
//
//   studio_bench_win [runs]   default 5 openings and 200 keystrokes
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include "stb_image_write.h"

#include "quiz_document.h"
#include "studio_window_win.h"

namespace {

constexpr int kQuestions = 96;
constexpr DWORD kPatience = 60000;

void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// A 320 x 240 photograph-like JPEG, different per question.
std::vector<uint8_t> questionPicture(int q) {
    const int w = 320, h = 240;
    std::vector<uint8_t> rgb(w * h * 3);
    uint32_t seed = 2654435761u * static_cast<uint32_t>(q);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            int grain = static_cast<int>(seed >> 28) - 8;
            uint8_t* p = &rgb[(y * w + x) * 3];
            p[0] = static_cast<uint8_t>(std::clamp((x * 255 / w + q * 17) % 256 + grain, 0, 255));
            p[1] = static_cast<uint8_t>(std::clamp((y * 255 / h + q * 29) % 256 + grain, 0, 255));
            p[2] = static_cast<uint8_t>(std::clamp(((x + y) * 128 / (w + h) + q * 7) % 256 + grain, 0, 255));
        }
    std::vector<uint8_t> jpeg;
    stbi_write_jpg_to_func(appendBytes, &jpeg, w, h, 3, rgb.data(), 85);
    return jpeg;
}

bool writeFile(const std::string& path, const void* data, size_t size) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD put = 0;
    bool ok = WriteFile(f, data, static_cast<DWORD>(size), &put, nullptr) && put == size;
    CloseHandle(f);
    return ok;
}

double nowMs() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Rows whose thumbnail is in (the list asks the window for each row's image).
int thumbnailsShown(HWND list) {
    int shown = 0;
    for (int row = 0; row < kQuestions; ++row) {
        LVITEMW it = {};
        it.mask = LVIF_IMAGE;
        it.iItem = row;
        SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it));
        if (it.iImage >= 0) ++shown;
    }
    return shown;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + "vexal_studio_bench";
    CreateDirectoryA(folder.c_str(), nullptr);
    std::string source = "titre: Banc d'essai\r\ntype: image\r\nr\xC3\xA9v\xC3\xA9lation: rien\r\n";
    for (int q = 1; q <= kQuestions; ++q) {
        std::vector<uint8_t> jpeg = questionPicture(q);
        const std::string name = "photo" + std::to_string(q) + ".jpg";
        if (!writeFile(folder + "\\" + name, jpeg.data(), jpeg.size())) return 1;
        source += "\r\nimage: " + name + "\r\nr\xC3\xA9ponse: R\xC3\xA9ponse " + std::to_string(q) + "\r\n";
    }
    const std::string path = folder + "\\banc.quiz";
    if (!writeFile(path, source.data(), source.size())) return 1;
    if (!registerStudioClass(GetModuleHandleW(nullptr))) return 1;
    std::wstring widePath(path.begin(), path.end());

    std::vector<double> listShown, allThumbnails;
    HWND window = nullptr;
    for (int run = 0; run < runs; ++run) {
        if (window) DestroyWindow(window);
        pump();
        const double start = nowMs();
        window = createStudioWindow(GetModuleHandleW(nullptr), widePath);
        ShowWindow(window, SW_SHOW);
        UpdateWindow(window);
        HWND list = GetDlgItem(window, kIdQuestionList);
        if (SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) != kQuestions) return 2;
        listShown.push_back(nowMs() - start);
        while (thumbnailsShown(list) < kQuestions && nowMs() - start < kPatience) {
            pump();
            Sleep(1);
        }
        allThumbnails.push_back(nowMs() - start);
    }

    // Keystrokes in the first answer: the document edit and check alone, then the whole window path.
    const int keystrokes = 200;
    QuizDocument doc = *studioDocument(window);
    std::vector<double> modelEdit, windowEdit, handling;
    std::string typed;
    for (int i = 0; i < keystrokes; ++i) {
        typed.push_back(static_cast<char>('a' + i % 26));
        const double t0 = nowMs();
        setFieldValue(&doc, 1, DocField::Answer1, typed);
        modelEdit.push_back(nowMs() - t0);
    }
    HWND answer = GetDlgItem(window, kIdAnswer1);
    std::wstring wide;
    for (int i = 0; i < keystrokes; ++i) {
        wide.push_back(static_cast<wchar_t>(L'a' + i % 26));
        const double t0 = nowMs();
        SendMessageW(answer, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
        const double t1 = nowMs();
        UpdateWindow(window);
        windowEdit.push_back(nowMs() - t0);
        handling.push_back(t1 - t0);
    }
    std::printf("96-question image quiz opened: list shown %.1f ms, every thumbnail in %.1f ms (median of %d)\n",
                median(listShown), median(allThumbnails), runs);
    std::printf("one keystroke: document edit and live check %.3f ms; the window's handling %.3f ms; "
                "with the repaint %.3f ms (median of %d)\n",
                median(modelEdit), median(handling), median(windowEdit), keystrokes);
    DestroyWindow(window);
    pump();
    return 0;
}
