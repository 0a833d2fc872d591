// The Studio's way of working off the window's thread: a worker that keeps only
// the latest job and is stopped with a time-out, and the one door results take
// back to a window, whose queue is dropped when the window goes.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "latest_job_worker_win.h"
#include "worker_pool_win.h"
#include "support/win_test_support.h"
#include "window_tasks_win.h"

namespace {

// A manual-reset event, closed at scope end.
struct Event {
    HANDLE handle = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ~Event() { CloseHandle(handle); }
};

// Counts how many of its copies are alive: a task destroyed without running still lets go of it.
struct Tracked {
    std::shared_ptr<int> token = std::make_shared<int>(0);
    long alive() const { return token.use_count() - 1; }
};

HWND makeWindow() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == kMsgWindowTasks) {
            runWindowTasks(w);
            return 0;
        }
        if (m == WM_NCDESTROY) dropWindowTasks(w);
        return DefWindowProcW(w, m, wp, lp);
    };
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VexalTasksTest";
    RegisterClassW(&wc);
    return CreateWindowW(L"VexalTasksTest", L"", 0, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
}

TEST(LatestJobWorker, JobsAskedWhileOneRunsCollapseIntoTheLatest) {
    LatestJobWorker worker;
    Event started, release;
    std::mutex lock;
    std::vector<int> ran;
    ASSERT_TRUE(worker.run([&] {
        SetEvent(started.handle);
        WaitForSingleObject(release.handle, 10000);
        std::lock_guard<std::mutex> hold(lock);
        ran.push_back(0);
    }));
    ASSERT_EQ(WaitForSingleObject(started.handle, 10000), WAIT_OBJECT_0);
    for (int n = 1; n <= 20; ++n) {
        ASSERT_TRUE(worker.run([&, n] {
            std::lock_guard<std::mutex> hold(lock);
            ran.push_back(n);
        }));
    }
    EXPECT_TRUE(worker.busy());
    SetEvent(release.handle);
    for (DWORD start = GetTickCount(); worker.busy() && GetTickCount() - start < 10000;) Sleep(5);
    EXPECT_FALSE(worker.busy());
    std::lock_guard<std::mutex> hold(lock);
    EXPECT_EQ(ran, (std::vector<int>{0, 20})) << "have " << ran.size() << " runs";
}

TEST(LatestJobWorker, StopDropsTheWaitingJobWaitsForTheRunningOneAndGivesUpAfterItsPatience) {
    {
        LatestJobWorker worker;
        Tracked waiting;
        std::atomic<bool> finished{false};
        Event started;
        worker.run([&] {
            SetEvent(started.handle);
            Sleep(200);
            finished = true;
        });
        WaitForSingleObject(started.handle, 10000);
        worker.run([token = waiting.token] {});
        EXPECT_EQ(waiting.alive(), 1);
        EXPECT_TRUE(worker.stop(10000));
        EXPECT_TRUE(finished) << "stop returned before the running job ended";
        EXPECT_EQ(waiting.alive(), 0) << "the job still waiting is kept";
        EXPECT_FALSE(worker.run([] {})) << "a stopped worker takes new jobs";
    }
    {
        // A job that overstays: stop gives up in about its patience, and the
        // thread still ends on its own afterwards.
        auto released = std::make_shared<Event>();
        auto ended = std::make_shared<Event>();
        Event started;
        LatestJobWorker worker;
        worker.run([released, ended, &started] {
            SetEvent(started.handle);
            WaitForSingleObject(released->handle, 10000);
            SetEvent(ended->handle);
        });
        WaitForSingleObject(started.handle, 10000);
        const DWORD before = GetTickCount();
        EXPECT_FALSE(worker.stop(100));
        EXPECT_LT(GetTickCount() - before, 5000u);
        SetEvent(released->handle);
        EXPECT_EQ(WaitForSingleObject(ended->handle, 10000), WAIT_OBJECT_0);
    }
}

TEST(WorkerPool, RunsEveryJobOnItsFewThreadsAndStopDropsTheQueuedOnesAfterWaitingForTheRunning) {
    {
        WorkerPool pool(3);
        std::mutex lock;
        std::set<int> ran;
        std::set<DWORD> threads;
        for (int n = 0; n < 40; ++n) {
            ASSERT_TRUE(pool.post([&, n] {
                Sleep(2);
                std::lock_guard<std::mutex> hold(lock);
                ran.insert(n);
                threads.insert(GetCurrentThreadId());
            }));
        }
        for (DWORD start = GetTickCount(); GetTickCount() - start < 10000;) {
            {
                std::lock_guard<std::mutex> hold(lock);
                if (ran.size() == 40) break;
            }
            Sleep(5);
        }
        EXPECT_TRUE(pool.stop(10000));
        EXPECT_EQ(ran.size(), 40u) << "have " << ran.size() << " jobs run, want 40";
        EXPECT_LE(threads.size(), 3u);
        EXPECT_FALSE(threads.count(GetCurrentThreadId()));
        EXPECT_FALSE(pool.post([] {})) << "a stopped pool takes new jobs";
    }
    {
        WorkerPool pool(1);
        Event started;
        std::atomic<bool> finished{false};
        Tracked queued;
        pool.post([&] {
            SetEvent(started.handle);
            Sleep(200);
            finished = true;
        });
        WaitForSingleObject(started.handle, 10000);
        pool.post([token = queued.token] {});
        EXPECT_EQ(queued.alive(), 1);
        EXPECT_TRUE(pool.stop(10000));
        EXPECT_TRUE(finished) << "stop returned before the running job ended";
        EXPECT_EQ(queued.alive(), 0) << "a queued job is kept after stop";
    }
    {
        // A job that overstays: stop gives up in about its patience, and the
        // thread still ends on its own afterwards.
        auto released = std::make_shared<Event>();
        auto ended = std::make_shared<Event>();
        Event started;
        WorkerPool pool(2);
        pool.post([released, ended, &started] {
            SetEvent(started.handle);
            WaitForSingleObject(released->handle, 10000);
            SetEvent(ended->handle);
        });
        WaitForSingleObject(started.handle, 10000);
        const DWORD before = GetTickCount();
        EXPECT_FALSE(pool.stop(100));
        EXPECT_LT(GetTickCount() - before, 5000u);
        SetEvent(released->handle);
        EXPECT_EQ(WaitForSingleObject(ended->handle, 10000), WAIT_OBJECT_0);
    }
}

TEST(WindowTasks, RunInOrderOnTheWindowsThreadAndAreDroppedWithTheWindow) {
    HWND window = makeWindow();
    ASSERT_NE(window, nullptr);
    std::vector<int> order;
    std::vector<DWORD> threads;
    std::thread poster([&] {
        for (int n = 0; n < 5; ++n) postToWindow(window, [&, n] {
            order.push_back(n);
            threads.push_back(GetCurrentThreadId());
        });
    });
    poster.join();
    EXPECT_TRUE(order.empty()) << "a task ran before the window's messages were pumped";
    pumpMessages();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    for (DWORD t : threads) EXPECT_EQ(t, GetCurrentThreadId());

    // Queued when the window goes: destroyed, never run.
    Tracked queued;
    bool ran = false;
    postToWindow(window, [&ran, token = queued.token] { ran = true; });
    EXPECT_EQ(queued.alive(), 1);
    DestroyWindow(window);
    pumpMessages();
    EXPECT_FALSE(ran);
    EXPECT_EQ(queued.alive(), 0) << "a task queued for a destroyed window is kept";

    // Posted to a window that is gone: destroyed at once.
    Tracked late;
    postToWindow(window, [&ran, token = late.token] { ran = true; });
    pumpMessages();
    EXPECT_FALSE(ran);
    EXPECT_EQ(late.alive(), 0);
}

}  // namespace
