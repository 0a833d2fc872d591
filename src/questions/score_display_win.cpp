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

int refreshScore(Quiz* quiz, HWND pane) {
    int found = countFoundQuestions(quiz, pane);
    char score[40];
    std::snprintf(score, sizeof score, " %d / %d", found, quiz->questionCount);
    SetDlgItemTextA(quiz->headerPane, kScoreLabelId, score);
    // Each count has its own complete code; none for zero found.
    const char* code = found >= 1 ? quiz->codes[found - 1] : "      ";
    SetDlgItemTextA(quiz->headerPane, kCodeFieldId, code);
    return relayoutRows(quiz);
}
