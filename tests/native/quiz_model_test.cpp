// Quiz defaults, the question list and questionAt.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "quizdata/quiz.h"

// Each test starts from a fresh Quiz and checks one rule: the constructor's defaults, the linked
// list that addQuestion builds, the cut of long texts, and the byte order of the background
// colour. questionAt is tested on both an empty list, where it gives null, and a filled one.
TEST(QuizModel, ConstructorDefaults) {
    Quiz quiz;
    EXPECT_EQ(quiz.questions, nullptr);
    EXPECT_EQ(questionAt(&quiz, 1), nullptr);
    EXPECT_EQ(quiz.questionCount, 2);
    EXPECT_EQ(quiz.answersPerQuestion, 1);
    EXPECT_STREQ(quiz.title, "nom du vexal");
    EXPECT_STREQ(quiz.author, " createur");
    // The packed value and the three components must agree: 0x96 is blue 150, 0x5F green 95, 0x5A
    // red 90, so red is the low byte.
    EXPECT_EQ(quiz.backgroundColor, 0x00965F5Au);
    EXPECT_EQ(quiz.backgroundRed, 90);
    EXPECT_EQ(quiz.backgroundGreen, 95);
    EXPECT_EQ(quiz.backgroundBlue, 150);
    EXPECT_EQ(quiz.mediaDir[0], '\0');
    // The bound is inclusive, so pictureState needs kMaxQuestions + 1 entries.
    for (int q = 0; q <= kMaxQuestions; ++q) EXPECT_EQ(quiz.pictureState[q], 0);
}

TEST(QuizModel, AppendKeepsOrderAndQuestionAtClampsToTheLast) {
    Quiz quiz;
    addQuestion(&quiz, "A1", "", "first");
    addQuestion(&quiz, "A2", "B2", "second");
    addQuestion(&quiz, "A3", "", "third");
    ASSERT_NE(quiz.questions, nullptr);
    EXPECT_STREQ(quiz.questions->prompt, "first");
    EXPECT_STREQ(quiz.questions->next->prompt, "second");
    EXPECT_EQ(quiz.lastQuestion, quiz.questions->next->next);
    EXPECT_STREQ(quiz.lastQuestion->prompt, "third");
    struct Case { int n; const char* want; } cases[] = {
        {1, "first"}, {2, "second"}, {3, "third"}, {4, "third"}, {96, "third"}, {0, "third"}, {-5, "third"}};
    // Numbers start at 1, and 0 or a negative number gives the last question, not the first.
    for (const Case& c : cases) EXPECT_STREQ(questionAt(&quiz, c.n)->prompt, c.want) << "n=" << c.n;
}

TEST(QuizModel, TextsAreCutTo259Characters) {
    Quiz quiz;
    std::string long_text(400, 'x');
    addQuestion(&quiz, long_text.c_str(), long_text.c_str(), long_text.c_str());
    EXPECT_EQ(std::strlen(quiz.questions->answer1), 259u);
    EXPECT_EQ(std::strlen(quiz.questions->prompt), 259u);
}

TEST(QuizModel, BackgroundColourOrder) {
    Quiz quiz;
    setBackgroundColour(&quiz, 0x11, 0x22, 0x33);
    EXPECT_EQ(quiz.backgroundColor, 0x00332211u);
}
