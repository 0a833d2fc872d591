// The answer fields' window procedure: judging on focus loss and Enter release,
// Tab into view, F1 propagation, F2 save.
#pragma once

#include <windows.h>

LRESULT CALLBACK answerEditProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam);
void propagateAnswer(HWND field);
