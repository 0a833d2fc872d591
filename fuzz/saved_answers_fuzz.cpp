// The saved answers reader over arbitrary file bytes, and the answer checker on
// pairs of texts taken from the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "evaluation/answer_checker.h"
#include "evaluation/saved_answers.h"

namespace {

constexpr int kMaxFields = 192;  // 96 questions, two answers each

#define CHECK(cond)                \
    do {                           \
        if (!(cond)) std::abort(); \
    } while (0)

const char* const kVerdicts[] = {
    kVerdictUnanswered, kVerdictRight, kVerdictWrong, kVerdictAnagram, kVerdictOneOff,
    kVerdictTwoOff, kVerdictTooShort, kVerdictNotFar, kVerdictTooLong, kVerdictAlike,
};

bool isVerdict(const char* v) {
    for (const char* k : kVerdicts) if (v == k) return true;
    return false;
}

size_t judged(const std::string& s) {
    size_t n = std::strlen(s.c_str());
    return n < 259 ? n : 259;
}

void readerProperties(const uint8_t* data, size_t size) {
    // Exactly sized copy, so a read past the file's end is caught.
    std::vector<char> bytes(data, data + size);
    SavedAnswersReader reader;
    openSavedAnswers(&reader, bytes.data(), bytes.size());
    std::vector<std::string> fields;
    size_t last = 0;
    for (int i = 0; i < kMaxFields; ++i) {
        std::vector<char> out(kSavedAnswerLimit + 1);
        nextSavedAnswer(&reader, out.data());
        std::string text(out.data());
        CHECK(text.size() <= static_cast<size_t>(kSavedAnswerLimit));
        CHECK(text.find('\r') == std::string::npos);
        CHECK(reader.position >= last && reader.position <= reader.length);
        last = reader.position;
        fields.push_back(text);
    }
    // What was restored saves and restores unchanged.
    std::string saved;
    for (const std::string& f : fields) appendSavedAnswer(&saved, f.c_str());
    openSavedAnswers(&reader, saved.data(), saved.size());
    for (const std::string& f : fields) {
        char out[kSavedAnswerLimit + 1];
        nextSavedAnswer(&reader, out);
        CHECK(f == out);
    }
    CHECK(reader.position == saved.size());
}

void checkerProperties(const uint8_t* data, size_t size) {
    // Expected answer up to the first NUL, typed text after it; either may be
    // longer than a field holds.
    const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    size_t split = nul ? static_cast<size_t>(nul - data) : size / 2;
    std::string expected(reinterpret_cast<const char*>(data), split);
    size_t from = split + (nul ? 1 : 0);
    std::string typed(reinterpret_cast<const char*>(data) + from, size - from);
    typed = typed.c_str();  // a field's text ends at its first NUL
    std::string e0 = expected, t0 = typed;
    const char* verdict = judgeAnswer(expected.c_str(), typed.c_str());
    CHECK(isVerdict(verdict));
    CHECK(expected == e0 && typed == t0);

    size_t le = judged(expected), lt = judged(typed);
    int d = editDistance(expected.c_str(), typed.c_str());
    CHECK(d == editDistance(typed.c_str(), expected.c_str()));
    CHECK(d >= static_cast<int>(le > lt ? le - lt : lt - le) && d <= static_cast<int>(le > lt ? le : lt));
    CHECK((d == 0) == (expected.substr(0, le) == typed.substr(0, lt)));

    int c = containmentTest(expected.c_str(), typed.c_str());
    std::string_view ev(expected.c_str(), le), tv(typed.c_str(), lt);
    if (c == 2) CHECK(lt >= le && tv.find(ev) != std::string_view::npos);
    if (c == -2) CHECK(lt < le && ev.find(tv) != std::string_view::npos);
    if (c == 1 || c == -1) CHECK((c == 1 ? le : lt) == 0);

    // A text judged against itself, without outer spaces: right or empty.
    std::string same = expected.substr(0, le);
    while (!same.empty() && same.back() == ' ') same.pop_back();
    while (!same.empty() && same.front() == ' ') same.erase(0, 1);
    const char* self = judgeAnswer(same.c_str(), same.c_str());
    CHECK(self == (same.empty() ? kVerdictUnanswered : kVerdictRight));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    readerProperties(data, size);
    checkerProperties(data, size);
    return 0;
}
