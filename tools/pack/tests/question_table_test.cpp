// Questions from and to tables: columns guessed from French or English headers, rows taken or listed with their numbers and reasons, files from the table's folder, the 96-question limit, and CSV export that imports back unchanged.
#include "question_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "said_in_french.h"

namespace {

std::string readSample(const std::string& relative) {
    std::ifstream in(std::string(VEXAL_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

Table table(const std::string& text) {
    Table t;
    readTableText(text, 100000, &t);
    return t;
}

QuizDocument load(const std::string& text) {
    QuizDocument doc;
    loadQuizDocument("t.quiz", text, &doc);
    return doc;
}

// "prompt=answer" for every column role, "-" for a column not taken.
std::string rolesOf(const TableColumns& c) {
    std::string out = c.header ? "header:" : "no header:";
    for (const ColumnRole& r : c.roles) out += std::string(" ") + (r.taken ? tableFieldCaption(r.field) : "-");
    return out;
}

// Every question's fields as the document writes them.
std::string questionsOf(const QuizDocument& doc) {
    std::string out;
    for (int q = 1; q <= questionCount(doc); ++q) {
        for (DocField f : kTableFields) out += fieldValue(doc, q, f) + "|";
        out += "\n";
    }
    return out;
}

std::set<std::string> existing;
bool inExisting(const std::string& path) { return existing.count(path) > 0; }

bool onDisk(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return in.good();
}

std::string problemsOf(const ImportResult& r) {
    std::string out;
    for (const ImportProblem& p : r.problems) {
        out += std::to_string(p.firstRow) + (p.lastRow != p.firstRow ? "-" + std::to_string(p.lastRow) : "") + ": " +
               p.why.en + "\n";
    }
    return out;
}

TEST(QuestionTable, ColumnsAreGuessedFromAFrenchOrEnglishHeader) {
    struct Case {
        const char* text;
        QuizKind kind;
        const char* want;
    } cases[] = {
        {"Question;Réponse;Explication\nq;r;e", QuizKind::Text, "header: question réponse explication"},
        {"question,answer,Answer 2,CODE\nq,r,s,c", QuizKind::Text, "header: question réponse réponse 2 code"},
        {"Image;Image-réponse;réponse 1;Son;notes\na;b;c;d;e", QuizKind::Image,
         "header: image image réponse réponse média -"},
        {"réponse;réponse\nx;y", QuizKind::Text, "header: réponse -"},  // a field named twice: the second is left
        {"Paris;France\nRome;Italie", QuizKind::Text, "no header: question réponse"},
        {"a.jpg;vache;x;y\n", QuizKind::Image, "no header: image réponse réponse 2 explication"},
        {"titre;question\n", QuizKind::Text, "header: - question"},  // a header field is no column
    };
    for (const Case& c : cases) EXPECT_EQ(rolesOf(guessTableColumns(table(c.text), c.kind)), c.want) << c.text;
}

TEST(QuestionTable, EachRowIsTakenOrListedWithItsNumberAndReason) {
    QuizDocument doc = load("# mes capitales\ntitre: Capitales\n\nquestion: Tour Eiffel\nréponse: Paris\n");
    const std::string longCell(10000, 'x');
    const Table t = table("question;réponse;code\n"
                          "Colisée;Rome;A\n"
                          "Big Ben;;B\n"                     // no answer
                          "\n"
                          "Sagrada;Barcelone|Madrid;C\n"     // the separator the format keeps
                          "\"Porte de\nBrandebourg\";Berlin\n"  // a line break in a cell reads as a space
                          "" + longCell + ";Long\n"
                          ";;\n"                              // blank: no row at all
                          ";;Z\n");
    ImportResult result;
    importTable(&doc, t, guessTableColumns(t, QuizKind::Text), {}, nullptr, ImportMode::Add, &result);
    EXPECT_EQ(result.taken, 2);
    EXPECT_EQ(questionsOf(doc), "Tour Eiffel|Paris|||||||\nColisée|Rome|||A||||\nPorte de Brandebourg|Berlin|||||||\n");
    const std::string problems = problemsOf(result);
    for (const char* row : {"3: ", "5: ", "7: ", "9: "}) {
        EXPECT_NE(("\n" + problems).find(std::string("\n") + row), std::string::npos) << "want row " << row << " in\n" << problems;
    }
    EXPECT_EQ(result.problems.size(), 4u) << problems;
    EXPECT_NE(problems.find("|"), std::string::npos) << problems;
    EXPECT_TRUE(doc.errors.empty());
    // The comment and the header stay; each new question follows a blank line.
    const std::string start = "# mes capitales\ntitre: Capitales\n\nquestion: Tour Eiffel\nréponse: Paris\n\nquestion: Colisée\n";
    EXPECT_EQ(quizDocumentText(doc).substr(0, start.size()), start);
    std::vector<SourceMessage> asMessages;
    for (const ImportProblem& p : result.problems) asMessages.push_back({"", 0, "", p.why.en, p.why.fr});
    expectSaidInFrench(asMessages);
}

TEST(QuestionTable, FilesAreTakenFromTheTablesFolderAndMustExist) {
    QuizDocument doc = load("titre: Animaux\ntype: image\n");
    existing = {"/quiz/images/vache.jpg", "/quiz/tables/chat.png", "/quiz/tables/../../ailleurs/chien.png",
                "/quiz/cochon.png"};
    const Table t = table("image;réponse\nimages/vache.jpg;vache\nchat.png;chat\n../../ailleurs/chien.png;chien\n"
                          "absent.png;rien\n/quiz/cochon.png;cochon\n");
    ImportFolders folders{"/quiz/tables/", "/quiz/"};
    // The table sits in /quiz/tables/ here, but its first row names a file from the quiz's folder.
    existing.insert("/quiz/tables/images/vache.jpg");
    ImportResult result;
    importTable(&doc, t, guessTableColumns(t, QuizKind::Image), folders, inExisting, ImportMode::Add, &result);
    EXPECT_EQ(problemsOf(result), "5: image: no file \"absent.png\"\n");
    EXPECT_EQ(questionsOf(doc),
              "|vache||||tables/images/vache.jpg|||\n"
              "|chat||||tables/chat.png|||\n"
              "|chien||||tables/../../ailleurs/chien.png|||\n"  // from the quiz's folder, still right
              "|cochon||||/quiz/cochon.png|||\n");
    // Pasted cells (no table file) name files from the quiz's folder.
    QuizDocument pasted = load("titre: Animaux\ntype: image\n");
    importTable(&pasted, table("cochon.png;cochon\n"), guessTableColumns(table("cochon.png;cochon"), QuizKind::Image),
                {"", "/quiz/"}, inExisting, ImportMode::Add, &result);
    EXPECT_EQ(result.taken, 1);
    EXPECT_EQ(fieldValue(pasted, 1, DocField::Picture), "cochon.png");
}

TEST(QuestionTable, RowsBeyondTheQuizsLimitAreListedAsNotTaken) {
    std::string text = "question;réponse\n";
    for (int i = 1; i <= 100000; ++i) text += "q" + std::to_string(i) + ";r\n";
    Table t;
    readTableText(text, kMaxQuestions * 2, &t);  // what the tools keep of a huge table
    QuizDocument doc = load("titre: Beaucoup\n\nquestion: déjà là\nréponse: oui\n");
    ImportResult result;
    importTable(&doc, t, guessTableColumns(t, QuizKind::Text), {}, nullptr, ImportMode::Add, &result);
    EXPECT_EQ(result.taken, kMaxQuestions - 1);
    EXPECT_EQ(questionCount(doc), kMaxQuestions);
    EXPECT_EQ(problemsOf(result), "97-100001: not taken: a quiz holds at most 96 questions\n");
    ImportResult replaced;
    importTable(&doc, t, guessTableColumns(t, QuizKind::Text), {}, nullptr, ImportMode::Replace, &replaced);
    EXPECT_EQ(replaced.taken, kMaxQuestions);
    EXPECT_EQ(fieldValue(doc, 1, DocField::Prompt), "q1");
    EXPECT_EQ(problemsOf(replaced), "98-100001: not taken: a quiz holds at most 96 questions\n");
}

TEST(QuestionTable, ReplacingKeepsTheHeaderAndAnEmptyImportChangesNothing) {
    const std::string source = "# en-tête\r\ntitre: T\r\n\r\n# q1\r\nquestion: a\r\nréponse: b\r\n";
    QuizDocument doc = load(source);
    ImportResult result;
    importTable(&doc, table("question;réponse\n;\n"), guessTableColumns(table("question;réponse"), QuizKind::Text), {},
                nullptr, ImportMode::Add, &result);
    EXPECT_EQ(quizDocumentText(doc), source);
    importTable(&doc, table("x;y\n"), guessTableColumns(table("x;y"), QuizKind::Text), {}, nullptr,
                ImportMode::Replace, &result);
    EXPECT_EQ(quizDocumentText(doc), "# en-tête\r\ntitre: T\r\n\r\nquestion: x\r\nréponse: y\r\n");
    // An explanation alone would read as the quiz's own: no question, and the row is listed.
    const Table alone = table("explication\nseule\n");
    importTable(&doc, alone, guessTableColumns(alone, QuizKind::Text), {}, nullptr, ImportMode::Add, &result);
    EXPECT_EQ(problemsOf(result), "2: gives no question: it needs a question, a picture or a sound, and an answer\n");
    EXPECT_EQ(quizDocumentText(doc), "# en-tête\r\ntitre: T\r\n\r\nquestion: x\r\nréponse: y\r\n");
}

TEST(QuestionTable, ExportedQuestionsImportBackUnchanged) {
    for (const char* sample : {"examples/capitales/capitales.quiz", "examples/drapeaux/drapeaux.quiz",
                               "examples/mots/mots.quiz", "examples/formes/formes.quiz"}) {
        const std::string path = std::string(VEXAL_SOURCE_DIR) + "/" + sample;
        QuizDocument doc;
        loadQuizDocument(path, readSample(sample), &doc);
        ASSERT_GT(questionCount(doc), 0) << sample;
        const std::string csv = exportQuestionsCsv(doc);
        EXPECT_EQ(csv.compare(0, 3, "\xEF\xBB\xBF"), 0);
        Table t;
        ASSERT_EQ(readTable(csv.data(), csv.size(), 1000, &t), TableStatus::Ok);
        QuizDocument again = doc;
        ImportResult result;
        const std::string folder = path.substr(0, path.rfind('/') + 1);
        importTable(&again, t, guessTableColumns(t, doc.source.kind), {folder, folder}, onDisk, ImportMode::Replace,
                    &result);
        EXPECT_EQ(problemsOf(result), "") << sample;
        EXPECT_EQ(questionsOf(again), questionsOf(doc)) << sample;
        EXPECT_EQ(again.errors.size(), doc.errors.size()) << sample;
        EXPECT_EQ(exportQuestionsCsv(again), csv) << sample;
    }
    // A table in the export's own form comes out as it went in, quotes and all.
    const std::string csv = "\xEF\xBB\xBFquestion;réponse;réponse 2;explication\r\n"
                            "\"Il dit \"\"oui\"\"\";\"a;b\";c;d\r\n"
                            "q;r;;\r\n";
    QuizDocument doc = load("titre: T\r\nlibellé 1: x\r\nlibellé 2: y\r\nrévélation: explication\r\n");
    Table t;
    ASSERT_EQ(readTable(csv.data(), csv.size(), 100, &t), TableStatus::Ok);
    ImportResult result;
    importTable(&doc, t, guessTableColumns(t, QuizKind::Text), {}, nullptr, ImportMode::Add, &result);
    EXPECT_EQ(problemsOf(result), "");
    EXPECT_EQ(exportQuestionsCsv(doc), csv);
}

TEST(QuestionTable, FilesBecomeQuestionsInFileNameOrderAnsweredByTheirNames) {
    struct Case {
        const char* path;
        const char* answer;
    } cases[] = {
        {"la-vache.jpg", "la vache"},       {"C:\\photos\\Le_Chat noir.PNG", "Le Chat noir"},
        {"/a/b/-x--y-.gif", "x y"},          {"sans extension", "sans extension"},
        {".cache", ".cache"},                {"l'\xC3\xA9t\xC3\xA9.mp3", "l'\xC3\xA9t\xC3\xA9"},
    };
    for (const Case& c : cases) EXPECT_EQ(answerFromFileName(c.path), c.answer) << c.path;

    Table t;
    TableColumns columns;
    std::string folder;
    tableOfFiles({"/p/photo10.jpg", "/p/Photo2.jpg", "/p/photo1.jpg", "/p/abeille.png", "/p/photo02.jpg"},
                 QuizKind::Image, &t, &columns, &folder);
    EXPECT_EQ(folder, "/p/");
    std::string order;
    for (const TableRow& r : t.rows) order += r.cells[0] + "=" + r.cells[1] + ";";
    EXPECT_EQ(order, "abeille.png=abeille;photo1.jpg=photo1;Photo2.jpg=Photo2;photo02.jpg=photo02;photo10.jpg=photo10;");
    EXPECT_EQ(rolesOf(columns), "no header: image réponse");
    tableOfFiles({"/p/a.wav", "/q/b.wav"}, QuizKind::Audio, &t, &columns, &folder);
    EXPECT_EQ(folder, "");
    EXPECT_EQ(t.rows[1].cells[0], "/q/b.wav");
    EXPECT_EQ(rolesOf(columns), "no header: média réponse");

    // Thirty pictures of a folder become thirty questions, in order, with their answers.
    QuizDocument doc = load("titre: Animaux\ntype: image\n");
    std::vector<std::string> paths;
    existing.clear();
    for (int i = 30; i >= 1; --i) {
        paths.push_back("/quiz/images/animal-" + std::to_string(i) + ".png");
        existing.insert(paths.back());
    }
    tableOfFiles(paths, QuizKind::Image, &t, &columns, &folder);
    ImportResult result;
    importTable(&doc, t, columns, {folder, "/quiz/"}, inExisting, ImportMode::Add, &result);
    EXPECT_EQ(problemsOf(result), "");
    ASSERT_EQ(questionCount(doc), 30);
    for (int q = 1; q <= 30; ++q) {
        EXPECT_EQ(fieldValue(doc, q, DocField::Picture), "images/animal-" + std::to_string(q) + ".png");
        EXPECT_EQ(fieldValue(doc, q, DocField::Answer1), "animal " + std::to_string(q));
    }
}

}  // namespace
