#include "latest_job_worker_win.h"

#include <utility>

LatestJobWorker::~LatestJobWorker() { stop(); }

DWORD WINAPI LatestJobWorker::threadMain(void* parameter) {
    // The thread's own reference: the worker may let go of it first.
    std::unique_ptr<std::shared_ptr<Shared>> owned(static_cast<std::shared_ptr<Shared>*>(parameter));
    Shared& shared = **owned;
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(shared.lock);
            shared.running = false;
            shared.wake.wait(lock, [&] { return shared.stopping || shared.waiting; });
            if (shared.stopping) return 0;
            job = std::move(shared.waiting);
            shared.waiting = nullptr;
            shared.running = true;
        }
        job();
    }
}

bool LatestJobWorker::run(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> lock(shared_->lock);
        if (shared_->stopping) return false;
        shared_->waiting = std::move(job);
    }
    if (!thread_) {
        auto* parameter = new std::shared_ptr<Shared>(shared_);
        thread_ = CreateThread(nullptr, 0, threadMain, parameter, 0, nullptr);
        // Below the window's thread, so that typing stays ahead of the work it starts.
        if (thread_) SetThreadPriority(thread_, THREAD_PRIORITY_BELOW_NORMAL);
        if (!thread_) {
            delete parameter;
            std::lock_guard<std::mutex> lock(shared_->lock);
            shared_->waiting = nullptr;
            return false;
        }
    }
    shared_->wake.notify_one();
    return true;
}

bool LatestJobWorker::busy() const {
    std::lock_guard<std::mutex> lock(shared_->lock);
    return shared_->running || shared_->waiting;
}

bool LatestJobWorker::stop(DWORD patience) {
    {
        std::lock_guard<std::mutex> lock(shared_->lock);
        shared_->stopping = true;
        shared_->waiting = nullptr;
    }
    shared_->wake.notify_one();
    if (!thread_) return true;
    const bool ended = WaitForSingleObject(thread_, patience) == WAIT_OBJECT_0;
    CloseHandle(thread_);
    thread_ = nullptr;
    return ended;
}
