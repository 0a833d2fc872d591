// F1 propagation over the largest quiz: 96 questions of two answers, 192 answer
// fields, in an image quiz pane built as start-up builds it. Reports the time of
// one F1 release when every field's verdict changes (each change refreshes the
// score) and when none does.
//   scripts/xvfb-session.sh build/windows/wine-run build/windows/answer_propagation_bench_win.exe
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/app_state_win.h"
#include "questions/question_pane_win.h"
#include "quizdata/quiz.h"
#include "shell/header_pane_win.h"

namespace {

void pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

double nowMs() {
    static LARGE_INTEGER frequency = {};
    if (!frequency.QuadPart) QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// One F1 release in `field` with `text` in it; milliseconds.
double propagate(HWND field, const char* text) {
    SetFocus(field);
    SetWindowTextA(field, text);
    const double start = nowMs();
    SendMessageA(field, WM_KEYUP, VK_F1, 0xC0000001);
    const double elapsed = nowMs() - start;
    pump();
    return elapsed;
}

void report(const char* what, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    std::printf("%-44s median %7.2f ms  min %7.2f ms  max %7.2f ms  (%zu runs)\n", what, times[times.size() / 2],
                times.front(), times.back(), times.size());
}

}  // namespace

int main() {
    Quiz* quiz = new Quiz;
    quiz->kind = static_cast<int32_t>(QuizKind::Image);
    quiz->questionCount = kMaxQuestions;
    quiz->answersPerQuestion = 2;
    for (int q = 1; q <= kMaxQuestions; ++q) {
        char first[32], second[32];
        wsprintfA(first, "PREMIERE%d", q);
        wsprintfA(second, "SECONDE%d", q);
        addQuestion(quiz, first, second, "");
    }
    theQuiz = quiz;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = instance;
    wc.lpszClassName = "VexalBench";
    RegisterClassA(&wc);
    HWND main = CreateWindowExA(0, "VexalBench", "bench", WS_OVERLAPPEDWINDOW, 0, 0, 930, 600, nullptr, nullptr,
                                instance, nullptr);
    quiz->headerPane = CreateDialogParamA(instance, MAKEINTRESOURCEA(1002), main, headerPaneProc, 0);
    const double buildStart = nowMs();
    HWND pane = CreateDialogParamA(instance, MAKEINTRESOURCEA(1001), main, questionPaneProc, 0);
    const double buildTime = nowMs() - buildStart;
    quiz->questionPane = pane;
    SetWindowPos(pane, nullptr, 5, 50, 919, 532, SWP_NOZORDER);
    ShowWindow(main, SW_SHOWNORMAL);
    ShowWindow(quiz->headerPane, SW_SHOWNORMAL);
    ShowWindow(pane, SW_SHOWNORMAL);
    SetForegroundWindow(main);
    pump();

    HWND first = GetDlgItem(pane, 4001);
    std::vector<double> changing, unchanged;
    // "" gives "?" and "zzz" gives "FAUX" everywhere: each run changes all 192 verdicts.
    for (int run = 0; run < 20; ++run) changing.push_back(propagate(first, run % 2 ? "" : "zzz"));
    propagate(first, "yyy");
    for (int run = 0; run < 20; ++run) unchanged.push_back(propagate(first, run % 2 ? "yyy" : "xxx"));

    // The floor of the focus walk: 192 focus changes, each judging a field whose
    // verdict stays.
    std::vector<HWND> fields;
    for (int a = 1; a <= 2 * kMaxQuestions; ++a) fields.push_back(GetDlgItem(pane, 4000 + a));
    std::vector<double> walk;
    for (int run = 0; run < 20; ++run) {
        const double start = nowMs();
        for (HWND field : fields) SetFocus(field);
        walk.push_back(nowMs() - start);
        pump();
    }

    std::printf("pane of 96 questions, 192 answer fields built in %.1f ms\n", buildTime);
    report("F1, every one of 192 verdicts changes", changing);
    report("F1, 192 fields rewritten, no verdict changes", unchanged);
    report("192 focus changes alone (judging, no change)", walk);

    DestroyWindow(main);
    pump();
    theQuiz = nullptr;
    delete quiz;
    return 0;
}
