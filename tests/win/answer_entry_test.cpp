// Answer entry: judging on focus loss and Enter only, Tab into view, Page Up/Down, F1 propagation, F2 save,
// the message boxes that judging opens.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "base/app_state_win.h"
#include "evaluation/answer_checker.h"
#include "support/pane_fixture.h"
#include "support/test_pictures.h"
#include "support/win_test_support.h"

namespace {

class AnswerEntry : public ::testing::Test {
protected:
    void build(int questions, int clientHeight = 500) {
        quiz_ = makeQuiz(QuizKind::Text, questions);
        harness_.reset(new PaneHarness(quiz_.get(), 900, clientHeight));
        SetActiveWindow(harness_->parent());
    }
    void TearDown() override { harness_.reset(); }

    HWND field(int id) const { return harness_->item(id); }
    std::string text(int id) const { return harness_->text(id); }
    LRESULT key(int id, UINT message, WPARAM vk) {
        LRESULT r = SendMessageA(field(id), message, vk, 1);
        pumpMessages();
        return r;
    }
    void type(int id, const char* chars) {
        for (const char* c = chars; *c; ++c) SendMessageA(field(id), WM_CHAR, static_cast<BYTE>(*c), 1);
    }
    // Sets a field's text and judges it with Enter.
    void answer(int id, const char* value) {
        SetFocus(field(id));
        SetWindowTextA(field(id), value);
        key(id, WM_KEYUP, VK_RETURN);
    }
    // The dialog manager's Tab from the focused field, then the key's release
    // in the field that got the focus.
    void tab() {
        MSG down = {GetFocus(), WM_KEYDOWN, VK_TAB, 1};
        IsDialogMessageA(harness_->pane(), &down);
        SendMessageA(GetFocus(), WM_KEYUP, VK_TAB, 0xC0000001);
        pumpMessages();
    }
    bool inView(int id) const {
        RECT r = harness_->place(id);
        return r.top >= 0 && r.bottom <= harness_->clientSize().cy;
    }
    int pos() const { return harness_->scrollPos(SB_VERT); }

    ScratchDirectory scratch_;
    std::unique_ptr<Quiz> quiz_;
    std::unique_ptr<PaneHarness> harness_;
};

TEST_F(AnswerEntry, TypingNeverJudgesLeavingTheFieldDoes) {
    build(3);
    SetFocus(field(4001));
    type(4001, "reponse1");
    key(4001, WM_KEYUP, 'A');
    key(4001, WM_KEYDOWN, VK_RETURN);
    EXPECT_EQ(text(4001), "reponse1");
    EXPECT_EQ(text(5001), "?");
    SetFocus(field(4002));
    EXPECT_EQ(text(5001), "BRAVO");
    EXPECT_EQ(text(5002), "?");  // the field that got the focus is not judged
}

TEST_F(AnswerEntry, EnterReleasedJudgesAndKeepsTheFocus) {
    build(2);
    SetFocus(field(4002));
    type(4002, "zzz");
    EXPECT_EQ(key(4002, WM_KEYUP, VK_RETURN), 1);
    EXPECT_EQ(text(5002), judgeAnswer("REPONSE2", "zzz"));
    EXPECT_EQ(GetFocus(), field(4002));
    SetWindowTextA(field(4002), "REPONSE2");
    EXPECT_EQ(key(4002, WM_SYSKEYDOWN, VK_RETURN), 1);  // with Alt held
    EXPECT_EQ(text(5002), "BRAVO");
    EXPECT_EQ(GetFocus(), field(4002));
}

TEST_F(AnswerEntry, FocusSelectsTheWholeText) {
    build(2);
    SetWindowTextA(field(4002), "abcdef");
    SetFocus(field(4001));
    SetFocus(field(4002));
    DWORD start = 99, end = 99;
    SendMessageA(field(4002), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 6u);
}

TEST_F(AnswerEntry, TabBringsAFieldBelowIntoViewAndLeavesVisibleOnesAlone) {
    build(40, 400);  // rows 25 apart from 5: field 16 ends at 400, field 17 is below
    SetFocus(field(4001));
    tab();
    EXPECT_EQ(GetFocus(), field(4002));
    EXPECT_EQ(pos(), 0);

    SetFocus(field(4016));
    tab();
    EXPECT_EQ(GetFocus(), field(4016 + 1));
    EXPECT_GT(pos(), 0);
    EXPECT_TRUE(inView(4017)) << describe(harness_->place(4017));
    EXPECT_TRUE(inView(5017)) << "its verdict too";

    // A field above the visible part, reached backwards.
    SendMessageA(harness_->pane(), WM_VSCROLL, SB_BOTTOM, 0);
    ASSERT_FALSE(inView(4002));
    SetFocus(field(4002));
    SendMessageA(field(4002), WM_KEYUP, VK_TAB, 0xC0000001);
    EXPECT_TRUE(inView(4002)) << describe(harness_->place(4002));
    const int settled = pos();
    tab();  // onto 4003, visible now
    EXPECT_EQ(pos(), settled);
}

TEST_F(AnswerEntry, PageKeysPageThePaneArrowsDoNot) {
    build(40, 400);
    SetFocus(field(4001));
    key(4001, WM_KEYUP, VK_NEXT);
    EXPECT_EQ(pos(), 399);
    key(4001, WM_KEYUP, VK_DOWN);
    key(4001, WM_KEYUP, VK_UP);
    EXPECT_EQ(pos(), 399);
    key(4001, WM_KEYUP, VK_PRIOR);
    EXPECT_EQ(pos(), 0);
    EXPECT_EQ(GetFocus(), field(4001));
}

TEST_F(AnswerEntry, F1TriesTheTextOnEveryFieldNotYetRight) {
    build(4);
    answer(4001, "REPONSE1");
    answer(4002, "xyz");
    answer(4004, "reponse4");
    ASSERT_EQ(text(5001), "BRAVO");
    ASSERT_EQ(text(5002), "FAUX");
    ASSERT_EQ(text(5003), "?");
    ASSERT_EQ(text(5004), "BRAVO");

    SetFocus(field(4002));
    SetWindowTextA(field(4002), "reponse3");
    key(4002, WM_KEYUP, VK_F1);
    const struct {
        int id;
        const char* text;
        std::string verdict;
    } want[] = {
        {4001, "REPONSE1", "BRAVO"},
        {4002, "reponse3", judgeAnswer("REPONSE2", "reponse3")},
        {4003, "reponse3", "BRAVO"},
        {4004, "reponse4", "BRAVO"},
    };
    for (const auto& w : want) {
        EXPECT_EQ(text(w.id), w.text) << w.id;
        EXPECT_EQ(text(w.id + 1000), w.verdict) << w.id;
    }
    EXPECT_EQ(GetFocus(), field(4002));
}

TEST_F(AnswerEntry, F1WhenEverythingIsRightChangesNothing) {
    build(2);
    answer(4001, "reponse1");
    answer(4002, "REPONSE2");
    SetFocus(field(4001));
    key(4001, WM_KEYUP, VK_F1);
    EXPECT_EQ(text(4001), "reponse1");
    EXPECT_EQ(text(4002), "REPONSE2");
    EXPECT_EQ(text(5002), "BRAVO");
    EXPECT_EQ(GetFocus(), field(4001));
}

TEST_F(AnswerEntry, F2SavesEveryAnswerAtOnce) {
    build(3);
    answer(4001, "un");
    SetWindowTextA(field(4003), "trois");
    SetFocus(field(4003));
    key(4003, WM_KEYUP, VK_F2);
    EXPECT_EQ(readSavedAnswers(), "un\r\n\r\ntrois\r\n");
    EXPECT_EQ(text(5003), "?");  // saving judges nothing
}

}  // namespace

namespace {

// An image quiz whose first answer picture is a damaged PNG: solving question 1
// reveals it, and loading it shows a message box.
class BrokenAnswerPicture : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<uint8_t> damaged = solidPng(20, 20, 200, 30, 30);
        damaged.resize(40);
        pictures_.reset(new PictureModule({{"IMG", 401, solidGif(13, 10, 200, 30, 30)},
                                           {"IMG", 402, solidGif(13, 10, 30, 200, 30)},
                                           {"", 10401, damaged}}));
        ASSERT_NE(pictures_->module(), nullptr) << pictures_->error();
        resourceModule = pictures_->module();
        quiz_ = makeQuiz(QuizKind::Image, 2, 1, 1);
        harness_.reset(new PaneHarness(quiz_.get(), 900, 500));
        SetActiveWindow(harness_->parent());
    }
    void TearDown() override {
        harness_.reset();
        resourceModule = nullptr;
    }
    HWND field(int id) const { return harness_->item(id); }

    std::unique_ptr<PictureModule> pictures_;
    ScratchDirectory scratch_;
    std::unique_ptr<Quiz> quiz_;
    std::unique_ptr<PaneHarness> harness_;
};

// Leaving the field judges it at once, but its message waits until the focus
// change is over; the box is task-modal (the main window takes no click while
// it is up) and the focus is back in the answer field when it closes.
TEST_F(BrokenAnswerPicture, TheMessageOfALeftFieldWaitsForTheFocusChange) {
    MessageBoxWatcher watcher;
    watcher.probe(harness_->parent());
    SetFocus(field(4001));
    SetWindowTextA(field(4001), "REPONSE1");
    SetFocus(field(4002));
    EXPECT_EQ(harness_->text(5001), "BRAVO");
    Sleep(200);
    EXPECT_TRUE(watcher.seen().empty()) << "a box opened inside WM_KILLFOCUS";
    EXPECT_EQ(GetFocus(), field(4002));

    pumpMessages();
    std::vector<MessageBoxWatcher::Seen> seen = watcher.waitFor(1, 3000);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, "Information");
    EXPECT_EQ(seen[0].text, "Error: couldn't decode PNG resource");
    EXPECT_FALSE(seen[0].probeEnabled) << "the main window could be clicked";
    pumpMessages();
    EXPECT_TRUE(IsWindowEnabled(harness_->parent()));
    EXPECT_EQ(GetFocus(), field(4002));
    Sleep(200);
    EXPECT_EQ(watcher.seen().size(), 1u) << "the message came twice";
}

// Enter judges within the key's handling: the box opens there, and the focus
// comes back to the field.
TEST_F(BrokenAnswerPicture, AfterTheMessageOfEnterTheFocusIsBackInTheField) {
    MessageBoxWatcher watcher;
    watcher.probe(harness_->parent());
    SetFocus(field(4001));
    SetWindowTextA(field(4001), "REPONSE1");
    SendMessageA(field(4001), WM_KEYUP, VK_RETURN, 1);
    std::vector<MessageBoxWatcher::Seen> seen = watcher.waitFor(1, 3000);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, "Error: couldn't decode PNG resource");
    EXPECT_FALSE(seen[0].probeEnabled) << "the main window could be clicked";
    pumpMessages();
    EXPECT_EQ(harness_->text(5001), "BRAVO");
    EXPECT_EQ(GetFocus(), field(4001));
}

}  // namespace
