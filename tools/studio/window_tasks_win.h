// The one way work done on other threads reaches a window: postToWindow queues
// a function for the window's thread and wakes the window with one message; the
// window runs its queued functions when that message comes, and whatever is
// still queued when it is destroyed is dropped (destroyed without running), so
// a result never reaches a window that is gone and never leaks.
#pragma once

#include <windows.h>

#include <functional>

// The message the window's procedure answers with runWindowTasks(window).
constexpr UINT kMsgWindowTasks = WM_APP + 1;

// Queues `task` to run on `window`'s thread. When the window is gone already
// the task is destroyed at once, without running. Any thread.
void postToWindow(HWND window, std::function<void()> task);
// Runs the tasks queued for `window`, in the order they came. Window's thread.
void runWindowTasks(HWND window);
// Destroys the tasks queued for `window` without running them (WM_NCDESTROY).
void dropWindowTasks(HWND window);
