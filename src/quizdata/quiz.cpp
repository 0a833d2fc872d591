// Quiz defaults, the question list and the background colour.
#include "quizdata/quiz.h"

#include <cstring>

void copyText(char* field, int size, const char* text) {
    if (size <= 0) return;
    size_t n = text ? std::strlen(text) : 0;
    if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
    if (n) std::memcpy(field, text, n);
    field[n] = '\0';
}

Quiz::Quiz() {
    // Plain fields first: everything the constructor does not name starts at zero.
    contentWidth = 0;
    contentHeight = 0;
    questionCount = 0;
    answersPerQuestion = 0;
    explanation[0] = answerLabel1[0] = answerLabel2[0] = '\0';
    std::memset(codes, 0, sizeof codes);
    questionFont = nullptr;
    scoreFont = titleFont = nullptr;
    questionPane = headerPane = nullptr;
    std::memset(rowHeights, 0, sizeof rowHeights);
    backgroundBrush = wrongBrush = anagramBrush = nearBrush = questionBrush = nullptr;
    creditLink[0] = creditCaption[0] = '\0';

    questions = nullptr;
    lastQuestion = nullptr;
    kind = static_cast<int32_t>(QuizKind::Text);
    copyText(title, sizeof title, "nom du vexal");
    copyText(author, sizeof author, " createur");
    backgroundRed = 90;
    backgroundGreen = 95;
    backgroundBlue = 150;
    backgroundColor = 0x00965F5Au;
    questionCount = 2;
    revealMode = static_cast<int32_t>(RevealMode::Nothing);
    answersPerQuestion = 1;
    allRevealed = 0;
    std::memset(pictureState, 0, sizeof pictureState);
    mediaDir[0] = '\0';
    createQuizGdiObjects(this);
}

Quiz::~Quiz() {
    releaseQuizGdiObjects(this);
    Question* q = questions;
    while (q) {
        Question* next = q->next;
        delete q;
        q = next;
    }
    questions = nullptr;
    lastQuestion = nullptr;
}

void addQuestion(Quiz* quiz, const char* answer1, const char* answer2, const char* prompt) {
    Question* q = new Question;
    std::memset(q, 0, sizeof *q);
    copyText(q->answer1, sizeof q->answer1, answer1);
    copyText(q->answer2, sizeof q->answer2, answer2);
    copyText(q->prompt, sizeof q->prompt, prompt);
    if (quiz->lastQuestion) quiz->lastQuestion->next = q;
    if (!quiz->questions) quiz->questions = q;
    quiz->lastQuestion = q;
}

Question* questionAt(const Quiz* quiz, int n) {
    Question* q = quiz->questions;
    if (!q) return nullptr;
    for (int steps = 0; q->next && (n < 1 || steps < n - 1); ++steps) q = q->next;
    return q;
}

void setBackgroundColour(Quiz* quiz, uint8_t red, uint8_t green, uint8_t blue) {
    quiz->backgroundRed = red;
    quiz->backgroundGreen = green;
    quiz->backgroundBlue = blue;
    quiz->backgroundColor = red + 256u * green + 65536u * blue;
    BrushHandle brush = createSolidBrushHandle(quiz->backgroundColor);
    deleteGdiHandle(quiz->backgroundBrush);
    quiz->backgroundBrush = brush;
}
