// Where the keyboard focus was, to give it back after something took it: an
// answer field selects its whole text when it takes the focus, so its caret or
// selection is kept too, or the next key typed would replace the answer.
#pragma once

#include <windows.h>

struct SavedFocus {
    HWND window;  // null: nothing to give back
    DWORD selectionStart, selectionEnd;  // when `window` is an edit field
};

SavedFocus saveFocus(HWND focus);
// Gives the focus back to a window that still exists, with its selection.
void returnFocus(const SavedFocus& saved);
// Gives the focus back to a window that still exists as to a newly focused
// one: an edit field shows its whole text selected, as an answer field does on
// any focus it receives, also when the focus never left it.
void returnFocusAnew(const SavedFocus& saved);
