// Writing the saved answers file from the answer fields, and reading it while
// the question pane is built. The file is named by answersFileName after the
// running executable and lies in the current directory.
#pragma once

#include <windows.h>

#include "evaluation/saved_answers.h"

class Quiz;

// Writes one line per answer field 4000 + n of quiz->questionPane (CR LF after
// each). The new content is written and flushed to "<name>.tmp" beside the
// file and only then replaces it, so a failure at any step leaves the earlier
// file as it was and no temporary file behind. Nothing is written while the
// pane does not exist. Failures are not reported.
void saveAnswers(Quiz* quiz);

// Holds the whole file in memory while the pane is built.
struct SavedAnswersFile {
    HANDLE file;         // null when there is no content
    HANDLE mapping;      // null when there is no content
    const char* view;    // the file's bytes, read-only; null when there is no content
    SavedAnswersReader reader;  // over `view`; empty for a missing, empty or unreadable file
};
// Always leaves `saved` usable: a file that is missing, empty or cannot be
// mapped gives an empty reader.
void openSavedAnswersFile(SavedAnswersFile* saved);
// Releases the view and handles; the reader is empty afterwards. Safe to call twice.
void closeSavedAnswersFile(SavedAnswersFile* saved);
