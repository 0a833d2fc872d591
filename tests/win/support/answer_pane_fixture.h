// A quiz with its header pane and question pane, built in this process as
// start-up builds them, for the tests of judging, reveals and score. Pictures
// come from a data module that the fixture writes (a copy of the player with
// bitmap resources added), made the resource module.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "quizdata/quiz.h"

struct PaneQuestion {
    const char* answer1;
    const char* answer2;  // "" with one answer per question
    const char* explanation;
};

// Builds the panes in a fresh current directory; tear() undoes everything.
class AnswerPane {
public:
    // Questions 1..n; question pictures 401.. exist for all questions and answer
    // pictures 10401.. for those whose number is in `answerPictures`.
    bool build(QuizKind kind, int answersPerQuestion, int revealMode, const std::vector<PaneQuestion>& questions,
               const std::vector<int>& answerPictures, std::string* error);
    void tear();

    // Types `text` into answer field `fieldId` and judges it as leaving the field does.
    void answer(int fieldId, const char* text);
    std::string text(int id) const;          // of a question pane control
    std::string headerText(int id) const;    // of a header pane control
    bool shown(int id) const;                // WS_VISIBLE of a question pane control
    HBITMAP picture(int id) const;           // STM_GETIMAGE of a picture box

    Quiz* quiz = nullptr;
    HWND mainWindow = nullptr;
    HWND headerPane = nullptr;
    HWND questionPane = nullptr;

private:
    std::string previousDirectory_;
    std::string workDirectory_;
    std::string moduleFile_;
    HMODULE module_ = nullptr;
    HMODULE previousModule_ = nullptr;
};

// A 24-bit BMP file of w x h pixels in one colour, for OleLoadPicture.
std::vector<uint8_t> bmpFile(int width, int height, COLORREF colour);
// Each byte's 4-bit halves exchanged, as answer pictures are stored.
std::vector<uint8_t> swapNibbles(std::vector<uint8_t> bytes);
// A fresh directory under the temporary folder; its name starts with `tag`.
std::string makeTemporaryDirectory(const char* tag);
// Deletes the files of `directory` and then the directory (no subdirectories).
void removeDirectory(const std::string& directory);
