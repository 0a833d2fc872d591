// One queue for every window of the process, guarded by one lock; tasks run
// and are destroyed outside the lock, so that a task may post again.
#include "window_tasks_win.h"

#include <deque>
#include <mutex>
#include <utility>

namespace {

struct QueuedTask {
    HWND window;
    std::function<void()> task;
};

std::mutex queueLock;
std::deque<QueuedTask> queue;

// Takes the tasks of `window` out of the queue (all of them, or the first).
std::deque<QueuedTask> takeTasks(HWND window, bool all) {
    std::deque<QueuedTask> taken;
    std::lock_guard<std::mutex> lock(queueLock);
    for (auto it = queue.begin(); it != queue.end();) {
        if (it->window != window) {
            ++it;
            continue;
        }
        taken.push_back(std::move(*it));
        it = queue.erase(it);
        if (!all) break;
    }
    return taken;
}

}  // namespace

void postToWindow(HWND window, std::function<void()> task) {
    {
        std::lock_guard<std::mutex> lock(queueLock);
        queue.push_back({window, std::move(task)});
    }
    if (!PostMessageW(window, kMsgWindowTasks, 0, 0)) dropWindowTasks(window);
}

void runWindowTasks(HWND window) {
    for (;;) {
        std::deque<QueuedTask> next = takeTasks(window, false);
        if (next.empty()) return;
        next.front().task();
    }
}

void dropWindowTasks(HWND window) { takeTasks(window, true); }
