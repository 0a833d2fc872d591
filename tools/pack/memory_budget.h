// A bound on the memory that pictures being decoded at once may take, shared
// by the threads that decode them: a thread reserves what a picture will need
// before decoding it and waits while the others hold too much. One picture
// larger than the whole budget still goes, alone, so every picture gets its turn.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

class MemoryBudget {
public:
    explicit MemoryBudget(uint64_t bytes) : total_(bytes) {}
    MemoryBudget(const MemoryBudget&) = delete;
    MemoryBudget& operator=(const MemoryBudget&) = delete;

    // Holds its bytes from the budget until it is destroyed.
    class Reservation {
    public:
        Reservation(MemoryBudget* budget, uint64_t bytes);
        ~Reservation();
        Reservation(const Reservation&) = delete;
        Reservation& operator=(const Reservation&) = delete;

    private:
        MemoryBudget* budget_;
        uint64_t bytes_;
    };

    uint64_t reserved();  // what the living reservations hold now

private:
    std::mutex mutex_;
    std::condition_variable released_;
    uint64_t total_;
    uint64_t reserved_ = 0;
};

// The budget of picture decoding in this process: the Studio's thumbnails and
// previews and the build's preparation all draw on it.
MemoryBudget& pictureMemoryBudget();

// What a picture decoded at this size takes at most while it is used: 4 bytes
// a pixel three times (the decoder's own copy, the pixels handed out, and a
// scaled copy or a bitmap made from them).
inline uint64_t pictureDecodingBytes(uint32_t width, uint32_t height) {
    return static_cast<uint64_t>(width) * height * 12;
}
