// Helpers shared by the tests that run under Wine.
#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/utf16_text_win.h"  // widen/narrow for the wide-character calls

// Dispatches every queued message of this thread.
void pumpMessages();

// Watches for message boxes without owner (top-level dialogs of class "#32770") of one process, records
// their title and texts and dismisses each with its default button.
class MessageBoxWatcher {
public:
    struct Seen {
        std::string title;
        std::string text;
        bool probeEnabled = false;   // the probe window could take input while it was up
    };
    explicit MessageBoxWatcher(DWORD processId = GetCurrentProcessId());
    ~MessageBoxWatcher();
    std::vector<Seen> seen();  // what was dismissed so far
    // Waits up to `ms` for at least `count` boxes; returns what was seen.
    std::vector<Seen> waitFor(size_t count, DWORD ms);
    // A window whose IsWindowEnabled is recorded with every box seen.
    void probe(HWND window) { probe_ = window; }

private:
    void run();
    DWORD processId_;
    std::atomic<bool> stop_{false};
    std::atomic<HWND> probe_{nullptr};
    std::mutex mutex_;
    std::vector<Seen> seen_;
    std::thread thread_;
};
