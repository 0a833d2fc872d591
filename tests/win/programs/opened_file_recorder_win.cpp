// What the Studio's tests associate with a kind of file, to see what the
// system was asked to open: `opened_file_recorder MARKER FILE...` writes the
// FILE arguments as it got them (UTF-8, one a line) into MARKER, and ends.
#include <windows.h>
#include <shellapi.h>

#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!argv || count < 2) return 2;
    std::string text;
    for (int i = 2; i < count; ++i) {
        int n = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
        std::string arg(static_cast<size_t>(n > 0 ? n : 1), '\0');
        WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, &arg[0], n, nullptr, nullptr);
        arg.resize(arg.size() - 1);
        text += arg + "\n";
    }
    const std::wstring marker = argv[1], part = marker + L".part";
    LocalFree(argv);
    // Written beside it, then renamed: the test never reads half a file.
    HANDLE out = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) return 3;
    DWORD put = 0;
    const bool ok = WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &put, nullptr) && put == text.size();
    CloseHandle(out);
    return ok && MoveFileExW(part.c_str(), marker.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 4;
}
