// One player per answers file (see single_instance_win.h): a named mutex and a
// small named mapping holding the first player's main window, both named after
// the answers file's full path in upper case (file names differ only by case
// on Windows). Kernel object names may not hold "\", so it becomes "/".
#include "shell/single_instance_win.h"

#include <cstdint>
#include <cwchar>
#include <string>

#include "questions/saved_answers_win.h"

namespace {

// "Local\Vexal.<what>.<PATH>", within the user's session. A name past
// MAX_PATH characters is refused by CreateMutexW, so a long path is named by
// its 64-bit FNV-1a hash instead.
std::wstring objectName(const wchar_t* what) {
    wchar_t path[1024];
    if (!answersFilePath(path, 1024)) return std::wstring();
    CharUpperW(path);
    const std::wstring prefix = std::wstring(L"Local\\Vexal.") + what + L".";
    std::wstring name = prefix + path;
    if (name.size() >= MAX_PATH) {
        uint64_t hash = 14695981039346656037ull;
        for (const wchar_t* c = path; *c; ++c) {
            hash ^= static_cast<uint16_t>(*c);
            hash *= 1099511628211ull;
        }
        wchar_t digits[20];
        swprintf(digits, 20, L"#%016llx", static_cast<unsigned long long>(hash));
        name = prefix + digits;
    }
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        if (name[i] == L'\\') name[i] = L'/';
    }
    return name;
}

}  // namespace

void claimAnswersFile(InstanceClaim* claim) {
    *claim = InstanceClaim();
    const std::wstring mutexName = objectName(L"answers"), windowName = objectName(L"window");
    if (mutexName.empty()) return;  // no path: nothing to share, nothing to guard
    claim->mutex = CreateMutexW(nullptr, FALSE, mutexName.c_str());
    claim->first = !(claim->mutex && GetLastError() == ERROR_ALREADY_EXISTS);
    claim->mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(ULONG64),
                                        windowName.c_str());
}

void recordMainWindow(InstanceClaim* claim, HWND window) {
    if (!claim->first || !claim->mapping) return;
    void* view = MapViewOfFile(claim->mapping, FILE_MAP_WRITE, 0, 0, sizeof(ULONG64));
    if (!view) return;
    // Window handles are 32-bit values in every process of a session.
    *static_cast<volatile ULONG64*>(view) = static_cast<ULONG64>(reinterpret_cast<ULONG_PTR>(window));
    UnmapViewOfFile(view);
}

bool bringFirstPlayerForward(const InstanceClaim& claim) {
    if (!claim.mapping) return false;
    HWND window = nullptr;
    // The first player may still be building its window: a short wait for it.
    for (int attempt = 0; attempt < 50 && !window; ++attempt) {
        if (attempt > 0) Sleep(100);
        const void* view = MapViewOfFile(claim.mapping, FILE_MAP_READ, 0, 0, sizeof(ULONG64));
        if (!view) return false;
        window = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(*static_cast<const volatile ULONG64*>(view)));
        UnmapViewOfFile(view);
        if (window && !IsWindow(window)) window = nullptr;
    }
    if (!window) return false;
    // This process was just started by the user, so it may set the foreground
    // window (SetForegroundWindow's conditions); the window's own process is
    // let do it too, in case it is the one that acts.
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    AllowSetForegroundWindow(owner);
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    SetForegroundWindow(window);
    return true;
}

void releaseClaim(InstanceClaim* claim) {
    if (claim->mapping) CloseHandle(claim->mapping);
    if (claim->mutex) CloseHandle(claim->mutex);
    *claim = InstanceClaim();
}
