// Vexal Studio with the largest picture quiz: a 96-question image quiz (96 JPEG
// pictures, made here) opened in the Studio's window: the time until its list
// shows, and until every thumbnail is in; then the live check of its files that
// follows a pause in typing, from its start to its problems back in the window;
// then the cost of one keystroke in the question form: the document edit with
// its live check alone, and the whole path from the edit control's change to the
// lists redrawn. Then a 4 MB source of tiny questions: its opening, a
// keystroke on the window's thread, its reading off it, and the peak memory.
// Medians of the runs.
//
//   studio_bench_win [runs]   default 5 openings, 10 file checks and 200 keystrokes
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>
#include <objbase.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/bench_support_win.h"
#include "quiz_document.h"
#include "studio_window_win.h"

namespace {

constexpr int kQuestions = 96;
constexpr DWORD kPatience = 60000;

void pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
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
        std::vector<uint8_t> jpeg = photoLikeJpeg(q);
        const std::string name = "photo" + std::to_string(q) + ".jpg";
        if (!writeWholeFile(folder + "\\" + name, jpeg.data(), jpeg.size())) return 1;
        source += "\r\nimage: " + name + "\r\nr\xC3\xA9ponse: R\xC3\xA9ponse " + std::to_string(q) + "\r\n";
    }
    const std::string path = folder + "\\banc.quiz";
    if (!writeWholeFile(path, source.data(), source.size())) return 1;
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

    // The check of the files, as a pause in typing starts it (the window's timer 1).
    const int checks = 10;
    std::vector<double> fileCheck;
    const double opened = nowMs();
    while (studioFileChecksDone(window) == 0 && nowMs() - opened < kPatience) {
        pump();
        Sleep(1);
    }
    for (int i = 0; i < checks; ++i) {
        const unsigned before = studioFileChecksDone(window);
        const double t0 = nowMs();
        SendMessageW(window, WM_TIMER, 1, 0);
        while (studioFileChecksDone(window) == before && nowMs() - t0 < kPatience) {
            pump();
            Sleep(0);
        }
        fileCheck.push_back(nowMs() - t0);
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
    std::printf("live check of the 96 pictures' files after a pause in typing %.1f ms (median of %d)\n",
                median(fileCheck), checks);
    std::printf("one keystroke: document edit and live check %.3f ms; the window's handling %.3f ms; "
                "with the repaint %.3f ms (median of %d)\n",
                median(modelEdit), median(handling), median(windowEdit), keystrokes);
    // Past the answer's length limit every keystroke changes a problem's text, and the lists are redrawn whole.
    const std::vector<double> withinLimit(windowEdit.begin(), windowEdit.begin() + 20);
    std::printf("one keystroke while the answer is within its limits (the first 20): with the repaint %.3f ms\n",
                median(withinLimit));
    DestroyWindow(window);
    pump();

    // A source of the largest size the Studio opens, of tiny questions far
    // beyond the 96 that can be built: its opening, each keystroke's handling
    // on the window's thread, the reading done off it, and the memory taken.
    std::string huge = "titre: Grand\r\n";
    int hugeQuestions = 0;
    while (huge.size() < (4u << 20) - 64) {
        huge += "\r\nquestion: " + std::to_string(++hugeQuestions) + "\r\nanswer: a\r\n";
    }
    const std::string hugePath = folder + "\\grand.quiz";
    if (!writeWholeFile(hugePath, huge.data(), huge.size())) return 1;
    const double hugeStart = nowMs();
    window = createStudioWindow(GetModuleHandleW(nullptr), std::wstring(hugePath.begin(), hugePath.end()));
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    const double hugeOpened = nowMs() - hugeStart;
    HWND hugeAnswer = GetDlgItem(window, kIdAnswer1);
    std::vector<double> hugeKeys, hugeReadings;
    std::wstring hugeTyped = L"a";
    for (int i = 0; i < 20; ++i) {
        hugeTyped.push_back(static_cast<wchar_t>(L'a' + i % 26));
        const double t0 = nowMs();
        SendMessageW(hugeAnswer, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(hugeTyped.c_str()));
        UpdateWindow(window);
        hugeKeys.push_back(nowMs() - t0);
        while (studioReading(window) && nowMs() - t0 < kPatience) {
            pump();
            Sleep(1);
        }
        hugeReadings.push_back(nowMs() - t0);
    }
    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
    std::printf("%d tiny questions in %zu bytes: opened in %.0f ms; one keystroke with its repaint %.3f ms "
                "(slowest %.3f), its reading back in %.0f ms (median of %zu); peak working set %zu MB\n",
                hugeQuestions, huge.size(), hugeOpened, median(hugeKeys),
                *std::max_element(hugeKeys.begin(), hugeKeys.end()), median(hugeReadings), hugeKeys.size(),
                static_cast<size_t>(memory.PeakWorkingSetSize >> 20));
    DestroyWindow(window);
    pump();
    return 0;
}
