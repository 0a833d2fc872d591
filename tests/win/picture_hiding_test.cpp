// Hiding solved pictures with "Cacher": hidden pictures, moved answers, rows
// collapsing and expanding, content height and scroll position, and restoring.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "base/app_state_win.h"
#include "images/image_loader_win.h"
#include "questions/picture_hiding_win.h"
#include "questions/verdict_application_win.h"
#include "support/pane_fixture.h"
#include "support/test_pictures.h"
#include "support/win_test_support.h"

namespace {

constexpr int kQuestions = 6;

// One control as capture() found it; expectLayout compares both parts.
struct Place {
    RECT rect;  // in content coordinates: the pane's client area plus the scroll position
    bool visible;
};
using Layout = std::map<int, Place>;

// Every control of the six questions that the hiding may touch.
Layout capture(const PaneHarness& h, int answers) {
    Layout layout;
    // Adding the scroll position back makes layouts comparable even when the pane was scrolled
    // between two captures.
    const int dx = h.scrollPos(SB_HORZ), dy = h.scrollPos(SB_VERT);
    auto add = [&](int id) {
        HWND control = h.item(id);
        // Controls that do not exist are left out; in reveal mode 1, for instance, there are no
        // explanation labels.
        if (!control) return;
        RECT r = h.place(control);
        OffsetRect(&r, dx, dy);
        layout[id] = {r, IsWindowVisible(control) != FALSE};
    };
    for (int q = 1; q <= kQuestions; ++q) {
        add(2000 + q);
        add(8000 + q);
        add(9900 + q);
        for (int k = 1; k <= answers; ++k) {
            // Answer ids run on from question to question: with two answers, question 3 has 4005
            // and 4006, and its verdict labels 5005 and 5006.
            add(4000 + (q - 1) * answers + k);
            add(5000 + (q - 1) * answers + k);
        }
    }
    return layout;
}

// Reverses the numbering used in capture(). The ranges are tested from the highest down, so each
// test can rely on the previous ones having failed. With two answers, 4006 and 5006 both give (6 -
// 1) / 2 + 1 = 3.
int questionOfControl(int id, int answers) {
    if (id >= 9900) return id - 9900;
    if (id >= 8000) return id - 8000;
    if (id >= 4000) return ((id % 1000) - 1) / answers + 1;
    return id - 2000;
}

bool isPictureBox(int id) { return id >= 9900; }
bool isExplanation(int id) { return id >= 8000 && id < 9000; }

std::string describePlace(const Place& p) { return describe(p.rect) + (p.visible ? " shown" : " hidden"); }

void expectLayout(const Layout& built, const Layout& now, int answers, int sh,
                  int (*offset)(int id, int q, int sh), bool (*visible)(const Place&, int id, int q),
                  const char* step) {
    // The wanted layout is derived from an earlier capture: offset gives the vertical shift of a
    // control and visible its new visibility. Both are plain function pointers, so the lambdas
    // passed in cannot capture anything, and the collapse distance reaches them as sh. Controls
    // found only in the later capture are not compared.
    for (const auto& entry : built) {
        const int id = entry.first;
        const int q = questionOfControl(id, answers);
        Place want = entry.second;
        OffsetRect(&want.rect, 0, offset(id, q, sh));
        want.visible = visible(entry.second, id, q);
        auto found = now.find(id);
        // Stops at the first missing control, because the iterator is dereferenced next.
        ASSERT_NE(found, now.end()) << step << ": control " << id << " is gone";
        const Place& have = found->second;
        EXPECT_TRUE(EqualRect(&have.rect, &want.rect) && have.visible == want.visible)
            << step << ", control " << id << ": have " << describePlace(have) << ", want " << describePlace(want);
    }
}

struct Case {
    int answers;
    int revealMode;
    int collapse;  // how far the rows below a collapsed row move
    bool scrolled;
};

std::string caseName(const Case& c) {
    return std::to_string(c.answers) + " answer(s), reveal mode " + std::to_string(c.revealMode) +
           (c.scrolled ? ", scrolled to the bottom" : ", at the top");
}

class PictureHidingTest : public ::testing::Test {
protected:
    // The sizes fix the row heights the tests count on: 13 x 10 scales by 20 to 260 x 200, and 26
    // x 15 by 10 to 260 x 150.
    void SetUp() override {
        // Row 0: pictures fitted to 260 x 200; row 1: to 260 x 150.
        pictures_.reset(new PictureModule({{"IMG", 401, solidGif(13, 10, 200, 30, 30)},
                                           {"IMG", 402, solidGif(13, 10, 30, 200, 30)},
                                           {"IMG", 403, solidGif(13, 10, 30, 30, 200)},
                                           {"", 404, solidPng(26, 15, 200, 200, 30)},
                                           {"", 405, solidPng(26, 15, 30, 200, 200)},
                                           {"", 406, solidPng(26, 15, 200, 30, 200)}}));
        ASSERT_NE(pictures_->module(), nullptr) << pictures_->error();
        resourceModule = pictures_->module();
        // One picture is loaded as a trial, and each test is skipped when that gives nothing, as
        // no row height could then be right.
        HBITMAP probe = loadImage(resourceModule, 401, "IMG", 260, 260);
        if (!probe) GTEST_SKIP() << "picture loader not merged yet";
        DeleteObject(probe);
    }
    // Cleared before the fixture's members are destroyed, so the global does not keep a handle to
    // a module that is gone.
    void TearDown() override { resourceModule = nullptr; }

    // Types the right answers and has each one judged, as "REPONSE3" and, with two answers,
    // "SECOND3" for question 3. Pumping at the end lets any posted work finish before the caller
    // looks at the pane.
    static void solve(Quiz* quiz, const PaneHarness& h, int q) {
        const int answers = quiz->answersPerQuestion;
        for (int k = 1; k <= answers; ++k) {
            const int id = 4000 + (q - 1) * answers + k;
            SetWindowTextA(h.item(id), (std::string(k == 1 ? "REPONSE" : "SECOND") + std::to_string(q)).c_str());
            checkAnswer(quiz, h.pane(), id);
        }
        pumpMessages();
    }

    // BM_SETCHECK changes the tick without notifying the parent, so the click message is sent by
    // hand afterwards. The tick has to come first, since the handler acts on the state of the box.
    static void setHideBox(const PaneHarness& h, bool checked) {
        HWND box = GetDlgItem(h.header(), 33);
        ASSERT_NE(box, nullptr) << "no Cacher box";
        SendMessageA(box, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
        SendMessageA(h.header(), WM_COMMAND, MAKEWPARAM(33, BN_CLICKED), reinterpret_cast<LPARAM>(box));
        pumpMessages();
    }

    std::unique_ptr<PictureModule> pictures_;
    ScratchDirectory scratch_;
};

}  // namespace

TEST_F(PictureHidingTest, SolvedPicturesHideRowsCollapseAndEverythingComesBack) {
    // Without explanation labels, in mode 1, a collapsed row gives up its 200 pixels of picture.
    // In mode 3 the rows below move by 265.
    const Case cases[] = {
        {1, 1, 200, false}, {1, 3, 265, false}, {2, 1, 200, false}, {1, 1, 200, true}, {1, 3, 265, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(caseName(c));
        auto quiz = makeQuiz(QuizKind::Image, kQuestions, c.answers, c.revealMode);
        // The scrolled cases use a pane only 300 high so that the content does not fit and there
        // is something to scroll.
        PaneHarness h(quiz.get(), c.answers == 2 ? 1000 : 930, c.scrolled ? 300 : 700);
        // The shifts of 200 and 265 hold only if the pictures were fitted to these heights, so a
        // different layout stops the test here.
        ASSERT_EQ(quiz->rowHeights[0], 200);
        ASSERT_EQ(quiz->rowHeights[1], 150);
        const int builtHeight = quiz->contentHeight;
        const Layout built = capture(h, c.answers);

        // Two of the three questions in the first row: their pictures can hide, but the row must
        // stay open.
        solve(quiz.get(), h, 1);
        solve(quiz.get(), h, 2);
        if (c.scrolled) {
            SendMessageA(h.pane(), WM_VSCROLL, SB_BOTTOM, 0);
            pumpMessages();
            ASSERT_GT(h.scrollPos(SB_VERT), 0);
        }
        // Explanations of solved questions show in mode 3 before anything hides.
        const Layout solved = capture(h, c.answers);

        setHideBox(h, true);
        // The answers of questions 1 and 2 move up 200 into the space of their hidden pictures.
        // Question 3 and the second row stay put. The hidden picture boxes keep their place, which
        // lets them come back without being moved.
        expectLayout(solved, capture(h, c.answers), c.answers, c.collapse,
                     // Explanation labels move with their answers, hidden.
                     [](int id, int q, int) { return q <= 2 && !isPictureBox(id) ? -200 : 0; },
                     [](const Place& p, int id, int q) {
                         return q <= 2 && (isPictureBox(id) || isExplanation(id)) ? false : p.visible;
                     },
                     "Cacher checked with questions 1 and 2 solved");
        // The row is still open, so the content is as high as before, and state 1 marks a hidden
        // picture.
        EXPECT_EQ(quiz->contentHeight, builtHeight);
        EXPECT_EQ(quiz->pictureState[1], 1);
        EXPECT_EQ(quiz->pictureState[2], 1);
        EXPECT_EQ(quiz->pictureState[3], 0);

        solve(quiz.get(), h, 3);  // the row is full: it collapses
        // The second row now moves up by the collapse distance, picture boxes included. In the
        // first row only the boxes stay where they were built.
        expectLayout(solved, capture(h, c.answers), c.answers, c.collapse,
                     [](int id, int q, int sh) {
                         if (q > 3) return -sh;
                         return isPictureBox(id) ? 0 : -200;
                     },
                     [](const Place& p, int id, int q) {
                         return q <= 3 && (isPictureBox(id) || isExplanation(id)) ? false : p.visible;
                     },
                     "question 3 solved while checked");
        EXPECT_EQ(quiz->contentHeight, builtHeight - c.collapse);
        // The third question of the row carries 2 instead of 1, which marks that its row has
        // collapsed.
        EXPECT_EQ(quiz->pictureState[3], 2);
        EXPECT_EQ(quiz->pictureState[4], 0);

        setHideBox(h, false);
        const Layout restored = capture(h, c.answers);
        // The comparison is with the layout from before anything was solved, so every shift must
        // be undone exactly. Visibility differs in one respect: the explanations of the three
        // solved questions are now shown.
        expectLayout(built, restored, c.answers, 0, [](int, int, int) { return 0; },
                     [](const Place& p, int id, int q) { return isExplanation(id) ? q <= 3 : p.visible; },
                     "Cacher cleared");
        if (c.revealMode == 1) EXPECT_EQ(h.item(8001), nullptr);
        EXPECT_EQ(quiz->contentHeight, builtHeight);
        for (int q = 1; q <= kQuestions; ++q) EXPECT_EQ(quiz->pictureState[q], 0) << "question " << q;
    }
}

TEST_F(PictureHidingTest, ScrollRangeFollowsTheCollapse) {
    auto quiz = makeQuiz(QuizKind::Image, kQuestions, 1, 1);
    PaneHarness h(quiz.get(), 930, 300);
    // The first row is solved while the box is still clear, so ticking it later hides three
    // pictures and collapses the row in one go.
    for (int q = 1; q <= 3; ++q) solve(quiz.get(), h, q);
    SendMessageA(h.pane(), WM_VSCROLL, SB_BOTTOM, 0);
    pumpMessages();
    const int bottomBefore = h.scrollPos(SB_VERT);
    setHideBox(h, true);
    // Scrolling to the bottom again makes the position read below the end of the new range and not
    // one left over from the old.
    SendMessageA(h.pane(), WM_VSCROLL, SB_BOTTOM, 0);
    pumpMessages();
    const int client = h.clientSize().cy;
    const int bottomAfter = h.scrollPos(SB_VERT);
    // The last reachable position follows the content: 200 fewer pixels, or
    // none at all once the content fits.
    const int want = quiz->contentHeight > client ? bottomBefore - 200 : 0;
    EXPECT_NEAR(bottomAfter, want, 1) << "content " << quiz->contentHeight << ", client " << client;
    // The last row's answers are reachable at the bottom.
    RECT last = h.place(4006);
    EXPECT_LE(last.bottom, client);
    EXPECT_GE(last.top, 0);
}

// With five questions the second row holds only 4 and 5. Solving both hides their pictures but
// does not close the row.
TEST_F(PictureHidingTest, AShortLastRowNeverCollapsesAndSolvingLaterHidesAtOnce) {
    auto quiz = makeQuiz(QuizKind::Image, 5, 1, 1);
    PaneHarness h(quiz.get(), 930, 700);
    const int builtHeight = quiz->contentHeight;
    // The box is ticked first, so each solve below has to hide its picture without another click.
    setHideBox(h, true);
    for (int q = 1; q <= 5; ++q) solve(quiz.get(), h, q);
    // Slot 0 is unused, so that indexes match question numbers. The only 2 is on question 3, the
    // end of the full row.
    const int want[] = {0, 1, 1, 2, 1, 1};
    for (int q = 1; q <= 5; ++q) EXPECT_EQ(quiz->pictureState[q], want[q]) << "question " << q;
    // Only the first row gives up its height; the short one keeps its 150.
    EXPECT_EQ(quiz->contentHeight, builtHeight - 200);
    EXPECT_FALSE(IsWindowVisible(h.item(9905)));
    // Row 1's answers: up by the collapse and by their own picture height.
    EXPECT_EQ(h.place(4004).top, 435 - 200 - 150);
}

TEST_F(PictureHidingTest, ShowingAPictureAgainKeepsExplanationsForTheEnd) {
    // In mode 4 an explanation stays hidden after its own question is solved and appears once all
    // six are.
    auto quiz = makeQuiz(QuizKind::Image, kQuestions, 1, 4);
    PaneHarness h(quiz.get(), 930, 700);
    solve(quiz.get(), h, 1);
    EXPECT_FALSE(IsWindowVisible(h.item(8001)));
    // Hiding and showing again must return to the state before, which here means the picture
    // without its explanation.
    setHideBox(h, true);
    setHideBox(h, false);
    EXPECT_TRUE(IsWindowVisible(h.item(9901)));
    EXPECT_FALSE(IsWindowVisible(h.item(8001))) << "un-hiding revealed an explanation kept for the end";

    // After the final reveal, un-hiding shows the labels again.
    for (int q = 2; q <= kQuestions; ++q) solve(quiz.get(), h, q);
    // Solving the last question revealed the labels. Without that, the hiding checked next would
    // prove nothing.
    ASSERT_TRUE(IsWindowVisible(h.item(8001)));
    setHideBox(h, true);
    EXPECT_FALSE(IsWindowVisible(h.item(8001)));
    setHideBox(h, false);
    for (int q = 1; q <= kQuestions; ++q) EXPECT_TRUE(IsWindowVisible(h.item(8000 + q))) << q;
}

TEST_F(PictureHidingTest, ExplanationsBelowACollapsedRowMoveWithTheirQuestions) {
    auto quiz = makeQuiz(QuizKind::Image, kQuestions, 1, 4);
    PaneHarness h(quiz.get(), 930, 700);
    // The pane is not scrolled, so these client positions can be compared directly with the ones
    // read later.
    const RECT answer4 = h.place(4004), label4 = h.place(8004);
    setHideBox(h, true);
    // Question 4 stays unsolved, so its answers move by the collapse alone, without the extra
    // shift for a hidden picture.
    for (int q = 1; q <= 3; ++q) solve(quiz.get(), h, q);
    ASSERT_EQ(quiz->pictureState[3], 2);
    // Revealed afterwards (here by hand), the label stands under its answers.
    ShowWindow(h.item(8004), SW_SHOWNORMAL);
    const RECT answerNow = h.place(4004), labelNow = h.place(8004);
    // The distance is 265 in mode 4 as well, as in the mode 3 cases above, and not just the 200 of
    // the pictures.
    EXPECT_EQ(answerNow.top, answer4.top - 265);
    // The gap between field and label is the same as when built, so the hidden label was moved
    // along with its answers.
    EXPECT_EQ(labelNow.top - answerNow.top, label4.top - answer4.top);
}

TEST_F(PictureHidingTest, NothingMovesWhileThePaneIsNotRecorded) {
    auto quiz = makeQuiz(QuizKind::Image, kQuestions, 1, 1);
    PaneHarness h(quiz.get(), 930, 700);
    // Solved with the box clear, so all three pictures are ready to hide and the row to collapse
    // as soon as a relayout acts.
    for (int q = 1; q <= 3; ++q) solve(quiz.get(), h, q);
    const Layout before = capture(h, 1);
    const int height = quiz->contentHeight;
    // Only the tick is set, with no click message, so the relayout called below is the first to
    // see it.
    SendMessageA(GetDlgItem(h.header(), 33), BM_SETCHECK, BST_CHECKED, 0);
    // With no pane recorded, relayoutRows must return without moving a control or changing a
    // state. The handle is put back straight afterwards, before the harness is taken down.
    quiz->questionPane = nullptr;
    relayoutRows(quiz.get());
    quiz->questionPane = h.pane();
    expectLayout(before, capture(h, 1), 1, 0, [](int, int, int) { return 0; },
                 [](const Place& p, int, int) { return p.visible; }, "pane not recorded");
    EXPECT_EQ(quiz->contentHeight, height);
    for (int q = 1; q <= kQuestions; ++q) EXPECT_EQ(quiz->pictureState[q], 0) << q;
}
