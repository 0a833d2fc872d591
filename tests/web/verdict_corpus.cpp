// Prints the native build's verdicts for a corpus of pairs, for the web
// engine's test to hold the WebAssembly build to, byte for byte. Each line is
// "judge EXPECTED TYPED VERDICT", every text as the hex of its UTF-16 units
// (4 digits each, "-" for an empty text): the checker's verdict table, pairs
// from 20,000 recipes of the reference pairs, and typed texts outside code page
// 1252 as the player's field converts them. Then one line "units TEXT": every
// unit from U+0001 to U+FFFF as the field holds it (its byte read back).
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace std::string_literals;

#include "answer_pairs.h"
#include "evaluation/answer_checker.h"
#include "evaluation/typed_text.h"
#include "quizdata/quiz.h"
#include "verdict_table.h"

namespace {

std::u16string unitsOf(const std::string& cp1252) {
    std::u16string units;
    for (char c : cp1252) units += static_cast<char16_t>(unitOfCp1252Byte(static_cast<uint8_t>(c)));
    return units;
}

void printUnits(const std::u16string& text) {
    if (text.empty()) std::fputs(" -", stdout);
    else std::fputc(' ', stdout);
    for (char16_t u : text) std::printf("%04X", static_cast<unsigned>(u));
}

// Judged as the player judges a field holding `typed`: converted, then cut to 259.
void printJudged(const std::string& expected, const std::u16string& typed) {
    char field[kTextSize];
    unitsToCp1252(reinterpret_cast<const uint16_t*>(typed.data()), typed.size(), field, sizeof field);
    std::string cutExpected = expected.substr(0, kTextSize - 1);
    std::fputs("judge", stdout);
    printUnits(unitsOf(expected));
    printUnits(typed);
    printUnits(unitsOf(judgeAnswer(cutExpected.c_str(), field)));
    std::fputc('\n', stdout);
}

}  // namespace

int main() {
    for (const VerdictCase& c : verdictTable()) printJudged(c.expected, unitsOf(c.typed));
    std::mt19937 random(20270101);
    for (int i = 0; i < 20000; ++i) {
        uint8_t recipe[8];
        for (uint8_t& b : recipe) b = static_cast<uint8_t>(random());
        std::string e, t;
        pairs::pairFromRecipe(recipe, sizeof recipe, &e, &t);
        printJudged(e, unitsOf(t));
    }
    // Best fit, units without a byte, a pair of surrogates, text after a NUL.
    const std::pair<std::string, std::u16string> outside[] = {
        {"PARIS", u"p\u0101ris"s},        {"ELEVE", u"\u0112l\u0113ve"s},     {"LODZ", u"\u0141\u00F3d\u017A"s},
        {"ABC", u"\uFF41\uFF42\uFF43"s},  {"A-B", u"a\u2010b"s},              {"PARIS", u"par\u0219s"s},
        {"PARIS", u"paris\U0001F600"s},   {"PARIS", u"pa\U0001F600ris"s},     {"PARIS", u"paris\u0000xyz"s},
        {"?", u"\u3042"s},                {"??", u"\U0001F600"s},             {"\x80", u"\u20AC"s},
    };
    for (const auto& [expected, typed] : outside) printJudged(expected, typed);

    std::fputs("units ", stdout);
    for (unsigned u = 1; u <= 0xFFFF; ++u) {
        std::printf("%04X", static_cast<unsigned>(unitOfCp1252Byte(cp1252ByteOfUnit(static_cast<uint16_t>(u)))));
    }
    std::fputc('\n', stdout);
    return 0;
}
