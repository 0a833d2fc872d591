// LZW compression into the variant lzw_decoder.cpp expands.
//
// The encoder mirrors the decoder's dictionary: every code after the first
// adds the entry "previous string + first byte of this one", so the encoder
// adds "emitted string + next byte" right after emitting. Before a code that
// does not fit the current width it emits widen codes. When the entry to add
// would be code 4096 it emits a reset instead; the decoder then builds entry
// 259 on the string before the reset, so the encoder spends code 259 on that
// same entry (usable only when that string is a single byte, since longer
// strings have no code in the fresh dictionary).
//
// No string reaches the decoder's 4096-byte limit: an entry of n bytes is built
// on a string of n - 1 bytes that was written out, and so on down, so it needs
// n(n - 1)/2 bytes of data before it, far more than the 120,000 allowed.
#include <cstring>

#include "quizdata/lzw_decoder.h"
#include "quizdata/package_writer.h"

namespace {

class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t>* out) : out_(out) {}
    void put(uint32_t code, int width) {
        bits_ = (bits_ << width) | code;
        count_ += width;
        while (count_ >= 8) {
            count_ -= 8;
            out_->push_back(static_cast<uint8_t>(bits_ >> count_));
        }
    }
    // Zero bits fill the last byte.
    void finish() {
        if (count_) out_->push_back(static_cast<uint8_t>(bits_ << (8 - count_)));
        count_ = 0;
    }

private:
    std::vector<uint8_t>* out_;
    uint64_t bits_ = 0;  // only the low count_ bits are pending
    int count_ = 0;
};

// (prefix code, byte) -> code, open addressing; at most 3837 entries in 8192 slots.
class EntryTable {
public:
    EntryTable() { clear(); }
    void clear() { std::memset(keys_, 0, sizeof keys_); }
    int find(uint32_t prefix, uint8_t byte) const {
        uint32_t key = keyOf(prefix, byte);
        for (uint32_t slot = hash(key);; slot = (slot + 1) & kMask) {
            if (keys_[slot] == key) return codes_[slot];
            if (keys_[slot] == 0) return -1;
        }
    }
    // Keeps an existing mapping: both codes stand for the same string.
    void insert(uint32_t prefix, uint8_t byte, uint16_t code) {
        uint32_t key = keyOf(prefix, byte);
        uint32_t slot = hash(key);
        while (keys_[slot] != 0) {
            if (keys_[slot] == key) return;
            slot = (slot + 1) & kMask;
        }
        keys_[slot] = key;
        codes_[slot] = code;
    }

private:
    static constexpr uint32_t kSlots = 8192;
    static constexpr uint32_t kMask = kSlots - 1;
    static uint32_t keyOf(uint32_t prefix, uint8_t byte) { return ((prefix << 8) | byte) + 1; }
    static uint32_t hash(uint32_t key) { return (key * 2654435761u) >> 19; }
    uint32_t keys_[kSlots];
    uint16_t codes_[kSlots];
};

class Encoder {
public:
    explicit Encoder(std::vector<uint8_t>* out) : writer_(out) {}
    void emit(uint32_t code) {
        while (code >= (1u << width_)) {
            writer_.put(kLzwWidenCode, width_);
            ++width_;
        }
        writer_.put(code, width_);
    }
    // Called after emitting `emitted`, with the byte that follows it.
    void addEntry(uint32_t emitted, uint8_t byte) {
        if (nextCode_ > static_cast<uint32_t>(kLzwMaxCode)) {
            emit(kLzwResetCode);
            width_ = 9;
            nextCode_ = kLzwFirstEntry;
            table_.clear();
            if (emitted >= 256) {  // the decoder's entry 259 exists but cannot be named from here
                ++nextCode_;
                return;
            }
        }
        table_.insert(emitted, byte, static_cast<uint16_t>(nextCode_));
        ++nextCode_;
    }
    int find(uint32_t prefix, uint8_t byte) const { return table_.find(prefix, byte); }
    void finish() {
        emit(kLzwEndCode);
        writer_.finish();
    }

private:
    BitWriter writer_;
    EntryTable table_;
    uint32_t nextCode_ = kLzwFirstEntry;
    int width_ = 9;
};

}  // namespace

bool lzwCompress(const uint8_t* data, size_t size, std::vector<uint8_t>* out, std::string* error,
                 PackageSize* measured) {
    out->clear();
    PackageSize ignored;
    if (!measured) measured = &ignored;
    *measured = PackageSize{size, 0};
    if (size == 0 || !data) {
        *error = "nothing to compress: the stream format cannot hold empty data";
        return false;
    }
    if (size > static_cast<size_t>(kLzwMaxOutput)) {
        *error = "data of " + std::to_string(size) + " bytes is over the player's limit of " +
                 std::to_string(kLzwMaxOutput) + " bytes";
        return false;
    }
    // 12 bits at most per input byte, so the stream never grows far past the limit.
    out->reserve(size * 2 + 16);
    Encoder encoder(out);
    uint32_t current = data[0];
    for (size_t i = 1; i < size; ++i) {
        uint8_t byte = data[i];
        int code = encoder.find(current, byte);
        if (code >= 0) {
            current = static_cast<uint32_t>(code);
            continue;
        }
        encoder.emit(current);
        encoder.addEntry(current, byte);
        current = byte;
    }
    encoder.emit(current);
    encoder.finish();
    measured->stream = out->size();
    if (out->size() > static_cast<size_t>(kLzwMaxInput)) {
        *error = "compressed stream of " + std::to_string(out->size()) + " bytes is over the player's limit of " +
                 std::to_string(kLzwMaxInput) + " bytes";
        out->clear();
        return false;
    }
    return true;
}
