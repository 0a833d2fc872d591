// The question pane's own state: its brush, the handles of its answer fields,
// verdict labels and explanation labels, and the score's last count.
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
    state->foundQuestions = -1;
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

void recordExplanationLabel(HWND pane, int q, HWND label) {
    PaneState* state = paneState(pane);
    if (state && q >= 1 && q <= kMaxQuestions) state->explanationLabels[q] = label;
}

void finishPaneState(HWND pane) {
    PaneState* state = paneState(pane);
    if (state) state->built = true;
}

HWND paneExplanationLabel(HWND pane, int q) {
    PaneState* state = paneState(pane);
    if (state && q >= 1 && q <= kMaxQuestions) {
        if (state->explanationLabels[q] || state->built) return state->explanationLabels[q];
    }
    return GetDlgItem(pane, kExplanationBase + q);
}

HWND paneHeaderControl(HWND pane, HWND header, int id) {
    const int ids[] = {kCodeFieldId, kScoreLabelId, kHideBoxId};
    PaneState* state = paneState(pane);
    for (int i = 0; state && header && i < 3; ++i) {
        if (ids[i] != id) continue;
        if (state->header != header) {
            state->header = header;
            for (bool& found : state->headerFound) found = false;
        }
        HWND& control = state->headerControls[i];
        if (!state->headerFound[i] || (control && !IsWindow(control))) {
            control = GetDlgItem(header, id);
            state->headerFound[i] = true;
        }
        return control;
    }
    return header ? GetDlgItem(header, id) : nullptr;
}

int paneFoundQuestions(HWND pane) {
    PaneState* state = paneState(pane);
    return state ? state->foundQuestions : -1;
}

void recordFoundQuestions(HWND pane, int found) {
    PaneState* state = paneState(pane);
    if (state) state->foundQuestions = found;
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
