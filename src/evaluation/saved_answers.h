// The saved answers file: its name rule, its bytes, and the reader that hands
// each new answer field its saved text. Portable; saved_answers_win.cpp does the
// file work.
#pragma once

#include <cstddef>
#include <string>

constexpr int kSavedAnswerLimit = 40;  // characters restored per line

// The executable's file name without its directory (after the last '\'), its
// last three characters replaced by "txt". Writes at most 259 characters and a
// NUL into `out` (260 bytes).
void answersFileName(const char* modulePath, char* out);

// One forward pass over the file's bytes (the caller keeps them alive).
struct SavedAnswersReader {
    const char* data;
    size_t length;
    size_t position;
};

void openSavedAnswers(SavedAnswersReader* reader, const char* data, size_t length);
// The next saved text, at most 40 characters, into `out` (at least 41 bytes);
// empty once the content is exhausted.
void nextSavedAnswer(SavedAnswersReader* reader, char* out);

// Appends one answer line (at most 259 bytes of text, then CR LF).
void appendSavedAnswer(std::string* content, const char* text);
