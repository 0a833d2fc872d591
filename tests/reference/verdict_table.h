// The checker's verdict table: pairs of expected and typed texts (code page
// 1252) with the verdict each must get, one or more for every rule. Used by the
// native test of the checker and by the corpus the web engine is held to.
#pragma once

#include <string>
#include <vector>

#include "evaluation/answer_checker.h"

struct VerdictCase {
    std::string expected;
    std::string typed;
    const char* want;
};

inline std::vector<VerdictCase> verdictTable() {
    const std::string aToT = "ABCDEFGHIJKLMNOPQRST";
    std::string threeOff = aToT, fourOff = aToT;
    for (int i : {2, 9, 15}) threeOff[i] = '#';
    for (int i : {2, 9, 15, 18}) fourOff[i] = '#';
    return {
        // Normalisation: spaces (32 only) trimmed from the typed text, both upper-cased.
        {"PARIS", "  paris  ", kVerdictRight},
        {"paris", "PARIS", kVerdictRight},
        {"PARIS", "\tparis", kVerdictOneOff},
        {" PARIS", "paris", kVerdictOneOff},
        {"PARIS", "", kVerdictUnanswered},
        {"PARIS", "     ", kVerdictUnanswered},
        {"AB", "  ", kVerdictUnanswered},
        {"", "", kVerdictUnanswered},
        {"", "x", kVerdictWrong},
        // Short answers never get a near miss.
        {"ABC", "abc", kVerdictRight},
        {"ABC", "ab", kVerdictWrong},
        {"ABC", "bca", kVerdictWrong},
        {"ABC", "abcd", kVerdictWrong},
        // Code page 1252 letters are upper-cased too.
        {"\xC9T\xC9", "\xE9t\xE9", kVerdictRight},                  // ÉTÉ / été
        {"\xC9l\xE8ve", "\xC9L\xC8VE", kVerdictRight},              // Élève / ÉLÈVE
        {"C\x8CUR", "c\x9Cur", kVerdictRight},                      // CŒUR / cœur
        {"\x9FVES", "\xFFves", kVerdictRight},                      // ŸVES / ÿves
        {"\x8AKODA", "\x9Akoda", kVerdictRight},                    // ŠKODA / škoda
        {"\x8EUPA", "\x9Eupa", kVerdictRight},                      // ŽUPA / župa
        {"STRA\xDF" "E", "stra\xDF" "e", kVerdictRight},            // ß has no capital
        {"6\xD7" "2", "6\xF7" "2", kVerdictWrong},                  // ÷ does not become ×
        {"6\xF7" "2", "6\xF7" "2", kVerdictRight},
        // Anagram before the distance rules.
        {"LONDRES", "lodnres", kVerdictAnagram},
        {"ROMA", "amor", kVerdictAnagram},
        {"A B C D", "d c b a", kVerdictAnagram},
        {"MARSEILLE", "marseile", kVerdictOneOff},
        {"PYTHAGORE", "pitagore", kVerdictTwoOff},
        // A piece of the answer.
        {"VICTOR HUGO", "victor h", kVerdictTooShort},
        {"VICTOR HUGO", "victor", kVerdictNotFar},
        {"VICTOR HUGO", "hugo", kVerdictWrong},
        {"ABCDEFGHIJ", "abcdefg", kVerdictNotFar},  // exactly 70 %
        {"ABCDEFGHIJ", "abcde", kVerdictWrong},     // exactly 50 %
        {"NAPOLEON", "napo", kVerdictWrong},
        {"ABCDEFGHI", "abcdef", kVerdictWrong},     // 9 characters: no piece verdict
        // The answer with something added.
        {"PARIS", "paris france", kVerdictTooLong},
        {"AMSTERDAM", "amsterdamxy", kVerdictTwoOff},
        {"AMSTERDAM", "amsterdamxyz", kVerdictTooLong},
        {"PARIS", "la ville de paris", kVerdictTooLong},
        // Likeness.
        {"CHRISTOPHE COLOMB", "cristofe colomb", kVerdictAlike},
        {aToT, threeOff, kVerdictAlike},  // 85 %
        {aToT, fourOff, kVerdictWrong},   // exactly 80 %
        // The scan never steps back, so the piece at the end is missed.
        {"ABABABABAC", "ababac", kVerdictWrong},
        {"ABABABABAC", "babac", kVerdictWrong},  // found, but 50 %
    };
}
