// Without a graphics interface the Quiz holds no fonts or brushes.
#include "quizdata/quiz.h"

void createQuizGdiObjects(Quiz*) {}
void releaseQuizGdiObjects(Quiz* quiz) {
    quiz->questionFont = quiz->scoreFont = quiz->titleFont = nullptr;
    quiz->backgroundBrush = quiz->wrongBrush = quiz->anagramBrush = nullptr;
    quiz->nearBrush = quiz->questionBrush = nullptr;
}
BrushHandle createSolidBrushHandle(ColourRef) { return nullptr; }
void deleteGdiHandle(void*) {}
