// Score and code in the header pane, counted from the verdict labels.
#pragma once

#include <windows.h>

class Quiz;

int refreshScore(Quiz* quiz, HWND pane);
// The same after one verdict label changed, which moved the count of found
// questions by `change` (-1, 0 or +1): the count recorded at the last refresh
// is carried on rather than read again from every label.
int refreshScoreAfterChange(Quiz* quiz, HWND pane, int change);
