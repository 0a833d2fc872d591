// The question pane: builds every question's controls at WM_INITDIALOG, scrolls
// them, colours them and routes media commands.
//
// The pane reaches the Quiz through theQuiz (app_state_win.h) and does nothing
// without it. Controls are found by identifier: answer fields 4000 + a and
// verdict labels 5000 + a for the running answer number a, so that a text quiz
// with two answers per question, too, has two field-and-verdict pairs on each
// line (4000 + 2q - 1 and 4000 + 2q), numbered as judging, the score and the
// saved answers number them. The pane owns its green "BRAVO" brush and the
// pictures placed in its boxes, and releases them at WM_DESTROY. A wheel notch
// that reaches the pane scrolls 50 pixels and is not passed on to the parent.
#pragma once

#include <windows.h>

class Quiz;

// Scroll requests private to the pane (low word of WM_VSCROLL's wParam).
constexpr int kScrollWheelDown = 500;
constexpr int kScrollWheelUp = 501;
constexpr int kScrollToPending = 502;

INT_PTR CALLBACK questionPaneProc(HWND pane, UINT message, WPARAM wParam, LPARAM lParam);
// Sets both bars from contentWidth/contentHeight and the client size: the largest
// position is content - visible; a content that fits leaves its bar disabled at 0.
void updateScrollRanges(Quiz* quiz, HWND pane);
// Records both positions, updates the ranges and scrolls the content by the change.
void reapplyScrollRanges(Quiz* quiz, HWND pane);
// WM_MOUSEWHEEL over the pane or the main window: the deltas add up per pane,
// and each whole WHEEL_DELTA (120) posts request 501 (away from the user) or
// 500 (towards the user); turning the other way drops the part left over.
void postWheelRequest(HWND pane, WPARAM wParam);
// Drops the pane's left-over wheel delta (the pane's WM_DESTROY).
void forgetWheelRemainder(HWND pane);

// Answer field 4000 + a and verdict label 5000 + a of the pane, for a = 1 to
// answersPerQuestion x questionCount: the handle recorded when the pane was
// built, or a search by identifier for a control it did not record. Under Wine
// GetDlgItem costs about 0.1 ms on a full pane (it lists all the children), so
// code that walks every verdict label is far faster with these.
HWND paneAnswerField(HWND pane, int answer);
HWND paneVerdictLabel(HWND pane, int answer);
// Explanation label 8000 + q: the recorded handle; once the pane is built, none
// when it recorded none, before that a search by identifier.
HWND paneExplanationLabel(HWND pane, int q);
// Control 30 (code field), 32 (score label) or 33 ("Cacher") of `header`,
// looked up once per pane and header; any other identifier is searched.
HWND paneHeaderControl(HWND pane, HWND header, int id);
// The score's count of found questions as last recorded, -1 before the first
// (or for a window that is no question pane); and its record.
int paneFoundQuestions(HWND pane);
void recordFoundQuestions(HWND pane, int found);
// The saved text of an answer whose field was never built (empty otherwise).
const char* paneKeptAnswer(HWND pane, int answer);
// Set while the pane is built when the answers file exists but cannot be read;
// a save then leaves that file alone rather than write the empty fields over it.
void markAnswersUnread(HWND pane);
bool paneAnswersUnread(HWND pane);
