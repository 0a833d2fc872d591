// The first answer checker, kept as the reference the product's checker is
// held to: full 260 x 260 distance tables and bubble-sorted copies, step by
// step as the rules read. Tests, fuzz targets and benchmarks run both on the
// same pairs; the verdicts must be the same pointers.
#pragma once

#include <cstdint>
#include <cstring>

#include "evaluation/answer_checker.h"

namespace reference {

inline constexpr int kMaxText = 259;  // what a 260-byte answer field or Question text holds

// Length of the part of `text` that is judged: up to the NUL, at most 259.
inline int judgedLength(const char* text) {
    int n = 0;
    while (n < kMaxText && text[n] != '\0') ++n;
    return n;
}

// Copies the judged part of `text` into a 260-byte buffer; returns its length.
inline int copyJudged(char (&out)[kMaxText + 1], const char* text) {
    int n = judgedLength(text);
    std::memcpy(out, text, n);
    out[n] = '\0';
    return n;
}

inline unsigned char upcaseByte(unsigned char c) {
    if (c >= 'a' && c <= 'z') return c - 0x20;
    // Code page 1252: the accented small letters 0xE0-0xFE sit 0x20 above their
    // capitals, except the division sign 0xF7 (0xD7 is the multiplication sign);
    // sharp s 0xDF has no capital here.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    switch (c) {
        case 0x9A: return 0x8A;  // s caron
        case 0x9C: return 0x8C;  // oe
        case 0x9E: return 0x8E;  // z caron
        case 0xFF: return 0x9F;  // y diaeresis
        default: return c;
    }
}

inline int levenshtein(const char* a, int la, const char* b, int lb) {
    if (la == 0) return lb;
    if (lb == 0) return la;
    int32_t table[kMaxText + 1][kMaxText + 1];
    for (int k = 0; k <= la; ++k) table[k][0] = k;
    for (int j = 0; j <= lb; ++j) table[0][j] = j;
    for (int k = 1; k <= la; ++k) {
        for (int j = 1; j <= lb; ++j) {
            int32_t best = table[k - 1][j] + 1;
            int32_t insert = table[k][j - 1] + 1;
            int32_t change = table[k - 1][j - 1] + (a[k - 1] == b[j - 1] ? 0 : 1);
            if (insert < best) best = insert;
            if (change < best) best = change;
            table[k][j] = best;
        }
    }
    return table[la][lb];
}

inline void bubbleSort(char* text, int n) {
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (int i = 1; i < n; ++i) {
            if (static_cast<unsigned char>(text[i - 1]) > static_cast<unsigned char>(text[i])) {
                char c = text[i - 1];
                text[i - 1] = text[i];
                text[i] = c;
                swapped = true;
            }
        }
    }
}

// Same bytes with the same counts, whatever the order.
inline bool isAnagram(const char* e, int le, const char* t, int lt) {
    char sortedE[kMaxText + 1];
    char sortedT[kMaxText + 1];
    std::memcpy(sortedE, e, le);
    std::memcpy(sortedT, t, lt);
    bubbleSort(sortedE, le);
    bubbleSort(sortedT, lt);
    return levenshtein(sortedE, le, sortedT, lt) == 0;
}

// 32-bit float ratio tests; for lengths below 260 they agree with the integer
// forms (10t > 7e, 2t > e, L > 5d), so no rounding can move a verdict.
inline bool percentAbove(int part, int whole, float limit) {
    float ratio = static_cast<float>(100.0 * part / whole);
    return ratio > limit;
}

inline void upcaseAscii(char* text) {
    for (; *text != '\0'; ++text) *text = static_cast<char>(upcaseByte(static_cast<unsigned char>(*text)));
}

inline void normaliseAnswer(char* text) {
    size_t end = std::strlen(text);
    while (end > 0 && text[end - 1] == ' ') --end;
    text[end] = '\0';
    size_t start = 0;
    while (text[start] == ' ') ++start;
    if (start > 0) std::memmove(text, text + start, end - start + 1);
    upcaseAscii(text);
}

inline int editDistance(const char* expected, const char* typed) {
    return levenshtein(expected, judgedLength(expected), typed, judgedLength(typed));
}

inline int containmentTest(const char* expected, const char* typed) {
    int le = judgedLength(expected);
    int lt = judgedLength(typed);
    const char* a = expected;  // the shorter text, searched for
    const char* b = typed;     // the longer text, searched in
    int m = le, n = lt, sign = 1;
    if (lt < le) {
        a = typed;
        b = expected;
        m = lt;
        n = le;
        sign = -1;
    }
    if (m == 0) return sign;
    int p = 0;
    for (;;) {
        while (p < n && b[p] != a[0]) ++p;
        if (p >= n) return 0;
        // One forward run; a failed run resumes the search where it failed, never
        // one past where it began.
        int j = 0;
        while (j < m && p < n && a[j] == b[p]) {
            ++j;
            ++p;
        }
        if (j == m) return 2 * sign;
    }
}

inline const char* judgeAnswer(const char* expected, const char* typed) {
    char e[kMaxText + 1];
    char t[kMaxText + 1];
    copyJudged(e, expected);
    copyJudged(t, typed);
    upcaseAscii(e);
    normaliseAnswer(t);
    int le = judgedLength(e);
    int lt = judgedLength(t);

    if (lt == 0) return kVerdictUnanswered;
    if (le <= 3) return std::strcmp(e, t) == 0 ? kVerdictRight : kVerdictWrong;

    int d = levenshtein(e, le, t, lt);
    if (d == 0) return kVerdictRight;
    // Before the distance rules: two swapped neighbours are distance 2.
    if (isAnagram(e, le, t, lt)) return kVerdictAnagram;
    if (d == 1) return kVerdictOneOff;
    if (d == 2) return kVerdictTwoOff;

    int c = containmentTest(e, t);
    if (c == -2) {
        if (le <= 9) return kVerdictWrong;
        if (percentAbove(lt, le, 70.0f)) return kVerdictTooShort;
        if (percentAbove(lt, le, 50.0f)) return kVerdictNotFar;
        return kVerdictWrong;
    }
    if (c == 2) return kVerdictTooLong;
    int longer = le > lt ? le : lt;
    return percentAbove(longer - d, longer, 80.0f) ? kVerdictAlike : kVerdictWrong;
}

}  // namespace reference
