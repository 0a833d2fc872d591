// The Quiz's fonts and brushes as real GDI objects.
#include "quizdata/quiz.h"

#include <windows.h>

static HFONT createFont(LONG height, LONG weight, BYTE italic, const char* face) {
    LOGFONTA lf;
    ZeroMemory(&lf, sizeof lf);
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = 0;
    if (face) lstrcpynA(lf.lfFaceName, face, LF_FACESIZE);
    return CreateFontIndirectA(&lf);
}

void createQuizGdiObjects(Quiz* quiz) {
    quiz->scoreFont = createFont(25, FW_NORMAL, 0, "Arial");
    quiz->titleFont = createFont(-15, FW_BOLD, 1, nullptr);
    quiz->backgroundBrush = CreateSolidBrush(quiz->backgroundColor);
    quiz->wrongBrush = CreateSolidBrush(0x000000FF);
    quiz->anagramBrush = CreateSolidBrush(0x000064FF);
    quiz->nearBrush = CreateSolidBrush(0x0026CBFF);
    quiz->questionBrush = CreateSolidBrush(0x00C0FFFF);
}

void releaseQuizGdiObjects(Quiz* quiz) {
    void* handles[] = {quiz->backgroundBrush, quiz->wrongBrush, quiz->anagramBrush,
                       quiz->nearBrush,       quiz->questionBrush, quiz->titleFont,
                       quiz->questionFont,    quiz->scoreFont};
    for (void* h : handles) deleteGdiHandle(h);
    quiz->questionFont = quiz->scoreFont = quiz->titleFont = nullptr;
    quiz->backgroundBrush = quiz->wrongBrush = quiz->anagramBrush = nullptr;
    quiz->nearBrush = quiz->questionBrush = nullptr;
}

BrushHandle createSolidBrushHandle(ColourRef colour) { return CreateSolidBrush(colour); }

void deleteGdiHandle(void* handle) {
    if (handle) DeleteObject(static_cast<HGDIOBJ>(handle));
}
