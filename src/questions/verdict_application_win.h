// Judges one answer field and applies its verdict: label, solved flag, reveals,
// the final reveal, score refresh.
#pragma once

#include <windows.h>

class Quiz;

void checkAnswer(Quiz* quiz, HWND pane, int fieldId);
