// F1 propagation over the largest quiz: 96 questions of two answers, 192 answer
// fields, in an image quiz pane built as start-up builds it. Reports the time of
// one F1 release when every field's verdict changes (each change refreshes the
// score) and when none does, against the floor of the focus walk that F1 makes:
// 192 focus changes alone, each field judging itself with no change. Each is
// timed twice: up to the return of the work itself, and on until the queue is
// empty, so that repaints left for later count too. The three are measured in
// turn, round after round, so that the load of the machine weighs on them alike.
//   scripts/xvfb-session.sh build/windows/wine-run build/windows/answer_propagation_bench_win.exe
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "support/bench_support_win.h"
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

struct Times {
    std::vector<double> work, withRepaints;  // milliseconds
};

// One F1 release in `field` with `text` in it.
void propagate(HWND field, const char* text, Times* times = nullptr) {
    SetFocus(field);
    SetWindowTextA(field, text);
    pump();
    const double start = nowMs();
    SendMessageA(field, WM_KEYUP, VK_F1, 0xC0000001);
    const double worked = nowMs();
    pump();
    if (!times) return;
    times->work.push_back(worked - start);
    times->withRepaints.push_back(nowMs() - start);
}

// The focus taken through every field in turn.
void walk(const std::vector<HWND>& fields, Times* times) {
    pump();
    const double start = nowMs();
    for (HWND field : fields) SetFocus(field);
    const double worked = nowMs();
    pump();
    times->work.push_back(worked - start);
    times->withRepaints.push_back(nowMs() - start);
}

double report(const char* what, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    std::printf("  %-46s median %7.2f ms  min %7.2f ms  max %7.2f ms  (%zu runs)\n", what, times[times.size() / 2],
                times.front(), times.back(), times.size());
    return times[times.size() / 2];
}

void reportAll(const char* how, const std::vector<double>& changing, const std::vector<double>& unchanged,
               const std::vector<double>& walks) {
    std::printf("%s:\n", how);
    const double f1 = report("F1, every one of 192 verdicts changes", changing);
    const double same = report("F1, 192 fields rewritten, no verdict changes", unchanged);
    const double floor = report("192 focus changes alone (judging, no change)", walks);
    std::printf("  ratio F1 changing / focus changes alone %.2f, F1 unchanged / focus changes alone %.2f\n",
                f1 / floor, same / floor);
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
    Times changing, unchanged, walks;
    const int rounds = smoke ? 1 : 20;
    for (int run = 0; run < rounds; ++run) {
        // "" gives "?" and "zzz" gives "FAUX" everywhere: all 192 verdicts change.
        // "xxx" after "yyy" (or back) leaves every "FAUX" as it is.
        propagate(first, run % 2 ? "" : "zzz", &changing);
        char last[16] = "";
        GetDlgItemTextA(pane, 5000 + 2 * kMaxQuestions, last, sizeof last);
        if (lstrcmpA(last, run % 2 ? "?" : "FAUX") != 0) {
            std::printf("F1 did not reach the last field: its verdict reads \"%s\"\n", last);
            return 1;
        }
        propagate(first, run % 2 ? "xxx" : "yyy");
        propagate(first, run % 2 ? "yyy" : "xxx", &unchanged);
        // The floor: 192 focus changes, each judging a field whose verdict stays.
        walk(fields, &walks);
    }

    std::printf("pane of 96 questions, 192 answer fields built in %.1f ms\n", buildTime);
    reportAll("the work itself", changing.work, unchanged.work, walks.work);
    reportAll("with the repaints it leaves", changing.withRepaints, unchanged.withRepaints, walks.withRepaints);

    DestroyWindow(main);
    pump();
    theQuiz = nullptr;
    delete quiz;
    return 0;
}
