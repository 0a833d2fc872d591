// The package reader over arbitrary bytes, taken as expanded data (compressed and scrambled here first, to reach
// the fields) or as stored packages; a quiz that reads without a message must survive being written and read again.
//
// Input: flags, two split bytes, then the bytes that are cut into quiz, codes and credit parts.
//   flags bit 0: the parts are stored packages as they are, not expanded data
//   flags bit 1: the credit part replaces the compiled-in credit block
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "quizdata/credit_block.h"
#include "quizdata/lzw_decoder.h"
#include "quizdata/package_key.h"
#include "quizdata/package_reader.h"
#include "quizdata/package_writer.h"
#include "quizdata/quiz.h"

#define FUZZ_CHECK(condition) \
    do {                      \
        if (!(condition)) __builtin_trap(); \
    } while (0)

namespace {

using Bytes = std::vector<uint8_t>;

// Expanded data into a stored package; empty data stays empty (a missing package).
Bytes store(const uint8_t* data, size_t size, bool scramble) {
    Bytes out;
    std::string error;
    if (size == 0 || !lzwCompress(data, size, &out, &error)) return Bytes();
    if (scramble) scramblePackage(out.data(), out.size(), packageKey);
    return out;
}

bool terminated(const char* field, size_t size) { return std::memchr(field, '\0', size) != nullptr; }

void checkFields(const Quiz& q) {
    for (const char* t : {q.title, q.author, q.explanation, q.answerLabel1, q.answerLabel2}) {
        FUZZ_CHECK(terminated(t, kTextSize));
    }
    FUZZ_CHECK(terminated(q.creditLink, sizeof q.creditLink));
    FUZZ_CHECK(terminated(q.creditCaption, sizeof q.creditCaption));
    for (const auto& code : q.codes) FUZZ_CHECK(terminated(code, kTextSize));
    int nodes = 0;
    for (const Question* x = q.questions; x; x = x->next, ++nodes) {
        for (const char* t : {x->answer1, x->answer2, x->prompt, x->explanation}) FUZZ_CHECK(terminated(t, kTextSize));
    }
    FUZZ_CHECK(q.questionCount >= 0 && q.questionCount <= kMaxQuestions);
    FUZZ_CHECK(nodes <= kMaxQuestions);
}

bool sameQuestions(const Quiz& a, const Quiz& b) {
    const Question* x = a.questions;
    const Question* y = b.questions;
    for (; x && y; x = x->next, y = y->next) {
        if (std::strcmp(x->answer1, y->answer1) || std::strcmp(x->answer2, y->answer2) ||
            std::strcmp(x->prompt, y->prompt) || std::strcmp(x->explanation, y->explanation)) {
            return false;
        }
    }
    return !x && !y;
}

bool sameQuiz(const Quiz& a, const Quiz& b) {
    return a.kind == b.kind && a.questionCount == b.questionCount && a.answersPerQuestion == b.answersPerQuestion &&
           a.revealMode == b.revealMode && !std::strcmp(a.title, b.title) && !std::strcmp(a.author, b.author) &&
           !std::strcmp(a.explanation, b.explanation) && !std::strcmp(a.answerLabel1, b.answerLabel1) &&
           !std::strcmp(a.answerLabel2, b.answerLabel2) && a.backgroundColor == b.backgroundColor &&
           !std::strcmp(a.creditLink, b.creditLink) && !std::strcmp(a.creditCaption, b.creditCaption) &&
           sameQuestions(a, b);
}

bool sameCodes(const Quiz& a, const Quiz& b) {
    for (int j = 0; j < kMaxQuestions; ++j) {
        if (std::strcmp(a.codes[j], b.codes[j])) return false;
    }
    return true;
}

bool sizeLimit(const std::string& error) {
    return error.find("32768") != std::string::npos || error.find("120000") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const uint8_t flags = data[0];
    const uint8_t* rest = data + 3;
    const size_t restSize = size - 3;
    const size_t quizSize = restSize * data[1] / 255;
    const size_t codesSize = (restSize - quizSize) * data[2] / 255;
    const size_t creditSize = restSize - quizSize - codesSize;
    const uint8_t* quizPart = rest;
    const uint8_t* codesPart = rest + quizSize;
    const uint8_t* creditPart = codesPart + codesSize;

    Bytes quizBytes, codesBytes, creditBytes(creditBlock, creditBlock + kCreditBlockSize);
    if (flags & 1) {
        quizBytes.assign(quizPart, quizPart + quizSize);
        codesBytes.assign(codesPart, codesPart + codesSize);
        if (flags & 2) creditBytes.assign(creditPart, creditPart + creditSize);
    } else {
        quizBytes = store(quizPart, quizSize, true);
        codesBytes = store(codesPart, codesSize, true);
        if (flags & 2) creditBytes = store(creditPart, creditSize, false);
    }
    const Bytes quizCopy = quizBytes, codesCopy = codesBytes, creditCopy = creditBytes;
    auto span = [](const Bytes& b) { return ByteSpan{b.empty() ? nullptr : b.data(), b.size()}; };

    Quiz quiz;
    PackageReport report;
    std::memset(&report, 0xA5, sizeof report);
    loadQuizPackage(&quiz, PackageInputs{span(creditBytes), span(quizBytes), span(codesBytes)}, packageKey, &report);
    FUZZ_CHECK(report.count >= 0 && report.count <= 2);
    for (int i = 0; i < report.count; ++i) FUZZ_CHECK(report.messages[i].text && report.messages[i].title);
    FUZZ_CHECK(quizBytes == quizCopy && codesBytes == codesCopy && creditBytes == creditCopy);
    checkFields(quiz);
    if (report.count != 0) return 0;

    // Read cleanly: the writer must take the quiz and the reader give it back.
    Bytes quizAgain, codesAgain;
    std::string error;
    if (!writeQuizPackage(&quiz, packageKey, &quizAgain, &error)) {
        FUZZ_CHECK(sizeLimit(error));
        return 0;
    }
    bool codesWritten = writeCodesPackage(&quiz, packageKey, &codesAgain, &error);
    FUZZ_CHECK(codesWritten || sizeLimit(error) || error.find("line break") != std::string::npos);
    Quiz again;
    loadQuizPackage(&again, PackageInputs{span(creditBytes), span(quizAgain), span(codesAgain)}, packageKey, &report);
    FUZZ_CHECK(report.count == (codesWritten ? 0 : 1));
    FUZZ_CHECK(sameQuiz(quiz, again));
    if (codesWritten) FUZZ_CHECK(sameCodes(quiz, again));
    return 0;
}
