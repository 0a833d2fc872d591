// Text of made-up words, the same on every run, which compresses about as
// little as real questions and explanations do: `n` lowercase letters and
// spaces, drawn from `*seed`.
#pragma once

#include <cstdint>
#include <string>

inline std::string madeUpText(size_t n, uint32_t* seed) {
    std::string out;
    while (out.size() < n) {
        *seed = *seed * 1664525u + 1013904223u;
        out += (*seed >> 29) == 0 && !out.empty() ? ' ' : static_cast<char>('a' + (*seed >> 8) % 26);
    }
    return out;
}
