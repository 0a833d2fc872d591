// The one-pass check: errors of the text and of the files together, warnings and
// notes after them, and codes measured against the header's code field.
#include "quiz_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "file_io.h"
#include "said_in_french.h"

namespace fs = std::filesystem;

namespace {

std::string listed(const QuizCheck& c) {
    std::string out;
    for (const QuizProblem& p : c.problems) out += "  " + formatQuizProblem(p) + "\n";
    return out;
}

TEST(QuizCheck, TextAndFileErrorsComeTogetherThenWarnings) {
    const fs::path dir = fs::temp_directory_path() / ("vexal_check_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::create_directories(dir);
    std::string why;
    ASSERT_TRUE(writeWholeFile((dir / "words.png").string(), "no picture", 10, &why)) << why;
    QuizCheck c;
    checkQuiz((dir / "q.quiz").string(),
              "titre: t\ntype: image\nlibell\xC3\xA9 1: Pays\n\nimage: words.png\nr\xC3\xA9ponse: a|b\n\n"
              "image: gone.png\nr\xC3\xA9ponse: c\n",
              QuizCheckOptions(), &c);
    fs::remove_all(dir);
    EXPECT_FALSE(c.ok);
    EXPECT_TRUE(c.resources.empty());
    ASSERT_EQ(c.problems.size(), 4u) << listed(c);
    EXPECT_EQ(c.problems[0].severity, Severity::Error);
    EXPECT_EQ(c.problems[0].line, 6);  // the text's errors first
    EXPECT_EQ(c.problems[1].line, 5);
    EXPECT_NE(c.problems[1].text.find("is a text file"), std::string::npos) << listed(c);
    EXPECT_EQ(c.problems[2].line, 8);
    EXPECT_NE(c.problems[2].text.find("cannot open"), std::string::npos) << listed(c);
    EXPECT_EQ(c.problems[3].severity, Severity::Warning);
    EXPECT_EQ(formatQuizProblem(c.problems[3]).compare(0, 9, "warning: "), 0);
    EXPECT_NE(c.problems[3].text.find("answer labels"), std::string::npos) << listed(c);
    expectSaidInFrench(c.problems);
    EXPECT_EQ(c.problems[2].french.compare(0, 22, "impossible d'ouvrir «"), 0) << c.problems[2].french;
}

// Codes wider than the field warn with both widths and what shows; narrower
// ones and unmeasured checks say nothing.
TEST(QuizCheck, CodesWiderThanTheHeadersFieldAreWarnedOf) {
    QuizCheckOptions options;
    options.codeFieldWidth = 47;
    options.codeTextWidth = [](const std::string& s) { return static_cast<int>(s.size()) * 6; };
    const std::string text = "titre: t\n\nquestion: q\nr\xC3\xA9ponse: a\ncode: 1234567\n\nquestion: q\nr\xC3\xA9ponse: b\n"
                             "code: caf\xC3\xA9 cr\xC3\xA8me\n";
    QuizCheck c;
    checkQuiz("q.quiz", text, options, &c);
    EXPECT_TRUE(c.ok) << listed(c);
    ASSERT_EQ(c.problems.size(), 1u) << listed(c);
    EXPECT_EQ(c.problems[0].line, 9);
    EXPECT_EQ(c.problems[0].text,
              "the header's code field shows 47 pixels of text and this code is 60 pixels wide at its font, so the "
              "player shows only \"caf\xC3\xA9 cr\" (7 of its 10 characters)");
    EXPECT_EQ(c.problems[0].french,
              "le champ du code, en haut du lecteur, montre 47 pixels de texte et ce code en fait 60 dans sa police : "
              "le lecteur n'en montre que « café cr » (7 de ses 10 caractères)");
    checkQuiz("q.quiz", text, QuizCheckOptions(), &c);
    EXPECT_TRUE(c.problems.empty()) << listed(c);
}

TEST(QuizCheck, QuestionsBeyondTheLastAQuizHoldsAreRefusedOnceAndNotCheckedFurther) {
    std::string text = "titre: t\n";
    const int count = 3 * kMaxQuestions;
    for (int i = 1; i <= count; ++i) text += "\nquestion: q" + std::to_string(i) + "\nr\xC3\xA9ponse: a\ncode: TOO-WIDE\n";
    QuizCheckOptions options;
    options.codeFieldWidth = 10;
    int measured = 0;
    options.codeTextWidth = [&](const std::string& s) {
        ++measured;
        return static_cast<int>(s.size()) * 6;
    };
    QuizCheck c;
    checkQuiz("q.quiz", text, options, &c);
    EXPECT_FALSE(c.ok);
    int tooMany = 0, wide = 0;
    for (const QuizProblem& p : c.problems) {
        tooMany += p.text.find("a quiz has at most 96 questions") != std::string::npos;
        wide += p.text.find("code field shows") != std::string::npos;
    }
    EXPECT_EQ(tooMany, 1) << listed(c);
    EXPECT_EQ(wide, kMaxQuestions) << "a code warning for each question that can be built, and no more";
    // Each of those codes is measured whole, then by its starts up to the part that shows.
    EXPECT_LE(measured, kMaxQuestions * 4);
}

}  // namespace
