// Quiz sources: the format read into a QuizSource, code page 1252 texts, and every error with its line and field.
#include "quiz_source.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <string>
#include <vector>

#include "evaluation/answer_checker.h"
#include "made_up_text.h"
#include "said_in_french.h"

namespace {

struct Parsed {
    bool ok;
    QuizSource source;
    std::vector<SourceMessage> errors, warnings;
};

Parsed parse(const std::string& text) {
    Parsed p;
    p.ok = parseQuizSource("q.quiz", text, &p.source, &p.errors, &p.warnings);
    expectSaidInFrench(p.errors);
    expectSaidInFrench(p.warnings);
    return p;
}

std::string allMessages(const std::vector<SourceMessage>& messages) {
    std::string out;
    for (const SourceMessage& m : messages) out += "  " + formatSourceMessage(m) + "\n";
    return out;
}

TEST(QuizSource, ReadsHeaderAndQuestionsInEitherLanguage) {
    Parsed p = parse(
        "# a comment\n"
        "Titre : Capitales\n"
        "  author:   Mme Durand  \n"
        "explication: Trouvez les capitales.\n"
        "TYPE: Texte\n"
        "reveal: Explication\n"
        "fond: #336699\n"
        "Libellé 1: Pays\n"
        "label 2: Ville\n"
        "\n"
        "question: France ?\n"
        "réponse: Paris\n"
        "answer: Lutèce\n"
        "explanation: Sur la Seine.\n"
        "code: A1 | B2\n"
        "\n"
        "\n"
        "# between questions\n"
        "Question: Italie ?\n"
        "Reponse 2: Roma\n"
        "réponse 1: Rome\n"
        "explication:\n"
        "question: Espagne ?\n"
        "réponse: Madrid\n"
        "réponse: Madrid\n"
        "explication: Au centre.");
    ASSERT_TRUE(p.ok) << allMessages(p.errors);
    const QuizSource& s = p.source;
    EXPECT_EQ(s.title.value, "Capitales");
    EXPECT_EQ(s.author.value, "Mme Durand");
    EXPECT_EQ(s.explanation.value, "Trouvez les capitales.");
    EXPECT_EQ(s.kind, QuizKind::Text);
    EXPECT_EQ(s.revealMode, RevealMode::Explanation);
    EXPECT_TRUE(s.hasBackground);
    EXPECT_EQ(s.red, 0x33);
    EXPECT_EQ(s.green, 0x66);
    EXPECT_EQ(s.blue, 0x99);
    EXPECT_EQ(s.answerLabel1.value, "Pays");
    EXPECT_EQ(s.answerLabel2.value, "Ville");
    EXPECT_EQ(s.answersPerQuestion, 2);
    ASSERT_EQ(s.questions.size(), 3u);
    EXPECT_EQ(s.questions[0].line, 11);
    EXPECT_EQ(s.questions[0].prompt.value, "France ?");
    EXPECT_EQ(s.questions[0].answers[0].value, "Paris");
    EXPECT_EQ(s.questions[0].answers[1].value, "Lut\xE8" "ce");
    EXPECT_EQ(s.questions[0].explanation.value, "Sur la Seine.");
    EXPECT_EQ(s.questions[0].code.value, "A1 | B2");  // codes end at CR LF, so "|" is theirs to hold
    EXPECT_EQ(s.questions[1].line, 19);
    EXPECT_EQ(s.questions[1].answers[0].value, "Rome");
    EXPECT_EQ(s.questions[1].answers[1].value, "Roma");
    EXPECT_TRUE(s.questions[1].explanation.given());
    EXPECT_EQ(s.questions[1].explanation.value, "");
    EXPECT_EQ(s.questions[2].line, 23);  // a second "question" line starts the next question
    EXPECT_EQ(s.questions[2].explanation.value, "Au centre.");
    // A text quiz shows neither explanations nor answer labels: read, and warned of.
    ASSERT_EQ(p.warnings.size(), 2u) << allMessages(p.warnings);
    EXPECT_EQ(p.warnings[0].line, 6);
    EXPECT_NE(p.warnings[0].text.find("a text quiz shows no explanations"), std::string::npos);
    EXPECT_EQ(p.warnings[1].line, 8);
    EXPECT_NE(p.warnings[1].text.find("a text quiz shows no answer labels"), std::string::npos);
}

TEST(QuizSource, BlankLinesSeparatePictureQuestionsAndWindowsLineEndsWork) {
    Parsed p = parse(
        "\xEF\xBB\xBFtitre: Drapeaux\r\n"
        "type: images\r\n"
        "révélation: image réponse\r\n"
        "fond: 10, 20 ,30\r\n"
        "\r\n"
        "image: drapeaux/fr.png\r\n"
        "image-réponse: drapeaux\\fr-carte.gif\r\n"
        "réponse: France\r\n"
        "\r\n"
        "picture: /abs/it.jpg\r\n"
        "answer picture: C:\\cartes\\it.jpg\r\n"
        "answer: Italie\r\n");
    ASSERT_TRUE(p.ok) << allMessages(p.errors);
    const QuizSource& s = p.source;
    EXPECT_EQ(s.kind, QuizKind::Image);
    EXPECT_EQ(s.revealMode, RevealMode::AnswerPicture);
    EXPECT_EQ(s.red, 10);
    EXPECT_EQ(s.green, 20);
    EXPECT_EQ(s.blue, 30);
    EXPECT_EQ(s.answersPerQuestion, 1);
    ASSERT_EQ(s.questions.size(), 2u);
    EXPECT_EQ(s.questions[0].picture.value, "drapeaux/fr.png");
    EXPECT_EQ(s.questions[0].answerPicture.value, "drapeaux\\fr-carte.gif");
    EXPECT_EQ(s.questions[0].answerPicture.line, 7);
    EXPECT_FALSE(s.questions[0].prompt.given());
    EXPECT_EQ(s.questions[1].picture.value, "/abs/it.jpg");
    EXPECT_EQ(s.questions[1].answerPicture.value, "C:\\cartes\\it.jpg");
}

TEST(QuizSource, CrLfAndLoneCrEndLinesAsLfDoes) {
    const std::string lf = "titre: T\ntype: texte\n\nquestion: q1\nréponse: a\n\nquestion: q2\nréponse: b\n";
    Parsed want = parse(lf);
    ASSERT_TRUE(want.ok) << allMessages(want.errors);
    for (const char* ending : {"\r", "\r\n"}) {
        std::string text;
        for (char c : lf) text += c == '\n' ? std::string(ending) : std::string(1, c);
        Parsed have = parse(text);
        ASSERT_TRUE(have.ok) << (ending[1] ? "CR LF" : "CR") << ": " << allMessages(have.errors);
        ASSERT_EQ(have.source.questions.size(), 2u);
        for (size_t q = 0; q < 2; ++q) {
            EXPECT_EQ(have.source.questions[q].prompt.value, want.source.questions[q].prompt.value);
            EXPECT_EQ(have.source.questions[q].answers[0].value, want.source.questions[q].answers[0].value);
            EXPECT_EQ(have.source.questions[q].answers[0].line, want.source.questions[q].answers[0].line);
        }
    }
}

// A text quiz of 96 questions whose texts are `length` characters of made-up
// words, which compress about as little as real texts do.
std::string wordyQuiz(size_t length) {
    uint32_t seed = 7;
    std::string quiz = "titre: T\nrévélation: explication\n";
    for (int i = 0; i < kMaxQuestions; ++i)
        quiz += "\nquestion: " + madeUpText(length, &seed) + "\nréponse: " + madeUpText(30, &seed) +
                "\nexplication: " + madeUpText(length, &seed) + "\n";
    return quiz;
}

TEST(QuizSource, TextsOverThePackagesRoomAreOneProblemSayingHowMuchToTakeOut) {
    Parsed fits = parse(wordyQuiz(60));
    EXPECT_TRUE(fits.ok) << allMessages(fits.errors);
    Parsed over = parse(wordyQuiz(250));
    ASSERT_FALSE(over.ok);
    ASSERT_EQ(over.errors.size(), 1u) << allMessages(over.errors);
    const SourceMessage& m = over.errors[0];
    EXPECT_EQ(m.line, 0);
    unsigned took = 0, more = 0, most = 0, characters = 0;
    ASSERT_EQ(std::sscanf(m.text.c_str(),
                          "the quiz's texts take %u bytes once compressed, %u more than the %u the player reads: "
                          "shorten or remove about %u characters",
                          &took, &more, &most, &characters),
              4)
        << m.text;
    EXPECT_EQ(most, 32768u);
    EXPECT_EQ(took - more, most);
    // Taking that many characters out makes it fit, or nearly: the estimate is the quiz's own ratio.
    const size_t shorter = 250 - (characters / (2 * kMaxQuestions)) - 10;
    EXPECT_TRUE(parse(wordyQuiz(shorter)).ok) << shorter << " letters a text";
}

TEST(QuizSource, KindAndRevealWords) {
    struct Case {
        const char* kind;
        QuizKind want;
    };
    const Case kinds[] = {{"texte", QuizKind::Text},   {"Text", QuizKind::Text},   {"image", QuizKind::Image},
                          {"Photos", QuizKind::Image}, {"audio", QuizKind::Audio}, {"son", QuizKind::Audio},
                          {"Vidéo", QuizKind::Video},  {"video", QuizKind::Video}, {"film", QuizKind::Video}};
    for (const Case& c : kinds) {
        Parsed p = parse(std::string("titre: t\ntype: ") + c.kind + "\n");
        EXPECT_EQ(p.source.kind, c.want) << c.kind;
    }
    struct Mode {
        const char* word;
        RevealMode want;
    };
    const Mode modes[] = {{"rien", RevealMode::Nothing},
                          {"nothing", RevealMode::Nothing},
                          {"0", RevealMode::Nothing},
                          {"image", RevealMode::AnswerPicture},
                          {"answer picture", RevealMode::AnswerPicture},
                          {"explication", RevealMode::Explanation},
                          {"2", RevealMode::Explanation},
                          {"explication et image", RevealMode::ExplanationAndPicture},
                          {"Explanation and picture", RevealMode::ExplanationAndPicture},
                          {"explication + image", RevealMode::ExplanationAndPicture},
                          {"à la fin", RevealMode::AllAtEnd},
                          {"all at end", RevealMode::AllAtEnd},
                          {"4", RevealMode::AllAtEnd}};
    for (const Mode& m : modes) {
        Parsed p = parse(std::string("titre: t\nreveal: ") + m.word + "\n");
        EXPECT_EQ(p.source.revealMode, m.want) << m.word;
    }
}

TEST(QuizSource, Utf8TextsBecomeCodePage1252) {
    Parsed p = parse(
        "titre: Élève à l’école\n"
        "auteur: Œuvre – 5 €\n"
        "\n"
        "question: Où est-ce\xE2\x80\xAF?\n"  // the narrow no-break space of French typography
        "réponse: cœur\n");
    ASSERT_TRUE(p.ok) << allMessages(p.errors);
    EXPECT_EQ(p.source.title.value, "\xC9l\xE8ve \xE0 l\x92\xE9" "cole");
    EXPECT_EQ(p.source.author.value, "\x8Cuvre \x96 5 \x80");
    EXPECT_EQ(p.source.questions[0].prompt.value, "O\xF9 est-ce\xA0?");
    EXPECT_EQ(p.source.questions[0].answers[0].value, "c\x9C" "ur");
}

// The player trims what is typed and never the expected answer, so an answer
// kept with spaces around it could never be found.
TEST(QuizSource, AnswersLoseTheSpacesAndTabsAroundThem) {
    Parsed p = parse("titre: t\n\nquestion: q\nr\xC3\xA9ponse: \t Paris  \t\nr\xC3\xA9ponse:  la Seine \n");
    ASSERT_TRUE(p.ok) << allMessages(p.errors);
    const SourceQuestion& q = p.source.questions[0];
    EXPECT_EQ(q.answers[0].value, "Paris");
    EXPECT_EQ(q.answers[1].value, "la Seine");
    EXPECT_EQ(judgeAnswer(q.answers[0].value.c_str(), "  paris "), kVerdictRight);
    EXPECT_EQ(judgeAnswer(q.answers[1].value.c_str(), "la seine"), kVerdictRight);
}

// Plurals are read as their singulars, in every value alike.
TEST(QuizSource, PluralValuesAreTheirSingulars) {
    const std::pair<const char*, QuizKind> kinds[] = {
        {"textes", QuizKind::Text}, {"images", QuizKind::Image}, {"sons", QuizKind::Audio}, {"vid\xC3\xA9os", QuizKind::Video}};
    for (const auto& k : kinds) {
        Parsed p = parse(std::string("titre: t\ntype: ") + k.first + "\n");
        EXPECT_EQ(p.source.kind, k.second) << k.first;
        EXPECT_TRUE(p.source.kindLine.given() && !p.source.kindLine.faulty) << k.first;
    }
    const std::pair<const char*, RevealMode> modes[] = {
        {"explications", RevealMode::Explanation},
        {"images", RevealMode::AnswerPicture},
        {"images r\xC3\xA9ponses", RevealMode::AnswerPicture},
        {"explications et images", RevealMode::ExplanationAndPicture},
        {"explications \xC3\xA0 la fin", RevealMode::AllAtEnd},
        {"explanations at the end", RevealMode::AllAtEnd},
    };
    for (const auto& m : modes) {
        Parsed p = parse(std::string("titre: t\nreveal: ") + m.first + "\n");
        EXPECT_EQ(p.source.revealMode, m.second) << m.first;
        EXPECT_FALSE(p.source.revealLine.faulty) << m.first;
    }
}

// Each independent problem once, and nothing that only follows from another.
TEST(QuizSource, EveryProblemOnceAndNoneThatFollowsFromAnother) {
    struct Case {
        const char* what;
        std::string source;
        std::vector<std::string> want;  // every error, in order: "line: field: piece of the text"
    };
    const Case cases[] = {
        {"a file saved as code page 1252",
         "titre: Caf\xE9\n\nquestion: O\xF9 ?\nr\xE9ponse: ici\n\nquestion: Quand ?\nr\xE9ponse: l\xE0\n",
         {"1: : this line is not UTF-8 text (byte 11), nor are lines 3, 4, 7; the file seems saved in another encoding"}},
        {"a misspelt answer field",
         "titre: t\n\nquestion: q\nreponce: r\n", {"4: reponce: unknown field; did you mean \"r\xC3\xA9ponse\"?"}},
        {"a misspelt title and question",
         "titel: t\n\nquestoin: q\nanswer: r\n",
         {"1: titel: unknown field; did you mean \"title\"?", "3: questoin: unknown field; did you mean \"question\"?"}},
        {"a word too far from any field", "titre: t\nnom: x\n\nquestion: q\nanswer: r\n",
         {"2: nom: unknown field; see docs/quiz-source.md"}},
        {"an unknown kind judges nothing that depends on it",
         "titre: t\ntype: quiz\n\nimage: a.png\nr\xC3\xA9ponse: r\n", {"2: type: unknown kind \"quiz\""}},
        {"an unknown reveal mode demands no explanation",
         "titre: t\ntype: image\nr\xC3\xA9v\xC3\xA9lation: tout\n\nimage: a.png\nr\xC3\xA9ponse: r\n",
         {"3: r\xC3\xA9v\xC3\xA9lation: unknown reveal mode \"tout\""}},
        {"every bad character of a line",
         "titre: t\n\nquestion: \xCE\xA9 et \xF0\x9F\x98\x80 et \xCE\xA9 \x01\nr\xC3\xA9ponse: r\n",
         {"3: question: the characters '\xCE\xA9' (U+03A9) and '\xF0\x9F\x98\x80' (U+1F600) cannot be written in code page 1252",
          "3: question: contains the control character U+0001"}},
    };
    for (const Case& c : cases) {
        Parsed p = parse(c.source);
        std::vector<std::string> have;
        for (const SourceMessage& m : p.errors) have.push_back(std::to_string(m.line) + ": " + m.field + ": " + m.text);
        bool same = have.size() == c.want.size();
        for (size_t i = 0; same && i < have.size(); ++i) same = have[i].find(c.want[i]) == 0;
        std::string wanted;
        for (const std::string& w : c.want) wanted += "  " + w + "...\n";
        EXPECT_TRUE(same) << c.what << ": want\n" << wanted << "have\n" << allMessages(p.errors);
    }
    // The lines of a file in code page 1252 are read all the same.
    Parsed p = parse("titre: Caf\xE9\n\nquestion: O\xF9 ?\nr\xE9ponse: ici\n");
    EXPECT_EQ(p.source.title.value, "Caf\xE9");
    ASSERT_EQ(p.source.questions.size(), 1u);
    EXPECT_EQ(p.source.questions[0].answers[0].value, "ici");
}

TEST(QuizSource, Warnings) {
    Parsed p = parse("titre: t\nrévélation: rien\n\nquestion: q\nréponse: r\nexplication: e\n");
    ASSERT_TRUE(p.ok) << allMessages(p.errors);
    ASSERT_EQ(p.warnings.size(), 1u);
    EXPECT_EQ(p.warnings[0].line, 6);
    EXPECT_NE(p.warnings[0].text.find("shows no explanations"), std::string::npos);

    p = parse("titre: t\ntype: image\n\nimage: a.png\nimage réponse: b.png\nréponse: r\n");
    ASSERT_TRUE(p.ok) << allMessages(p.errors);
    ASSERT_EQ(p.warnings.size(), 1u);
    EXPECT_EQ(p.warnings[0].field, "image r\xC3\xA9ponse");
}

std::string questions(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += "\nquestion: q" + std::to_string(i + 1) + "\nr\xC3\xA9ponse: r\n";
    return out;
}

// `count` times "é": two bytes each in UTF-8, one in code page 1252.
std::string eAcute(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += "\xC3\xA9";
    return out;
}

TEST(QuizSource, EachErrorNamesItsLineAndField) {
    const std::string text300(300, 'a');
    struct Case {
        const char* what;
        std::string source;
        int line;
        const char* field;
        const char* message;  // a piece of the message
    };
    const Case cases[] = {
        {"text outside code page 1252", "titre: Ŝtar\n" + questions(1), 1, "titre", "'\xC5\x9C' (U+015C) cannot be written in code page 1252"},
        {"emoji", "titre: t\n\nquestion: q \xF0\x9F\x98\x80\nr\xC3\xA9ponse: r\n", 3, "question", "U+1F600"},
        {"| in a text", "titre: t\n\nquestion: a | b\nr\xC3\xA9ponse: r\n", 3, "question", "contains '|'"},
        {"| in an answer", "titre: t\n\nquestion: q\nanswer: a|b\n", 4, "answer", "contains '|'"},
        {"CR in a code ends its line", "titre: t\n\nquestion: q\nr\xC3\xA9ponse: r\ncode: ab\rcd\n", 6, "", "found \"cd\""},
        {"control character", "titre: t\x01x\n" + questions(1), 1, "titre", "control character U+0001"},
        {"text over 259 bytes", "titre: " + text300 + "\n" + questions(1), 1, "titre", "300 bytes long in code page 1252; at most 259"},
        {"code over 259 bytes", "titre: t\n\nquestion: q\nr\xC3\xA9ponse: r\ncode: " + text300 + "\n", 5, "code", "300 bytes"},
        {"259 bytes after conversion fit", "titre: " + std::string(259, 'x') + "\nauteur: " + [&] { std::string s; for (int i = 0; i < 130; ++i) s += "\xC3\xA9"; return s; }() + "\n" + questions(1), -1, "", ""},
        {"text of 260 bytes", "titre: t\n\nquestion: " + eAcute(260) + "\nr\xC3\xA9ponse: r\n", 3, "question", "260 bytes long in code page 1252; at most 259"},
        {"code of 260 bytes", "titre: t\n\nquestion: q\nr\xC3\xA9ponse: r\ncode: " + eAcute(260) + "\n", 5, "code", "260 bytes long in code page 1252; at most 259"},
        {"text and code of 259 bytes fit", "titre: t\n\nquestion: " + eAcute(259) + "\nr\xC3\xA9ponse: r\ncode: " + eAcute(259) + "\n", -1, "", ""},
        {"picture quiz answer of 41 characters", "titre: t\ntype: image\n\nimage: a.png\nr\xC3\xA9ponse: " + eAcute(41) + "\n", 5, "r\xC3\xA9ponse", "is 41 characters long; the answer fields of a picture quiz take at most 40"},
        {"sound quiz second answer of 41 characters", "titre: t\ntype: son\n\nson: a.wav\nr\xC3\xA9ponse: a\nanswer 2: " + std::string(41, 'x') + "\n", 6, "answer 2", "sound quiz take at most 40"},
        {"film quiz answer of 41 characters", "titre: t\ntype: film\n\nfilm: a.avi\nr\xC3\xA9ponse: " + std::string(41, 'x') + "\n", 5, "r\xC3\xA9ponse", "film quiz take at most 40"},
        {"picture quiz answer of 40 characters fits", "titre: t\ntype: image\n\nimage: a.png\nr\xC3\xA9ponse: " + eAcute(40) + "\n", -1, "", ""},
        {"text quiz answer of 259 characters fits", "titre: t\n\nquestion: q\nr\xC3\xA9ponse: " + eAcute(259) + "\n", -1, "", ""},
        {"more than 96 questions", "titre: t\n" + questions(97), 2 + 96 * 3 + 1, "question", "question 97: a quiz has at most 96 questions"},
        {"three answers", "titre: t\n\nquestion: q\nr\xC3\xA9ponse: a\nr\xC3\xA9ponse: b\nanswer: c\n", 6, "answer", "a third answer"},
        {"unknown kind", "titre: t\ntype: quiz\n" + questions(1), 2, "type", "unknown kind \"quiz\""},
        {"unknown reveal mode", "titre: t\nr\xC3\xA9v\xC3\xA9lation: 5\n" + questions(1), 2, "r\xC3\xA9v\xC3\xA9lation", "unknown reveal mode \"5\""},
        {"picture in a text quiz", "titre: t\n\nquestion: q\nr\xC3\xA9ponse: r\nimage: a.png\n", 5, "image", "a picture in a text quiz"},
        {"answer picture in a text quiz", "titre: t\n\nquestion: q\nr\xC3\xA9ponse: r\nanswer picture: a.png\n", 5, "answer picture", "a picture in a text quiz"},
        {"explanation missing, mode 2", "titre: t\ntype: son\nreveal: explanation\n\nson: a.wav\nr\xC3\xA9ponse: r\n", 5, "explication (explanation)", "question 1 has no explanation"},
        {"a text quiz needs none, mode 2", "titre: t\nreveal: explanation\n\nquestion: q\nr\xC3\xA9ponse: r\n", -1, "", ""},
        {"explanation missing, mode 3", "titre: t\ntype: image\nreveal: 3\n\nimage: a.png\nr\xC3\xA9ponse: r\n", 5, "explication (explanation)", "no explanation"},
        {"explanation missing, mode 4", "titre: t\ntype: image\nreveal: \xC3\xA0 la fin\n\nimage: a.png\nr\xC3\xA9ponse: r\nexplication: e\n\nimage: b.png\nr\xC3\xA9ponse: s\n", 9, "explication (explanation)", "question 2 has no explanation"},
        {"no title", questions(1), 0, "titre (title)", "no title"},
        {"empty title", "titre:\n" + questions(1), 1, "titre", "the title is empty"},
        {"title of spaces", "title:   \n" + questions(1), 1, "title", "the title is empty"},
        {"no question", "titre: t\nauteur: a\n", 0, "question", "no question"},
        {"no answer", "titre: t\n\nquestion: q\n", 3, "r\xC3\xA9ponse (answer)", "question 1 has no answer"},
        {"empty answer", "titre: t\n\nquestion: q\nr\xC3\xA9ponse:\n", 4, "r\xC3\xA9ponse", "empty answer"},
        {"second answer only", "titre: t\n\nquestion: q\nr\xC3\xA9ponse 2: x\n", 4, "r\xC3\xA9ponse 2", "a second answer without a first"},
        {"one answer where others have two", "titre: t\n\nquestion: a\nr\xC3\xA9ponse: 1\nr\xC3\xA9ponse: 2\n\nquestion: b\nr\xC3\xA9ponse: 3\n", 8, "r\xC3\xA9ponse", "one answer where others have two"},
        {"two answers where others have one", "titre: t\n\nquestion: a\nr\xC3\xA9ponse: 1\n\nquestion: b\nr\xC3\xA9ponse: 2\nanswer 2: 3\n", 8, "answer 2", "question 2 has two answers where others have one: either every question has two answers or none has"},
        {"no question text in a text quiz", "titre: t\n\nr\xC3\xA9ponse: r\n", 3, "question", "no question text"},
        {"no picture in an image quiz", "titre: t\ntype: image\n\nr\xC3\xA9ponse: r\n", 4, "image (picture)", "has no picture"},
        {"no media in an audio quiz", "titre: t\ntype: audio\n\nr\xC3\xA9ponse: r\n", 4, "m\xC3\xA9" "dia (media)", "has no sound or film"},
        {"media in an image quiz", "titre: t\ntype: image\n\nimage: a.png\nson: a.wav\nr\xC3\xA9ponse: r\n", 5, "son", "a sound or film in a picture quiz"},
        {"picture in a video quiz", "titre: t\ntype: video\n\nvideo: a.avi\nimage: a.png\nr\xC3\xA9ponse: r\n", 5, "image", "a question picture in an audio or video quiz"},
        {"answer picture in an audio quiz", "titre: t\ntype: audio\n\nson: a.wav\nimage r\xC3\xA9ponse: a.png\nr\xC3\xA9ponse: r\n", 5, "image r\xC3\xA9ponse", "only in an image quiz"},
        {"header field among questions", "titre: t\n" + questions(1) + "auteur: a\n", 5, "auteur", "belongs to the header"},
        {"field given twice", "titre: t\ntitle: u\n" + questions(1), 2, "title", "given twice (first on line 1)"},
        {"explanation twice in a question", "titre: t\n\nquestion: q\nr\xC3\xA9ponse: r\nexplication: a\nexplication: b\n", 6, "explication", "given twice"},
        {"unknown field", "titre: t\nnom: x\n" + questions(1), 2, "nom", "unknown field"},
        {"line without colon", "titre: t\njust words\n" + questions(1), 2, "", "expected a line \"field: value\""},
        {"not UTF-8", "titre: caf\xE9\n" + questions(1), 1, "", "not UTF-8"},
        {"UTF-16", std::string("\xFF\xFEt\0i\0", 6), 0, "", "UTF-16"},
        {"bad colour", "titre: t\nfond: bleu\n" + questions(1), 2, "fond", "not a colour"},
        {"colour over 255", "titre: t\nbackground: 10 20 300\n" + questions(1), 2, "background", "not a colour"},
        {"empty file name", "titre: t\ntype: image\n\nimage:\nr\xC3\xA9ponse: r\n", 4, "image", "no file name"},
        {"drive-relative path", "titre: t\ntype: image\n\nimage: C:a.png\nr\xC3\xA9ponse: r\n", 4, "image", "depends on the current folder of drive C:"},
    };
    for (const Case& c : cases) {
        Parsed p = parse(c.source);
        if (c.line < 0) {
            EXPECT_TRUE(p.ok) << c.what << ":\n" << allMessages(p.errors);
            continue;
        }
        EXPECT_FALSE(p.ok) << c.what;
        bool found = false;
        for (const SourceMessage& m : p.errors) {
            found = found || (m.file == "q.quiz" && m.line == c.line && m.field == c.field &&
                              m.text.find(c.message) != std::string::npos);
        }
        EXPECT_TRUE(found) << c.what << ": want q.quiz line " << c.line << " field \"" << c.field << "\" with \""
                           << c.message << "\"; have\n" << allMessages(p.errors);
    }
}

TEST(QuizSource, ReportsEveryErrorAndFormatsThem) {
    Parsed p = parse("titre: a|b\ntype: x\n\nquestion: q\n");
    ASSERT_FALSE(p.ok);
    ASSERT_EQ(p.errors.size(), 3u) << allMessages(p.errors);
    EXPECT_EQ(formatSourceMessage(p.errors[0]), "q.quiz:1: titre: contains '|', which the quiz format keeps for separating texts");
    EXPECT_EQ(p.errors[1].french, "type inconnu « x » ; écrivez texte, image, audio ou vidéo");
    EXPECT_EQ(p.errors[1].line, 2);
    EXPECT_EQ(p.errors[2].line, 4);
    EXPECT_EQ(formatSourceMessage({"q.quiz", 0, "", "whole"}), "q.quiz: whole");
    // A text that cannot be converted is reported once, not again as missing or empty.
    p = parse("titre: t\n\nquestion: \xCE\xA9\nr\xC3\xA9ponse: \xC5\x9D\n");
    EXPECT_EQ(p.errors.size(), 2u) << allMessages(p.errors);
    // An answer too long for any field is reported once, not again as too long for a picture quiz's.
    p = parse("titre: t\ntype: image\n\nimage: a.png\nr\xC3\xA9ponse: " + std::string(300, 'x') + "\n");
    EXPECT_EQ(p.errors.size(), 1u) << allMessages(p.errors);
}

template <size_t N>
std::string bytesOf(const char (&literal)[N]) {
    return std::string(literal, N - 1);
}

// A file that is no text (saved as UTF-16, a program, a picture) gets one error
// for the whole file: none for its lines, none for a title or questions it lacks.
// The Studio writes lines back only into what the reader read as lines: its
// guard says "not text" exactly where the reader refuses the file whole.
TEST(QuizSource, WhatIsNotReadableAsTextIsWhatTheReaderRefusesWhole) {
    const struct {
        const char* what;
        std::string bytes;
        bool text;
    } cases[] = {
        {"UTF-16 LE", std::string("\xFF\xFEt\0i\0t\0", 8), false},
        {"UTF-16 BE", std::string("\xFE\xFF\0t\0i", 6), false},
        {"a NUL byte", std::string("titre: t\n\0\nquestion: q\n", 24), false},
        {"UTF-8 with its mark", "\xEF\xBB\xBFtitre: t\n", true},
        {"code page 1252", "titre: \xE9t\xE9\n", true},
        {"empty", "", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readableAsSourceText(c.bytes), c.text) << c.what;
        Parsed p = parse(c.bytes);
        const bool refusedWhole = p.errors.size() == 1 && p.errors[0].line == 0 && p.source.questions.empty() &&
                                  !p.source.title.given();
        if (!c.text) EXPECT_TRUE(refusedWhole) << c.what << ": " << allMessages(p.errors);
        for (const SourceMessage& m : p.errors) {
            if (c.text) EXPECT_TRUE(m.text.find("UTF-16") == std::string::npos && m.text.find("NUL") == std::string::npos)
                << c.what << ": " << m.text;
        }
    }
}

TEST(QuizSource, AFileThatIsNoTextGetsOneError) {
    const struct {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"UTF-16", bytesOf("\xFF\xFEt\0i\0t\0r\0e\0:\0 \0t\0\n\0"), "saved as UTF-16"},
        {"a program", bytesOf("MZ\x90\0\x03\0\0\0\x04\0\nPE\0\0\ntitre: t\n\x1B[2J\n"),
         "is a program, not a quiz source; \"vexal-pack extract\""},
        {"a picture", bytesOf("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\nquestion: q\n"), "is not a text file (it holds NUL bytes)"},
    };
    for (const auto& c : cases) {
        Parsed p = parse(c.bytes);
        EXPECT_FALSE(p.ok) << c.what;
        ASSERT_EQ(p.errors.size(), 1u) << c.what << ":\n" << allMessages(p.errors);
        EXPECT_EQ(p.errors[0].line, 0) << c.what;
        EXPECT_NE(p.errors[0].text.find(c.message), std::string::npos) << c.what << ": " << p.errors[0].text;
        EXPECT_TRUE(p.warnings.empty()) << c.what;
    }
}

}  // namespace
