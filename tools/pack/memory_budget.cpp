// The shared bound on picture decoding memory (see memory_budget.h).
#include "memory_budget.h"

namespace {

// Keeps the Studio and the build to a few hundred megabytes whatever the number
// of cores: two whole 12-megapixel photographs at once, or dozens decoded at
// reduced scale.
constexpr uint64_t kPictureBudget = 320ull << 20;

}  // namespace

MemoryBudget::Reservation::Reservation(MemoryBudget* budget, uint64_t bytes) : budget_(budget), bytes_(bytes) {
    if (bytes_ == 0) return;
    std::unique_lock<std::mutex> lock(budget_->mutex_);
    // Alone, any size goes; otherwise only what fits beside the others.
    budget_->released_.wait(lock, [&] {
        return budget_->reserved_ == 0 || budget_->reserved_ + bytes_ <= budget_->total_;
    });
    budget_->reserved_ += bytes_;
}

MemoryBudget::Reservation::~Reservation() {
    if (bytes_ == 0) return;
    {
        std::lock_guard<std::mutex> lock(budget_->mutex_);
        budget_->reserved_ -= bytes_;
    }
    budget_->released_.notify_all();
}

uint64_t MemoryBudget::reserved() {
    std::lock_guard<std::mutex> lock(mutex_);
    return reserved_;
}

MemoryBudget& pictureMemoryBudget() {
    static MemoryBudget budget(kPictureBudget);
    return budget;
}
