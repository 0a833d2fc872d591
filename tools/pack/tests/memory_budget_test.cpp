// The bound on picture decoding memory: threads that reserve more than fits
// wait, never more than the budget is held beside another reservation, and a
// reservation larger than the whole budget still goes, alone.
#include "memory_budget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

TEST(MemoryBudget, ThreadsHoldNoMoreThanTheBudgetAndEveryOneGetsItsTurn) {
    MemoryBudget budget(100);
    // Sizes that fit two or three at once, and one larger than the whole budget.
    const uint64_t sizes[] = {40, 30, 60, 10, 150, 50, 20, 90, 35, 45, 5, 100};
    std::atomic<uint64_t> heldNow{0}, mostHeldBeside{0};
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int round = 0; round < 4; ++round) {
        for (uint64_t size : sizes) {
            threads.emplace_back([&, size] {
                MemoryBudget::Reservation hold(&budget, size);
                const uint64_t now = heldNow += size;
                // Beside others, the total stays within the budget.
                if (now != size) {
                    uint64_t seen = mostHeldBeside;
                    while (now > seen && !mostHeldBeside.compare_exchange_weak(seen, now)) {}
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                heldNow -= size;
                ++done;
            });
        }
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(done, 4 * int(sizeof sizes / sizeof sizes[0]));
    EXPECT_LE(mostHeldBeside, 100u);
    EXPECT_EQ(budget.reserved(), 0u);
}

TEST(MemoryBudget, AnEmptyReservationNeverWaits) {
    MemoryBudget budget(10);
    MemoryBudget::Reservation big(&budget, 50);  // alone: goes although larger than the budget
    EXPECT_EQ(budget.reserved(), 50u);
    MemoryBudget::Reservation none(&budget, 0);  // would wait forever if it queued
    EXPECT_EQ(budget.reserved(), 50u);
}

}  // namespace
