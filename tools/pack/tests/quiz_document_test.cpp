// The editable quiz document: byte-exact round trip, field edits that leave every other line alone, question add/duplicate/delete/move, damaged sources kept whole, and undo/redo of every edit back to each earlier state byte for byte.
#include "quiz_document.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

std::string readSample(const char* relative) {
    std::ifstream in(std::string(VEXAL_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

QuizDocument load(const std::string& text) {
    QuizDocument doc;
    loadQuizDocument("t.quiz", text, &doc);
    return doc;
}

std::string answersOf(const QuizDocument& doc) {
    std::string out;
    for (const SourceQuestion& q : doc.source.questions) out += q.answers[0].value + ";";
    return out;
}

TEST(QuizDocument, UnchangedDocumentWritesTheBytesItWasReadFrom) {
    const std::string cases[] = {
        readSample("examples/capitales/capitales.quiz"),
        readSample("examples/drapeaux/drapeaux.quiz"),
        readSample("examples/mots/mots.quiz"),
        readSample("examples/formes/formes.quiz"),
        "",
        "\n",
        "\xEF\xBB\xBFtitre: A\r\n\r\nquestion: q\r\nr\xC3\xA9ponse: r",  // BOM, CR LF, no end on the last line
        "titre: A\n# note\r\n\n\nquestion: q\nreponse: r\n\n\n",          // mixed ends, trailing blanks
        "titre: \xFF\xFE bad\nquestion:q\nanswer: \x80\n",                 // not UTF-8
        "\xFF\xFEt\0i\0",                                                  // UTF-16
        "no colon here\n\r\r\n  \t \n",
        "titre: A\rquestion: q\rr\xC3\xA9ponse: r\r",                    // lone CR (old Mac editors)
    };
    for (const std::string& text : cases) {
        QuizDocument doc = load(text);
        EXPECT_EQ(quizDocumentText(doc), text) << "have the bytes above, want those read";
    }
    EXPECT_EQ(questionCount(load(cases[0])), 12);
    const QuizDocument cr = load(cases[std::size(cases) - 1]);
    EXPECT_EQ(cr.lines.size(), 3u);
    EXPECT_EQ(questionCount(cr), 1);
    EXPECT_EQ(cr.newLine, "\r");
}

const char kSource[] =
    "# Capitales\r\n"
    "titre:   Capitales  \r\n"
    "Auteur: Mme Durand\r\n"
    "couleur: 1, 2, 3\r\n"
    "\r\n"
    "# la France\r\n"
    "question: Tour Eiffel\r\n"
    "  Réponse : Paris\r\n"
    "code: A\r\n"
    "\r\n"
    "question: Colisée\r\n"
    "# Rome, sans accent\r\n"
    "answer: Rome\r\n";

TEST(QuizDocument, EditingAFieldRewritesOnlyItsLine) {
    struct Case {
        int question;
        DocField field;
        const char* value;
        const char* from;  // the text replaced in kSource
        const char* to;
    } cases[] = {
        {0, DocField::Title, "Villes", "titre:   Capitales  \r\n", "titre:   Villes\r\n"},
        {1, DocField::Answer1, "Lutèce", "  Réponse : Paris\r\n", "  Réponse : Lutèce\r\n"},
        {0, DocField::Background, "#102030", "couleur: 1, 2, 3\r\n", "couleur: #102030\r\n"},
        {0, DocField::Author, "", "Auteur: Mme Durand\r\n", ""},  // optional: the line goes
        {1, DocField::Code, "", "code: A\r\n", ""},
        {0, DocField::Kind, "image", "couleur: 1, 2, 3\r\n", "couleur: 1, 2, 3\r\ntype: image\r\n"},
        {0, DocField::Explanation, "Pays", "couleur: 1, 2, 3\r\n", "couleur: 1, 2, 3\r\nexplication: Pays\r\n"},
        {2, DocField::Code, "B", "answer: Rome\r\n", "answer: Rome\r\ncode: B\r\n"},
        {1, DocField::Answer2, "France", "  Réponse : Paris\r\n", "  Réponse : Paris\r\nréponse: France\r\n"},
        {2, DocField::QuestionExplanation, "", "answer: Rome\r\n", "answer: Rome\r\nexplication:\r\n"},
        {1, DocField::Prompt, "", "question: Tour Eiffel\r\n", "question:\r\n"},  // required: kept, empty
    };
    for (const Case& c : cases) {
        QuizDocument doc = load(kSource);
        ASSERT_TRUE(setFieldValue(&doc, c.question, c.field, c.value)) << c.value;
        std::string want = kSource;
        want.replace(want.find(c.from), std::string(c.from).size(), c.to);
        EXPECT_EQ(quizDocumentText(doc), want) << "setting \"" << c.value << "\"";
        if (c.field != DocField::Kind) EXPECT_EQ(fieldValue(doc, c.question, c.field), c.value);
    }
    QuizDocument doc = load(kSource);
    EXPECT_FALSE(setFieldValue(&doc, 3, DocField::Code, "x"));   // no such question
    EXPECT_FALSE(setFieldValue(&doc, 1, DocField::Title, "x"));  // a header field
    EXPECT_FALSE(setFieldValue(&doc, 1, DocField::Code, "a\nb"));
    EXPECT_EQ(quizDocumentText(doc), kSource);
}

TEST(QuizDocument, FieldsAreMappedToTheirLines) {
    QuizDocument doc = load(kSource);
    EXPECT_EQ(fieldValue(doc, 0, DocField::Title), "Capitales");
    EXPECT_EQ(fieldLine(doc, 0, DocField::Background), 4);
    EXPECT_EQ(fieldValue(doc, 2, DocField::Answer1), "Rome");
    EXPECT_EQ(fieldLine(doc, 2, DocField::Answer1), 13);
    int q = -1;
    DocField f = DocField::Title;
    ASSERT_TRUE(fieldAtLine(doc, 8, &q, &f));
    EXPECT_EQ(q, 1);
    EXPECT_EQ(f, DocField::Answer1);
    EXPECT_FALSE(fieldAtLine(doc, 12, &q, &f));  // a comment
    EXPECT_EQ(questionAtLine(doc, 12), 2);
    EXPECT_EQ(questionAtLine(doc, 3), 0);
}

TEST(QuizDocument, QuestionsAreAddedDuplicatedDeletedAndMoved) {
    QuizDocument doc = load(kSource);
    ASSERT_TRUE(moveQuestion(&doc, 2, -1));
    EXPECT_EQ(answersOf(doc), "Rome;Paris;");
    EXPECT_EQ(quizDocumentText(doc),
              "# Capitales\r\ntitre:   Capitales  \r\nAuteur: Mme Durand\r\ncouleur: 1, 2, 3\r\n\r\n# la France\r\n"
              "question: Colisée\r\n# Rome, sans accent\r\nanswer: Rome\r\n\r\n"
              "question: Tour Eiffel\r\n  Réponse : Paris\r\ncode: A\r\n");
    ASSERT_TRUE(moveQuestion(&doc, 1, 1));
    EXPECT_EQ(quizDocumentText(doc), kSource);
    EXPECT_FALSE(moveQuestion(&doc, 1, -1));
    EXPECT_FALSE(moveQuestion(&doc, 2, 1));

    ASSERT_TRUE(duplicateQuestion(&doc, 1));
    EXPECT_EQ(answersOf(doc), "Paris;Paris;Rome;");
    ASSERT_TRUE(deleteQuestion(&doc, 2));
    EXPECT_EQ(quizDocumentText(doc), kSource);

    int added = 0;
    ASSERT_TRUE(addQuestion(&doc, &added));
    EXPECT_EQ(added, 3);
    EXPECT_EQ(quizDocumentText(doc), std::string(kSource) + "\r\nquestion:\r\nréponse:\r\n");
    ASSERT_TRUE(setFieldValue(&doc, 3, DocField::Prompt, "Big Ben"));
    ASSERT_TRUE(setFieldValue(&doc, 3, DocField::Answer1, "Londres"));
    EXPECT_EQ(answersOf(doc), "Paris;Rome;Londres;");
    EXPECT_TRUE(doc.errors.empty()) << doc.errors[0].text;
    ASSERT_TRUE(deleteQuestion(&doc, 3));
    EXPECT_EQ(quizDocumentText(doc), kSource);
    ASSERT_TRUE(deleteQuestion(&doc, 1));
    EXPECT_EQ(answersOf(doc), "Rome;");
    EXPECT_FALSE(deleteQuestion(&doc, 2));
}

TEST(QuizDocument, QuestionsWithoutBlankLinesBetweenStayApartWhenMoved) {
    // The second question starts at its "question:" line; moved first it needs a blank line after it.
    QuizDocument doc = load("titre: T\nquestion: a\nanswer: 1\nquestion: b\nanswer: 2");
    ASSERT_EQ(questionCount(doc), 2);
    ASSERT_TRUE(moveQuestion(&doc, 2, -1));
    EXPECT_EQ(quizDocumentText(doc), "titre: T\nquestion: b\nanswer: 2\n\nquestion: a\nanswer: 1");
    EXPECT_EQ(answersOf(doc), "2;1;");
    ASSERT_TRUE(duplicateQuestion(&doc, 2));
    EXPECT_EQ(quizDocumentText(doc), "titre: T\nquestion: b\nanswer: 2\n\nquestion: a\nanswer: 1\n\nquestion: a\nanswer: 1");
}

TEST(QuizDocument, NewQuizOfEachKindAsksForWhatItNeeds) {
    struct Case {
        QuizKind kind;
        const char* text;
    } cases[] = {
        {QuizKind::Text, "titre: Nouveau quiz\r\ntype: texte\r\n\r\nquestion:\r\nréponse:\r\n"},
        {QuizKind::Image, "titre: Nouveau quiz\r\ntype: image\r\n\r\nimage:\r\nréponse:\r\n"},
        {QuizKind::Video, "titre: Nouveau quiz\r\ntype: vidéo\r\n\r\nmédia:\r\nréponse:\r\n"},
    };
    for (const Case& c : cases) {
        QuizDocument doc;
        newQuizDocument("n.quiz", c.kind, &doc);
        EXPECT_EQ(quizDocumentText(doc), c.text);
        EXPECT_EQ(doc.source.kind, c.kind);
        EXPECT_FALSE(doc.errors.empty());  // an empty answer at least
    }
}

TEST(QuizDocument, ANewKindDropsTheEmptyFieldsTheOldOneUsed) {
    struct Case {
        const char* name;
        const char* before;
        QuizKind kind;
        const char* after;
    } cases[] = {
        {"image to audio", "titre: t\r\ntype: image\r\n\r\nimage:\r\nimage r\xC3\xA9ponse:\r\nr\xC3\xA9ponse: a\r\n", QuizKind::Audio,
         "titre: t\r\ntype: audio\r\n\r\nr\xC3\xA9ponse: a\r\n"},
        {"text to image", "titre: t\r\ntype: texte\r\n\r\nquestion:\r\nr\xC3\xA9ponse:\r\n\r\nquestion: q\r\nr\xC3\xA9ponse: b\r\n",
         QuizKind::Image, "titre: t\r\ntype: image\r\n\r\nr\xC3\xA9ponse:\r\n\r\nquestion: q\r\nr\xC3\xA9ponse: b\r\n"},
        {"what is written stays", "titre: t\r\ntype: image\r\n\r\nimage: a.png\r\nr\xC3\xA9ponse: a\r\n", QuizKind::Video,
         "titre: t\r\ntype: vid\xC3\xA9o\r\n\r\nimage: a.png\r\nr\xC3\xA9ponse: a\r\n"},
        {"a question keeps a line", "titre: t\r\ntype: audio\r\n\r\nm\xC3\xA9" "dia:\r\n", QuizKind::Text,
         "titre: t\r\ntype: texte\r\n\r\nm\xC3\xA9" "dia:\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuizDocument doc;
        loadQuizDocument("k.quiz", c.before, &doc);
        const int questions = questionCount(doc);
        ASSERT_TRUE(setQuizKind(&doc, c.kind));
        EXPECT_EQ(quizDocumentText(doc), c.after);
        EXPECT_EQ(doc.source.kind, c.kind);
        EXPECT_EQ(questionCount(doc), questions);
    }
}

TEST(QuizDocument, EveryQuestionCanBeGivenItsSecondAnswerLine) {
    QuizDocument doc;
    loadQuizDocument("r.quiz",
                     "titre: t\n\nquestion: a\nr\xC3\xA9ponse: 1\n\nquestion: b\nr\xC3\xA9ponse: 2\nanswer 2: 3\n\n"
                     "question: c\nanswer: 4\ncode: x\n",
                     &doc);
    ASSERT_EQ(doc.errors.size(), 3u);  // the rule, on each of the three questions
    EXPECT_EQ(addSecondAnswerLines(&doc), 2);
    EXPECT_EQ(quizDocumentText(doc),
              "titre: t\n\nquestion: a\nr\xC3\xA9ponse: 1\nr\xC3\xA9ponse:\n\nquestion: b\nr\xC3\xA9ponse: 2\n"
              "answer 2: 3\n\nquestion: c\nanswer: 4\nr\xC3\xA9ponse:\ncode: x\n");
    EXPECT_EQ(doc.source.answersPerQuestion, 2);
    EXPECT_EQ(addSecondAnswerLines(&doc), 0);
}

TEST(QuizDocument, ADamagedSourceKeepsItsLinesAndListsItsProblems) {
    const std::string text = "titre: Caf\xE9\nquestion: q\nr\xC3\xA9ponse: r\nvolume: 3\n";
    QuizDocument doc = load(text);
    // Two errors, in any order: the line that is not UTF-8 and the unknown field.
    // The title is read as code page 1252, so no "no title" follows from the first.
    std::multiset<int> lines;
    for (const SourceMessage& m : doc.errors) lines.insert(m.line);
    EXPECT_EQ(lines, (std::multiset<int>{1, 4}));
    for (const SourceMessage& m : doc.errors) {
        if (m.line == 1) EXPECT_NE(m.text.find("UTF-8"), std::string::npos) << m.text;
        if (m.line == 4) EXPECT_EQ(m.field, "volume");
        EXPECT_EQ(m.text.find("no title"), std::string::npos) << m.text;
    }
    EXPECT_EQ(doc.source.title.value, "Caf\xE9");
    // Editing another field leaves the damaged line as it was.
    ASSERT_TRUE(setFieldValue(&doc, 1, DocField::Answer1, "s"));
    EXPECT_EQ(quizDocumentText(doc), "titre: Caf\xE9\nquestion: q\nr\xC3\xA9ponse: s\nvolume: 3\n");
}

// Typing in a field that has its line leaves the reading for later; the
// reading made elsewhere from the text is taken only while the lines are those
// it read; edits that add or drop lines are read at once.
TEST(QuizDocument, ADeferredEditKeepsTheMappingAndTakesOnlyAReadingOfItsOwnText) {
    QuizDocument doc =
        load("titre: T\ntype: texte\nquestion: q\nr\xC3\xA9ponse: r\n\nquestion: q2\nr\xC3\xA9ponse: s\n");
    bool deferred = false;
    ASSERT_TRUE(setFieldValueDeferred(&doc, 2, DocField::Answer1, "", &deferred));
    EXPECT_TRUE(deferred);
    EXPECT_EQ(fieldValue(doc, 2, DocField::Answer1), "");
    EXPECT_TRUE(doc.errors.empty()) << "read again at once";
    EXPECT_EQ(doc.source.questions[1].answers[0].value, "s") << "the source is the last reading's";
    QuizDocument reading = load(quizDocumentText(doc));
    ASSERT_FALSE(reading.errors.empty());  // an empty answer
    QuizDocument later = doc;
    ASSERT_TRUE(setFieldValueDeferred(&later, 1, DocField::Prompt, "autre", &deferred));
    QuizDocument stale = reading;
    EXPECT_FALSE(adoptQuizReading(&later, &stale)) << "a reading of older text was taken";
    EXPECT_TRUE(adoptQuizReading(&doc, &reading));
    EXPECT_FALSE(doc.errors.empty());
    EXPECT_EQ(fieldLine(doc, 2, DocField::Answer1), 7);
    // Lines added or dropped, and the fields that change the others' meaning, are read at once.
    struct Case {
        int question;
        DocField field;
        const char* value;
    } atOnce[] = {
        {1, DocField::Code, "x"},      // no line yet
        {0, DocField::Author, ""},     // an optional field emptied drops no line it lacks
        {0, DocField::Kind, "image"},  // has its line, but changes what other lines mean
    };
    for (const Case& c : atOnce) {
        SCOPED_TRACE(c.value);
        ASSERT_TRUE(setFieldValueDeferred(&doc, c.question, c.field, c.value, &deferred));
        EXPECT_FALSE(deferred);
    }
    EXPECT_EQ(doc.source.kind, QuizKind::Image);
    EXPECT_GT(fieldLine(doc, 1, DocField::Code), 0);
}

// Bytes the reader could not take as text are only shown: no edit goes in, and
// the document still gives back exactly the bytes it was read from.
TEST(QuizDocument, ASourceNotReadAsTextTakesNoEdit) {
    const std::string utf16("\xFF\xFEt\0i\0t\0r\0e\0:\0 \0T\0\r\0\n\0q\0u\0", 26);
    const std::string picture("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\ntitre: X\nquestion: q\n", 39);
    for (const std::string& bytes : {utf16, picture}) {
        SCOPED_TRACE(bytes.substr(0, 4));
        QuizDocument doc = load(bytes);
        EXPECT_FALSE(doc.readAsText);
        ASSERT_FALSE(doc.errors.empty());
        const int questions = questionCount(doc);
        int added = 0;
        EXPECT_FALSE(setFieldValue(&doc, 0, DocField::Title, "Test"));
        EXPECT_FALSE(addQuestion(&doc, &added));
        if (questions > 0) {
            EXPECT_FALSE(setFieldValue(&doc, 1, DocField::Answer1, "s"));
            EXPECT_FALSE(duplicateQuestion(&doc, 1));
            EXPECT_FALSE(deleteQuestion(&doc, 1));
        }
        EXPECT_EQ(quizDocumentText(doc), bytes);
    }
    EXPECT_TRUE(load("titre: T\nquestion: q\nr\xC3\xA9ponse: r\n").readAsText);
}

// Every field of every question of every sample, set and set back: the value
// reads back, no other field moves, and setting it back gives the file's bytes.
TEST(QuizDocument, EditsOfEverySampleFieldAreUndoneBySettingTheOldValueBack) {
    const DocField fields[] = {DocField::Prompt, DocField::Answer1, DocField::Answer2, DocField::QuestionExplanation,
                               DocField::Code, DocField::Picture, DocField::AnswerPicture, DocField::Media};
    for (const char* sample : {"examples/capitales/capitales.quiz", "examples/drapeaux/drapeaux.quiz",
                               "examples/mots/mots.quiz", "examples/formes/formes.quiz"}) {
        const std::string original = readSample(sample);
        const QuizDocument base = load(original);
        const int count = questionCount(base);
        for (int q = 1; q <= count; ++q) {
            for (DocField f : fields) {
                const std::string old = fieldValue(base, q, f);
                const bool present = fieldLine(base, q, f) > 0;
                const bool droppable = f != DocField::Prompt && f != DocField::Answer1 && f != DocField::QuestionExplanation;
                QuizDocument doc = base;
                ASSERT_TRUE(setFieldValue(&doc, q, f, "nouveau"));
                ASSERT_EQ(questionCount(doc), count) << sample << " q" << q;
                EXPECT_EQ(fieldValue(doc, q, f), "nouveau") << sample << " q" << q;
                for (int other = 1; other <= count; ++other) {
                    for (DocField g : fields) {
                        if (other == q && g == f) continue;
                        EXPECT_EQ(fieldValue(doc, other, g), fieldValue(base, other, g))
                            << sample << ": editing q" << q << " moved q" << other;
                    }
                }
                if (!present && !droppable) continue;
                ASSERT_TRUE(setFieldValue(&doc, q, f, old));
                EXPECT_EQ(quizDocumentText(doc), original) << sample << " q" << q << " set back to \"" << old << "\"";
            }
        }
    }
}

TEST(QuizDocument, NoMoreThanTheLargestQuizIsMade) {
    QuizDocument doc;
    newQuizDocument("n.quiz", QuizKind::Text, &doc);
    int added = 0;
    while (questionCount(doc) < kMaxQuestions) ASSERT_TRUE(addQuestion(&doc, &added));
    EXPECT_FALSE(addQuestion(&doc, &added));
    EXPECT_FALSE(duplicateQuestion(&doc, 1));
    EXPECT_EQ(questionCount(doc), kMaxQuestions);
}

TEST(QuizDocument, UndoAndRedoReturnEveryEarlierStateByteForByte) {
    QuizDocument doc = load(kSource);
    EditHistory history;
    std::vector<std::string> states{quizDocumentText(doc)};
    std::vector<std::string> labels;
    int added = 0;
    auto step = [&](const char* label, auto edit) {
        recordEdit(&history, doc, label);
        ASSERT_TRUE(edit()) << label;
        states.push_back(quizDocumentText(doc));
        labels.push_back(label);
    };
    step("titre", [&] { return setFieldValue(&doc, 0, DocField::Title, "Villes"); });
    step("ajout", [&] { return addQuestion(&doc, &added); });
    step("duplication", [&] { return duplicateQuestion(&doc, 1); });
    step("déplacement", [&] { return moveQuestion(&doc, 2, 1); });
    step("suppression", [&] { return deleteQuestion(&doc, 1); });
    step("type", [&] { return setFieldValue(&doc, 0, DocField::Kind, "image"); });
    EXPECT_TRUE(modifiedSinceSaved(history));
    for (size_t i = states.size() - 1; i > 0; --i) {
        EXPECT_EQ(undoLabel(history, doc), labels[i - 1]);
        ASSERT_TRUE(undoEdit(&history, &doc));
        EXPECT_EQ(quizDocumentText(doc), states[i - 1]) << "after undoing " << labels[i - 1];
    }
    EXPECT_FALSE(canUndo(history, doc));
    EXPECT_FALSE(undoEdit(&history, &doc));
    EXPECT_FALSE(modifiedSinceSaved(history));  // back where it was opened
    for (size_t i = 1; i < states.size(); ++i) {
        EXPECT_EQ(redoLabel(history, doc), labels[i - 1]);
        ASSERT_TRUE(redoEdit(&history, &doc));
        EXPECT_EQ(quizDocumentText(doc), states[i]) << "after redoing " << labels[i - 1];
    }
    EXPECT_FALSE(redoEdit(&history, &doc));
    EXPECT_EQ(questionCount(doc), 3);  // the mapping is read again after each step
    // A new edit after an undo forgets what could be redone.
    ASSERT_TRUE(undoEdit(&history, &doc));
    recordEdit(&history, doc, "code");
    setFieldValue(&doc, 1, DocField::Code, "Z");
    EXPECT_FALSE(canRedo(history, doc));
}

TEST(QuizDocument, TypingInOneFieldIsOneStepUntilTheGroupBreaks) {
    QuizDocument doc = load(kSource);
    EditHistory history;
    for (const char* typed : {"V", "Vi", "Vil"}) {
        recordEdit(&history, doc, "saisie du titre", 1);
        setFieldValue(&doc, 0, DocField::Title, typed);
    }
    breakEditGroup(&history);
    recordEdit(&history, doc, "saisie du titre", 1);
    setFieldValue(&doc, 0, DocField::Title, "Ville");
    recordEdit(&history, doc, "saisie de l'auteur", 2);  // another field: a step of its own
    setFieldValue(&doc, 0, DocField::Author, "M");
    ASSERT_TRUE(undoEdit(&history, &doc));
    EXPECT_EQ(fieldValue(doc, 0, DocField::Title), "Ville");
    ASSERT_TRUE(undoEdit(&history, &doc));
    EXPECT_EQ(fieldValue(doc, 0, DocField::Title), "Vil");
    ASSERT_TRUE(undoEdit(&history, &doc));
    EXPECT_EQ(quizDocumentText(doc), kSource);
    // A step that changed nothing is passed over.
    recordEdit(&history, doc, "rien");
    EXPECT_FALSE(canUndo(history, doc));
    EXPECT_EQ(undoLabel(history, doc), "");
}

TEST(QuizDocument, UndoAfterSavingMarksTheDocumentModified) {
    QuizDocument doc = load(kSource);
    EditHistory history;
    recordEdit(&history, doc, "code");
    setFieldValue(&doc, 1, DocField::Code, "Q");
    EXPECT_TRUE(modifiedSinceSaved(history));
    markSaved(&history);
    EXPECT_FALSE(modifiedSinceSaved(history));
    ASSERT_TRUE(undoEdit(&history, &doc));
    EXPECT_TRUE(modifiedSinceSaved(history));
    ASSERT_TRUE(redoEdit(&history, &doc));
    EXPECT_FALSE(modifiedSinceSaved(history));  // the saved state again
    // The history is bounded: the oldest steps go.
    for (size_t i = 0; i < kMaxUndoSteps + 10; ++i) {
        recordEdit(&history, doc, "code");
        setFieldValue(&doc, 1, DocField::Code, "C" + std::to_string(i));
    }
    EXPECT_EQ(history.undo.size(), kMaxUndoSteps);
}

}  // namespace
