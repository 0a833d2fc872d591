// The saved answers file's name rule, line format and reader.
//
// The file is one line per answer field, each the field's bytes followed by
// CR LF. Only CR ends a line for the reader; the LF after it is skipped, so a
// bare LF inside a line is text, and a line ended by a bare CR runs on to the
// next LF.
#include "evaluation/saved_answers.h"

namespace {

constexpr size_t kMaxName = 259;
constexpr size_t kMaxLine = 259;  // an answer field holds at most 259 bytes

template <typename Char>
void nameAfterModule(const Char* modulePath, Char* out) {
    const Char* name = modulePath;
    for (const Char* p = modulePath; *p; ++p)
        if (*p == '\\') name = p + 1;
    size_t keep = 0;
    while (name[keep]) ++keep;
    // The last three characters go whatever they are; a shorter name loses all.
    keep = keep > 3 ? keep - 3 : 0;
    if (keep > kMaxName - 3) keep = kMaxName - 3;
    for (size_t i = 0; i < keep; ++i) out[i] = name[i];
    out[keep] = 't';
    out[keep + 1] = 'x';
    out[keep + 2] = 't';
    out[keep + 3] = 0;
}

}  // namespace

void answersFileName(const char* modulePath, char* out) { nameAfterModule(modulePath, out); }

void answersFileName(const wchar_t* modulePath, wchar_t* out) { nameAfterModule(modulePath, out); }

void openSavedAnswers(SavedAnswersReader* reader, const char* data, size_t length) {
    reader->data = data;
    reader->length = data ? length : 0;
    reader->position = 0;
}

void nextSavedAnswer(SavedAnswersReader* reader, char* out, int limit) {
    const char* data = reader->data;
    size_t length = reader->length;
    size_t p = reader->position;
    int copied = 0;
    while (p < length && data[p] != '\r' && copied < limit) out[copied++] = data[p++];
    out[copied] = '\0';
    while (p < length && data[p] != '\r') ++p;
    while (p < length && data[p] != '\n') ++p;
    if (p < length) ++p;
    reader->position = p;
}

void appendSavedAnswer(std::string* content, const char* text) {
    size_t n = 0;
    while (n < kMaxLine && text[n] != '\0') ++n;
    content->append(text, n);
    content->append("\r\n", 2);
}
