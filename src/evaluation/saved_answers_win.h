// Writing the saved answers file from the answer fields, and reading it while
// the question pane is built.
#pragma once

#include <windows.h>

#include "evaluation/saved_answers.h"

class Quiz;

void saveAnswers(Quiz* quiz);

// Holds the whole file in memory while the pane is built.
struct SavedAnswersFile {
    HANDLE file;
    HANDLE mapping;
    const char* view;
    SavedAnswersReader reader;
};
void openSavedAnswersFile(SavedAnswersFile* saved);
void closeSavedAnswersFile(SavedAnswersFile* saved);
