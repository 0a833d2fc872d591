// What questionPaneProc delegates to the pane's other files: scroll requests,
// the wheel, the label colours and the pane's own brush. Private to
// src/questions.
#pragma once

#include <windows.h>

#include "evaluation/answer_numbering.h"
#include "quizdata/quiz.h"

// The fields the pane builds, counted by the one rule judging, the score and the
// saved answers share: 2 answers per question only when the quiz says 2, at
// most 96 questions (the room of rowHeights, pictureState and the identifiers).
inline int paneAnswersPerQuestion(const Quiz* quiz) { return answersPerQuestionOf(quiz); }
inline int paneQuestionCount(const Quiz* quiz) { return questionCountOf(quiz); }

// WM_VSCROLL (bar SB_VERT) or WM_HSCROLL (SB_HORZ) with `request`, the low word
// of wParam: moves the bar's position and scrolls the content by the change.
void scrollPane(HWND pane, int bar, int request);

// What the pane owns, kept in the dialog's DWLP_USER slot from the start of
// construction to WM_DESTROY: the green brush behind "BRAVO", the handles of the
// answer fields and verdict labels by answer number, of the explanation labels
// and of the header controls a verdict change writes, so that reaching them
// needs no search among hundreds of children; and the score's last count.
struct PaneState {
    HBRUSH bravoBrush;
    HWND answerFields[2 * kMaxQuestions + 1];   // [a] for answer a = 1 .. 192
    HWND verdictLabels[2 * kMaxQuestions + 1];
    HWND explanationLabels[kMaxQuestions + 1];  // [q]; none in a text quiz
    // Construction is over: a control not recorded by then does not exist.
    bool built;
    // Questions whose verdict labels all read "BRAVO", as the score last
    // counted them; -1 before the first count.
    int foundQuestions;
    // The header pane's score label, code field and "Cacher" box, which every
    // verdict change reaches, as found in `header`; found[i] once looked up.
    HWND header;
    HWND headerControls[3];
    bool headerFound[3];
    // The saved answers of fields that construction never built (it stops at a
    // media player that cannot be made), written back as they were on saving.
    char keptAnswers[2 * kMaxQuestions + 1][kTextSize];
    bool answersUnread;  // the answers file existed but could not be read: never overwritten
};
void createPaneState(HWND pane);
PaneState* paneState(HWND pane);  // null before construction and after WM_DESTROY
void deletePaneState(HWND pane);
void recordAnswerControls(HWND pane, int answer, HWND field, HWND verdict);
void recordExplanationLabel(HWND pane, int q, HWND label);
void finishPaneState(HWND pane);  // at the end of construction
void keepUnbuiltAnswer(HWND pane, int answer, const char* text);
HBRUSH paneBravoBrush(HWND pane);
// WM_CTLCOLORSTATIC for `control`: sets up `dc` and returns the brush to paint
// with, or null for the default colours.
HBRUSH staticControlColours(const Quiz* quiz, HWND pane, HDC dc, HWND control);
