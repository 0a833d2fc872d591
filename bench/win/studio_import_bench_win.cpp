// Vexal Studio importing many questions at once, and undoing: a 96-row table
// naming 96 JPEG pictures (made here) imported into an image quiz through
// Questions > Importer…, timed from the command to its preview shown with every
// row judged, and from Importer to the 96 questions in the list (thumbnails
// follow); then, with the 96 questions, the undo of steps (typing, moving,
// changing the kind and the reveal mode, the import itself),
// from Ctrl+Z to the window showing the document as it was. Medians and the
// slowest of the runs; the preview's moment is seen by a timer of the dialog's
// own loop, so it is late by up to the timer's period (about 10 ms). Under Wine
// the Studio's activation after the preview waits about 2 s for a window manager
// Xvfb lacks; the time after it is reported apart.
//
//   studio_import_bench_win [runs]   default 5 imports; --smoke: one of each
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/bench_support_win.h"
#include "quiz_document.h"
#include "studio_window_win.h"

namespace {

constexpr int kQuestions = 96;

void pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

std::wstring tablePath;
bool openTable(HWND, const char*, std::wstring* path) {
    *path = tablePath;
    return true;
}
bool saveNowhere(HWND, const char*, const std::wstring&, std::wstring*) { return false; }
bool noWebForm(HWND, int*) { return false; }

// When the preview shows: found by a timer its modal loop dispatches, then Importer clicked.
double previewShownAt = 0;
double importClickedAt = 0;
BOOL CALLBACK findPreview(HWND window, LPARAM param) {
    wchar_t caption[64] = L"";
    GetWindowTextW(window, caption, 64);
    if (IsWindowVisible(window) && lstrcmpW(caption, L"Importer des questions") == 0) {
        *reinterpret_cast<HWND*>(param) = window;
        return FALSE;
    }
    return TRUE;
}
void CALLBACK answerPreview(HWND, UINT, UINT_PTR, DWORD) {
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), findPreview, reinterpret_cast<LPARAM>(&dialog));
    if (!dialog || importClickedAt > 0) return;
    previewShownAt = nowMs();
    importClickedAt = nowMs();
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
}

// When the Studio is active again after the preview: Wine under a bare X server
// gives the activation back only after waiting for a window manager (about 2 s),
// which Windows does not; what follows it is the Studio's own work.
double reactivatedAt = 0;
LRESULT CALLBACK watchActivation(HWND w, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
    if (m == WM_ACTIVATE && LOWORD(wp) != WA_INACTIVE && importClickedAt > 0 && reactivatedAt == 0) reactivatedAt = nowMs();
    return DefSubclassProc(w, m, wp, lp);
}

void undoStep(HWND window) { SendMessageW(window, WM_COMMAND, MAKEWPARAM(kCmdUndo, 1), 0); }
void redoStep(HWND window) { SendMessageW(window, WM_COMMAND, MAKEWPARAM(kCmdRedo, 1), 0); }

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const int runs = smoke ? 1 : argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + "vexal_import_bench";
    CreateDirectoryA(folder.c_str(), nullptr);
    std::string table = "\xEF\xBB\xBFimage;r\xC3\xA9ponse;explication\r\n";
    for (int q = 1; q <= kQuestions; ++q) {
        std::vector<uint8_t> jpeg = photoLikeJpeg(q);
        const std::string name = "photo" + std::to_string(q) + ".jpg";
        if (!writeWholeFile(folder + "\\" + name, jpeg.data(), jpeg.size())) return 1;
        table += name + ";R\xC3\xA9ponse " + std::to_string(q) + ";Photo " + std::to_string(q) + "\r\n";
    }
    const std::string source = "titre: Import\r\ntype: image\r\nr\xC3\xA9v\xC3\xA9lation: rien\r\n";
    const std::string quiz = folder + "\\import.quiz", csv = folder + "\\photos.csv";
    if (!writeWholeFile(quiz, source.data(), source.size()) || !writeWholeFile(csv, table.data(), table.size())) return 1;
    tablePath.assign(csv.begin(), csv.end());
    studioDialogs = {openTable, saveNowhere, noWebForm, nullptr};
    if (!registerStudioClass(GetModuleHandleW(nullptr))) return 1;

    std::vector<double> preview, listed, studioPart;
    HWND window = nullptr;
    for (int run = 0; run < runs; ++run) {
        if (window) DestroyWindow(window);
        pump();
        window = createStudioWindow(GetModuleHandleW(nullptr), std::wstring(quiz.begin(), quiz.end()));
        ShowWindow(window, SW_SHOW);
        UpdateWindow(window);
        pump();
        previewShownAt = importClickedAt = reactivatedAt = 0;
        SetWindowSubclass(window, watchActivation, 0, 0);
        const UINT_PTR timer = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, answerPreview);
        const double start = nowMs();
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(kCmdImport, 1), 0);
        UpdateWindow(window);
        const double done = nowMs();
        KillTimer(nullptr, timer);
        if (SendDlgItemMessageW(window, kIdQuestionList, LVM_GETITEMCOUNT, 0, 0) != kQuestions) return 2;
        preview.push_back(previewShownAt - start);
        listed.push_back(done - importClickedAt);
        studioPart.push_back(done - (reactivatedAt > 0 ? reactivatedAt : importClickedAt));
        RemoveWindowSubclass(window, watchActivation, 0);
    }

    // Steps taken on the imported quiz, then undone one by one from the last
    // (the first round undoes the import as well), then redone.
    std::vector<double> undo;
    const int rounds = smoke ? 1 : 5;
    for (int round = 0; round < rounds; ++round) {
        SendDlgItemMessageW(window, kIdAnswer1, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"frappe"));
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(kCmdMoveDown, 1), 0);
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(kCmdMoveUp, 1), 0);
        for (int combo : {kIdKind, kIdReveal}) {
            SendDlgItemMessageW(window, combo, CB_SETCURSEL, round % 2 ? 1 : 2, 0);
            SendMessageW(window, WM_COMMAND, MAKEWPARAM(combo, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(GetDlgItem(window, combo)));
        }
        pump();
        const int steps = 6;
        for (int i = 0; i < steps; ++i) {
            const double t0 = nowMs();
            undoStep(window);
            UpdateWindow(window);
            undo.push_back(nowMs() - t0);
        }
        pump();
        for (int i = 0; i < steps; ++i) redoStep(window);
        pump();
    }
    if (SendDlgItemMessageW(window, kIdQuestionList, LVM_GETITEMCOUNT, 0, 0) != kQuestions) return 3;
    std::printf("import of a 96-row table naming 96 pictures: preview shown %.1f ms, 96 questions in the list "
                "%.1f ms after Importer, %.1f ms of it after the Studio is active again (median of %d; slowest "
                "%.1f, %.1f and %.1f ms)\n",
                median(preview), median(listed), median(studioPart), runs,
                *std::max_element(preview.begin(), preview.end()), *std::max_element(listed.begin(), listed.end()),
                *std::max_element(studioPart.begin(), studioPart.end()));
    std::printf("undo of a step with 96 questions, to the window redrawn: median %.1f ms, slowest %.1f ms (%d undos)\n",
                median(undo), *std::max_element(undo.begin(), undo.end()), static_cast<int>(undo.size()));
    DestroyWindow(window);
    pump();
    return 0;
}
