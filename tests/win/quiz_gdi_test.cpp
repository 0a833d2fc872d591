// The Quiz's fonts and brushes are real GDI objects in the Windows build.
#include <gtest/gtest.h>
#include <windows.h>

#include "quizdata/quiz.h"

// Asks GDI itself about the handles a Quiz holds, so a null or deleted one fails here, then reads
// the brushes and fonts back through GetObjectA to check the colours and font settings they were
// really made with.
TEST(QuizGdi, ConstructorCreatesFontsAndBrushes) {
    Quiz quiz;
    EXPECT_EQ(GetObjectType(quiz.scoreFont), static_cast<DWORD>(OBJ_FONT));
    EXPECT_EQ(GetObjectType(quiz.titleFont), static_cast<DWORD>(OBJ_FONT));
    EXPECT_EQ(quiz.questionFont, nullptr);
    struct { HBRUSH brush; COLORREF colour; } brushes[] = {
        {quiz.backgroundBrush, 0x00965F5A}, {quiz.wrongBrush, 0x000000FF},
        {quiz.anagramBrush, 0x000064FF},    {quiz.nearBrush, 0x0026CBFF},
        {quiz.questionBrush, 0x00C0FFFF}};
    for (auto& b : brushes) {
        LOGBRUSH lb{};
        ASSERT_EQ(GetObjectA(b.brush, sizeof lb, &lb), static_cast<int>(sizeof lb));
        EXPECT_EQ(lb.lbColor, b.colour);
    }
    LOGFONTA lf{};
    GetObjectA(quiz.scoreFont, sizeof lf, &lf);
    EXPECT_EQ(lf.lfHeight, 25);
    EXPECT_STREQ(lf.lfFaceName, "Arial");
    GetObjectA(quiz.titleFont, sizeof lf, &lf);
    EXPECT_EQ(lf.lfHeight, -15);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfItalic, 1);
}

TEST(QuizGdi, NewBackgroundColourReplacesTheBrush) {
    Quiz quiz;
    setBackgroundColour(&quiz, 51, 102, 255);
    LOGBRUSH lb{};
    GetObjectA(quiz.backgroundBrush, sizeof lb, &lb);
    // A COLORREF is 0x00BBGGRR, so red 51 (0x33) sits in the lowest byte, green 102 (0x66) above
    // it and blue 255 (0xFF) highest.
    EXPECT_EQ(lb.lbColor, 0x00FF6633u);
}
