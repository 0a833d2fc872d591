// checkAnswer on a question pane: verdict labels, the solved test, reveals by mode, the final reveal, and when nothing happens.
#include <gtest/gtest.h>
#include <windows.h>

#include "evaluation/answer_checker.h"
#include "questions/verdict_application_win.h"
#include "support/answer_pane_fixture.h"

namespace {

class Verdicts : public ::testing::Test {
protected:
    void build(int answersPerQuestion, int revealMode, const std::vector<PaneQuestion>& questions,
               const std::vector<int>& answerPictures = {}) {
        std::string error;
        ASSERT_TRUE(pane_.build(QuizKind::Image, answersPerQuestion, revealMode, questions, answerPictures, &error))
            << error;
    }
    void TearDown() override { pane_.tear(); }
    bool solved(int q) { return questionAt(pane_.quiz, q)->solved == 1; }
    AnswerPane pane_;
};

const std::vector<PaneQuestion> kTwoAnswers = {
    {"PARIS", "SEINE", "capitale"}, {"ROME", "TIBRE", "ville"}, {"LYON", "RHONE", "fleuve"}};
const std::vector<PaneQuestion> kOneAnswer = {{"PARIS", "", "capitale"}, {"ROME", "", "ville"}, {"LYON", "", "fleuve"}};

TEST_F(Verdicts, SolvedOnlyWhenEveryFieldOfTheQuestionMatches) {
    build(2, 2, kTwoAnswers);
    EXPECT_EQ(pane_.text(5001), "?");
    pane_.answer(4001, " paris ");
    EXPECT_EQ(pane_.text(5001), "BRAVO");
    EXPECT_FALSE(solved(1)) << "second field still empty";
    EXPECT_FALSE(pane_.shown(8001));

    // The second field's text matches before its label says so.
    SetDlgItemTextA(pane_.questionPane, 4004, "tibre");
    pane_.answer(4003, "rome");
    EXPECT_EQ(pane_.text(5004), "?");
    EXPECT_TRUE(solved(2)) << "the test reads the fields' texts, not their labels";
    EXPECT_TRUE(pane_.shown(8002));
    EXPECT_EQ(pane_.headerText(32), " 0 / 3") << "the score reads the labels";

    pane_.answer(4002, "Seine");
    EXPECT_EQ(pane_.text(5002), "BRAVO");
    EXPECT_TRUE(solved(1));
    EXPECT_TRUE(pane_.shown(8001));
    EXPECT_EQ(pane_.headerText(32), " 1 / 3");
    EXPECT_EQ(pane_.headerText(30), "code 1");
}

TEST_F(Verdicts, AnUnchangedVerdictChangesNothing) {
    build(1, 2, kOneAnswer);
    pane_.answer(4001, "PARIS");
    ASSERT_TRUE(pane_.shown(8001));
    // Marks that a refresh or a reveal would overwrite.
    SetDlgItemTextA(pane_.headerPane, 32, "mark");
    ShowWindow(GetDlgItem(pane_.questionPane, 8001), SW_HIDE);
    pane_.answer(4001, "paris");  // still "BRAVO"
    EXPECT_EQ(pane_.headerText(32), "mark");
    EXPECT_FALSE(pane_.shown(8001));

    pane_.answer(4002, "");  // still "?"
    EXPECT_EQ(pane_.headerText(32), "mark");
    pane_.answer(4002, "ROMA");
    EXPECT_EQ(pane_.text(5002), judgeAnswer("ROME", "ROMA"));
    EXPECT_EQ(pane_.headerText(32), " 1 / 3");
}

TEST_F(Verdicts, AWrongVerdictAfterARightOneHidesTheExplanationOnly) {
    build(1, 3, kOneAnswer, {1});
    HBITMAP before = pane_.picture(9901);
    ASSERT_NE(before, nullptr) << "no question picture";
    pane_.answer(4001, "PARIS");
    HBITMAP revealed = pane_.picture(9901);
    ASSERT_NE(revealed, before) << "the answer picture replaced the question picture";
    EXPECT_EQ(GetObjectType(before), 0u) << "the replaced bitmap was deleted";
    EXPECT_TRUE(pane_.shown(8001));

    pane_.answer(4001, "PARI");
    EXPECT_EQ(pane_.text(5001), judgeAnswer("PARIS", "PARI"));
    EXPECT_FALSE(pane_.shown(8001));
    EXPECT_TRUE(solved(1)) << "solved is never reset";
    EXPECT_EQ(pane_.picture(9901), revealed) << "the answer picture stays";
    EXPECT_EQ(pane_.headerText(32), " 0 / 3");
    EXPECT_EQ(pane_.headerText(30), "      ");
}

TEST_F(Verdicts, AMissingAnswerPictureLeavesTheQuestionPicture) {
    build(1, 1, kOneAnswer, {2});  // only question 2 has one
    HBITMAP before = pane_.picture(9901);
    ASSERT_NE(before, nullptr) << "no question picture";
    pane_.answer(4001, "paris");
    EXPECT_EQ(pane_.text(5001), "BRAVO");
    EXPECT_TRUE(solved(1));
    EXPECT_EQ(pane_.picture(9901), before);
    EXPECT_EQ(GetObjectType(before), static_cast<DWORD>(OBJ_BITMAP));
    EXPECT_FALSE(pane_.shown(8001)) << "mode 1 shows no explanation";

    HBITMAP second = pane_.picture(9902);
    pane_.answer(4002, "rome");
    EXPECT_NE(pane_.picture(9902), second);
}

TEST_F(Verdicts, FinalRevealShowsEveryExplanationOnceAllAreRight) {
    for (int perQuestion : {1, 2}) {
        SCOPED_TRACE(perQuestion == 1 ? "one answer" : "two answers");
        build(perQuestion, 4, perQuestion == 1 ? kOneAnswer : kTwoAnswers);
        const std::vector<PaneQuestion>& qs = perQuestion == 1 ? kOneAnswer : kTwoAnswers;
        int fields = 3 * perQuestion;
        auto expected = [&](int a) { int i = (a - 1) / perQuestion; return (a - 1) % perQuestion ? qs[i].answer2 : qs[i].answer1; };
        for (int a = 1; a < fields; ++a) pane_.answer(4000 + a, expected(a));
        for (int q = 1; q <= 3; ++q) EXPECT_FALSE(pane_.shown(8000 + q)) << "question " << q << " before the last";
        EXPECT_EQ(pane_.quiz->allRevealed, 0);

        pane_.answer(4000 + fields, expected(fields));
        for (int q = 1; q <= 3; ++q) EXPECT_TRUE(pane_.shown(8000 + q)) << "question " << q;
        EXPECT_EQ(pane_.quiz->allRevealed, 1);
        EXPECT_EQ(pane_.headerText(32), " 3 / 3");
        EXPECT_EQ(pane_.headerText(30), "code 3");

        // Undone by a wrong answer: its own explanation goes, the reveal can come again.
        pane_.answer(4001, "x");
        EXPECT_FALSE(pane_.shown(8001));
        EXPECT_TRUE(pane_.shown(8002));
        EXPECT_EQ(pane_.quiz->allRevealed, 0);
        ShowWindow(GetDlgItem(pane_.questionPane, 8002), SW_HIDE);
        pane_.answer(4001, expected(1));
        for (int q = 1; q <= 3; ++q) EXPECT_TRUE(pane_.shown(8000 + q)) << "question " << q << " again";
        pane_.tear();
    }
}

}  // namespace
