// F1 propagation over the largest quiz: 96 questions of two answers, 192 answer
// fields, in an image quiz pane built as start-up builds it. Reports the time of
// one F1 release when every field's verdict changes (each change refreshes the
// score) and when none does, against the floor of the focus walk that F1 makes:
// 192 focus changes alone, each field judging itself with no change. Each time
// runs until the queue is empty, so repaints left for later count too; the three
// are measured in turn, round after round, so that the load of the machine
// weighs on them alike.
//   scripts/xvfb-session.sh build/windows/wine-run build/windows/answer_propagation_bench_win.exe
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "questions/question_pane_win.h"
#include "quizdata/quiz.h"
#include "shell/app_state_win.h"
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
    pump();
    const double start = nowMs();
    SendMessageA(field, WM_KEYUP, VK_F1, 0xC0000001);
    pump();
    return nowMs() - start;
}

// The focus taken through every field in turn; milliseconds.
double walk(const std::vector<HWND>& fields) {
    pump();
    const double start = nowMs();
    for (HWND field : fields) SetFocus(field);
    pump();
    return nowMs() - start;
}

double report(const char* what, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    std::printf("%-44s median %7.2f ms  min %7.2f ms  max %7.2f ms  (%zu runs)\n", what, times[times.size() / 2],
                times.front(), times.back(), times.size());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = argc > 1 && lstrcmpA(argv[1], "--smoke") == 0;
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
    std::vector<HWND> fields;
    for (int a = 1; a <= 2 * kMaxQuestions; ++a) fields.push_back(GetDlgItem(pane, 4000 + a));
    std::vector<double> changing, unchanged, walks;
    const int rounds = smoke ? 1 : 20;
    for (int run = 0; run < rounds; ++run) {
        // "" gives "?" and "zzz" gives "FAUX" everywhere: all 192 verdicts change.
        // "xxx" after "yyy" (or back) leaves every "FAUX" as it is.
        changing.push_back(propagate(first, run % 2 ? "" : "zzz"));
        char last[16] = "";
        GetDlgItemTextA(pane, 5000 + 2 * kMaxQuestions, last, sizeof last);
        if (lstrcmpA(last, run % 2 ? "?" : "FAUX") != 0) {
            std::printf("F1 did not reach the last field: its verdict reads \"%s\"\n", last);
            return 1;
        }
        propagate(first, run % 2 ? "xxx" : "yyy");
        unchanged.push_back(propagate(first, run % 2 ? "yyy" : "xxx"));
        // The floor: 192 focus changes, each judging a field whose verdict stays.
        walks.push_back(walk(fields));
    }

    std::printf("pane of 96 questions, 192 answer fields built in %.1f ms\n", buildTime);
    const double f1 = report("F1, every one of 192 verdicts changes", changing);
    const double same = report("F1, 192 fields rewritten, no verdict changes", unchanged);
    const double floor = report("192 focus changes alone (judging, no change)", walks);
    std::printf("ratio F1 changing / focus changes alone %.2f, F1 unchanged / focus changes alone %.2f\n",
                f1 / floor, same / floor);

    DestroyWindow(main);
    pump();
    theQuiz = nullptr;
    delete quiz;
    return 0;
}
