#include "worker_pool_win.h"

#include <algorithm>
#include <utility>

WorkerPool::WorkerPool(size_t threads) : most_(std::min<size_t>(std::max<size_t>(threads, 1), MAXIMUM_WAIT_OBJECTS)) {}

WorkerPool::~WorkerPool() { stop(); }

DWORD WINAPI WorkerPool::threadMain(void* parameter) {
    // The thread's own reference: the pool may let go of it first.
    std::unique_ptr<std::shared_ptr<Shared>> owned(static_cast<std::shared_ptr<Shared>*>(parameter));
    Shared& shared = **owned;
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(shared.lock);
            ++shared.idle;
            shared.wake.wait(lock, [&] { return shared.stopping || !shared.jobs.empty(); });
            --shared.idle;
            if (shared.stopping) return 0;
            job = std::move(shared.jobs.front());
            shared.jobs.pop_front();
        }
        job();
    }
}

bool WorkerPool::post(std::function<void()> job) {
    bool another;
    {
        std::lock_guard<std::mutex> lock(shared_->lock);
        if (shared_->stopping) return false;
        shared_->jobs.push_back(std::move(job));
        another = threads_.size() < most_ && shared_->idle < shared_->jobs.size();
    }
    if (another) {
        auto* parameter = new std::shared_ptr<Shared>(shared_);
        HANDLE thread = CreateThread(nullptr, 0, threadMain, parameter, 0, nullptr);
        if (thread) {
            // Below the window's thread, so that typing stays ahead of the work it starts.
            SetThreadPriority(thread, THREAD_PRIORITY_BELOW_NORMAL);
            threads_.push_back(thread);
        } else {
            delete parameter;
        }
    }
    if (threads_.empty()) {
        std::lock_guard<std::mutex> lock(shared_->lock);
        shared_->jobs.clear();
        return false;
    }
    shared_->wake.notify_one();
    return true;
}

bool WorkerPool::stop(DWORD patience) {
    {
        std::lock_guard<std::mutex> lock(shared_->lock);
        shared_->stopping = true;
        shared_->jobs.clear();
    }
    shared_->wake.notify_all();
    if (threads_.empty()) return true;
    const DWORD count = static_cast<DWORD>(threads_.size());
    // With bWaitAll, any value of the range says that all of them ended.
    const DWORD waited = WaitForMultipleObjects(count, threads_.data(), TRUE, patience);
    const bool ended = waited >= WAIT_OBJECT_0 && waited < WAIT_OBJECT_0 + count;
    for (HANDLE thread : threads_) CloseHandle(thread);
    threads_.clear();
    return ended;
}
