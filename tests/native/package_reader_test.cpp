// Package reader and writer: writer-built packages read back, field layouts, scrambling, the credit block, messages, damaged data.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "quizdata/credit_block.h"
#include "quizdata/lzw_decoder.h"
#include "quizdata/package_key.h"
#include "quizdata/package_reader.h"
#include "quizdata/package_writer.h"
#include "quizdata/quiz.h"

// Lets a test refuse the n-th expansion area (the only 120,000-byte nothrow
// allocation); everything else goes to the usual operator new[].
static int refuseExpansionArea = 0;
static int expansionAreasAsked = 0;
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (size == static_cast<std::size_t>(kLzwMaxOutput) && ++expansionAreasAsked == refuseExpansionArea) {
        return nullptr;
    }
    try {
        return ::operator new[](size);
    } catch (...) {
        return nullptr;
    }
}

namespace {

using Bytes = std::vector<uint8_t>;

const char kCreditLink[] = "https://vexal.test";
const char kCreditCaption[] = "Vexal - lecteur de quiz";

const std::string kCreditFailed = "Erreur dans le d\xE9" "cryptage";
const std::string kQuizMissing = "Reponses non trouv\xE9" "es";
const std::string kQuizFailed = "Erreur dans le d\xE9" "cryptage des reponses";
const std::string kCodesFailed = "Erreur dans le d\xE9" "cryptage des codes";

struct QuestionTexts {
    const char* answer1;
    const char* answer2;
    const char* prompt;
    const char* explanation;
};

void fillQuiz(Quiz* quiz, QuizKind kind, int answers, int mode, const std::vector<QuestionTexts>& questions) {
    quiz->kind = static_cast<int32_t>(kind);
    quiz->answersPerQuestion = answers;
    quiz->revealMode = mode;
    quiz->questionCount = static_cast<int>(questions.size());
    copyText(quiz->title, kTextSize, "Capitales d'Europe");
    copyText(quiz->author, kTextSize, "Am\xE9lie");
    copyText(quiz->explanation, kTextSize, "");
    copyText(quiz->answerLabel1, kTextSize, "Pays");
    copyText(quiz->answerLabel2, kTextSize, "Ville");
    for (const QuestionTexts& q : questions) {
        addQuestion(quiz, q.answer1, q.answer2, q.prompt);
        copyText(quiz->lastQuestion->explanation, kTextSize, q.explanation);
    }
    for (int j = 0; j < quiz->questionCount; ++j) {
        std::snprintf(quiz->codes[j], kTextSize, "code %d | \xE0 trouver", j + 1);
    }
    setBackgroundColour(quiz, 12, 200, 77);
}

Bytes writeQuiz(const Quiz& quiz) {
    Bytes out;
    std::string error;
    EXPECT_TRUE(writeQuizPackage(&quiz, packageKey, &out, &error)) << error;
    return out;
}

Bytes writeCodes(const Quiz& quiz) {
    Bytes out;
    std::string error;
    EXPECT_TRUE(writeCodesPackage(&quiz, packageKey, &out, &error)) << error;
    return out;
}

// Expanded data as the writer would store it.
Bytes storeExpanded(const std::string& expanded) {
    Bytes out;
    std::string error;
    EXPECT_TRUE(lzwCompress(reinterpret_cast<const uint8_t*>(expanded.data()), expanded.size(), &out, &error))
        << error;
    scramblePackage(out.data(), out.size(), packageKey);
    return out;
}

ByteSpan span(const Bytes& b) { return ByteSpan{b.data(), b.size()}; }
const ByteSpan kMissing{nullptr, 0};
const ByteSpan kCredit{creditBlock, kCreditBlockSize};

struct ReadBack {
    std::unique_ptr<Quiz> quiz{new Quiz};
    std::vector<std::string> messages;  // "title: text"
};

ReadBack readBack(ByteSpan quizPackage, ByteSpan codesPackage, ByteSpan credit = kCredit) {
    ReadBack r;
    PackageReport report;
    std::memset(&report, 0x5A, sizeof report);
    loadQuizPackage(r.quiz.get(), PackageInputs{credit, quizPackage, codesPackage}, packageKey, &report);
    EXPECT_GE(report.count, 0);
    EXPECT_LE(report.count, 4);
    for (int i = 0; i < report.count; ++i) {
        r.messages.push_back(std::string(report.messages[i].title) + ": " + report.messages[i].text);
    }
    return r;
}

std::string vexal(const std::string& text) { return "Vexal: " + text; }

// Every field the package carries, as one comparable text.
std::string describe(const Quiz& q) {
    std::string s = "kind " + std::to_string(q.kind) + " count " + std::to_string(q.questionCount) + " answers " +
                    std::to_string(q.answersPerQuestion) + " mode " + std::to_string(q.revealMode) + "\n";
    for (const char* t : {q.title, q.author, q.explanation, q.answerLabel1, q.answerLabel2}) s += std::string(t) + "\n";
    int n = 0;
    for (const Question* x = q.questions; x; x = x->next, ++n) {
        s += "Q" + std::to_string(n + 1) + " " + x->answer1 + " / " + x->answer2 + " / " + x->prompt + " / " +
             x->explanation + "\n";
    }
    for (int j = 0; j < kMaxQuestions; ++j) {
        if (q.codes[j][0]) s += "code" + std::to_string(j) + " " + q.codes[j] + "\n";
    }
    char colour[64];
    std::snprintf(colour, sizeof colour, "rgb %d %d %d = %06X", q.backgroundRed, q.backgroundGreen,
                  q.backgroundBlue, q.backgroundColor);
    return s + colour;
}

const std::vector<QuestionTexts> kThree = {
    {"Paris", "France", "Capitale de la France ?", "Sur la Seine."},
    {"Rome", "Italie", "", ""},
    {"Lisbonne", "Portugal", "Capitale du Portugal ?", "Au bord du Tage (\xE9t\xE9)."},
};

TEST(PackageReader, WriterBuiltQuizzesReadBack) {
    std::vector<QuestionTexts> oneAnswer, noExplanations, plain, many;
    for (const QuestionTexts& q : kThree) oneAnswer.push_back({q.answer1, "", q.prompt, q.explanation});
    for (const QuestionTexts& q : kThree) noExplanations.push_back({q.answer1, q.answer2, q.prompt, ""});
    for (const QuestionTexts& q : kThree) plain.push_back({q.answer1, "", q.prompt, ""});
    std::vector<std::string> longTexts;
    for (int i = 0; i < kMaxQuestions; ++i) {
        std::string t;
        while (t.size() < kTextSize - 1) t += "question " + std::to_string(i) + " ";
        longTexts.push_back(t.substr(0, kTextSize - 1));
    }
    for (const std::string& t : longTexts) many.push_back({t.c_str(), t.c_str(), t.c_str(), t.c_str()});
    struct Case {
        const char* name;
        QuizKind kind;
        int answers, mode;
        std::vector<QuestionTexts> questions;
    } cases[] = {
        {"text, one answer, nothing revealed", QuizKind::Text, 1, 0, plain},
        {"image, two answers, answer picture", QuizKind::Image, 2, 1, noExplanations},
        {"audio, one answer, explanation", QuizKind::Audio, 1, 2, oneAnswer},
        {"video, two answers, explanation and picture", QuizKind::Video, 2, 3, kThree},
        {"text, two answers, all at the end", QuizKind::Text, 2, 4, kThree},
        {"three answers per question are read as one", QuizKind::Image, 3, 2, oneAnswer},
        {"reveal mode 9 carries no explanations", QuizKind::Image, 1, 9, {{"a", "", "b", ""}}},
        {"no questions", QuizKind::Text, 1, 2, {}},
        {"96 questions of 259-byte texts", QuizKind::Image, 2, 2, many},
    };
    for (const Case& c : cases) {
        Quiz want;
        fillQuiz(&want, c.kind, c.answers, c.mode, c.questions);
        Bytes quizPackage = writeQuiz(want);
        Bytes codesPackage = writeCodes(want);
        ReadBack have = readBack(span(quizPackage), span(codesPackage));
        EXPECT_TRUE(have.messages.empty()) << c.name << ": " << have.messages[0];
        EXPECT_EQ(describe(*have.quiz), describe(want)) << c.name;
        EXPECT_STREQ(have.quiz->creditLink, kCreditLink) << c.name;
        EXPECT_STREQ(have.quiz->creditCaption, kCreditCaption) << c.name;
    }
}

TEST(PackageReader, FieldLayouts) {
    const std::string header = std::string("T|A|E|L1|L2|");
    struct Case {
        const char* name;
        std::string expanded;
        std::string want;
    } cases[] = {
        {"reveal mode 0: colours follow the mode byte",
         std::string("\x00\x01\x02\x01", 4) + header + "a1|p1|a2|p2|" + std::string("\x00\x10\x20\x30", 4),
         "kind 0 count 2 answers 1 mode 0\nT\nA\nE\nL1\nL2\nQ1 a1 /  / p1 / \nQ2 a2 /  / p2 / \n"
         "rgb 16 32 48 = 302010"},
        {"reveal mode 1 with two answers",
         std::string("\x00\x03\x01\x02", 4) + header + "x|y|p|" + std::string("\x01\x01\x02\x03", 4),
         "kind 2 count 1 answers 2 mode 1\nT\nA\nE\nL1\nL2\nQ1 x / y / p / \nrgb 1 2 3 = 030201"},
        {"reveal mode 3: the second text is dropped, rest ignored",
         std::string("\x00\x04\x02\x01", 4) + header + "a|p|b|q|\x03" + "e1|drop1|e2|drop2|" +
             std::string("\x07\x08\x09", 3) + "rest|\r\n",
         "kind 3 count 2 answers 1 mode 3\nT\nA\nE\nL1\nL2\nQ1 a /  / p / e1\nQ2 b /  / q / e2\n"
         "rgb 7 8 9 = 090807"},
        {"answers 3 stored, one read", std::string("\x00\x02\x01\x03", 4) + header + "x|p|\x04" + "e|" + "\x05\x06\x07",
         "kind 1 count 1 answers 3 mode 4\nT\nA\nE\nL1\nL2\nQ1 x /  / p / e\nrgb 5 6 7 = 070605"},
        {"no questions: the mode byte follows the header",
         std::string("\x00\x01\x00\x01", 4) + header + "\x02" + "\x01\x02\x03",
         "kind 0 count 0 answers 1 mode 2\nT\nA\nE\nL1\nL2\nrgb 1 2 3 = 030201"},
        {"empty texts", std::string("\x00\x00\x01\x02", 4) + "||||||||\x02|" + std::string("\xFF\x00\x80", 3),
         "kind -1 count 1 answers 2 mode 2\n\n\n\n\n\nQ1  /  /  / \nrgb 255 0 128 = 8000FF"},
    };
    Bytes codesPackage = storeExpanded("\r\n\r\n");
    for (const Case& c : cases) {
        Bytes stored = storeExpanded(c.expanded);
        ReadBack have = readBack(span(stored), span(codesPackage));
        EXPECT_TRUE(have.messages.empty()) << c.name << ": " << have.messages[0];
        EXPECT_EQ(describe(*have.quiz), c.want) << c.name;
    }
}

TEST(PackageReader, CodesPackageLayouts) {
    std::string longCode(kTextSize - 1, 'k');
    struct Case {
        const char* name;
        int count;
        std::string expanded;
        std::vector<std::string> codes;  // empty: the codes message
    } cases[] = {
        {"codes with CR LF", 3, "un\r\n|deux|\r\n\r\n", {"un", "|deux|", ""}},
        {"a 259-byte code", 1, longCode + "\r\n", {longCode}},
        {"LF missing after the last CR", 2, "a\r\nb\r", {"a", "b"}},
        {"two bytes stepped over after each CR", 2, "a\rXb\r\n", {"a", "b"}},
        {"extra codes ignored", 1, "a\r\nb\r\n", {"a"}},
        {"no questions, any content", 0, "\r\n", {}},
        {"a code without CR", 2, "a\r\nb", {}},
        {"a 260-byte code", 1, longCode + "k\r\n", {}},
        {"fewer codes than questions", 3, "a\r\nb\r\n", {}},
    };
    for (const Case& c : cases) {
        std::string expanded = std::string("\x00\x01", 2) + static_cast<char>(c.count) + "\x01" + "T|A|E|L1|L2|";
        for (int q = 0; q < c.count; ++q) expanded += "a|p|";
        expanded += std::string("\x00\x01\x02\x03", 4);
        Bytes quizPackage = storeExpanded(expanded);
        Bytes codesPackage = storeExpanded(c.expanded);
        ReadBack have = readBack(span(quizPackage), span(codesPackage));
        bool ok = !c.codes.empty() || c.count == 0;
        EXPECT_EQ(have.messages, ok ? std::vector<std::string>() : std::vector<std::string>{vexal(kCodesFailed)})
            << c.name;
        EXPECT_EQ(have.quiz->questionCount, c.count) << c.name;
        for (size_t j = 0; j < c.codes.size(); ++j) EXPECT_EQ(have.quiz->codes[j], c.codes[j]) << c.name << " " << j;
        for (int j = static_cast<int>(c.codes.size()); j < kMaxQuestions; ++j) {
            EXPECT_STREQ(have.quiz->codes[j], "") << c.name << " code " << j << " should stay empty";
        }
    }
}

void expectDemonstrationQuiz(const Quiz& q) {
    EXPECT_STREQ(q.title, "Nom du vexal");
    EXPECT_STREQ(q.author, "Createur vexal");
    EXPECT_STREQ(q.explanation, "Explications du vexal");
    EXPECT_STREQ(q.answerLabel1, "TEST");
    EXPECT_STREQ(q.answerLabel2, "TEST");
    EXPECT_EQ(q.revealMode, 3);
    EXPECT_EQ(q.answersPerQuestion, 1);
    EXPECT_EQ(q.questionCount, 7);
    EXPECT_EQ(q.kind, static_cast<int32_t>(QuizKind::Image));
    EXPECT_EQ(q.backgroundRed, 51);
    EXPECT_EQ(q.backgroundGreen, 102);
    EXPECT_EQ(q.backgroundBlue, 255);
    EXPECT_EQ(q.backgroundColor, 0x00FF6633u);
    ASSERT_NE(q.questions, nullptr);
    ASSERT_NE(q.questions->next, nullptr);
    EXPECT_EQ(q.questions->next, q.lastQuestion);
    for (const Question* x : {q.questions, q.lastQuestion}) {
        EXPECT_STREQ(x->answer1, "TEST");
        EXPECT_STREQ(x->answer2, "TEST");
        EXPECT_STREQ(x->prompt, "emplacement");
        EXPECT_STREQ(x->explanation, "");
    }
    for (int n = 2; n <= 7; ++n) EXPECT_EQ(questionAt(&q, n), q.lastQuestion) << n;
    for (int j = 0; j < kMaxQuestions; ++j) EXPECT_STREQ(q.codes[j], "");
}

TEST(PackageReader, MissingQuizPackageGivesTheDemonstrationQuiz) {
    Bytes damagedCodes = {0xFF, 0xFF, 0xFF};
    Bytes empty;
    for (ByteSpan quizPackage : {kMissing, ByteSpan{empty.data(), 0}}) {
        ReadBack have = readBack(quizPackage, span(damagedCodes));  // the codes package is not read
        EXPECT_EQ(have.messages, std::vector<std::string>{vexal(kQuizMissing)});
        expectDemonstrationQuiz(*have.quiz);
        EXPECT_STREQ(have.quiz->creditLink, kCreditLink);
        EXPECT_STREQ(have.quiz->creditCaption, kCreditCaption);
    }
    Quiz direct;
    loadDemonstrationQuiz(&direct);
    expectDemonstrationQuiz(direct);
}

TEST(PackageReader, FailureMessagesAndWhatTheQuizKeeps) {
    Quiz source;
    fillQuiz(&source, QuizKind::Video, 2, 3, kThree);
    const Bytes quizPackage = writeQuiz(source);
    const Bytes codesPackage = writeCodes(source);
    Bytes zeros70(kCreditBlockSize, 0);
    Bytes creditNoBars = storeExpanded("1|nothing more");
    Bytes creditLongLink = storeExpanded("1|" + std::string(25, 'l') + "|caption|");
    Bytes creditLongCaption = storeExpanded("1|link|" + std::string(43, 'c') + "|");
    Bytes creditShort = storeExpanded("1");
    for (Bytes* b : {&creditNoBars, &creditLongLink, &creditLongCaption, &creditShort}) {
        scramblePackage(b->data(), b->size(), packageKey);  // the credit block is not scrambled
    }
    Bytes randomStream = {0x13, 0x99, 0xFE, 0x01, 0x77, 0x42, 0x00, 0x80};
    Bytes unscrambled = quizPackage;
    unscramblePackage(unscrambled.data(), static_cast<int>(unscrambled.size()), packageKey);
    Bytes oversized = quizPackage;
    oversized.resize(kLzwMaxInput + 1, 0);
    Bytes tooMany = storeExpanded(std::string("\x00\x01\x61\x01", 4) + "T|A|E|L1|L2|" + std::string(97 * 2, '|') +
                                  std::string("\x00\x01\x02\x03", 4));
    Bytes longTitle = storeExpanded(std::string("\x00\x01\x00\x01", 4) + std::string(kTextSize, 't') +
                                    "|A|E|L1|L2|" + std::string("\x00\x01\x02\x03", 4));
    Bytes noBar = storeExpanded(std::string("\x00\x01\x00\x01", 4) + "T|A|E|L1|L2");
    Bytes noColours = storeExpanded(std::string("\x00\x01\x00\x01", 4) + "T|A|E|L1|L2|" + std::string("\x00\x01\x02", 3));

    enum Keeps { Constructor, CreditOnly, QuizNoCodes };
    struct Case {
        const char* name;
        ByteSpan credit, quiz, codes;
        std::vector<std::string> messages;
        Keeps keeps;
    } cases[] = {
        {"credit block missing", kMissing, span(quizPackage), span(codesPackage), {vexal(kCreditFailed)}, Constructor},
        {"credit block of zeros", span(zeros70), span(quizPackage), span(codesPackage), {vexal(kCreditFailed)},
         Constructor},
        {"credit block without bars", span(creditNoBars), span(quizPackage), span(codesPackage),
         {vexal(kCreditFailed)}, Constructor},
        {"credit block of one byte", span(creditShort), span(quizPackage), span(codesPackage),
         {vexal(kCreditFailed)}, Constructor},
        {"credit link of 25 bytes", span(creditLongLink), span(quizPackage), span(codesPackage),
         {vexal(kCreditFailed)}, Constructor},
        {"credit caption of 43 bytes", span(creditLongCaption), span(quizPackage), span(codesPackage),
         {vexal(kCreditFailed)}, Constructor},
        {"quiz package not a stream", kCredit, span(randomStream), span(codesPackage), {vexal(kQuizFailed)},
         CreditOnly},
        {"quiz package not scrambled", kCredit, span(unscrambled), span(codesPackage), {vexal(kQuizFailed)},
         CreditOnly},
        {"quiz package over 32,768 bytes", kCredit, span(oversized), span(codesPackage), {vexal(kQuizFailed)},
         CreditOnly},
        {"97 questions", kCredit, span(tooMany), span(codesPackage), {vexal(kQuizFailed)}, CreditOnly},
        {"a 260-byte title", kCredit, span(longTitle), span(codesPackage), {vexal(kQuizFailed)}, CreditOnly},
        {"a text without its bar", kCredit, span(noBar), span(codesPackage), {vexal(kQuizFailed)}, CreditOnly},
        {"data ends before the blue byte", kCredit, span(noColours), span(codesPackage), {vexal(kQuizFailed)},
         CreditOnly},
        {"codes package missing", kCredit, span(quizPackage), kMissing, {vexal(kCodesFailed)}, QuizNoCodes},
        {"codes package not a stream", kCredit, span(quizPackage), span(randomStream), {vexal(kCodesFailed)},
         QuizNoCodes},
    };
    Quiz constructed;
    Quiz sourceWithoutCodes;
    fillQuiz(&sourceWithoutCodes, QuizKind::Video, 2, 3, kThree);
    std::memset(sourceWithoutCodes.codes, 0, sizeof sourceWithoutCodes.codes);
    for (const Case& c : cases) {
        ReadBack have = readBack(c.quiz, c.codes, c.credit);
        EXPECT_EQ(have.messages, c.messages) << c.name;
        switch (c.keeps) {
            case Constructor:
            case CreditOnly:
                EXPECT_EQ(have.quiz->questionCount, 0) << c.name;
                have.quiz->questionCount = constructed.questionCount;
                EXPECT_EQ(describe(*have.quiz), describe(constructed)) << c.name;
                EXPECT_STREQ(have.quiz->creditLink, c.keeps == CreditOnly ? kCreditLink : "") << c.name;
                EXPECT_STREQ(have.quiz->creditCaption, c.keeps == CreditOnly ? kCreditCaption : "") << c.name;
                break;
            case QuizNoCodes:
                EXPECT_EQ(describe(*have.quiz), describe(sourceWithoutCodes)) << c.name;
                break;
        }
    }
}

TEST(PackageReader, ExpansionAreaNotAvailable) {
    Quiz source;
    fillQuiz(&source, QuizKind::Text, 1, 2, {{"a", "", "p", "e"}});
    const Bytes quizPackage = writeQuiz(source);
    const Bytes codesPackage = writeCodes(source);
    const std::string noMemory = "information: Impossible d'allouer la memoire";
    struct Case {
        int refused;  // 1 credit block, 2 quiz package, 3 codes package
        std::vector<std::string> messages;
        int questionCount;
    } cases[] = {
        {1, {noMemory, vexal(kCreditFailed)}, 0},
        {2, {noMemory, vexal(kQuizFailed)}, 0},
        {3, {noMemory, vexal(kCodesFailed)}, 1},
    };
    for (const Case& c : cases) {
        refuseExpansionArea = c.refused;
        expansionAreasAsked = 0;
        ReadBack have = readBack(span(quizPackage), span(codesPackage));
        refuseExpansionArea = 0;
        EXPECT_EQ(have.messages, c.messages) << "area " << c.refused;
        EXPECT_EQ(have.quiz->questionCount, c.questionCount) << "area " << c.refused;
        EXPECT_STREQ(have.quiz->codes[0], "") << "area " << c.refused;
    }
}

// Every cut of valid expanded data is refused whole: no field of the Quiz changes.
TEST(PackageReader, EveryTruncationOfTheDataIsRefused) {
    Quiz source;
    fillQuiz(&source, QuizKind::Text, 2, 3, kThree);
    Bytes stored = writeQuiz(source);
    Bytes copy = stored;
    unscramblePackage(copy.data(), static_cast<int>(copy.size()), packageKey);
    Bytes expanded(kLzwMaxOutput);
    int size = 0;
    ASSERT_EQ(lzwExpand(copy.data(), static_cast<int>(copy.size()), expanded.data(), kLzwMaxOutput, &size), kLzwOk);
    Bytes codes = writeCodes(source);
    Quiz constructed;
    for (int cut = 1; cut < size; ++cut) {
        Bytes shorter = storeExpanded(std::string(expanded.begin(), expanded.begin() + cut));
        ReadBack have = readBack(span(shorter), span(codes));
        ASSERT_EQ(have.messages, std::vector<std::string>{vexal(kQuizFailed)}) << "cut at " << cut;
        have.quiz->questionCount = constructed.questionCount;
        ASSERT_EQ(describe(*have.quiz), describe(constructed)) << "cut at " << cut;
    }
    ReadBack whole = readBack(span(storeExpanded(std::string(expanded.begin(), expanded.begin() + size))), span(codes));
    EXPECT_TRUE(whole.messages.empty());
    EXPECT_EQ(describe(*whole.quiz), describe(source));
}

TEST(PackageReader, ScramblingStartsAtTheSecondByte) {
    Bytes bytes(44, 0);
    unscramblePackage(bytes.data(), static_cast<int>(bytes.size()), packageKey);
    auto key = [](int i) { return static_cast<uint8_t>(packageKey[i]); };
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], key(0));
    EXPECT_EQ(bytes[21], key(20));
    EXPECT_EQ(bytes[22], key(0));
    EXPECT_EQ(bytes[43], key(0));
    Bytes back = bytes;
    scramblePackage(back.data(), back.size(), packageKey);
    EXPECT_EQ(back, Bytes(44, 0));
    Bytes one = {0x42};
    unscramblePackage(one.data(), 1, packageKey);
    EXPECT_EQ(one[0], 0x42);
}

TEST(PackageReader, InputsStayAsStored) {
    Quiz source;
    fillQuiz(&source, QuizKind::Image, 2, 2, kThree);
    const Bytes quizPackage = writeQuiz(source);
    const Bytes codesPackage = writeCodes(source);
    const Bytes credit(creditBlock, creditBlock + kCreditBlockSize);
    Bytes q = quizPackage, c = codesPackage, k = credit;
    ReadBack first = readBack(span(q), span(c), span(k));
    ReadBack second = readBack(span(q), span(c), span(k));
    EXPECT_EQ(q, quizPackage);
    EXPECT_EQ(c, codesPackage);
    EXPECT_EQ(k, credit);
    EXPECT_EQ(describe(*first.quiz), describe(*second.quiz));
}

std::string asArray(const Bytes& b) {
    std::string s;
    char buf[8];
    for (size_t i = 0; i < b.size(); ++i) {
        std::snprintf(buf, sizeof buf, "0x%02X,", b[i]);
        s += (i % 12 == 0 ? "\n    " : " ") + std::string(buf);
    }
    return s;
}

TEST(CreditBlock, HoldsTheChosenTextsAsTheWriterMakesThem) {
    Bytes written;
    std::string error;
    ASSERT_TRUE(writeCreditBlock(kCreditLink, kCreditCaption, &written, &error)) << error;
    ASSERT_EQ(written.size(), static_cast<size_t>(kCreditBlockSize));
    Bytes compiled(creditBlock, creditBlock + kCreditBlockSize);
    EXPECT_EQ(compiled, written) << "credit_block.cpp is stale; its array should read:" << asArray(written);

    Bytes out(kLzwMaxOutput);
    int size = 0;
    ASSERT_EQ(lzwExpand(creditBlock, kCreditBlockSize, out.data(), kLzwMaxOutput, &size), kLzwOk);
    EXPECT_EQ(std::string(out.begin(), out.begin() + size),
              std::string("1|") + kCreditLink + "|" + kCreditCaption + "|");
}

TEST(PackageWriter, RefusesWhatThePlayerCouldNotReadBack) {
    std::mt19937 rng(5);
    std::string noise(kTextSize - 1, ' ');
    enum Writer { QuizPackage, CodesPackage };
    struct Case {
        const char* name;
        Writer writer;
        void (*change)(Quiz*);
        const char* mentions;
    } cases[] = {
        {"bar in the title", QuizPackage, [](Quiz* q) { copyText(q->title, kTextSize, "a|b"); }, "\"|\""},
        {"bar in a prompt", QuizPackage, [](Quiz* q) { copyText(questionAt(q, 2)->prompt, kTextSize, "|"); },
         "question 2 prompt"},
        {"bar in an explanation", QuizPackage,
         [](Quiz* q) { copyText(questionAt(q, 3)->explanation, kTextSize, "x|"); }, "question 3 explanation"},
        {"title without its NUL", QuizPackage, [](Quiz* q) { std::memset(q->title, 'x', kTextSize); }, "259"},
        {"97 questions", QuizPackage,
         [](Quiz* q) {
             for (int i = 3; i < 97; ++i) addQuestion(q, "a", "b", "c");
             q->questionCount = 97;
         },
         "0 to 96"},
        {"count above the list", QuizPackage, [](Quiz* q) { q->questionCount = 4; }, "list holds 3"},
        {"count below the list", QuizPackage, [](Quiz* q) { q->questionCount = 2; }, "list holds 3"},
        {"second answer with one answer per question", QuizPackage, [](Quiz* q) { q->answersPerQuestion = 1; },
         "question 1 answer2"},
        {"explanations with reveal mode 1", QuizPackage, [](Quiz* q) { q->revealMode = 1; }, "reveal mode 1"},
        {"kind beyond a byte", QuizPackage, [](Quiz* q) { q->kind = 255; }, "kind"},
        {"reveal mode beyond a byte", QuizPackage, [](Quiz* q) { q->revealMode = 300; }, "revealMode"},
        {"CR in a code", CodesPackage, [](Quiz* q) { copyText(q->codes[1], kTextSize, "a\rb"); }, "code 2"},
        {"LF in a code", CodesPackage, [](Quiz* q) { copyText(q->codes[0], kTextSize, "\n"); }, "code 1"},
        {"code without its NUL", CodesPackage, [](Quiz* q) { std::memset(q->codes[2], 'c', kTextSize); }, "259"},
        {"code beyond the questions", CodesPackage, [](Quiz* q) { copyText(q->codes[3], kTextSize, "x"); },
         "code 4"},
        {"codes of 97 questions", CodesPackage, [](Quiz* q) { q->questionCount = 97; }, "0 to 96"},
    };
    for (const Case& c : cases) {
        Quiz quiz;
        fillQuiz(&quiz, QuizKind::Image, 2, 3, kThree);
        c.change(&quiz);
        Bytes out = {9};
        std::string error;
        bool written = c.writer == QuizPackage ? writeQuizPackage(&quiz, packageKey, &out, &error)
                                               : writeCodesPackage(&quiz, packageKey, &out, &error);
        EXPECT_FALSE(written) << c.name;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.name << ": have \"" << error << "\"";
        EXPECT_TRUE(out.empty()) << c.name;
    }

    // Over the stream and data limits.
    Quiz noisy;
    std::vector<std::string> texts;
    for (int i = 0; i < 3 * kMaxQuestions; ++i) {
        for (char& ch : noise) ch = static_cast<char>('A' + rng() % 58);
        texts.push_back(noise);
    }
    fillQuiz(&noisy, QuizKind::Text, 1, 0, {});
    for (int i = 0; i < kMaxQuestions; ++i) addQuestion(&noisy, texts[3 * i].c_str(), "", texts[3 * i + 1].c_str());
    noisy.questionCount = kMaxQuestions;
    Bytes out;
    std::string error;
    EXPECT_FALSE(writeQuizPackage(&noisy, packageKey, &out, &error));
    EXPECT_NE(error.find("32768"), std::string::npos) << error;
    noisy.revealMode = 3;
    noisy.answersPerQuestion = 2;
    int n = 0;
    for (Question* q = noisy.questions; q; q = q->next, ++n) {
        copyText(q->answer2, kTextSize, texts[3 * n + 2].c_str());
        copyText(q->explanation, kTextSize, texts[3 * n + 2].c_str());
    }
    EXPECT_FALSE(writeQuizPackage(&noisy, packageKey, &out, &error));
    EXPECT_NE(error.find("120000"), std::string::npos) << error;
}

TEST(PackageWriter, CreditBlockLimits) {
    struct Case {
        const char* name;
        std::string link, caption;
        const char* mentions;  // null: accepted
    } cases[] = {
        {"24 and 42 bytes of repeats", std::string(24, 'l'), std::string(42, 'c'), nullptr},
        {"empty texts", "", "", nullptr},
        {"link of 25 bytes", std::string(25, 'l'), "c", "24"},
        {"caption of 43 bytes", "l", std::string(43, 'c'), "42"},
        {"bar in the link", "a|b", "c", "\"|\""},
        {"texts that compress past 70 bytes", "abcdefghijklmnopqrstuvwx", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,;:!?",
         "70"},
    };
    for (const Case& c : cases) {
        Bytes out;
        std::string error;
        bool written = writeCreditBlock(c.link.c_str(), c.caption.c_str(), &out, &error);
        if (!c.mentions) {
            ASSERT_TRUE(written) << c.name << ": " << error;
            ASSERT_EQ(out.size(), static_cast<size_t>(kCreditBlockSize)) << c.name;
            ReadBack have = readBack(kMissing, kMissing, span(out));
            EXPECT_STREQ(have.quiz->creditLink, c.link.c_str()) << c.name;
            EXPECT_STREQ(have.quiz->creditCaption, c.caption.c_str()) << c.name;
        } else {
            EXPECT_FALSE(written) << c.name;
            EXPECT_NE(error.find(c.mentions), std::string::npos) << c.name << ": have \"" << error << "\"";
        }
    }
}

TEST(ReadBarText, StopsAtTheBarAndNeverPastTheData) {
    const std::string data = "abc||xyz";
    const uint8_t* d = reinterpret_cast<const uint8_t*>(data.data());
    char field[8];
    int position = 0;
    ASSERT_TRUE(readBarText(d, 8, &position, field, sizeof field));
    EXPECT_STREQ(field, "abc");
    EXPECT_EQ(position, 4);
    ASSERT_TRUE(readBarText(d, 8, &position, field, sizeof field));
    EXPECT_STREQ(field, "");
    EXPECT_EQ(position, 5);
    EXPECT_FALSE(readBarText(d, 8, &position, field, sizeof field));  // "xyz" has no bar
    EXPECT_EQ(position, 5);
    EXPECT_STREQ(field, "");
    position = 0;
    EXPECT_FALSE(readBarText(d, 8, &position, field, 3));  // "abc" needs 4 bytes
    EXPECT_EQ(position, 0);
    position = 8;
    EXPECT_FALSE(readBarText(d, 8, &position, field, sizeof field));
}

}  // namespace
