// Hiding the pictures of solved questions while "Cacher" is checked: each hidden
// picture's answers move up by the row's picture height, a row whose three
// pictures are hidden collapses and every later question moves up with it;
// clearing the box puts everything back. Controls are moved from where they
// are, so the moves hold at any scroll position.
#include "questions/picture_hiding_win.h"

#include "questions/pane_control_ids.h"
#include "questions/pane_handlers_win.h"
#include "questions/question_pane_win.h"
#include "quizdata/quiz.h"

namespace {

constexpr int kExplanationHeight = 65;  // a collapsed row also gives up its labels' room

enum ShiftKind {
    HideSolved = 1,       // picture hidden, answers up
    BelowCollapsed = 2,   // everything up
    ShowAgain = 3,        // picture shown, answers down
    ExpandRowEnd = 4,     // as ShowAgain, for the third question of a collapsed row
    BelowExpanded = 5,    // everything down
};

void moveControl(HWND control, int dy) {
    if (!control) return;
    RECT rect;
    GetWindowRect(control, &rect);
    POINT topLeft = {rect.left, rect.top + dy};
    ScreenToClient(GetParent(control), &topLeft);
    SetWindowPos(control, nullptr, topLeft.x, topLeft.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void moveItem(HWND pane, int id, int dy) { moveControl(GetDlgItem(pane, id), dy); }

void showItem(HWND pane, int id, int show) {
    HWND control = GetDlgItem(pane, id);
    if (control) ShowWindow(control, show);
}

bool verdictsAllBravo(const Quiz* quiz, HWND pane, int q) {
    const int answers = paneAnswersPerQuestion(quiz);
    for (int k = 1; k <= answers; ++k) {
        char text[kTextSize] = "";
        GetDlgItemTextA(pane, kVerdictLabelBase + (q - 1) * answers + k, text, sizeof text);
        if (lstrcmpA(text, "BRAVO") != 0) return false;
    }
    return true;
}

// Whether question q's explanation is revealed by the verdicts as they stand.
// Bringing a picture back must not show an explanation that "all at the end"
// still keeps back.
bool explanationRevealed(const Quiz* quiz, HWND pane, int q) {
    switch (quiz->revealMode) {
    case static_cast<int32_t>(RevealMode::Explanation):
    case static_cast<int32_t>(RevealMode::ExplanationAndPicture):
        return verdictsAllBravo(quiz, pane, q);
    case static_cast<int32_t>(RevealMode::AllAtEnd):
        return quiz->allRevealed != 0;
    default:
        return false;
    }
}

// How far the questions below a collapsed row move.
int collapseHeight(const Quiz* quiz, int row) {
    return quiz->rowHeights[row] + (makesRoomForExplanations(quiz->revealMode) ? kExplanationHeight : 0);
}

// Each pass tells whether it moved anything.
bool hidingPass(Quiz* quiz, HWND pane, int count) {
    bool changed = false;
    int row = 0;
    int hidden = 0;
    for (int q = 1; q <= count; ++q) {
        const int state = quiz->pictureState[q];
        if (state == 1) ++hidden;
        const Question* question = questionAt(quiz, q);
        if (question && question->solved == 1 && state == 0) {
            shiftQuestionControls(quiz, HideSolved, SW_HIDE, pane, quiz->rowHeights[row], -1, q);
            changed = true;
            ++hidden;
            quiz->pictureState[q] = 1;
        }
        if (q % 3 != 0) continue;
        // A collapsed row's third question holds 2, which the count skips.
        if (hidden == 3) {
            const int sh = collapseHeight(quiz, row);
            for (int m = q + 1; m <= count; ++m) {
                shiftQuestionControls(quiz, BelowCollapsed, SW_HIDE, pane, sh, -1, m);
            }
            quiz->contentHeight -= sh;
            quiz->pictureState[q] = 2;
        }
        ++row;
        hidden = 0;
    }
    return changed;
}

bool showingPass(Quiz* quiz, HWND pane, int count) {
    bool changed = false;
    int row = 0;
    for (int q = 1; q <= count; ++q) {
        if (quiz->pictureState[q] != 0) changed = true;
        if (quiz->pictureState[q] == 1) {
            shiftQuestionControls(quiz, ShowAgain, SW_SHOWNORMAL, pane, quiz->rowHeights[row], +1, q);
        } else if (quiz->pictureState[q] == 2) {
            shiftQuestionControls(quiz, ExpandRowEnd, SW_SHOWNORMAL, pane, quiz->rowHeights[row], +1, q);
            const int sh = collapseHeight(quiz, row);
            quiz->contentHeight += sh;
            for (int m = q + 1; m <= count; ++m) {
                shiftQuestionControls(quiz, BelowExpanded, SW_SHOWNORMAL, pane, sh, +1, m);
            }
        }
        quiz->pictureState[q] = 0;
        if (q % 3 == 0) ++row;
    }
    return changed;
}

}  // namespace

int relayoutRows(Quiz* quiz) {
    // While the pane is being built it is not recorded yet: nothing to move.
    if (!quiz || !quiz->questionPane) return 0;
    HWND pane = quiz->questionPane;
    // The handle found once: a search by identifier costs a server call under Wine.
    HWND box = paneHeaderControl(pane, quiz->headerPane, kHideBoxId);
    const bool checked = box && SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
    const int count = paneQuestionCount(quiz);
    const int heightBefore = quiz->contentHeight;
    const bool changed = checked ? hidingPass(quiz, pane, count) : showingPass(quiz, pane, count);
    // Nothing moved and the content kept its height: the ranges stand as they
    // are, and reading them back costs a verdict change a tenth of a millisecond.
    if (!changed && quiz->contentHeight == heightBefore) return 0;
    reapplyScrollRanges(quiz, pane);
    // The pane does not clip its children: moved controls would keep the
    // background painted over them until something else repaints them.
    if (changed) RedrawWindow(pane, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    return 0;
}

void shiftQuestionControls(Quiz* quiz, int kind, int show, HWND pane, int amount, int sign, int q) {
    if (!quiz || !pane || q < 1 || q > kMaxQuestions || kind < HideSolved || kind > BelowExpanded) return;
    const int dy = amount * sign;
    const bool togglesPicture = kind == HideSolved || kind == ShowAgain || kind == ExpandRowEnd;
    const bool movesPicture = kind == BelowCollapsed || kind == BelowExpanded;

    if (togglesPicture) {
        showItem(pane, kPictureBoxBase + q, show);
        const bool labelShown = show != SW_HIDE && explanationRevealed(quiz, pane, q);
        showItem(pane, kExplanationBase + q, labelShown ? show : SW_HIDE);
    }
    if (movesPicture) moveItem(pane, kPictureBoxBase + q, dy);
    // The label keeps its place under the answers in every kind of move, so a
    // later reveal shows it where it belongs.
    moveItem(pane, kExplanationBase + q, dy);
    const int answers = paneAnswersPerQuestion(quiz);
    for (int k = 1; k <= answers; ++k) {
        const int a = (q - 1) * answers + k;
        moveItem(pane, kAnswerFieldBase + a, dy);
        moveItem(pane, kVerdictLabelBase + a, dy);
    }
    moveItem(pane, kNumberLabelBase + q, dy);
}
