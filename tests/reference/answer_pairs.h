// Pairs of texts for holding the answer checker to its reference: a recipe
// (any bytes) becomes an expected answer and a typed text that is the same
// answer, a reordering of it, a few edits away, a piece of it, it with
// something added, or something else, in mixed case, with outer spaces, over a
// small or the whole code page 1252 alphabet, up to past the 259-byte limit.
// Used by the native differential test and by the answer checker fuzz target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "answer_checker_reference.h"
#include "evaluation/answer_checker.h"

namespace pairs {

// Deterministic bytes from the recipe: its own bytes first, then a generator
// seeded by all of them, so a short recipe still gives long texts.
class RecipeReader {
public:
    RecipeReader(const uint8_t* data, size_t size) : data_(data), size_(size) {
        for (size_t i = 0; i < size; ++i) state_ = (state_ ^ data[i]) * 0x100000001B3ull;
    }
    unsigned byte() {
        if (at_ < size_) return data_[at_++];
        state_ += 0x9E3779B97F4A7C15ull;
        uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return static_cast<unsigned>((z ^ (z >> 31)) & 0xFF);
    }
    int below(int n) { return n <= 1 ? 0 : static_cast<int>((byte() << 8 | byte()) % static_cast<unsigned>(n)); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
    uint64_t state_ = 0xCBF29CE484222325ull;
};

// A character of the alphabet chosen for the pair: few letters make repeats and
// near misses likely, all of code page 1252 (never NUL) exercises the casing.
inline char pickChar(RecipeReader& r, int alphabet) {
    switch (alphabet) {
        case 0: return "AB"[r.below(2)];
        case 1: return "ABCa b"[r.below(6)];
        case 2: return static_cast<char>('A' + r.below(26));
        case 3: return "aeiou\xE9\xC9\xE8\xFF\x9F\x9C\x8C\xF7\xD7\xDF "[r.below(16)];
        default: return static_cast<char>(1 + r.below(255));
    }
}

inline void pairFromRecipe(const uint8_t* data, size_t size, std::string* expected, std::string* typed) {
    RecipeReader r(data, size);
    const int form = r.below(8);
    const int alphabet = r.below(5);
    // Mostly short answers, some at and past the limit.
    const int lengthClass = r.below(4);
    const int length = lengthClass == 0 ? r.below(8) : lengthClass == 1 ? r.below(40) : lengthClass == 2 ? r.below(260)
                                                                                                        : 240 + r.below(60);
    std::string e;
    for (int i = 0; i < length; ++i) e += pickChar(r, alphabet);
    std::string t = e;
    switch (form) {
        case 0:  // the same, perhaps in other case
            break;
        case 1:  // the same characters in another order
            for (int i = static_cast<int>(t.size()) - 1; i > 0; --i) std::swap(t[i], t[r.below(i + 1)]);
            if (t.size() >= 2 && r.below(2)) std::swap(t[0], t[1]);
            break;
        case 2:
        case 3: {  // a few edits, many where the text is long
            const int edits = form == 2 ? 1 + r.below(3) : 1 + r.below(1 + static_cast<int>(t.size()) / 3);
            for (int k = 0; k < edits; ++k) {
                const int at = r.below(static_cast<int>(t.size()) + 1);
                switch (r.below(4)) {
                    case 0: t.insert(t.begin() + at, pickChar(r, alphabet)); break;
                    case 1: if (at < static_cast<int>(t.size())) t.erase(at, 1); break;
                    case 2: if (at < static_cast<int>(t.size())) t[at] = pickChar(r, alphabet); break;
                    default: if (at + 1 < static_cast<int>(t.size())) std::swap(t[at], t[at + 1]); break;
                }
            }
            break;
        }
        case 4: {  // a piece
            const int from = r.below(static_cast<int>(t.size()) + 1);
            t = t.substr(from, r.below(static_cast<int>(t.size()) - from + 1));
            break;
        }
        case 5: {  // something added before, after or both
            std::string before, after;
            for (int i = r.below(12); i > 0; --i) before += pickChar(r, alphabet);
            for (int i = r.below(12); i > 0; --i) after += pickChar(r, alphabet);
            t = before + t + after;
            break;
        }
        default: {  // something else
            t.clear();
            for (int i = r.below(length + 8); i > 0; --i) t += pickChar(r, alphabet);
            break;
        }
    }
    // Lower case here and there, and spaces outside, inside the judged part or not.
    for (char& c : t) {
        if (c >= 'A' && c <= 'Z' && r.below(2)) c = static_cast<char>(c + 0x20);
    }
    if (r.below(4) == 0) t = std::string(r.below(4), ' ') + t + std::string(r.below(4), ' ');
    if (r.below(8) == 0) e = std::string(r.below(2), ' ') + e + std::string(r.below(2), ' ');
    *expected = e;
    *typed = t;
}

// Empty when the product and the reference agree on the pair in both orders;
// otherwise what differs.
inline std::string disagreement(const std::string& expected, const std::string& typed) {
    const std::string* sides[2][2] = {{&expected, &typed}, {&typed, &expected}};
    for (const auto& side : sides) {
        const char* e = side[0]->c_str();
        const char* t = side[1]->c_str();
        const char* have = judgeAnswer(e, t);
        const char* want = reference::judgeAnswer(e, t);
        if (have != want) return std::string("judgeAnswer have \"") + have + "\" want \"" + want + "\"";
        const int dHave = editDistance(e, t), dWant = reference::editDistance(e, t);
        if (dHave != dWant) return "editDistance have " + std::to_string(dHave) + " want " + std::to_string(dWant);
        if (containmentTest(e, t) != reference::containmentTest(e, t)) return "containmentTest differs";
    }
    return "";
}

}  // namespace pairs
