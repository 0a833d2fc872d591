// Antivirus, indexers and sync clients hold new and saved files for a moment:
// a step they make fail with one of these errors is tried again, this many
// times, this far apart, before it fails for good.
#pragma once

#include <windows.h>

constexpr int kTransientAttempts = 10;
constexpr DWORD kTransientRetryPause = 50;

inline bool isTransientFileError(DWORD error) {
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

// Runs `attempt` until it succeeds, fails for good, or the attempts are used
// up; GetLastError is the last failure's.
template <typename Attempt>
bool withRetries(Attempt attempt) {
    for (int made = 1;; ++made) {
        if (attempt()) return true;
        const DWORD error = GetLastError();
        if (made >= kTransientAttempts || !isTransientFileError(error)) {
            SetLastError(error);
            return false;
        }
        Sleep(kTransientRetryPause);
    }
}
