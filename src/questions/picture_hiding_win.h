// Hiding the pictures of solved questions while "Cacher" is checked, collapsing
// full rows, and restoring everything when it is cleared.
#pragma once

#include <windows.h>

class Quiz;

int relayoutRows(Quiz* quiz);
void shiftQuestionControls(Quiz* quiz, int kind, int show, HWND pane, int amount, int sign, int q);
