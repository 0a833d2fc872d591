// Runs a player executable as a process of its own and finds its windows from
// outside, as a user's desktop sees them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "quizdata/quiz_executable_win.h"

class Quiz;

class PlayerProcess {
public:
    PlayerProcess() = default;
    ~PlayerProcess();  // ends the process if it still runs
    PlayerProcess(const PlayerProcess&) = delete;
    PlayerProcess& operator=(const PlayerProcess&) = delete;

    // Starts `exe` with `directory` as its current directory; `showState`
    // (SW_...) goes into its STARTUPINFO when not -1.
    bool start(const std::string& exe, const std::string& directory, const std::string& arguments = "",
               int showState = -1);

    DWORD id() const { return info_.dwProcessId; }
    // The visible top-level window of class "Vexal" of the process, or null after `ms`.
    HWND waitForMainWindow(DWORD ms) const;
    // Waits until the process waits for input with none pending (start-up done).
    void waitUntilIdle(DWORD ms) const { WaitForInputIdle(info_.hProcess, ms); }
    // Waits for the process to end; false after `ms`.
    bool waitForExit(DWORD ms, DWORD* exitCode);

private:
    PROCESS_INFORMATION info_{};
};

// The children of `window` (all levels) with class `className` (any when null).
std::vector<HWND> childWindows(HWND window, const char* className = nullptr);
std::string windowText(HWND window);
std::string fileText(const std::string& path);  // "<missing>" when it cannot be read

// A quiz executable: a copy of the player carrying `quiz` (its packages written
// with the build's key) and `extra` resources (pictures).
bool writeQuizProgram(const Quiz* quiz, const std::string& path, const std::vector<QuizResource>& extra,
                      std::string* error);
