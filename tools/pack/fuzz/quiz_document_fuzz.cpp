// libFuzzer target: any bytes open as an editable quiz document that writes them back unchanged; then edits chosen by the input's first bytes (fields set, questions added, duplicated, deleted, moved) keep the document whole: its spans inside its lines, its text reading back to the same questions.
#include <cstddef>
#include <cstdint>
#include <string>

#include "quiz_document.h"

namespace {

void checkWhole(const QuizDocument& doc) {
    const int lines = static_cast<int>(doc.lines.size());
    int previous = 0;
    for (const QuestionSpan& span : doc.spans) {
        if (span.first <= previous || span.first > span.last || span.last > lines) __builtin_trap();
        previous = span.last;
    }
    QuizDocument again;
    loadQuizDocument(doc.fileName, quizDocumentText(doc), &again);
    if (questionCount(again) != questionCount(doc) || quizDocumentText(again) != quizDocumentText(doc)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first 8 bytes choose the edits; all of the input is the source.
    std::string text(reinterpret_cast<const char*>(data), size);
    QuizDocument doc;
    loadQuizDocument("fuzz.quiz", text, &doc);
    if (quizDocumentText(doc) != text) __builtin_trap();
    checkWhole(doc);
    const char* values[] = {"", "x", " a: b ", "#", "question: q", "\xC3\xA9t\xC3\xA9"};
    for (size_t i = 0; i < size && i < 8; ++i) {
        const uint8_t op = data[i];
        const int count = questionCount(doc);
        const int q = count ? 1 + (op >> 3) % count : 0;
        int added = 0;
        switch (op & 7) {
        case 0: setFieldValue(&doc, 0, static_cast<DocField>((op >> 3) % 8), values[op % 6]); break;
        case 1:
        case 2: setFieldValue(&doc, q, static_cast<DocField>(8 + (op >> 4) % 8), values[(op >> 1) % 6]); break;
        case 3: addQuestion(&doc, &added); break;
        case 4: duplicateQuestion(&doc, q); break;
        case 5: deleteQuestion(&doc, q); break;
        default: moveQuestion(&doc, q, op & 1 ? 1 : -1); break;
        }
        checkWhole(doc);
    }
    return 0;
}
