// The header pane: title, author, explanation, score, code, "Sauver", the link
// label and, for an image quiz, "Cacher".
#pragma once

#include <windows.h>

INT_PTR CALLBACK headerPaneProc(HWND pane, UINT message, WPARAM wParam, LPARAM lParam);
