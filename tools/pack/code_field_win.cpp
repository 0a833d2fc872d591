// Measuring codes against the header's code field (see code_field_win.h).
#include "code_field_win.h"

#include <windows.h>

#include "base/scoped_win.h"
#include "shell/header_pane_win.h"

int codeFieldTextWidth() {
    HWND field = CreateWindowExA(0, "edit", "", WS_POPUP | kCodeFieldStyle, 0, 0, kCodeFieldWidth, kCodeFieldHeight,
                                 nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!field) return 0;
    SendMessageA(field, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    RECT area = {};
    SendMessageA(field, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
    DestroyWindow(field);
    return area.right > area.left ? static_cast<int>(area.right - area.left) : 0;
}

int codeTextWidth(const std::string& cp1252) {
    ScopedScreenDC screen;
    if (!screen) return 0;
    ScopedSelectObject font(screen.get(), GetStockObject(DEFAULT_GUI_FONT));
    SIZE size = {0, 0};
    GetTextExtentPoint32A(screen.get(), cp1252.data(), static_cast<int>(cp1252.size()), &size);
    return static_cast<int>(size.cx);
}
