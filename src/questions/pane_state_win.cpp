// The question pane's own state: its brush and the handles of its answer
// fields and verdict labels.
#include "questions/pane_handlers_win.h"
#include "questions/pane_control_ids.h"
#include "questions/question_pane_win.h"

namespace {

constexpr COLORREF kBravoColour = 0x0000FF00;

bool recordable(int answer) { return answer >= 1 && answer <= 2 * kMaxQuestions; }

}  // namespace

void createPaneState(HWND pane) {
    deletePaneState(pane);
    PaneState* state = new PaneState();
    state->bravoBrush = CreateSolidBrush(kBravoColour);
    SetWindowLongPtrA(pane, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
}

PaneState* paneState(HWND pane) { return reinterpret_cast<PaneState*>(GetWindowLongPtrA(pane, DWLP_USER)); }

void deletePaneState(HWND pane) {
    PaneState* state = paneState(pane);
    if (!state) return;
    SetWindowLongPtrA(pane, DWLP_USER, 0);
    if (state->bravoBrush) DeleteObject(state->bravoBrush);
    delete state;
}

void recordAnswerControls(HWND pane, int answer, HWND field, HWND verdict) {
    PaneState* state = paneState(pane);
    if (!state || !recordable(answer)) return;
    state->answerFields[answer] = field;
    state->verdictLabels[answer] = verdict;
}

void keepUnbuiltAnswer(HWND pane, int answer, const char* text) {
    PaneState* state = paneState(pane);
    if (state && recordable(answer)) lstrcpynA(state->keptAnswers[answer], text, kTextSize);
}

void markAnswersUnread(HWND pane) {
    PaneState* state = paneState(pane);
    if (state) state->answersUnread = true;
}

bool paneAnswersUnread(HWND pane) {
    PaneState* state = paneState(pane);
    return state && state->answersUnread;
}

const char* paneKeptAnswer(HWND pane, int answer) {
    PaneState* state = paneState(pane);
    return state && recordable(answer) ? state->keptAnswers[answer] : "";
}

HWND paneAnswerField(HWND pane, int answer) {
    PaneState* state = paneState(pane);
    if (state && recordable(answer) && state->answerFields[answer]) return state->answerFields[answer];
    return GetDlgItem(pane, kAnswerFieldBase + answer);
}

HWND paneVerdictLabel(HWND pane, int answer) {
    PaneState* state = paneState(pane);
    if (state && recordable(answer) && state->verdictLabels[answer]) return state->verdictLabels[answer];
    return GetDlgItem(pane, kVerdictLabelBase + answer);
}

HBRUSH paneBravoBrush(HWND pane) {
    PaneState* state = paneState(pane);
    return state ? state->bravoBrush : nullptr;
}
