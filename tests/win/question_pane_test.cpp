// Building the question pane: the text and picture layouts, identifiers, texts, fonts, restored answers and content size.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "base/app_state_win.h"
#include "evaluation/answer_checker.h"
#include "questions/answer_entry_win.h"
#include "questions/question_pane_win.h"
#include "support/pane_fixture.h"
#include "support/test_pictures.h"

namespace {

// Builds question panes from quizzes made in memory and checks their child windows, found by
// identifier: place, text, style, font, then content size and scroll state. Saved answers and
// changes to the quiz come before the PaneHarness is constructed, because the pane reads them
// while it is built. Answer fields are 4000 + n and verdicts 5000 + n, with n counting answers
// rather than questions. Tables of Expected go through expectControls, while labels that share one
// identifier are collected with all() and checked by position. PictureQuiz adds a module of
// pictures, which the pane reaches through the global resourceModule.
struct Expected {
    int id;
    RECT rect;  // left, top, right, bottom in the pane's client area
    const char* text;
};

RECT box(int x, int y, int width, int height) { return {x, y, x + width, y + height}; }

// A missing control ends this helper only, since a fatal assertion returns from the function it
// stands in; the calling test goes on. A null text skips the text check, while "" demands an empty
// control.
void expectControls(const PaneHarness& h, const Expected* expected, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const Expected& e = expected[i];
        HWND control = h.item(e.id);
        ASSERT_NE(control, nullptr) << "control " << e.id << " missing";
        RECT have = h.place(control);
        EXPECT_TRUE(EqualRect(&have, &e.rect))
            << "control " << e.id << ": have " << describe(have) << ", want " << describe(e.rect);
        if (e.text) EXPECT_EQ(h.text(control), e.text) << "control " << e.id;
    }
}

::testing::AssertionResult hasStyle(HWND control, DWORD bits) {
    const DWORD style = GetWindowLongA(control, GWL_STYLE);
    // Every requested bit must be present, so two styles joined with | pass only together.
    if ((style & bits) == bits) return ::testing::AssertionSuccess();
    char have[64];
    // Masking with ~style leaves just the missing bits: style 50000001 checked for 00800001
    // reports that it lacks 00800000. The message takes 29 characters and its ending zero, well
    // within the 64.
    wsprintfA(have, "style %08lX lacks %08lX", style, bits & ~style);
    return ::testing::AssertionFailure() << have;
}

// WM_GETFONT answers null for a control that draws with the system font, so null is a meaningful
// result here and not an error.
HFONT fontOf(HWND control) { return reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)); }

TEST(QuestionPane, TextQuizOfThreeQuestions) {
    ScratchDirectory scratch;
    auto quiz = makeQuiz(QuizKind::Text, 3);
    PaneHarness h(quiz.get());
    // The width is the right edge of the verdicts plus a margin, 790 + 100 + 10. The height is 5 +
    // 3 rows of 25.
    EXPECT_EQ(quiz->contentWidth, 900);
    EXPECT_EQ(quiz->contentHeight, 80);

    const int rows[] = {5, 30, 55};
    const char* numbers[] = {"1.", "2.", "3."};
    auto numberLabels = h.all(2000);
    auto questionLabels = h.all(3000);
    // These sizes are asserted, not just expected, because the loop indexes both lists up to 2.
    ASSERT_EQ(numberLabels.size(), 3u);
    ASSERT_EQ(questionLabels.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const int y = rows[i];
        RECT number = h.place(numberLabels[i]), question = h.place(questionLabels[i]);
        // The number label sits 2 lower than its question and is 17 high instead of 20; it ends at
        // 45, which leaves a gap of 5 before the question at 50.
        RECT wantNumber = box(26, y + 2, 19, 17), wantQuestion = box(50, y, 550, 20);
        EXPECT_TRUE(EqualRect(&number, &wantNumber)) << "row " << i << ": have " << describe(number);
        EXPECT_TRUE(EqualRect(&question, &wantQuestion)) << "row " << i << ": have " << describe(question);
        EXPECT_EQ(h.text(numberLabels[i]), numbers[i]);
        EXPECT_EQ(h.text(questionLabels[i]), "Question " + std::to_string(i + 1));
        // A field and its verdict differ by 1000 in their identifiers, and with one answer per
        // question the row index gives both: row 2 has 4003 and 5003.
        const Expected pair[] = {{4001 + i, box(610, y, 170, 20), ""}, {5001 + i, box(790, y, 100, 20), "?"}};
        expectControls(h, pair, 2);
    }
    // One past the last identifier must find nothing, which shows that no extra row was built.
    EXPECT_EQ(h.item(4004), nullptr);
    EXPECT_EQ(h.text(GetDlgItem(h.header(), 32)), " 0 / 3");

    // The first row stands for the others in the style and font checks; the window procedure is
    // checked on all three fields further down.
    HWND field = h.item(4001), verdict = h.item(5001);
    EXPECT_TRUE(hasStyle(field, WS_TABSTOP | ES_AUTOHSCROLL | ES_CENTER));
    // (The Edit control takes WS_BORDER out of its style and draws the border itself.)
    EXPECT_TRUE(hasStyle(verdict, WS_BORDER | SS_CENTER | SS_CENTERIMAGE));
    EXPECT_TRUE(hasStyle(questionLabels[0], WS_BORDER | SS_CENTER | SS_CENTERIMAGE));
    EXPECT_TRUE(hasStyle(numberLabels[0], SS_RIGHT));
    // The question font on texts and fields; the verdicts keep the system font.
    ASSERT_NE(quiz->questionFont, nullptr);
    // A positive lfHeight is the height of the character cell, where a negative one would measure
    // the characters alone, so the sign matters as much as the 15.
    LOGFONTA lf = {};
    GetObjectA(quiz->questionFont, sizeof lf, &lf);
    EXPECT_EQ(lf.lfHeight, 15);
    EXPECT_EQ(lf.lfWeight, FW_THIN);
    EXPECT_EQ(fontOf(field), quiz->questionFont);
    EXPECT_EQ(fontOf(questionLabels[0]), quiz->questionFont);
    EXPECT_EQ(fontOf(verdict), nullptr);
    // Text answers have no 40-character limit; every field runs the answer procedure.
    EXPECT_GT(SendMessageA(field, EM_GETLIMITTEXT, 0, 0), 40);
    for (int id = 4001; id <= 4003; ++id) {
        EXPECT_EQ(GetWindowLongPtrA(h.item(id), GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(answerEditProc));
    }
    // The procedure that was replaced must be kept, and must differ from the replacement: an
    // answerEditProc that passed messages on to itself would never return.
    EXPECT_NE(previousEditProc, nullptr);
    EXPECT_NE(reinterpret_cast<LONG_PTR>(previousEditProc), reinterpret_cast<LONG_PTR>(answerEditProc));
}

// Two answers per question: two field-and-verdict pairs per line, numbered as
// the judging, the score and the saved answers number them.
TEST(QuestionPane, TextQuizWithTwoAnswersNumbersBothFields) {
    ScratchDirectory scratch;
    auto quiz = makeQuiz(QuizKind::Text, 2, 2);
    PaneHarness h(quiz.get(), 1000);
    EXPECT_EQ(quiz->contentWidth, 960);
    EXPECT_EQ(quiz->contentHeight, 55);
    // Each field overlaps its verdict by one pixel (610 + 111 = 721 against 720), so their borders
    // fall together. The second pair starts where the first verdict ends, at 780, and the last
    // verdict ends at 950, 10 short of the content width. Numbering runs on across the rows:
    // answer a of question q is 2 * (q - 1) + a, so question 2 starts at 4003.
    const Expected want[] = {
        {4001, box(610, 5, 111, 20), ""},  {5001, box(720, 5, 60, 20), "?"},
        {4002, box(780, 5, 111, 20), ""},  {5002, box(890, 5, 60, 20), "?"},
        {4003, box(610, 30, 111, 20), ""}, {5003, box(720, 30, 60, 20), "?"},
        {4004, box(780, 30, 111, 20), ""}, {5004, box(890, 30, 60, 20), "?"},
    };
    expectControls(h, want, sizeof want / sizeof want[0]);
    EXPECT_EQ(h.item(4005), nullptr);
}

TEST(QuestionPane, TextQuizWithTwoAnswersIsJudgedAnswerByAnswer) {
    ScratchDirectory scratch;
    writeSavedAnswers("reponse1\r\nsecond1\r\nsecond2\r\n\r\n");
    auto quiz = makeQuiz(QuizKind::Text, 2, 2);
    PaneHarness h(quiz.get(), 1000);
    // The third saved line lands in the first field of question 2 and is therefore judged against
    // REPONSE2. Its verdict is taken from judgeAnswer, so the test fixes which answer is compared
    // and not how the verdict is worded. The empty fourth line leaves the verdict at "?".
    const struct { int id; std::string verdict; } want[] = {
        {5001, "BRAVO"}, {5002, "BRAVO"}, {5003, judgeAnswer("REPONSE2", "second2")}, {5004, "?"}};
    for (const auto& w : want) EXPECT_EQ(h.text(w.id), w.verdict) << w.id;
    // The score counts questions, not answers: two BRAVO on question 1 add up to 1.
    EXPECT_EQ(h.text(GetDlgItem(h.header(), 32)), " 1 / 2");
}

// The smallest, largest and out-of-range quizzes. A lastField of 0 marks a case that builds no
// answer field at all.
TEST(QuestionPane, EdgeSizesBuildAndLayOut) {
    struct Case {
        const char* what;
        QuizKind kind;
        int questions;
        int answers;
        int width, height;  // content
        int lastField;      // identifier of the last answer field
    };
    // Picture quizzes place three questions on a row, so 96 questions make 32 rows and the last
    // starts at 5 + 70 * 31 = 2175; its answers and the space below bring the height to 2245. A
    // claim of 200 questions gives the same height and last field as 96 would. A kind that is
    // neither text nor picture ends up with the size of an empty text quiz.
    const Case cases[] = {
        {"text, no question", QuizKind::Text, 0, 1, 20, 0, 0},
        {"image, no question", QuizKind::Image, 0, 2, 80, 0, 0},
        {"text, 96 questions", QuizKind::Text, 96, 1, 900, 5 + 25 * 96, 4096},
        // No pictures: every row is 70 high (answers 10 below the row top, next row 60 below them).
        {"image, 96 questions, two answers", QuizKind::Image, 96, 2, 970, 5 + 70 * 31 + 10 + 60, 4192},
        {"image, 200 questions claimed", QuizKind::Image, 200, 1, 910, 5 + 70 * 31 + 10 + 60, 4096},
        {"kind 7", static_cast<QuizKind>(7), 3, 1, 20, 0, 0},
    };
    for (const Case& c : cases) {
        ScratchDirectory scratch;
        auto quiz = makeQuiz(c.kind, c.questions, c.answers);
        PaneHarness h(quiz.get());
        EXPECT_EQ(quiz->contentWidth, c.width) << c.what;
        EXPECT_EQ(quiz->contentHeight, c.height) << c.what;
        if (c.lastField) {
            EXPECT_NE(h.item(c.lastField), nullptr) << c.what;
            EXPECT_EQ(h.text(c.lastField + 1000), "?") << c.what;
        }
        // Without fields this looks up identifier 1, which no control may have either.
        EXPECT_EQ(h.item(c.lastField + 1), nullptr) << c.what;
        // The recorded handles are the controls the identifiers name.
        for (int a = 1; a <= c.lastField - 4000 + 1; ++a) {
            // The loop runs one past the last answer, where both sides must be null: with 4096 as
            // the last field, a reaches 97. For a lastField of 0 the bound is negative and nothing
            // is compared.
            ASSERT_EQ(paneAnswerField(h.pane(), a), h.item(4000 + a)) << c.what << " answer " << a;
            ASSERT_EQ(paneVerdictLabel(h.pane(), a), h.item(5000 + a)) << c.what << " answer " << a;
        }
        // The bound is inclusive, so the array has kMaxQuestions + 1 entries, and all of them must
        // stay 0 when no picture was loaded.
        for (int q = 0; q <= kMaxQuestions; ++q) EXPECT_EQ(quiz->pictureState[q], 0) << c.what << " q " << q;
        // GetScrollInfo needs cbSize and fMask filled in before the call.
        SCROLLINFO si = {sizeof si, SIF_ALL};
        GetScrollInfo(h.pane(), SB_VERT, &si);
        // A content height of 0 must not turn the range upside down, with its maximum below its
        // minimum.
        EXPECT_LE(si.nMin, si.nMax) << c.what;
        EXPECT_EQ(si.nPos, 0) << c.what;
    }
}

TEST(QuestionPane, EmptyAndLongestTextsAreShownWhole) {
    ScratchDirectory scratch;
    auto quiz = makeQuiz(QuizKind::Text, 2);
    // With the ending zero, 259 characters take 260 bytes.
    const std::string longest(259, 'x');
    // With two questions the first and last nodes are the whole list. The prompts are replaced
    // before the pane exists because the labels take their text when they are built.
    copyText(quiz->questions->prompt, kTextSize, "");
    copyText(quiz->lastQuestion->prompt, kTextSize, longest.c_str());
    PaneHarness h(quiz.get());
    auto labels = h.all(3000);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(h.text(labels[0]), "");
    EXPECT_EQ(h.text(labels[1]), longest);
    // The long text must not stretch or move its label: row 2 keeps its place at 5 + 25.
    RECT second = h.place(labels[1]), want = box(50, 30, 550, 20);
    EXPECT_TRUE(EqualRect(&second, &want)) << describe(second);
}

TEST(QuestionPane, QuestionsBeyondTheListShowTheLastOne) {
    ScratchDirectory scratch;
    {
        auto quiz = makeQuiz(QuizKind::Text, 2);
        // The count now claims two rows more than the list has nodes. Rows past the end repeat the
        // last question instead of following a null link.
        quiz->questionCount = 4;
        PaneHarness h(quiz.get());
        auto labels = h.all(3000);
        ASSERT_EQ(labels.size(), 4u);
        EXPECT_EQ(h.text(labels[3]), "Question 2");
    }
    Quiz empty;  // a list with no node at all builds rows with empty texts
    empty.questionCount = 2;
    PaneHarness h(&empty);
    auto labels = h.all(3000);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(h.text(labels[1]), "");
}

// A picture quiz's fields hold 40 characters and get 40 back; a text quiz's
// fields take any length and get their whole saved line back.
TEST(QuestionPane, SavedAnswersAreRestoredToTheFieldsLimit) {
    ScratchDirectory scratch;
    const std::string fifty = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWX";
    ASSERT_EQ(fifty.size(), 50u);
    const std::string longest(259, 'z');
    // The fourth line is 260 characters long, one over the larger limit, so its closing Z must not
    // come back in either kind of quiz. The third answer shows that a line cut at 40 does not
    // spill its rest into the next field.
    writeSavedAnswers("premier\r\n" + fifty + "\r\ntroisieme\r\n" + longest + "Z\r\n");
    struct Case { QuizKind kind; size_t limit; } cases[] = {{QuizKind::Text, 259}, {QuizKind::Image, 40}};
    for (const Case& c : cases) {
        auto quiz = makeQuiz(c.kind, 5);
        PaneHarness h(quiz.get());
        SCOPED_TRACE(static_cast<int>(c.kind));
        EXPECT_EQ(h.text(4001), "premier");
        // The limit of 259 leaves the 50 characters whole; the limit of 40 keeps the lower-case
        // alphabet and A to N.
        EXPECT_EQ(h.text(4002), fifty.substr(0, c.limit));
        EXPECT_EQ(h.text(4003), "troisieme");
        EXPECT_EQ(h.text(4004), longest.substr(0, c.limit));
        // Five questions meet four saved lines, and the field without a line stays empty.
        EXPECT_EQ(h.text(4005), "");
    }
}

TEST(QuestionPane, RestoredAnswersAreJudgedBeforeTheFirstShow) {
    ScratchDirectory scratch;
    // One right line, one wrong and one empty, so each outcome of judging appears once.
    writeSavedAnswers("reponse1\r\nfaux\r\n\r\n");
    auto quiz = makeQuiz(QuizKind::Text, 3);
    PaneHarness h(quiz.get());
    EXPECT_EQ(h.text(5001), "BRAVO");
    EXPECT_EQ(h.text(5002), judgeAnswer("REPONSE2", "faux"));
    EXPECT_EQ(h.text(5003), "?");
    EXPECT_EQ(h.text(GetDlgItem(h.header(), 32)), " 1 / 3");
    // The score in the header and the mark on the question itself must agree.
    EXPECT_EQ(quiz->questions->solved, 1);
}

TEST(QuestionPane, RestoredRightAnswerRevealsItsExplanation) {
    ScratchDirectory scratch;
    writeSavedAnswers("reponse1\r\nautre\r\n");
    // The last argument is the reveal mode; explanation labels are 8000 plus the question number.
    auto quiz = makeQuiz(QuizKind::Image, 2, 1, 2);
    PaneHarness h(quiz.get());
    EXPECT_EQ(h.text(5001), "BRAVO");
    // IsWindowVisible is true only when all parent windows are visible too, so this also needs the
    // pane to be showing. The wrong answer to question 2 leaves its label hidden.
    EXPECT_TRUE(IsWindowVisible(h.item(8001)));
    EXPECT_FALSE(IsWindowVisible(h.item(8002)));
}

// Picture quizzes without pictures: the geometry that does not depend on them.
TEST(QuestionPane, ImageQuizWithTwoAnswers) {
    ScratchDirectory scratch;
    auto quiz = makeQuiz(QuizKind::Image, 4, 2);
    PaneHarness h(quiz.get(), 1000);
    // No pictures: row heights 0, answers 10 below the row top.
    const int ans1 = 15, ans2 = 15 + 60 + 10;
    // Columns are 290 apart: question 2 has its fields at 396 and question 3 its number at 78 +
    // 580 = 658. Question 4 opens the second row, and its two answers are 4007 and 4008. The
    // second field stands 19 below the first, one less than its height, so their borders overlap.
    // The empty picture boxes keep their width of 260 with a height of 0.
    const Expected want[] = {
        {2001, box(78, ans1 + 2, 27, 17), "1."},  {2003, box(658, ans1 + 2, 27, 17), "3."},
        {4001, box(106, ans1, 201, 20), ""},      {5001, box(306, ans1, 60, 20), "?"},
        {4002, box(106, ans1 + 19, 201, 20), ""}, {5002, box(306, ans1 + 19, 60, 20), "?"},
        {4003, box(396, ans1, 201, 20), ""},      {5004, box(596, ans1 + 19, 60, 20), "?"},
        {4007, box(106, ans2, 201, 20), ""},      {4008, box(106, ans2 + 19, 201, 20), ""},
        {9901, box(106, 5, 260, 0), ""},          {9904, box(106, ans2 - 10, 260, 0), ""},
    };
    expectControls(h, want, sizeof want / sizeof want[0]);
    auto columns = h.all(156);
    ASSERT_EQ(columns.size(), 4u);  // two per row
    // These labels share identifier 156, so expectControls could not tell them apart; they are
    // compared by position, one Titre and Auteur pair for each row of questions.
    const Expected labels[] = {{156, box(4, ans1 + 2, 95, 20), "Titre"}, {156, box(3, ans1 + 22, 95, 20), "Auteur"},
                               {156, box(4, ans2 + 2, 95, 20), "Titre"}, {156, box(3, ans2 + 22, 95, 20), "Auteur"}};
    for (size_t i = 0; i < 4; ++i) {
        RECT have = h.place(columns[i]);
        EXPECT_TRUE(EqualRect(&have, &labels[i].rect)) << "column label " << i << ": have " << describe(have);
        EXPECT_EQ(h.text(columns[i]), labels[i].text);
        EXPECT_EQ(fontOf(columns[i]), GetStockObject(DEFAULT_GUI_FONT));
    }
    // Verdicts of a picture quiz are given a font, unlike those of a text quiz, which answer null.
    EXPECT_EQ(fontOf(h.item(5001)), GetStockObject(DEFAULT_GUI_FONT));
    EXPECT_EQ(fontOf(h.item(4001)), quiz->questionFont);
    EXPECT_EQ(SendMessageA(h.item(4001), EM_GETLIMITTEXT, 0, 0), 40);
    EXPECT_TRUE(hasStyle(h.item(9901), WS_BORDER | SS_BITMAP | SS_CENTERIMAGE));
    // This is 60 more than with one answer, the same 60 by which the fields move right, from 46 to
    // 106, to make room for the column labels.
    EXPECT_EQ(quiz->contentWidth, 970);
    EXPECT_EQ(quiz->contentHeight, ans2 + 60);
}

// The limit is tested on both ways into a field. An Edit control applies its limit to typing but
// not to text set by the program, so a restored answer has to be cut before it is set.
TEST(QuestionPane, PictureAnswersTakeAtMost40Characters) {
    ScratchDirectory scratch;
    writeSavedAnswers(std::string(45, 'a') + "\r\n");
    auto quiz = makeQuiz(QuizKind::Image, 1);
    PaneHarness h(quiz.get());
    EXPECT_EQ(h.text(4001), std::string(40, 'a'));
    // The field is full at this point and would refuse every typed character, so it is emptied
    // first.
    SetWindowTextA(h.item(4001), "");
    // WM_CHAR enters as typing does, so the control's own limit drops the last 5 of the 45.
    for (int i = 0; i < 45; ++i) SendMessageA(h.item(4001), WM_CHAR, 'b', 1);
    EXPECT_EQ(h.text(4001), std::string(40, 'b'));
}

// The pictures of the test quiz: 401 a GIF that fits 260 x 200, 402 a PNG that
// fits 260 x 130, 403 missing, 404 a PNG that fits 100 x 260.
class PictureQuiz : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<uint8_t> answerPicture = solidGif(26, 26, 30, 30, 30);
        // Swapping the two halves of a byte turns the leading G of a GIF from 0x47 into 0x74, and
        // doing it twice gives the byte back.
        for (uint8_t& b : answerPicture) b = static_cast<uint8_t>((b << 4) | (b >> 4));  // stored swapped
        // An answer picture has the number of its question picture plus 10000, so 10401 belongs to
        // question 1. The other questions have none.
        pictures_.reset(new PictureModule({{"IMG", 401, solidGif(13, 10, 200, 30, 30)},
                                           {"", 402, solidPng(26, 13, 30, 200, 30)},
                                           {"", 404, solidPng(10, 26, 30, 30, 200)},
                                           {"IMG", 10401, answerPicture}}));
        // A fatal failure in SetUp keeps the test body from running, so no pane is built without
        // its pictures.
        ASSERT_NE(pictures_->module(), nullptr) << pictures_->error();
        resourceModule = pictures_->module();
    }
    // TearDown runs before the fixture's members are destroyed, so the global is cleared while
    // pictures_ still exists.
    void TearDown() override { resourceModule = nullptr; }

    // Gives 0 x 0 for a box without a bitmap, which is how the tests recognise a missing picture.
    // The handle still belongs to the box and is not deleted here.
    static SIZE bitmapSize(HWND pictureBox) {
        HBITMAP bitmap = reinterpret_cast<HBITMAP>(SendMessageA(pictureBox, STM_GETIMAGE, IMAGE_BITMAP, 0));
        BITMAP info = {};
        if (!bitmap || !GetObjectA(bitmap, sizeof info, &info)) return {0, 0};
        return {info.bmWidth, info.bmHeight};
    }

    std::unique_ptr<PictureModule> pictures_;
    ScratchDirectory scratch_;
};

TEST_F(PictureQuiz, RowsFollowTheTallestPicture) {
    auto quiz = makeQuiz(QuizKind::Image, 4, 1, 1);
    PaneHarness h(quiz.get());
    EXPECT_EQ(quiz->rowHeights[0], 200);
    EXPECT_EQ(quiz->rowHeights[1], 260);
    // Row 2 starts 60 below the answers of row 1, which stand at 5 + 200 + 10 = 215. Its own
    // height of 260 and the gap of 10 put ans2 at 545.
    const int row2 = 215 + 60, ans2 = row2 + 260 + 10;
    // Smaller pictures are centred in their cell: 9902 starts at 5 + (200 - 130) / 2 = 40, the
    // missing 9903 at 5 + 200 / 2 = 105, and the narrow 9904 at 46 + (260 - 100) / 2 = 126. With a
    // single answer the verdict stands under its field, not beside it.
    const Expected want[] = {
        {9901, box(46, 5, 260, 200), ""},    {9902, box(336, 40, 260, 130), ""}, {9903, box(626, 105, 260, 0), ""},
        {9904, box(126, row2, 100, 260), ""}, {2001, box(18, 217, 27, 17), "1."}, {4001, box(46, 215, 260, 20), ""},
        {5001, box(46, 234, 260, 20), "?"},  {4003, box(626, 215, 260, 20), ""}, {4004, box(46, ans2, 260, 20), ""},
        {2004, box(18, ans2 + 2, 27, 17), "4."},
    };
    expectControls(h, want, sizeof want / sizeof want[0]);
    // The bitmaps are enlarged in proportion until one side fills the space: 13 x 10 grows 20
    // times, 26 x 13 and 10 x 26 grow 10 times.
    const struct { int id; SIZE size; } bitmaps[] = {{9901, {260, 200}}, {9902, {260, 130}}, {9903, {0, 0}},
                                                     {9904, {100, 260}}};
    for (const auto& b : bitmaps) {
        SIZE have = bitmapSize(h.item(b.id));
        EXPECT_TRUE(have.cx == b.size.cx && have.cy == b.size.cy)
            << b.id << ": have " << have.cx << " x " << have.cy << ", want " << b.size.cx << " x " << b.size.cy;
    }
    EXPECT_EQ(h.item(8001), nullptr);  // no explanation labels in reveal mode 1
    EXPECT_EQ(quiz->contentWidth, 910);
    EXPECT_EQ(quiz->contentHeight, ans2 + 60);
}

// A restored right answer reveals the answer picture while the pane is built;
// the box keeps it and keeps the size of the question picture.
TEST_F(PictureQuiz, ARevealedAnswerPictureStaysInItsBox) {
    writeSavedAnswers("reponse1\r\nreponse2\r\n");
    auto quiz = makeQuiz(QuizKind::Image, 2, 1, 1);
    PaneHarness h(quiz.get());
    EXPECT_EQ(h.text(5001), "BRAVO");
    // The 26 x 26 answer picture becomes 260 x 260, taller than its box of 200. A box that grew
    // with it would reach down to 265 and cover the answer field at 215.
    SIZE revealed = bitmapSize(h.item(9901));
    EXPECT_TRUE(revealed.cx == 260 && revealed.cy == 260) << "have " << revealed.cx << " x " << revealed.cy;
    RECT have = h.place(9901), want = box(46, 5, 260, 200);
    EXPECT_TRUE(EqualRect(&have, &want)) << describe(have);
    // No answer picture for question 2: its question picture stays.
    SIZE kept = bitmapSize(h.item(9902));
    EXPECT_TRUE(kept.cx == 260 && kept.cy == 130) << "have " << kept.cx << " x " << kept.cy;
}

TEST_F(PictureQuiz, PicturesGoWithThePane) {
    auto quiz = makeQuiz(QuizKind::Image, 4);
    PaneHarness h(quiz.get());
    std::vector<HGDIOBJ> bitmaps;
    // 9903 is left out because it has no bitmap. The handles are collected before the pane is
    // destroyed, as the boxes that could name them go with it.
    for (int id : {9901, 9902, 9904}) {
        bitmaps.push_back(reinterpret_cast<HGDIOBJ>(SendMessageA(h.item(id), STM_GETIMAGE, IMAGE_BITMAP, 0)));
        // Each handle must be a live bitmap first; otherwise the 0 expected after the pane is gone
        // would prove nothing.
        ASSERT_EQ(GetObjectType(bitmaps.back()), static_cast<DWORD>(OBJ_BITMAP)) << id;
    }
    DestroyWindow(h.pane());
    for (HGDIOBJ b : bitmaps) EXPECT_EQ(GetObjectType(b), 0u) << "a picture outlived its pane";
}

// Tab onto a field below the visible part brings its picture into view with it.
TEST_F(PictureQuiz, TabShowsTheFieldWithItsPicture) {
    auto quiz = makeQuiz(QuizKind::Image, 4);
    // Field 4 lies at 545, below the 400 visible. From the top of its picture at 275 to the bottom
    // of its verdict at 584 is 309, so all three fit once the pane has scrolled.
    PaneHarness h(quiz.get(), 920, 400);
    SetActiveWindow(h.parent());
    SetFocus(h.item(4003));
    MSG down = {GetFocus(), WM_KEYDOWN, VK_TAB, 1};
    // IsDialogMessageA does the Tab navigation itself, so the focus moves without a message loop.
    IsDialogMessageA(h.pane(), &down);
    ASSERT_EQ(GetFocus(), h.item(4004));
    // The release goes to the field that has just received the focus, as with a real key press.
    // The two top bits of the last argument mark a key that was down and is now let go.
    SendMessageA(h.item(4004), WM_KEYUP, VK_TAB, 0xC0000001);
    const int shown[] = {4004, 5004, 9904};
    for (int id : shown) {
        RECT r = h.place(id);
        EXPECT_TRUE(r.top >= 0 && r.bottom <= 400) << id << ": " << describe(r);
    }
}

TEST_F(PictureQuiz, ExplanationsAreHiddenBelowTheAnswers) {
    auto quiz = makeQuiz(QuizKind::Image, 4, 1, 3);
    PaneHarness h(quiz.get());
    // Explanations widen the space below the answers from 60 to 140, so row 2 starts at 355 and
    // its answers at 625.
    const int row2 = 215 + 140, ans2 = row2 + 260 + 10;
    // The label begins 46 below the field, 7 under the verdict that ends at 254, and its 65 end 29
    // above the next row. The space is reserved from the start, so showing a label moves nothing.
    const Expected want[] = {
        {8001, box(46, 215 + 46, 260, 65), "Explication 1"},
        {8003, box(626, 215 + 46, 260, 65), "Explication 3"},
        {8004, box(46, ans2 + 46, 260, 65), "Explication 4"},
        {9904, box(126, row2, 100, 260), ""},
    };
    expectControls(h, want, sizeof want / sizeof want[0]);
    // Nothing has been answered, so no label may show, although each is already built with its
    // text and place.
    for (int id = 8001; id <= 8004; ++id) EXPECT_FALSE(IsWindowVisible(h.item(id))) << id;
    EXPECT_TRUE(hasStyle(h.item(8001), SS_CENTER));
    EXPECT_EQ(quiz->contentHeight, ans2 + 140);
}

}  // namespace
