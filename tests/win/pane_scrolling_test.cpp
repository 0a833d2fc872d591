// Scrolling the question pane: ranges from the content size, every scroll request, the wheel, resizing.
#include <gtest/gtest.h>
#include <windows.h>

#include "base/app_state_win.h"
#include "questions/question_pane_win.h"
#include "support/pane_fixture.h"
#include "support/win_test_support.h"

namespace {

// A text quiz whose content is then declared 2000 x 1000, in a 900 x 400 pane.
class TallContent : public ::testing::Test {
protected:
    // The pane is first built at its natural size, then given larger content dimensions. The
    // controls stay where they were built, and the new size only takes effect through
    // reapplyScrollRanges.
    void SetUp() override {
        quiz_ = makeQuiz(QuizKind::Text, 3);
        harness_.reset(new PaneHarness(quiz_.get(), 900, 400));
        quiz_->contentWidth = 2000;
        quiz_->contentHeight = 1000;
        reapplyScrollRanges(quiz_.get(), pane());
    }
    // The harness was given a plain pointer to the quiz, so it goes first.
    void TearDown() override { harness_.reset(); }

    HWND pane() const { return harness_->pane(); }
    int pos(int bar) const { return harness_->scrollPos(bar); }
    // The position in wParam's high word is left at 0, as none of the requests used here takes its
    // target from there. Pumping lets messages posted during the scroll run before the position is
    // read.
    void request(int bar, int code) {
        SendMessageA(pane(), bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, code, 0);
        pumpMessages();
    }
    // The content moves with the position: the first field is built at (610, 5).
    void expectFieldFollows() {
        // The place is relative to the visible area, so it moves against the scroll position: at
        // vertical 600 the field's top is 5 - 600 = -595.
        RECT field = harness_->place(4001);
        EXPECT_EQ(field.left, 610 - pos(SB_HORZ));
        EXPECT_EQ(field.top, 5 - pos(SB_VERT));
    }

    ScratchDirectory scratch_;
    std::unique_ptr<Quiz> quiz_;
    std::unique_ptr<PaneHarness> harness_;
};

// Windows lets a position go up to nMax - nPage + 1. Vertically that is 998 - 399 + 1 = 600, which
// is 1000 of content less 400 visible; horizontally 1998 - 899 + 1 = 1100, which is 2000 less 900.
TEST_F(TallContent, RangesLetThePositionReachContentLessVisible) {
    SCROLLINFO si = {sizeof si, SIF_ALL};
    ASSERT_TRUE(GetScrollInfo(pane(), SB_VERT, &si));
    EXPECT_EQ(si.nMin, 0);
    EXPECT_EQ(si.nMax, 998);
    EXPECT_EQ(si.nPage, 399u);
    ASSERT_TRUE(GetScrollInfo(pane(), SB_HORZ, &si));
    EXPECT_EQ(si.nMax, 1998);
    EXPECT_EQ(si.nPage, 899u);
    request(SB_VERT, SB_BOTTOM);
    EXPECT_EQ(pos(SB_VERT), 600);
    request(SB_HORZ, SB_RIGHT);
    EXPECT_EQ(pos(SB_HORZ), 1100);
    expectFieldFollows();
}

TEST_F(TallContent, EachRequestMovesThePosition) {
    struct Step {
        int bar;
        int code;
        int pending;  // pendingScrollPos for 502
        int want;
    };
    // The steps form one sequence, each starting where the previous one ended, so inserting or
    // reordering rows changes the later results. A vertical line is 310 pixels (600 back to 290)
    // and a horizontal one 1. A page is nPage: 0 to 399 down, 1 to 900 right. Results are held
    // between 0 and the largest position. The thumb, end and unknown codes change nothing, nor do
    // wheel and pending requests on the horizontal bar.
    const Step steps[] = {
        {SB_VERT, SB_LINEDOWN, 0, 310},     {SB_VERT, SB_LINEDOWN, 0, 600},  // limited
        {SB_VERT, SB_LINEUP, 0, 290},       {SB_VERT, SB_TOP, 0, 0},
        {SB_VERT, SB_PAGEDOWN, 0, 399},     {SB_VERT, SB_PAGEUP, 0, 0},
        {SB_VERT, SB_LINEUP, 0, 0},         {SB_VERT, kScrollWheelDown, 0, 50},
        {SB_VERT, kScrollWheelDown, 0, 100}, {SB_VERT, kScrollWheelUp, 0, 50},
        {SB_VERT, kScrollToPending, 250, 250}, {SB_VERT, kScrollToPending, 5000, 600},
        {SB_VERT, kScrollToPending, -7, 0}, {SB_VERT, SB_BOTTOM, 0, 600},
        {SB_VERT, SB_ENDSCROLL, 0, 600},    {SB_VERT, SB_THUMBPOSITION, 0, 600},
        {SB_VERT, 77, 0, 600},
        {SB_HORZ, SB_LINERIGHT, 0, 1},      {SB_HORZ, SB_LINERIGHT, 0, 2},
        {SB_HORZ, SB_LINELEFT, 0, 1},       {SB_HORZ, SB_PAGERIGHT, 0, 900},
        {SB_HORZ, SB_PAGELEFT, 0, 1},       {SB_HORZ, kScrollWheelDown, 0, 1},
        {SB_HORZ, kScrollToPending, 300, 1}, {SB_HORZ, SB_RIGHT, 0, 1100},
        {SB_HORZ, SB_LEFT, 0, 0},
    };
    for (const Step& s : steps) {
        // This is a global, so it is set for every step; otherwise a value from an earlier row
        // would still be there.
        pendingScrollPos = s.pending;
        // The other bar is recorded too, since a request must move one axis only.
        const int otherBefore = pos(s.bar == SB_VERT ? SB_HORZ : SB_VERT);
        request(s.bar, s.code);
        EXPECT_EQ(pos(s.bar), s.want) << (s.bar == SB_VERT ? "vertical" : "horizontal") << " request " << s.code;
        EXPECT_EQ(pos(s.bar == SB_VERT ? SB_HORZ : SB_VERT), otherBefore) << "request " << s.code;
        expectFieldFollows();
    }
}

// A notch over the pane moves the content once, not once by the pane and once
// more by the main window it would be passed on to. Deltas under a notch
// (touchpads, fine wheels) add up to notches; a turn the other way starts again.
TEST_F(TallContent, WheelDeltasAddUpToNotchesOf50Pixels) {
    struct Turn {
        bool toMainWindow;
        short delta;
        int want;
    };
    // The turns are cumulative. After -100 the turn of 30 drops that rest, the next -100 drops the
    // 30, and -20 then completes -120 and scrolls 50. In the last row 8 to the main window and 112
    // to the pane make one notch up, so both windows feed the same sum.
    const Turn turns[] = {
        {false, -120, 50}, {false, -120, 100}, {false, 120, 50},  {false, 240, 0},    // whole notches
        {false, -240, 100}, {false, -40, 100}, {false, -40, 100}, {false, -40, 150},  // three thirds
        {false, -100, 150}, {false, 30, 150},  {false, -100, 150}, {false, -20, 200}, // reversal drops the rest
        {true, -30, 200},  {false, -30, 200}, {true, -30, 200},   {true, -30, 250},   // one sum per pane
        {true, 8, 250},    {false, 112, 200}, {true, 1, 200},     {true, -120, 250},
    };
    for (const Turn& t : turns) {
        HWND to = t.toMainWindow ? harness_->parent() : pane();
        // The delta travels in the high word of wParam. The cast to WORD keeps its bit pattern, so
        // -120 is sent as 0xFF88 and reads as negative again when taken as a short.
        SendMessageA(to, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(t.delta)), MAKELPARAM(300, 300));
        pumpMessages();
        EXPECT_EQ(pos(SB_VERT), t.want) << "delta " << t.delta << (t.toMainWindow ? " to the main window" : "");
    }
    expectFieldFollows();
}

TEST_F(TallContent, ResizingKeepsThePositionValid) {
    request(SB_VERT, SB_BOTTOM);
    request(SB_HORZ, SB_RIGHT);
    // 1000 of content less 600 visible leaves 400, so the old position of 600 has to be pulled
    // back and the controls moved with it.
    harness_->setClientSize(900, 600);  // the largest position is now 400
    EXPECT_EQ(pos(SB_VERT), 400);
    expectFieldFollows();
    harness_->setClientSize(2100, 1100);  // everything fits: back to the built places
    EXPECT_EQ(pos(SB_VERT), 0);
    EXPECT_EQ(pos(SB_HORZ), 0);
    expectFieldFollows();
}

// True only for a bar that is visible but greyed out; a hidden bar does not count. Element 0 of
// rgstate describes the bar as a whole. A failed query reads as false, so the expectations fail
// instead of passing by accident.
bool barDisabled(HWND pane, LONG which) {
    SCROLLBARINFO info = {};
    info.cbSize = sizeof info;
    if (!GetScrollBarInfo(pane, which, &info)) return false;
    return (info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE) != 0 && (info.rgstate[0] & STATE_SYSTEM_INVISIBLE) == 0;
}

TEST(PaneScrolling, ContentThatFitsLeavesBothBarsDisabledAtZero) {
    const struct {
        const char* what;
        QuizKind kind;
        int questions;
    } cases[] = {{"three text questions", QuizKind::Text, 3}, {"no question", QuizKind::Text, 0},
                 {"one picture question", QuizKind::Image, 1}};
    for (const auto& c : cases) {
        ScratchDirectory scratch;
        auto quiz = makeQuiz(c.kind, c.questions);
        PaneHarness h(quiz.get(), 950, 400);
        EXPECT_TRUE(barDisabled(h.pane(), OBJID_VSCROLL)) << c.what;
        EXPECT_TRUE(barDisabled(h.pane(), OBJID_HSCROLL)) << c.what;
        // Sent straight to the pane, these requests arrive although the disabled bars could not be
        // clicked, so the range itself must hold the position at 0.
        SendMessageA(h.pane(), WM_VSCROLL, SB_LINEDOWN, 0);
        SendMessageA(h.pane(), WM_HSCROLL, SB_PAGERIGHT, 0);
        EXPECT_EQ(h.scrollPos(SB_VERT), 0) << c.what;
        EXPECT_EQ(h.scrollPos(SB_HORZ), 0) << c.what;
    }
}

TEST(PaneScrolling, ContentShrinkingToFitBringsThePositionBack) {
    ScratchDirectory scratch;
    auto quiz = makeQuiz(QuizKind::Text, 40);  // 1005 high
    PaneHarness h(quiz.get(), 900, 400);
    SendMessageA(h.pane(), WM_VSCROLL, SB_BOTTOM, 0);
    // 1005 of content less 400 visible.
    EXPECT_EQ(h.scrollPos(SB_VERT), 605);
    quiz->contentHeight = 300;  // as when rows collapse
    // Changing the height alone moves nothing; this call makes the new range, pulls the position
    // back to 0 and returns the controls to their built places.
    reapplyScrollRanges(quiz.get(), h.pane());
    EXPECT_EQ(h.scrollPos(SB_VERT), 0);
    EXPECT_EQ(h.place(4001).top, 5);
    EXPECT_TRUE(barDisabled(h.pane(), OBJID_VSCROLL));
}

}  // namespace
