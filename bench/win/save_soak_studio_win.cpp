// The Studio's saving of a source, in a loop, for bench/save_soak.py to kill
// again and again: the Studio's own save (saveTextCrashSafe) writes version
// after version of save_soak_studio_win.quiz in the current directory, in the
// soak's format (line n: "v<k> n<n> " and (7k + 13n) mod 40 x's). It starts as
// the Studio opens a source: a save cut short is recovered first, and it goes
// on from the version found.
//
//   save_soak_studio_win           saves until it is killed
//   save_soak_studio_win COUNT     saves COUNT versions and ends
// Exit codes: 0 done, 3 the file at start is not a whole version, 4 a save failed.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "file_io.h"
#include "studio_state_win.h"

namespace {

constexpr int kFields = 12;
const wchar_t kName[] = L"save_soak_studio_win.quiz";

std::string versionText(long version) {
    std::string text;
    for (int n = 1; n <= kFields; ++n) {
        char head[48];
        std::snprintf(head, sizeof head, "v%ld n%d ", version, n);
        text += head + std::string(static_cast<size_t>((7 * version + 13 * n) % 40), 'x') + "\r\n";
    }
    return text;
}

// The version the file holds, 0 for no file; -1 when it holds anything but a whole version.
long versionAtStart(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : -1;
    std::string text(1 << 16, '\0');
    DWORD got = 0;
    const bool read = ReadFile(file, &text[0], static_cast<DWORD>(text.size()), &got, nullptr);
    CloseHandle(file);
    text.resize(got);
    const long version = text.size() > 1 ? std::strtol(text.c_str() + 1, nullptr, 10) : 0;
    return read && version > 0 && versionText(version) == text ? version : -1;
}

}  // namespace

int main(int argc, char** argv) {
    const long count = argc > 1 ? std::strtol(argv[1], nullptr, 10) : -1;
    wchar_t full[MAX_PATH];
    if (!GetFullPathNameW(kName, MAX_PATH, full, nullptr)) return 4;
    const std::wstring path = full;
    recoverInterruptedSave(path);
    long version = versionAtStart(path);
    if (version < 0) return 3;
    for (long saved = 0; count < 0 || saved < count; ++saved) {
        std::wstring why;
        if (!saveTextCrashSafe(path, versionText(++version), &why)) return 4;
    }
    return 0;
}
