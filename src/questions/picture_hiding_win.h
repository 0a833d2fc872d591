// Hiding the pictures of solved questions while "Cacher" is checked, collapsing
// full rows, and restoring everything when it is cleared.
//
// relayoutRows works on quiz->questionPane and reads "Cacher" (control 33) of
// quiz->headerPane; with no question pane recorded yet it does nothing. It
// keeps quiz->pictureState (0 shown, 1 hidden, 2 hidden and its row collapsed,
// on the row's third question) and quiz->contentHeight, then has the scroll
// ranges recomputed. Its result is always 0.
//
// shiftQuestionControls moves question q's controls by amount * sign pixels
// from where they are now (kinds 1-5 below) and shows or hides its picture box:
//   1 hide a solved picture: box and explanation label hidden, answers moved
//   2 below a collapsed row:  everything moved, explanation label included
//   3 show a picture again:  box shown, answers moved; the explanation label
//                             shown only when the verdicts reveal it now
//   4 the third question of a collapsed row: as 3
//   5 below an expanding row: as 2
// Answers are the answer fields, verdict labels and the number label.
#pragma once

#include <windows.h>

class Quiz;

int relayoutRows(Quiz* quiz);
void shiftQuestionControls(Quiz* quiz, int kind, int show, HWND pane, int amount, int sign, int q);
