// The question pane: builds every question's controls at WM_INITDIALOG, scrolls
// them, colours them and routes media commands.
#pragma once

#include <windows.h>

class Quiz;

// Scroll requests private to the pane (low word of WM_VSCROLL's wParam).
constexpr int kScrollWheelDown = 500;
constexpr int kScrollWheelUp = 501;
constexpr int kScrollToPending = 502;

INT_PTR CALLBACK questionPaneProc(HWND pane, UINT message, WPARAM wParam, LPARAM lParam);
void updateScrollRanges(Quiz* quiz, HWND pane);
// Records both positions, updates the ranges and scrolls the content by the change.
void reapplyScrollRanges(Quiz* quiz, HWND pane);

// Answer field 4000 + a and verdict label 5000 + a of the pane, for a = 1 to
// answersPerQuestion x questionCount: the handle recorded when the pane was
// built, or a search by identifier for a control it did not record. Under Wine
// GetDlgItem costs about 0.1 ms on a full pane (it lists all the children), so
// code that walks every verdict label is far faster with these.
HWND paneAnswerField(HWND pane, int answer);
HWND paneVerdictLabel(HWND pane, int answer);
