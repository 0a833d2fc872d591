// judgeAnswer's verdicts and rule order, normalisation and upper-casing, editDistance and containmentTest,
// and the same verdicts as the reference checker on many pairs.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "answer_pairs.h"
#include "verdict_table.h"
#include "evaluation/answer_checker.h"

namespace {

std::string repeatPattern(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
    return s;
}

std::string upper(std::string s) {
    upcaseAscii(&s[0]);
    return s;
}

struct JudgeCase {
    std::string expected;
    std::string typed;
    const char* want;
};

void expectVerdicts(const std::vector<JudgeCase>& cases) {
    for (const JudgeCase& c : cases) {
        const char* have = judgeAnswer(c.expected.c_str(), c.typed.c_str());
        EXPECT_STREQ(have, c.want) << "expected \"" << c.expected << "\" typed \"" << c.typed << "\"";
    }
}

}  // namespace

TEST(JudgeAnswer, Verdicts) {
    for (const VerdictCase& c : verdictTable()) {
        EXPECT_STREQ(judgeAnswer(c.expected.c_str(), c.typed.c_str()), c.want)
            << "expected \"" << c.expected << "\" typed \"" << c.typed << "\"";
    }
}

TEST(JudgeAnswer, VerdictBytes) {
    const std::pair<const char*, std::string> verdicts[] = {
        {kVerdictUnanswered, "?"}, {kVerdictRight, "BRAVO"}, {kVerdictWrong, "FAUX"},
        {kVerdictAnagram, "Anagramme"}, {kVerdictOneOff, "Quasiment"}, {kVerdictTwoOff, "Presque"},
        {kVerdictTooShort, "Trop court"}, {kVerdictNotFar, "Pas loin"}, {kVerdictTooLong, "Trop long"},
        {kVerdictAlike, std::string("y a de l'id") + '\xE9' + 'e'},
    };
    for (const auto& v : verdicts) EXPECT_EQ(std::string(v.first), v.second);
}

TEST(JudgeAnswer, LeavesItsArgumentsUnchanged) {
    char expected[] = "Victor Hugo";
    char typed[] = "  victor  ";
    EXPECT_STREQ(judgeAnswer(expected, typed), kVerdictNotFar);
    EXPECT_STREQ(expected, "Victor Hugo");
    EXPECT_STREQ(typed, "  victor  ");
}

// The 32-bit float ratio tests against their integer forms at every length.
TEST(JudgeAnswer, RatioThresholdsAtEveryLength) {
    for (int n = 10; n <= 259; ++n) {
        std::string e = repeatPattern(n);
        for (int k : {7 * n / 10 - 1, 7 * n / 10, 7 * n / 10 + 1, n / 2 - 1, n / 2, n / 2 + 1}) {
            if (k < 1 || k > n - 3) continue;
            const char* want = 10 * k > 7 * n ? kVerdictTooShort : 2 * k > n ? kVerdictNotFar : kVerdictWrong;
            const char* have = judgeAnswer(e.c_str(), e.substr(0, k).c_str());
            ASSERT_STREQ(have, want) << "|e|=" << n << " |t|=" << k;
        }
    }
    for (int n = 15; n <= 259; ++n) {
        std::string e = repeatPattern(n);
        for (int d : {n / 5 - 1, n / 5, n / 5 + 1}) {
            if (d < 3) continue;
            std::string t = e;
            for (int i = 0; i < d; ++i) t[i * n / d] = '#';
            const char* want = n > 5 * d ? kVerdictAlike : kVerdictWrong;
            ASSERT_STREQ(judgeAnswer(e.c_str(), t.c_str()), want) << "|e|=" << n << " d=" << d;
        }
    }
}

TEST(JudgeAnswer, LongTextsAreJudgedOnTheirFirst259) {
    std::string e259 = upper(repeatPattern(259));
    std::string t259 = repeatPattern(259);
    std::string longer = repeatPattern(300);
    expectVerdicts({
        {e259, t259, kVerdictRight},
        {e259, t259.substr(0, 258), kVerdictOneOff},
        {e259, longer, kVerdictRight},
        {upper(longer), t259, kVerdictRight},
        {upper(longer), longer, kVerdictRight},
        {e259.substr(0, 250), t259.substr(0, 250) + std::string(20, ' '), kVerdictRight},
        {e259, std::string(20, ' ') + t259, kVerdictTooShort},  // cut to 259, then trimmed
    });
    // Unterminated 259-byte buffers: ASan reports any read past them.
    std::vector<char> expected(e259.begin(), e259.end());
    std::vector<char> typed(t259.begin(), t259.end());
    EXPECT_STREQ(judgeAnswer(expected.data(), typed.data()), kVerdictRight);
    EXPECT_EQ(editDistance(expected.data(), typed.data()), 259);
    EXPECT_EQ(containmentTest(expected.data(), typed.data()), 0);
    // Two 259-character texts with nothing in common.
    EXPECT_STREQ(judgeAnswer(std::string(259, 'A').c_str(), std::string(259, 'b').c_str()), kVerdictWrong);
}

TEST(NormaliseAnswer, TrimsSpacesOnlyAndUpcases) {
    struct Case { const char* in; const char* want; } cases[] = {
        {"  a b  ", "A B"}, {"   ", ""}, {"", ""}, {"\t x \t", "\t X \t"}, {" \xE9t\xE9", "\xC9T\xC9"},
        {"x", "X"}, {"  x", "X"}, {"x  ", "X"},
    };
    for (const Case& c : cases) {
        std::string s = c.in;
        normaliseAnswer(&s[0]);
        EXPECT_STREQ(s.c_str(), c.want) << "in \"" << c.in << "\"";
    }
}

TEST(UpcaseAscii, EveryByte) {
    // Lower-case letters of code page 1252 and their capitals, pair by pair.
    std::string lower = "abcdefghijklmnopqrstuvwxyz\x9A\x9C\x9E\xFF";
    std::string capital = "ABCDEFGHIJKLMNOPQRSTUVWXYZ\x8A\x8C\x8E\x9F";
    for (int c = 0xE0; c <= 0xFE; ++c) {
        if (c == 0xF7) continue;
        lower += static_cast<char>(c);
        capital += static_cast<char>(c - 0x20);
    }
    for (int b = 1; b < 256; ++b) {
        size_t at = lower.find(static_cast<char>(b));
        int want = at == std::string::npos ? b : static_cast<unsigned char>(capital[at]);
        char text[2] = {static_cast<char>(b), 0};
        upcaseAscii(text);
        EXPECT_EQ(static_cast<unsigned char>(text[0]), want) << "byte 0x" << std::hex << b;
    }
}

TEST(EditDistance, Cases) {
    struct Case { std::string a, b; int want; } cases[] = {
        {"", "", 0}, {"ABC", "", 3}, {"", "AB", 2}, {"KITTEN", "SITTING", 3}, {"FLAW", "LAWN", 2},
        {"a", "A", 1}, {"\xE9", "\xC9", 1}, {"LONDRES", "LODNRES", 2}, {"ABABABABAC", "ABABAC", 4},
        {std::string(259, 'A'), std::string(259, 'A'), 0}, {std::string(259, 'A'), std::string(259, 'B'), 259},
        {std::string(259, 'A'), "", 259}, {std::string(300, 'A'), "", 259},
        {std::string(300, 'A'), std::string(259, 'A') + "BBBB", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(editDistance(c.a.c_str(), c.b.c_str()), c.want) << "\"" << c.a << "\" / \"" << c.b << "\"";
        EXPECT_EQ(editDistance(c.b.c_str(), c.a.c_str()), c.want) << "\"" << c.b << "\" / \"" << c.a << "\"";
    }
}

TEST(ContainmentTest, Cases) {
    struct Case { std::string expected, typed; int want; } cases[] = {
        {"ABABABABAC", "ABABAC", 0},  // the run fails at the sixth character; no step back
        {"ABABABABAC", "BABAC", -2},  // the retry starts at the failing B and succeeds
        {"AAB", "AAAB", 0},           // contained, but missed without stepping back
        {"PARIS", "PARIS FRANCE", 2},
        {"PARIS", "LA VILLE DE PARIS", 2},
        {"CHATS", "CHAT", -2},
        {"CHAT", "CHATS", 2},
        {"VICTOR HUGO", "HUGO", -2},
        {"VICTOR HUGO", "HUGOS", 0},
        {"ABCD", "ABCE", 0},
        {"ABCD", "ABCD", 2},
        {"ABCD", "XYZ", 0},
        {"PARIS", "", -1},
        {"", "X", 1},
        {"", "", 1},
        {std::string(258, 'A') + "B", std::string(257, 'A') + "B", 0},  // at 1, missed
        {std::string(300, 'A'), std::string(259, 'A'), 2},  // both cut to 259: equal
    };
    for (const Case& c : cases) {
        EXPECT_EQ(containmentTest(c.expected.c_str(), c.typed.c_str()), c.want)
            << "expected \"" << c.expected << "\" typed \"" << c.typed << "\"";
    }
}

// The same verdict, distance and containment as the reference checker, on pairs
// built at every length and around every threshold, then on random recipes.
TEST(JudgeAnswer, AgreesWithTheReference) {
    std::set<const char*> reached;
    auto check = [&](const std::string& e, const std::string& t) {
        std::string why = pairs::disagreement(e, t);
        ASSERT_TRUE(why.empty()) << why << " for expected \"" << e << "\" typed \"" << t << "\"";
        reached.insert(judgeAnswer(e.c_str(), t.c_str()));
    };
    // Every short length, a sample of the longer ones, and the limit.
    for (int n = 0; n <= 262; n += n < 40 || n >= 250 ? 1 : 13) {
        const std::string e = upper(repeatPattern(n));
        std::string reversed(e.rbegin(), e.rend());
        check(e, repeatPattern(n));
        check(e, reversed);
        check(e, "  " + e + "x ");
        for (int k : {7 * n / 10, 7 * n / 10 + 1, n / 2, n / 2 + 1, n - 3, n - 2, n - 1}) {
            if (k > 0 && k <= n) check(e, e.substr(0, k));
            if (k > 0 && k <= n) check(e, e.substr(n - k));
        }
        for (int d : {n / 5 - 1, n / 5, n / 5 + 1, 1, 2, 3}) {
            if (d < 1 || d > n) continue;
            std::string t = e;
            for (int i = 0; i < d; ++i) t[i * n / d] = '#';
            check(e, t);
            check(e, t.substr(0, n - 1));
            check(e, t + "##");
        }
    }
    std::mt19937 random(20261225);
    for (int i = 0; i < 3000; ++i) {
        uint8_t recipe[8];
        for (uint8_t& b : recipe) b = static_cast<uint8_t>(random());
        std::string e, t;
        pairs::pairFromRecipe(recipe, sizeof recipe, &e, &t);
        check(e, t);
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(reached.size(), 10u) << "not every verdict was reached";
}
