// Score and code in the header pane, recounted from the verdict labels.
#include "questions/score_display_win.h"

#include <cstdio>

#include "evaluation/answer_checker.h"
#include "evaluation/answer_numbering.h"
#include "questions/pane_control_ids.h"
#include "questions/picture_hiding_win.h"
#include "questions/question_pane_win.h"
#include "quizdata/quiz.h"


// Number of questions whose verdict labels all read "BRAVO". The labels are
// the record: the solved flags play no part.
static int countFoundQuestions(const Quiz* quiz, HWND pane) {
    int perQuestion = answersPerQuestionOf(quiz);
    int found = 0;
    for (int q = 1; q <= questionCountOf(quiz); ++q) {
        int right = 0;
        int first = perQuestion == 2 ? 2 * q - 1 : q;
        for (int k = 0; k < perQuestion; ++k) {
            // The recorded handle: a search by identifier costs a server call under Wine.
            char verdict[255] = "";
            GetWindowTextA(paneVerdictLabel(pane, first + k), verdict, sizeof verdict);
            if (lstrcmpA(verdict, kVerdictRight) == 0) ++right;
        }
        if (right == perQuestion) ++found;
    }
    return found;
}

// Setting an Edit control's text again, even the same, repaints it and under
// Wine costs a quarter of a millisecond; so does a search by identifier.
static void setTextIfChanged(HWND pane, HWND header, int id, const char* text) {
    HWND control = paneHeaderControl(pane, header, id);
    if (!control) return;
    char now[kTextSize + 1] = "";
    GetWindowTextA(control, now, sizeof now);
    if (lstrcmpA(now, text) != 0) SetWindowTextA(control, text);
}

static int showScore(Quiz* quiz, HWND pane, int found) {
    recordFoundQuestions(pane, found);
    char score[40];
    std::snprintf(score, sizeof score, " %d / %d", found, quiz->questionCount);
    setTextIfChanged(pane, quiz->headerPane, kScoreLabelId, score);
    // Each count has its own complete code; none for zero found.
    const char* code = found >= 1 ? quiz->codes[found - 1] : "      ";
    setTextIfChanged(pane, quiz->headerPane, kCodeFieldId, code);
    return relayoutRows(quiz);
}

int refreshScore(Quiz* quiz, HWND pane) { return showScore(quiz, pane, countFoundQuestions(quiz, pane)); }

int refreshScoreAfterChange(Quiz* quiz, HWND pane, int change) {
    const int before = paneFoundQuestions(pane);
    int found = before >= 0 ? before + change : -1;
    // Not counted yet, or labels changed behind the count's back: read them all.
    if (found < 0 || found > questionCountOf(quiz)) found = countFoundQuestions(quiz, pane);
    return showScore(quiz, pane, found);
}
