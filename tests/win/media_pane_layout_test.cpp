// The question pane of the audio and video kinds: media box, play and stop buttons beside the answers.
#include <gtest/gtest.h>
#include <windows.h>

#include "questions/media_player_win.h"
#include "questions/saved_answers_win.h"
#include "support/pane_fixture.h"
#include "support/win_test_support.h"

namespace {

struct Expected {
    int id;
    RECT rect;
};

RECT box(int x, int y, int width, int height) { return {x, y, x + width, y + height}; }

// Start-up prepares the media host before the windows and ends it after them.
class MediaHostScope {
public:
    explicit MediaHostScope(Quiz* quiz) : quiz_(quiz) { initMediaHost(quiz); }
    ~MediaHostScope() {
        HWND stand = CreateWindowExA(0, "Static", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        shutdownMediaHost(quiz_, stand);
    }

private:
    Quiz* quiz_;
};

TEST(MediaPaneLayout, AudioAndVideoColumns) {
    const struct {
        const char* what;
        QuizKind kind;
        int below;  // answers below the row top
        SIZE mediaBox;
    } kinds[] = {{"audio", QuizKind::Audio, 0, {0, 0}}, {"video", QuizKind::Video, 210, {260, 200}}};
    for (const auto& k : kinds) {
        ScratchDirectory scratch;
        auto quiz = makeQuiz(k.kind, 4);
        MediaHostScope host(quiz.get());
        PaneHarness h(quiz.get());
        ASSERT_NE(h.item(9901), nullptr) << k.what;
        ASSERT_NE(h.item(4001), nullptr) << k.what << ": no media player could be made";
        const int ans1 = 5 + k.below, row2 = ans1 + 60, ans2 = row2 + k.below;
        const Expected want[] = {
            {9901, box(46, 5, k.mediaBox.cx, k.mediaBox.cy)},
            {9903, box(626, 5, k.mediaBox.cx, k.mediaBox.cy)},
            {9904, box(46, row2, k.mediaBox.cx, k.mediaBox.cy)},
            {6001, box(46, ans1, 20, 20)},
            {7001, box(46, ans1 + 20, 20, 19)},
            {2001, box(18, ans1 + 2, 27, 17)},
            {4001, box(66, ans1, 240, 20)},
            {5001, box(66, ans1 + 19, 240, 20)},
            {4002, box(356, ans1, 240, 20)},
            {6004, box(46, ans2, 20, 20)},
            {4004, box(66, ans2, 240, 20)},
        };
        for (const Expected& e : want) {
            RECT have = h.place(e.id);
            EXPECT_TRUE(EqualRect(&have, &e.rect))
                << k.what << " control " << e.id << ": have " << describe(have) << ", want " << describe(e.rect);
        }
        EXPECT_EQ(quiz->contentWidth, 910) << k.what;
        EXPECT_EQ(quiz->contentHeight, ans2 + 60) << k.what;
    }
}

// Without the media host no player can be made: one message says so,
// construction ends at the first question's box, and the scroll ranges wait
// for the next resize.
TEST(MediaPaneLayout, APlayerThatCannotBeMadeEndsTheConstruction) {
    ScratchDirectory scratch;
    auto quiz = makeQuiz(QuizKind::Video, 4);
    MessageBoxWatcher watcher;
    PaneHarness h(quiz.get(), 900, 400);
    auto seen = watcher.waitFor(1, 3000);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, "Vexal");
    EXPECT_NE(h.item(9901), nullptr);
    const int absent[] = {2001, 4001, 5001, 6001, 7001, 9902, 4004};
    for (int id : absent) EXPECT_EQ(h.item(id), nullptr) << id;
    EXPECT_EQ(quiz->contentWidth, 0);
    EXPECT_EQ(quiz->contentHeight, 0);
    SendMessageA(h.pane(), WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(h.scrollPos(SB_VERT), 0);
}

}  // namespace

// Without a media player the pane stops at the first question; the saved
// answers of the fields it never built survive the next save whole.
TEST(MediaPaneLayout, AnswersOfUnbuiltFieldsSurviveASave) {
    ScratchDirectory scratch;
    const std::string longAnswer(100, 'x');
    const std::string saved = "un\r\ndeux\r\n" + longAnswer + "\r\nquatre\r\n";
    writeSavedAnswers(saved);
    auto quiz = makeQuiz(QuizKind::Audio, 4);  // no media host: no player can be made
    MessageBoxWatcher watcher;                 // the message that says so
    PaneHarness h(quiz.get());
    ASSERT_NE(h.item(9901), nullptr);
    ASSERT_EQ(h.item(4001), nullptr) << "a player was made after all";
    saveAnswers(quiz.get());
    EXPECT_EQ(readSavedAnswers(), saved);
}
