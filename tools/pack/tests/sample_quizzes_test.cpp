// The sample quizzes in examples/ and the examples of docs/quiz-source.md read without error or warning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_io.h"
#include "quiz_source.h"

namespace {

struct Example {
    const char* path;  // from the repository's root
    QuizKind kind;
    RevealMode mode;
    int questions;
    int answers;
};

const Example kExamples[] = {
    {"examples/capitales/capitales.quiz", QuizKind::Text, RevealMode::Nothing, 12, 1},
    {"examples/drapeaux/drapeaux.quiz", QuizKind::Image, RevealMode::ExplanationAndPicture, 6, 1},
    {"examples/mots/mots.quiz", QuizKind::Audio, RevealMode::AllAtEnd, 6, 1},
    {"examples/formes/formes.quiz", QuizKind::Video, RevealMode::Nothing, 6, 2},
};

std::string messages(const std::vector<SourceMessage>& list) {
    std::string out;
    for (const SourceMessage& m : list) out += "  " + formatSourceMessage(m) + "\n";
    return out;
}

TEST(SampleQuizzes, EachReadsCleanly) {
    for (const Example& e : kExamples) {
        std::string path = std::string(VEXAL_SOURCE_DIR) + "/" + e.path;
        std::vector<uint8_t> bytes;
        std::string why;
        ASSERT_TRUE(readWholeFile(path, 1 << 20, &bytes, &why)) << why;
        QuizSource source;
        std::vector<SourceMessage> errors, warnings;
        EXPECT_TRUE(parseQuizSource(path, std::string(bytes.begin(), bytes.end()), &source, &errors, &warnings))
            << messages(errors);
        EXPECT_TRUE(warnings.empty()) << messages(warnings);
        EXPECT_EQ(source.kind, e.kind) << e.path;
        EXPECT_EQ(source.revealMode, e.mode) << e.path;
        EXPECT_EQ(static_cast<int>(source.questions.size()), e.questions) << e.path;
        EXPECT_EQ(source.answersPerQuestion, e.answers) << e.path;
    }
}

// Every fenced block of the format's documentation is a source that reads cleanly.
TEST(SampleQuizzes, DocumentationExamplesRead) {
    std::string path = std::string(VEXAL_SOURCE_DIR) + "/docs/quiz-source.md";
    std::vector<uint8_t> bytes;
    std::string why;
    ASSERT_TRUE(readWholeFile(path, 1 << 20, &bytes, &why)) << why;
    std::string doc(bytes.begin(), bytes.end());
    int blocks = 0;
    for (size_t at = doc.find("\n```\n"); at != std::string::npos; at = doc.find("\n```\n", at)) {
        size_t end = doc.find("\n```\n", at + 5);
        ASSERT_NE(end, std::string::npos);
        std::string block = doc.substr(at + 5, end - at - 4);
        at = end + 5;
        QuizSource source;
        std::vector<SourceMessage> errors, warnings;
        EXPECT_TRUE(parseQuizSource("block", block, &source, &errors, &warnings)) << block << messages(errors);
        EXPECT_TRUE(warnings.empty()) << messages(warnings);
        if (blocks == 0) {
            EXPECT_EQ(source.answersPerQuestion, 2);
            ASSERT_EQ(source.questions.size(), 3u);
            EXPECT_EQ(source.questions[2].answers[1].value, "Bogot\xE1");
        }
        ++blocks;
    }
    EXPECT_EQ(blocks, 2);
}

// The README's source, indented in its list: the lines from "titre:" to the
// first line that is neither blank nor indented as deep.
std::string readmeExample(const std::string& readme) {
    const std::string indent = "       ";
    size_t at = readme.find("\n" + indent + "titre:");
    std::string out;
    while (at != std::string::npos && at + 1 < readme.size()) {
        size_t end = readme.find('\n', at + 1);
        std::string line = readme.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
        if (line.compare(0, indent.size(), indent) == 0) out += line.substr(indent.size()) + "\n";
        else if (line.empty()) out += "\n";
        else break;
        at = end;
    }
    return out;
}

TEST(SampleQuizzes, ReadmeExampleReads) {
    std::vector<uint8_t> bytes;
    std::string why;
    ASSERT_TRUE(readWholeFile(std::string(VEXAL_SOURCE_DIR) + "/README.md", 1 << 20, &bytes, &why)) << why;
    const std::string block = readmeExample(std::string(bytes.begin(), bytes.end()));
    QuizSource source;
    std::vector<SourceMessage> errors, warnings;
    EXPECT_TRUE(parseQuizSource("README", block, &source, &errors, &warnings)) << block << messages(errors);
    EXPECT_TRUE(warnings.empty()) << messages(warnings);
    EXPECT_EQ(source.questions.size(), 1u) << block;
}

}  // namespace
