// refreshScore: the score and code in the header pane, counted from the question pane's verdict labels.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "questions/answer_entry_win.h"
#include "questions/score_display_win.h"
#include "support/answer_pane_fixture.h"

namespace {

// Builds a pane whose questions have the answer "A", and "B" as well when there are two, then
// changes verdict labels and reads the header back. Control 32 holds the score and control 30 the
// code for the number found. The first two tests write the labels 5001 and up directly and call
// refreshScore themselves. The last one enters answers in the fields 4001 and up, so the labels
// and the score follow from the pane's own handling.
std::vector<PaneQuestion> questions(int n, bool twoAnswers) {
    std::vector<PaneQuestion> out;
    for (int i = 0; i < n; ++i) out.push_back({"A", twoAnswers ? "B" : "", ""});
    return out;
}

TEST(ScoreDisplay, CountsQuestionsWhoseLabelsAllReadBravo) {
    struct Case {
        const char* name;
        int perQuestion;
        // With two answers, question q owns labels 2q - 1 and 2q, and both must read BRAVO. In the
        // last case below, BRAVO and Presque fail question 1 while the next two pairs pass, which
        // gives 2. No question found gives a code of six spaces.
        std::vector<const char*> labels;  // verdict labels 5001.. (the rest stay "?")
        const char* score;
        const char* code;
    } cases[] = {
        {"none found", 1, {}, " 0 / 10", "      "},
        {"three of ten", 1, {"BRAVO", "FAUX", "BRAVO", "?", "BRAVO"}, " 3 / 10", "code 3"},
        {"all found", 1, {"BRAVO", "BRAVO", "BRAVO", "BRAVO", "BRAVO", "BRAVO", "BRAVO", "BRAVO", "BRAVO", "BRAVO"},
         " 10 / 10", "code 10"},
        {"exact text only", 1, {"bravo", "BRAVO ", " BRAVO", "BRAVO"}, " 1 / 10", "code 1"},
        {"two answers, one right", 2, {"BRAVO", "Presque", "?", "BRAVO"}, " 0 / 10", "      "},
        {"two answers, both right", 2, {"BRAVO", "Presque", "BRAVO", "BRAVO", "BRAVO", "BRAVO"}, " 2 / 10", "code 2"},
    };
    for (const Case& c : cases) {
        AnswerPane pane;
        std::string error;
        ASSERT_TRUE(pane.build(QuizKind::Image, c.perQuestion, 0, questions(10, c.perQuestion == 2), {}, &error)) << error;
        for (size_t i = 0; i < c.labels.size(); ++i)
            SetDlgItemTextA(pane.questionPane, 5001 + static_cast<int>(i), c.labels[i]);
        refreshScore(pane.quiz, pane.questionPane);
        EXPECT_EQ(pane.headerText(32), c.score) << c.name;
        EXPECT_EQ(pane.headerText(30), c.code) << c.name;
        pane.tear();
    }
}

TEST(ScoreDisplay, AFoundAnswerMadeWrongLowersTheScoreAndCode) {
    AnswerPane pane;
    std::string error;
    ASSERT_TRUE(pane.build(QuizKind::Text, 1, 0, questions(4, false), {}, &error)) << error;
    EXPECT_EQ(pane.headerText(32), " 0 / 4") << "as the pane sets it at creation";
    // Empty until the first refresh; the six spaces appear only once refreshScore has counted none
    // found, as at the end of this test.
    EXPECT_EQ(pane.headerText(30), "");
    for (int id : {5001, 5002}) SetDlgItemTextA(pane.questionPane, id, "BRAVO");
    refreshScore(pane.quiz, pane.questionPane);
    EXPECT_EQ(pane.headerText(32), " 2 / 4");
    EXPECT_EQ(pane.headerText(30), "code 2");
    SetDlgItemTextA(pane.questionPane, 5001, "FAUX");
    refreshScore(pane.quiz, pane.questionPane);
    EXPECT_EQ(pane.headerText(32), " 1 / 4");
    EXPECT_EQ(pane.headerText(30), "code 1");
    SetDlgItemTextA(pane.questionPane, 5002, "Anagramme");
    refreshScore(pane.quiz, pane.questionPane);
    EXPECT_EQ(pane.headerText(30), "      ");
    pane.tear();
}

// The count carried from change to change stays the count of the labels, through
// rises, falls, unchanged verdicts and an F1 that changes many at once.
TEST(ScoreDisplay, FollowsEveryVerdictChange) {
    AnswerPane pane;
    std::string error;
    ASSERT_TRUE(pane.build(QuizKind::Image, 2, 0, questions(4, true), {}, &error)) << error;
    // Recounts from the labels alone, so an error in a carried count shows at the step that caused
    // it. Question 3, for example, counts when 5005 and 5006 both read BRAVO.
    auto expectCounted = [&](const char* step) {
        int found = 0;
        for (int q = 1; q <= 4; ++q) {
            found += pane.text(5000 + 2 * q - 1) == "BRAVO" && pane.text(5000 + 2 * q) == "BRAVO";
        }
        EXPECT_EQ(pane.headerText(32), " " + std::to_string(found) + " / 4") << step;
        EXPECT_EQ(pane.headerText(30), found ? "code " + std::to_string(found) : "      ") << step;
    };
    // The order matters, as each entry builds on the fields before it: "x" in 4001 breaks a
    // finished question 1 and the next "a" mends it, while an empty 4003 does the same to question
    // 2. The list ends with questions 1 to 3 answered and 4 untouched for the F1 steps.
    const struct Step {
        int field;
        const char* text;
    } steps[] = {
        {4001, "a"}, {4002, "b"}, {4002, "b "}, {4004, "b"}, {4003, "a"}, {4001, "x"},
        {4001, "a"}, {4005, "a"}, {4006, "zz"}, {4006, "b"}, {4003, ""},  {4003, "a"},
    };
    for (const Step& s : steps) {
        pane.answer(s.field, s.text);
        expectCounted((std::to_string(s.field) + " \"" + s.text + "\"").c_str());
    }
    // F1 with "b" tries it on every field not yet right: only 4007 is, and fails.
    SetDlgItemTextA(pane.questionPane, 4008, "b");
    propagateAnswer(GetDlgItem(pane.questionPane, 4008));
    EXPECT_EQ(pane.text(5007), "FAUX");
    expectCounted("F1 with b");
    SetDlgItemTextA(pane.questionPane, 4007, "a");
    propagateAnswer(GetDlgItem(pane.questionPane, 4007));
    expectCounted("F1 with a");
    SetFocus(GetDlgItem(pane.questionPane, 4001));  // 4007 kept the focus; it is judged on leaving
    expectCounted("4007 left");
    // Checks the number itself: expectCounted would also agree with a header and labels that had
    // both stopped at 3.
    EXPECT_EQ(pane.headerText(32), " 4 / 4");
    pane.tear();
}

}  // namespace
