// The answer fields' window procedure. An answer is judged when its field loses
// the focus or Enter is released in it, never while it is typed; Tab brings the
// field reached into view, Page Up and Page Down page the question pane, F1
// tries the field's text on every field not yet right, F2 saves the answers.
#include "questions/answer_entry_win.h"

#include "base/app_state_win.h"
#include "base/message_box_win.h"
#include "questions/pane_control_ids.h"
#include "questions/pane_handlers_win.h"
#include "questions/question_pane_win.h"
#include "questions/saved_answers_win.h"
#include "questions/verdict_application_win.h"

namespace {

constexpr int kViewMargin = 5;  // pixels kept between a field brought into view and the pane's edge

void judge(HWND field) {
    if (theQuiz) checkAnswer(theQuiz, GetParent(field), GetDlgCtrlID(field));
}

void unite(RECT* block, HWND control, int limit) {
    RECT r;
    if (!control || !IsWindowVisible(control) || !GetWindowRect(control, &r)) return;
    RECT both;
    UnionRect(&both, block, &r);
    if (both.bottom - both.top <= limit) *block = both;
}

// The field with its verdict label and, where they fit in the pane too, its
// question's picture or media box above it, in screen coordinates.
RECT questionBlock(HWND field, HWND pane, int visibleHeight) {
    RECT block;
    GetWindowRect(field, &block);
    const int id = GetDlgCtrlID(field);
    const int limit = visibleHeight - 2 * kViewMargin;
    unite(&block, GetDlgItem(pane, id + kVerdictOffset), limit);
    if (theQuiz) {
        const int q = (id - kAnswerFieldBase - 1) / paneAnswersPerQuestion(theQuiz) + 1;
        unite(&block, GetDlgItem(pane, kPictureBoxBase + q), limit);
    }
    return block;
}

// Tab: when the field is outside the visible part of the pane, scroll the least
// that shows it (with its verdict, and its picture where room allows).
void bringIntoView(HWND field) {
    HWND pane = GetParent(field);
    RECT visible;
    GetClientRect(pane, &visible);
    MapWindowPoints(pane, nullptr, reinterpret_cast<POINT*>(&visible), 2);
    RECT own;
    GetWindowRect(field, &own);
    if (own.top >= visible.top && own.bottom <= visible.bottom) return;
    const RECT block = questionBlock(field, pane, visible.bottom - visible.top);
    const int shift = own.bottom > visible.bottom ? block.bottom + kViewMargin - visible.bottom
                                                  : block.top - kViewMargin - visible.top;
    pendingScrollPos = GetScrollPos(pane, SB_VERT) + shift;
    SendMessageA(pane, WM_VSCROLL, kScrollToPending, 0);
}

// Key releases, and key presses with Alt held or of F10.
LRESULT onKey(HWND field, UINT message, WPARAM key, LPARAM lParam) {
    switch (key) {
    case VK_RETURN:
        judge(field);
        return 1;
    case VK_TAB:
        bringIntoView(field);
        break;
    case VK_F1:
        propagateAnswer(field);
        break;
    case VK_F2:
        if (theQuiz) saveAnswersOrWarn(theQuiz);
        break;
    case VK_PRIOR:
        SendMessageA(GetParent(field), WM_VSCROLL, SB_PAGEUP, 0);
        break;
    case VK_NEXT:
        SendMessageA(GetParent(field), WM_VSCROLL, SB_PAGEDOWN, 0);
        break;
    }
    return CallWindowProcA(previousEditProc, field, message, key, lParam);
}

}  // namespace

LRESULT CALLBACK answerEditProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETFOCUS:
        SendMessageA(field, EM_SETSEL, 0, 260);
        break;
    case WM_KILLFOCUS: {
        // A picture that fails to load here must not open its box in the
        // middle of the focus change.
        DeferredMessages later;
        judge(field);
        break;
    }
    case WM_CHAR:
        if (wParam == '\r' || wParam == '\t' || wParam == 0) return 0;
        break;
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
        return onKey(field, message, wParam, lParam);
    }
    return CallWindowProcA(previousEditProc, field, message, wParam, lParam);
}

void propagateAnswer(HWND field) {
    if (!theQuiz) return;
    HWND pane = GetParent(field);
    char text[260] = "";
    GetWindowTextA(field, text, sizeof text);
    const int fields = paneQuestionCount(theQuiz) * paneAnswersPerQuestion(theQuiz);
    for (int k = 1; k <= fields; ++k) {
        char verdict[260] = "";
        HWND label = paneVerdictLabel(pane, k);
        if (label) GetWindowTextA(label, verdict, sizeof verdict);
        if (lstrcmpA(verdict, "BRAVO") == 0) continue;
        HWND target = paneAnswerField(pane, k);
        if (!target) continue;
        SetWindowTextA(target, text);
        SetFocus(target);
    }
    SetFocus(field);
}
