// A few threads that share one queue of jobs, every job run once, for work of
// which each piece is wanted (a thumbnail a picture). stop() drops the jobs
// still queued and waits for the running ones, with a time-out, so no thread
// outlives its owner unseen (ExitProcess ends threads wherever they stand).
#pragma once

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class WorkerPool {
public:
    // At most `threads` threads (and no more than one wait can watch), started
    // as jobs come.
    explicit WorkerPool(size_t threads);
    ~WorkerPool();  // stop(kStopPatience)
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    static constexpr DWORD kStopPatience = 5000;

    // Queues `job`; false when stop() was called or no thread could start.
    bool post(std::function<void()> job);
    // Drops the queued jobs, lets each thread end after its running job and
    // waits up to `patience` ms for all of them. False when one still runs
    // then: it ends on its own later and touches nothing of the caller's.
    bool stop(DWORD patience = kStopPatience);

private:
    // Shared with the threads, which may outlive the pool after a time-out.
    struct Shared {
        std::mutex lock;
        std::condition_variable wake;
        std::deque<std::function<void()>> jobs;
        size_t idle = 0;
        bool stopping = false;
    };
    static DWORD WINAPI threadMain(void* shared);

    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::vector<HANDLE> threads_;
    size_t most_;
};
