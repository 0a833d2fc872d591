// A thread that runs jobs one at a time and keeps only the latest job asked of
// it: a job asked while another runs replaces any job still waiting, so a
// burst of requests costs one run after the current one, never a queue of
// them. stop() ends the thread and waits for it, with a time-out.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class LatestJobWorker {
public:
    LatestJobWorker() = default;
    ~LatestJobWorker();  // stop(kStopPatience)
    LatestJobWorker(const LatestJobWorker&) = delete;
    LatestJobWorker& operator=(const LatestJobWorker&) = delete;

    // How long stop() waits by default for a job to end.
    static constexpr DWORD kStopPatience = 5000;

    // Runs `job` after the one running, in place of any still waiting. The
    // thread starts with the first job. False when it cannot start, or stop()
    // was called.
    bool run(std::function<void()> job);
    // True from run() until the last job asked has ended.
    bool busy() const;
    // Drops the waiting job, asks the thread to end after the running one and
    // waits up to `patience` ms for it. False when it is still running then:
    // it ends on its own later and touches nothing of the caller's.
    bool stop(DWORD patience = kStopPatience);

private:
    // Shared with the thread, which may outlive the worker after a time-out.
    struct Shared {
        mutable std::mutex lock;
        std::condition_variable wake;
        std::function<void()> waiting;
        bool running = false;
        bool stopping = false;
    };
    static DWORD WINAPI threadMain(void* shared);

    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    HANDLE thread_ = nullptr;
};
