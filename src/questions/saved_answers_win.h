// Writing the saved answers file from the answer fields, and reading it while
// the question pane is built. The file is named by answersFileName after the
// running executable and lies in the current directory.
#pragma once

#include <windows.h>

#include "evaluation/saved_answers.h"

class Quiz;

enum class SaveOutcome {
    Saved,       // the file holds the answers now
    NoPane,      // no question pane: nothing to save, nothing written
    Failed,      // the file could not be written; the earlier one is as it was
    KeptUnread,  // the file existed but could not be read at start: not overwritten
    FolderInPlace,  // a folder has the file's name: nothing can be saved there
};

// Writes one line per answer field 4000 + n of quiz->questionPane (CR LF after
// each). The new content goes to "<name>.tmp" beside the file, is flushed, and
// then takes the file's place in one rename, so that at every moment the file
// is either the earlier one or the new one, whole. Nothing is written while the
// pane does not exist, nor over a file the pane could not read at start.
SaveOutcome saveAnswers(Quiz* quiz);
// "Sauver" and F2: saves, and tells the user in a message box when it fails.
void saveAnswersOrWarn(Quiz* quiz);
// Closing: saves; when that fails, asks whether to close anyway. True: close.
bool saveAnswersBeforeClosing(Quiz* quiz);

// Holds the whole file in memory while the pane is built.
struct SavedAnswersFile {
    HANDLE file;         // null when there is no content
    HANDLE mapping;      // null when there is no content
    const char* view;    // the file's bytes, read-only; null when there is no content
    SavedAnswersReader reader;  // over `view`; empty for a missing, empty or unreadable file
    bool unread;         // the file exists but could not be read: it holds answers not restored
};
// Always leaves `saved` usable: a file that is missing, empty or cannot be
// mapped gives an empty reader; any failure but "not found" sets `unread`,
// save for a folder in the file's place, which holds no answers.
void openSavedAnswersFile(SavedAnswersFile* saved);
// Releases the view and handles; the reader is empty afterwards. Safe to call twice.
void closeSavedAnswersFile(SavedAnswersFile* saved);

// The full path of the running quiz's answers file (the current directory's
// NAME.txt), at most `size` characters with its NUL; false when it cannot be made.
bool answersFilePath(wchar_t* path, DWORD size);
