// The answer fields' window procedure: judging on focus loss and Enter release,
// Tab into view, F1 propagation, F2 save.
//
// Key releases (and key presses with Alt held): Enter judges the field and is
// consumed; Tab, after the dialog manager has moved the focus, scrolls the pane
// by the least that shows the field with its verdict (and its picture or media
// box when they fit); Page Up and Page Down page the question pane; F1 runs
// propagateAnswer; F2 saves the answers. Up and Down are the Edit control's own.
// Enter, Tab and NUL never reach the field as characters.
#pragma once

#include <windows.h>

LRESULT CALLBACK answerEditProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam);
// Puts the text of `field` into every answer field whose verdict is not
// "BRAVO", moving the focus through them so that each is judged, then gives the
// focus back to `field`.
void propagateAnswer(HWND field);
