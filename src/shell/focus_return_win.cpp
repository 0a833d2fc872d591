// Saving and giving back the keyboard focus (see focus_return_win.h).
#include "shell/focus_return_win.h"

namespace {

bool isEditField(HWND window) {
    char name[8] = "";
    GetClassNameA(window, name, sizeof name);
    return lstrcmpiA(name, "Edit") == 0;
}

}  // namespace

SavedFocus saveFocus(HWND focus) {
    SavedFocus saved{focus, 0, 0};
    if (focus && isEditField(focus))
        SendMessageA(focus, EM_GETSEL, reinterpret_cast<WPARAM>(&saved.selectionStart),
                     reinterpret_cast<LPARAM>(&saved.selectionEnd));
    return saved;
}

void returnFocus(const SavedFocus& saved) {
    if (!saved.window || !IsWindow(saved.window)) return;
    SetFocus(saved.window);
    if (isEditField(saved.window)) SendMessageA(saved.window, EM_SETSEL, saved.selectionStart, saved.selectionEnd);
}

void returnFocusAnew(const SavedFocus& saved) {
    if (!saved.window || !IsWindow(saved.window)) return;
    SetFocus(saved.window);
    if (isEditField(saved.window)) SendMessageA(saved.window, EM_SETSEL, 0, -1);
}
