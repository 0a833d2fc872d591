// Verdicts for one typed answer. Everything works on copies in 260-byte buffers
// on the stack, so a call never allocates and never reads more than 259 bytes of
// either text.
//
// The rules are decided with as little work as each needs: equality and the
// anagram test only for texts of equal length, the distance only where a rule
// can still use its value, and then by the bit-parallel method (one bit per
// character of the shorter text, 64 to a word) instead of a full table.
#include "evaluation/answer_checker.h"

#include <cstdint>
#include <cstring>

const char* const kVerdictUnanswered = "?";
const char* const kVerdictRight = "BRAVO";
const char* const kVerdictWrong = "FAUX";
const char* const kVerdictAnagram = "Anagramme";
const char* const kVerdictOneOff = "Quasiment";
const char* const kVerdictTwoOff = "Presque";
const char* const kVerdictTooShort = "Trop court";
const char* const kVerdictNotFar = "Pas loin";
const char* const kVerdictTooLong = "Trop long";
const char* const kVerdictAlike = "y a de l'id\xE9" "e";

namespace {

constexpr int kMaxText = 259;  // what a 260-byte answer field or Question text holds
constexpr int kWordBits = 64;
constexpr int kMaxWords = (kMaxText + kWordBits - 1) / kWordBits;

// Length of the part of `text` that is judged: up to the NUL, at most 259.
int judgedLength(const char* text) {
    int n = 0;
    while (n < kMaxText && text[n] != '\0') ++n;
    return n;
}

constexpr unsigned char upcaseByte(unsigned char c) {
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

struct UpcaseTable {
    unsigned char to[256];
    constexpr UpcaseTable() : to() {
        for (int c = 0; c < 256; ++c) to[c] = upcaseByte(static_cast<unsigned char>(c));
    }
};
constexpr UpcaseTable kUpcase;

void upcaseRun(char* text, int n) {
    for (int i = 0; i < n; ++i) text[i] = static_cast<char>(kUpcase.to[static_cast<unsigned char>(text[i])]);
}

// Same bytes with the same counts, for texts of the same length n.
bool sameBytes(const char* a, const char* b, int n) {
    int16_t count[256] = {};
    for (int i = 0; i < n; ++i) ++count[static_cast<unsigned char>(a[i])];
    for (int i = 0; i < n; ++i) {
        if (count[static_cast<unsigned char>(b[i])]-- == 0) return false;
    }
    return true;  // equal lengths and no count went below zero: all are zero
}

// One column of the bit-parallel distance for one word of 64 rows. pv and mv
// hold the rows' vertical differences +1 and -1 to the row above, eq the rows
// whose character equals the column's. The horizontal difference of the row just
// above the word comes in as two bits, plus (+1) and minus (-1), never both
// set; the word's last row's goes out in them.
inline void advanceWord(uint64_t* pv, uint64_t* mv, uint64_t eq, uint64_t* plus, uint64_t* minus) {
    const uint64_t xv = eq | *mv;
    eq |= *minus;
    const uint64_t xh = (((eq & *pv) + *pv) ^ *pv) | eq;
    uint64_t ph = *mv | ~(xh | *pv);
    uint64_t mh = *pv & xh;
    const uint64_t outPlus = ph >> 63, outMinus = mh >> 63;
    ph = (ph << 1) | *plus;
    mh = (mh << 1) | *minus;
    *pv = mh | ~(xv | ph);
    *mv = ph & xv;
    *plus = outPlus;
    *minus = outMinus;
}

int verticalSum(uint64_t pv, uint64_t mv) { return __builtin_popcountll(pv) - __builtin_popcountll(mv); }

// Levenshtein distance of a (rows, 1..259 bytes) and b (columns, 1..259 bytes)
// when it is at most `limit`, and some value above `limit` when it is not;
// |la - lb| <= limit. A column at a time, over words of 64 rows.
//
// Only the words that hold rows within `limit` of the diagonal are worked out
// (a cell further off is at least that far from 0). Words are taken up as the
// band reaches them, as if every row in them lay one below the row above, and
// dropped as it leaves them; from then on the row above the first word kept is
// taken to grow by one per column. Both guesses are never below the true
// values, so every value comes out at or above the truth, and a cell within
// `limit` exactly: its cheapest path runs inside the band.
template <int Words>
int bandedDistance(const char* a, int la, const char* b, int lb, int limit) {
    uint64_t match[256][Words];
    // Only the entries that are read need clearing.
    for (int j = 0; j < lb; ++j) {
        for (int w = 0; w < Words; ++w) match[static_cast<unsigned char>(b[j])][w] = 0;
    }
    for (int k = 0; k < la; ++k) {
        for (int w = 0; w < Words; ++w) match[static_cast<unsigned char>(a[k])][w] = 0;
    }
    for (int k = 0; k < la; ++k) match[static_cast<unsigned char>(a[k])][k / kWordBits] |= uint64_t{1} << (k % kWordBits);

    // Loops over a constant count of words, so the vectors stay in registers.
    uint64_t pv[Words], mv[Words];
    for (int w = 0; w < Words; ++w) {
        pv[w] = ~uint64_t{0};
        mv[w] = 0;
    }
    if constexpr (Words == 1) {
        // One word holds every row: the band saves nothing.
        uint64_t plus, minus;
        for (int j = 0; j < lb; ++j) {
            plus = 1;
            minus = 0;
            advanceWord(&pv[0], &mv[0], match[static_cast<unsigned char>(b[j])][0], &plus, &minus);
        }
        const uint64_t rows = ~uint64_t{0} >> (kWordBits - la);
        return lb + verticalSum(pv[0] & rows, mv[0] & rows);
    }
    int first = 0;  // the words worked out in this column, first to last
    int above = 0;  // the value of the row above word `first`, previous column
    for (int j = 1; j <= lb; ++j) {
        // A word not worked out yet still holds its start: +1 on every row.
        const int bottomRow = j + limit < la ? j + limit : la;
        const int last = (bottomRow - 1) / kWordBits;
        const int topRow = j - limit > 1 ? j - limit : 1;
        const int wantFirst = (topRow - 1) / kWordBits;
        if (first < wantFirst) {
            for (int w = 0; w < Words; ++w) {
                if (w >= first && w < wantFirst) above += verticalSum(pv[w], mv[w]);
            }
            first = wantFirst;
        }
        ++above;
        const uint64_t* eq = match[static_cast<unsigned char>(b[j - 1])];
        uint64_t plus = 1, minus = 0;
        for (int w = 0; w < Words; ++w) {
            if (w >= first && w <= last) advanceWord(&pv[w], &mv[w], eq[w], &plus, &minus);
        }
    }
    // The band reaches the last row by the last column, since lb + limit >= la.
    int d = above;
    const uint64_t lastRows = ~uint64_t{0} >> (kWordBits * Words - la);
    for (int w = 0; w < Words; ++w) {
        const uint64_t mask = w == Words - 1 ? lastRows : ~uint64_t{0};
        if (w >= first) d += verticalSum(pv[w] & mask, mv[w] & mask);
    }
    return d;
}

// The distance when it is at most `limit` (at least |la - lb|), else some value
// above `limit`. The shorter text goes on the rows: fewer words.
int boundedDistance(const char* a, int la, const char* b, int lb, int limit) {
    if (la == 0) return lb;
    if (lb == 0) return la;
    if (la > lb) {
        const char* c = a;
        a = b;
        b = c;
        const int n = la;
        la = lb;
        lb = n;
    }
    switch ((la + kWordBits - 1) / kWordBits) {
        case 1: return bandedDistance<1>(a, la, b, lb, limit);
        case 2: return bandedDistance<2>(a, la, b, lb, limit);
        case 3: return bandedDistance<3>(a, la, b, lb, limit);
        case 4: return bandedDistance<4>(a, la, b, lb, limit);
        default: return bandedDistance<kMaxWords>(a, la, b, lb, limit);
    }
}

int levenshtein(const char* a, int la, const char* b, int lb) {
    return boundedDistance(a, la, b, lb, la > lb ? la : lb);
}

int containment(const char* expected, int le, const char* typed, int lt) {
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

}  // namespace

void upcaseAscii(char* text) {
    for (; *text != '\0'; ++text) *text = static_cast<char>(kUpcase.to[static_cast<unsigned char>(*text)]);
}

void normaliseAnswer(char* text) {
    size_t end = std::strlen(text);
    while (end > 0 && text[end - 1] == ' ') --end;
    text[end] = '\0';
    size_t start = 0;
    while (text[start] == ' ') ++start;
    if (start > 0) std::memmove(text, text + start, end - start + 1);
    upcaseAscii(text);
}

int editDistance(const char* expected, const char* typed) {
    return levenshtein(expected, judgedLength(expected), typed, judgedLength(typed));
}

int containmentTest(const char* expected, const char* typed) {
    return containment(expected, judgedLength(expected), typed, judgedLength(typed));
}

const char* judgeAnswer(const char* expected, const char* typed) {
    char e[kMaxText + 1];
    char t[kMaxText + 1];
    const int le = judgedLength(expected);
    std::memcpy(e, expected, le);
    upcaseRun(e, le);
    // The typed text is cut to 259 first, then trimmed of spaces at both ends.
    int end = judgedLength(typed);
    int start = 0;
    while (end > 0 && typed[end - 1] == ' ') --end;
    while (start < end && typed[start] == ' ') ++start;
    const int lt = end - start;
    std::memcpy(t, typed + start, lt);
    upcaseRun(t, lt);

    if (lt == 0) return kVerdictUnanswered;
    if (le == lt && std::memcmp(e, t, le) == 0) return kVerdictRight;
    if (le <= 3) return kVerdictWrong;
    // Distance 0 is equality, decided above; an anagram has the same length.
    // The anagram rule comes before the distance rules: two swapped
    // neighbours are distance 2.
    if (le == lt && sameBytes(e, t, le)) return kVerdictAnagram;

    // The distance counts only while a rule can still use it: up to 2 always,
    // and up to the likeness limit (L > 5d) when no containment decides first.
    // It is at least the difference of the lengths.
    const int c = containment(e, le, t, lt);
    const int longer = le > lt ? le : lt;
    const int gap = le > lt ? le - lt : lt - le;
    int needed = 2;
    if (c != 2 && c != -2 && (longer - 1) / 5 > needed) needed = (longer - 1) / 5;
    const int d = gap > needed ? needed + 1 : boundedDistance(e, le, t, lt, needed);
    if (d == 1) return kVerdictOneOff;
    if (d == 2) return kVerdictTwoOff;

    if (c == -2) {
        // Integer forms of the 70 % and 50 % tests; for lengths below 260 they
        // decide exactly as 32-bit float ratios would.
        if (le <= 9) return kVerdictWrong;
        if (10 * lt > 7 * le) return kVerdictTooShort;
        if (2 * lt > le) return kVerdictNotFar;
        return kVerdictWrong;
    }
    if (c == 2) return kVerdictTooLong;
    return longer > 5 * d ? kVerdictAlike : kVerdictWrong;
}
