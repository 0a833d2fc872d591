// Vexal Studio: makes, tries and builds quizzes. `vexal-studio [FILE]` opens
// FILE (a quiz source or a quiz executable) when given.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include "studio_window_win.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    std::wstring path = argv && count > 1 ? argv[1] : L"";
    LocalFree(argv);
    if (!registerStudioClass(instance)) return 1;
    HWND window = createStudioWindow(instance, path);
    if (!window) return 1;
    ShowWindow(window, show);
    UpdateWindow(window);
    HACCEL keys = studioAccelerators();
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (studioTranslateMessage(window, keys, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    DestroyAcceleratorTable(keys);
    CoUninitialize();
    return 0;
}
