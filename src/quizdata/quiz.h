// The quiz document in memory: header texts, kind, counts, codes, reveal mode,
// drawing resources, layout bookkeeping of the question pane and the list of
// questions. One Quiz exists per process.
//
// Portable: the handle types are opaque pointers that are exactly the Win32
// HFONT, HBRUSH and HWND types in the Windows build. The fonts and brushes are
// created by quiz_gdi_win.cpp there; the native build leaves them null.
#pragma once

#include <cstdint>

struct HFONT__;
struct HBRUSH__;
struct HWND__;
using FontHandle = HFONT__*;
using BrushHandle = HBRUSH__*;
using WindowHandle = HWND__*;
using ColourRef = uint32_t;  // 0x00BBGGRR

constexpr int kTextSize = 260;      // a 260-byte field holds at most 259 characters
constexpr int kMaxQuestions = 96;   // the size of Quiz::codes
constexpr int kMaxRows = 32;        // rows of three in a picture quiz

enum class QuizKind : int32_t { Text = 0, Image = 1, Audio = 2, Video = 3 };

// The kinds whose questions carry a sound or a film.
constexpr bool playsMedia(int32_t kind) {
    return kind == static_cast<int32_t>(QuizKind::Audio) || kind == static_cast<int32_t>(QuizKind::Video);
}

enum class RevealMode : int32_t {
    Nothing = 0,
    AnswerPicture = 1,
    Explanation = 2,
    ExplanationAndPicture = 3,
    AllAtEnd = 4,
};

// What a reveal mode shows. A mode is any byte of a package: one outside the
// enum reveals nothing.
constexpr bool revealsExplanations(int32_t mode) {
    return mode == static_cast<int32_t>(RevealMode::Explanation) ||
           mode == static_cast<int32_t>(RevealMode::ExplanationAndPicture) ||
           mode == static_cast<int32_t>(RevealMode::AllAtEnd);
}
constexpr bool revealsAnswerPicture(int32_t mode) {
    return mode == static_cast<int32_t>(RevealMode::AnswerPicture) ||
           mode == static_cast<int32_t>(RevealMode::ExplanationAndPicture);
}
constexpr bool revealsExplanations(RevealMode mode) { return revealsExplanations(static_cast<int32_t>(mode)); }
constexpr bool revealsAnswerPicture(RevealMode mode) { return revealsAnswerPicture(static_cast<int32_t>(mode)); }
// The question pane makes room for explanation labels under every mode above
// "answer picture", unknown ones included (they then stay empty).
constexpr bool makesRoomForExplanations(int32_t mode) { return mode > static_cast<int32_t>(RevealMode::AnswerPicture); }

struct Question {
    char answer1[kTextSize];
    char answer2[kTextSize];
    char prompt[kTextSize];
    char explanation[kTextSize];
    int32_t solved;
    Question* next;
};

class Quiz {
public:
    Quiz();
    ~Quiz();
    Quiz(const Quiz&) = delete;
    Quiz& operator=(const Quiz&) = delete;

    int32_t contentWidth;
    int32_t contentHeight;
    int32_t kind;                 // a QuizKind value; any byte of the package may land here
    int32_t questionCount;
    int32_t answersPerQuestion;
    int32_t revealMode;           // a RevealMode value
    int32_t allRevealed;
    char title[kTextSize];
    char author[kTextSize];
    char explanation[kTextSize];
    char answerLabel1[kTextSize];
    char answerLabel2[kTextSize];
    char codes[kMaxQuestions][kTextSize];
    FontHandle questionFont;
    FontHandle scoreFont;
    FontHandle titleFont;
    WindowHandle questionPane;
    int32_t rowHeights[kMaxRows];
    int32_t pictureState[kMaxQuestions + 1];  // indexed by question number 1..96
    uint8_t backgroundRed;
    uint8_t backgroundBlue;
    uint8_t backgroundGreen;
    ColourRef backgroundColor;
    BrushHandle backgroundBrush;
    BrushHandle wrongBrush;
    BrushHandle anagramBrush;
    BrushHandle nearBrush;
    BrushHandle questionBrush;
    WindowHandle headerPane;
    char mediaDir[512];
    char creditLink[25];
    char creditCaption[43];
    Question* questions;
    Question* lastQuestion;
};

// Appends a question at the end of the list; each text is cut to 259 characters.
void addQuestion(Quiz* quiz, const char* answer1, const char* answer2, const char* prompt);

// The n-th question counting from 1, the last one when the list is shorter,
// null when it is empty. n below 1 gives the last one.
Question* questionAt(const Quiz* quiz, int n);

// Sets the three components, backgroundColor and a new backgroundBrush (the
// replaced brush is deleted).
void setBackgroundColour(Quiz* quiz, uint8_t red, uint8_t green, uint8_t blue);

// Copies text into a field of `size` bytes, cutting it to size - 1 characters.
void copyText(char* field, int size, const char* text);

// GDI side of the Quiz (quiz_gdi_win.cpp in the Windows build, quiz_gdi_native.cpp
// natively, where every handle stays null).
void createQuizGdiObjects(Quiz* quiz);
void releaseQuizGdiObjects(Quiz* quiz);
BrushHandle createSolidBrushHandle(ColourRef colour);
void deleteGdiHandle(void* handle);
