// The engine's C interface for the browser: the player's package reader and
// answer checker behind a few functions over one input and one output area of
// the module's memory. engine.js is the only caller; texts cross as UTF-16.
#include <cstdlib>
#include <cstring>
#include <new>

#include "evaluation/answer_checker.h"
#include "evaluation/answer_numbering.h"
#include "evaluation/typed_text.h"
#include "quizdata/credit_block.h"
#include "quizdata/package_key.h"
#include "quizdata/package_reader.h"
#include "quizdata/quiz.h"

#define EXPORT(name) extern "C" __attribute__((export_name(#name)))

// Without exceptions an exhausted memory has no caller to tell: the module
// traps and engine.js reports the failure as an error.
void* operator new(size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) __builtin_trap();
    return p;
}
void* operator new(size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void* operator new[](size_t size) { return operator new(size); }
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace {

// An area that only grows; 0 capacity until first asked.
struct Area {
    void* bytes = nullptr;
    size_t capacity = 0;
    void* reserve(size_t size) {
        if (size <= capacity) return bytes;
        void* larger = std::realloc(bytes, size);
        if (!larger) return nullptr;
        bytes = larger;
        capacity = size;
        return bytes;
    }
};

Area input;
Area output;
Quiz* quiz = nullptr;
PackageReport report{};

// The texts engine.js reads by number (vexal_text).
enum TextField {
    kTitle = 0,
    kAuthor,
    kExplanation,
    kAnswerLabel1,
    kAnswerLabel2,
    kCreditLink,
    kCreditCaption,
    kPrompt,               // of question `index` (1-based)
    kQuestionExplanation,  // of question `index`
    kMessageText,          // of message `index` (0-based)
    kMessageTitle,
};

// The numbers engine.js reads (vexal_number).
enum NumberField {
    kKind = 0,
    kRevealMode,
    kAnswersPerQuestion,
    kQuestionCount,  // the fields the pane makes: 0..96
    kBackground,     // 0xRRGGBB
    kMessageCount,
};

// Writes a code page 1252 text to the output as UTF-16; returns its unit count,
// -1 when memory runs out.
int putText(const char* text) {
    const size_t length = std::strlen(text);
    uint16_t* units = static_cast<uint16_t*>(output.reserve((length + 1) * sizeof(uint16_t)));
    if (!units) return -1;
    return static_cast<int>(cp1252ToUnits(text, units, length));
}

// The first `count` units of the input as the player's field holds them,
// judged on at most 259 of them.
void typedText(int offset, int count, char (&field)[kTextSize]) {
    const uint16_t* units = static_cast<const uint16_t*>(input.bytes) + offset;
    unitsToCp1252(units, static_cast<size_t>(count), field, sizeof field);
}

// Whether `count` units from unit `offset` lie inside the input.
bool unitsFit(int offset, int count) {
    return offset >= 0 && count >= 0 && (static_cast<size_t>(offset) + count) * sizeof(uint16_t) <= input.capacity;
}

// The checker's verdicts by number, so that engine.js reads each text once.
const char* const* verdicts() {
    static const char* const all[] = {kVerdictUnanswered, kVerdictRight, kVerdictWrong, kVerdictAnagram,
                                      kVerdictOneOff, kVerdictTwoOff, kVerdictTooShort, kVerdictNotFar,
                                      kVerdictTooLong, kVerdictAlike};
    return all;
}
constexpr int kVerdictCount = 10;

int verdictNumber(const char* verdict) {
    for (int i = 0; i < kVerdictCount; ++i) {
        if (verdicts()[i] == verdict) return i;
    }
    return -1;
}

const Question* questionNumbered(int number) {
    if (!quiz || number < 1 || number > questionCountOf(quiz)) return nullptr;
    return questionAt(quiz, number);
}

}  // namespace

// The input area, at least `size` bytes (null when memory runs out).
EXPORT(vexal_input) void* vexalInput(int size) { return size < 0 ? nullptr : input.reserve(size > 0 ? static_cast<size_t>(size) : 1); }
// The output area, where each text function writes its UTF-16 result.
EXPORT(vexal_output) void* vexalOutput() { return output.bytes; }

// Reads the quiz package (the input's first `quizSize` bytes) and the codes
// package (the next `codesSize`) as the player reads its resources; a size of 0
// is a missing resource. Returns the number of messages, -1 when the sizes
// reach past the input.
EXPORT(vexal_open) int vexalOpen(int quizSize, int codesSize) {
    if (quizSize < 0 || codesSize < 0 || static_cast<size_t>(quizSize) + codesSize > input.capacity) return -1;
    delete quiz;
    quiz = new Quiz;
    const uint8_t* bytes = static_cast<const uint8_t*>(input.bytes);
    PackageInputs inputs{ByteSpan{creditBlock, kCreditBlockSize}, ByteSpan{bytes, static_cast<size_t>(quizSize)},
                         ByteSpan{bytes + quizSize, static_cast<size_t>(codesSize)}};
    report = PackageReport{};
    loadQuizPackage(quiz, inputs, packageKey, &report);
    return report.count;
}

EXPORT(vexal_number) int vexalNumber(int which) {
    if (!quiz) return -1;
    switch (which) {
    case kKind: return quiz->kind;
    case kRevealMode: return quiz->revealMode;
    case kAnswersPerQuestion: return answersPerQuestionOf(quiz);
    case kQuestionCount: return questionCountOf(quiz);
    case kBackground: return quiz->backgroundRed << 16 | quiz->backgroundGreen << 8 | quiz->backgroundBlue;
    case kMessageCount: return report.count;
    default: return -1;
    }
}

// One text of the open quiz into the output; returns its unit count, -1 when
// there is no such text.
EXPORT(vexal_text) int vexalText(int which, int index) {
    if (!quiz) return -1;
    const Question* question = questionNumbered(index);
    const bool message = index >= 0 && index < report.count;
    switch (which) {
    case kTitle: return putText(quiz->title);
    case kAuthor: return putText(quiz->author);
    case kExplanation: return putText(quiz->explanation);
    case kAnswerLabel1: return putText(quiz->answerLabel1);
    case kAnswerLabel2: return putText(quiz->answerLabel2);
    case kCreditLink: return putText(quiz->creditLink);
    case kCreditCaption: return putText(quiz->creditCaption);
    case kPrompt: return question ? putText(question->prompt) : -1;
    case kQuestionExplanation: return question ? putText(question->explanation) : -1;
    case kMessageText: return message ? putText(report.messages[index].text) : -1;
    case kMessageTitle: return message ? putText(report.messages[index].title) : -1;
    default: return -1;
    }
}

// The text of verdict `number` (from vexal_judge) into the output; -1 for none.
EXPORT(vexal_verdict) int vexalVerdict(int number) {
    return number >= 0 && number < kVerdictCount ? putText(verdicts()[number]) : -1;
}

// The verdict number of the input's first `typedCount` units typed in answer
// field `field` (1 or 2) of question `number`; -1 when there is no such field.
EXPORT(vexal_judge) int vexalJudge(int number, int field, int typedCount) {
    const Question* question = questionNumbered(number);
    if (!question || field < 1 || field > answersPerQuestionOf(quiz) || !unitsFit(0, typedCount)) return -1;
    char typed[kTextSize];
    typedText(0, typedCount, typed);
    return verdictNumber(judgeAnswer(field == 2 ? question->answer2 : question->answer1, typed));
}

// The verdict number of the input's second text (`typedCount` units) against
// its first (`expectedCount` units) as an expected answer: the checker alone.
EXPORT(vexal_judge_text) int vexalJudgeText(int expectedCount, int typedCount) {
    if (!unitsFit(0, expectedCount) || !unitsFit(expectedCount, typedCount)) return -1;
    char expected[kTextSize], typed[kTextSize];
    typedText(0, expectedCount, expected);
    typedText(expectedCount, typedCount, typed);
    return verdictNumber(judgeAnswer(expected, typed));
}

// The code the header shows when `found` questions are found (empty for 0).
EXPORT(vexal_code) int vexalCode(int found) {
    if (!quiz || found < 0 || found > questionCountOf(quiz)) return -1;
    return putText(found == 0 ? "" : quiz->codes[found - 1]);
}

// The input's first `count` units as the player's field holds them, whole.
EXPORT(vexal_player_text) int vexalPlayerText(int count) {
    if (!unitsFit(0, count)) return -1;
    uint16_t* out = static_cast<uint16_t*>(output.reserve((count + 1) * sizeof(uint16_t)));
    if (!out) return -1;
    const uint16_t* units = static_cast<const uint16_t*>(input.bytes);
    int n = 0;
    while (n < count && units[n] != 0) {
        out[n] = unitOfCp1252Byte(cp1252ByteOfUnit(units[n]));
        ++n;
    }
    return n;
}
