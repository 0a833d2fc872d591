// Score and code in the header pane, counted from the verdict labels.
#pragma once

#include <windows.h>

class Quiz;

int refreshScore(Quiz* quiz, HWND pane);
