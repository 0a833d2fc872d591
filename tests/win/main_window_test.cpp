// The main window procedure: caption label, layout of the panes, wheel forwarding, colours, saving on close and at session end.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "base/app_state_win.h"
#include "quizdata/quiz.h"
#include "shell/main_window_win.h"
#include "support/answer_pane_fixture.h"
#include "support/player_process.h"
#include "support/win_test_support.h"

namespace {

// Creates a real main window for each test, sends messages to its window procedure and checks what
// changed: child windows, posted messages, device context colours and the answers file. The
// procedure works on the globals theQuiz and captionBrush, so the fixture sets both before it
// creates the window and clears them after destroying it. The answers file is looked up in the
// current directory, which SetUp moves to a temporary one.
const char kAnswersFile[] = "main_window_test.txt";

// GetWindowRect gives screen coordinates; mapping from nullptr (the screen) turns them into client
// coordinates of the parent. The RECT is passed as two POINTs, hence the count of 2.
RECT placeIn(HWND parent, HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

class MainWindow : public ::testing::Test {
protected:
    // A window class name can be registered only once per module, so this runs for the suite and
    // not for each test.
    static void SetUpTestSuite() { ASSERT_TRUE(registerMainWindowClass(GetModuleHandleA(nullptr))); }
    void SetUp() override {
        GetCurrentDirectoryA(sizeof previous_, previous_);
        work_ = makeTemporaryDirectory("vexal_main");
        ASSERT_TRUE(SetCurrentDirectoryA(work_.c_str()));
        // A COLORREF is laid out 0x00bbggrr, so this is red D4, green D0, blue C8. The caption
        // colour test compares the background with the same number.
        captionBrush = CreateSolidBrush(0x00C8D0D4);
        quiz_ = new Quiz();
        quiz_->questionCount = 2;
        quiz_->answersPerQuestion = 1;
        copyText(quiz_->creditCaption, sizeof quiz_->creditCaption, "Fait avec Vexal");
        // Must precede CreateWindowExA: the caption label is made during creation and takes its
        // text from this quiz.
        theQuiz = quiz_;
        window_ = CreateWindowExA(0, kMainWindowClass, "Quiz", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                  kMainWindowWidth, kMainWindowHeight, nullptr, nullptr, GetModuleHandleA(nullptr),
                                  nullptr);
        ASSERT_NE(window_, nullptr);
        // Pane stand-ins; the question pane holds the answer fields that are saved.
        quiz_->headerPane = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, window_,
                                            nullptr, nullptr, nullptr);
        quiz_->questionPane = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, window_,
                                              nullptr, nullptr, nullptr);
        // For a child window the menu argument carries the control id, here 4001, the first answer
        // field. The second question gets no field, so a save writes "Nantes" and then an empty
        // line.
        CreateWindowExA(0, "Edit", "Nantes", WS_CHILD, 0, 0, 50, 20, quiz_->questionPane,
                        reinterpret_cast<HMENU>(4001), nullptr, nullptr);
    }
    // The window goes first, while the quiz its procedure works on still exists. The directory is
    // left before it is removed, because Windows does not remove a directory that is a process's
    // current one.
    void TearDown() override {
        if (IsWindow(window_)) DestroyWindow(window_);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {}  // also the WM_QUIT of closing
        theQuiz = nullptr;
        delete quiz_;
        DeleteObject(captionBrush);
        captionBrush = nullptr;
        SetCurrentDirectoryA(previous_);
        removeDirectory(work_);
    }
    // Takes the WM_QUIT out of the queue as it looks, so a second call reports false unless
    // another one was posted.
    bool quitPosted() {
        MSG msg;
        return PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
    }
    char previous_[MAX_PATH] = "";
    std::string work_;
    Quiz* quiz_ = nullptr;
    HWND window_ = nullptr;
};

TEST_F(MainWindow, CreationMakesTheCaptionLabelAndTheBigIcon) {
    HWND label = GetDlgItem(window_, kCreditCaptionId);
    ASSERT_NE(label, nullptr);
    char text[64] = "";
    GetWindowTextA(label, text, sizeof text);
    EXPECT_STREQ(text, "Fait avec Vexal");
    // Stock fonts and the system's shared icons come back as the same handle on every request, so
    // comparing handles is enough here and in the next check.
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(label, WM_GETFONT, 0, 0)), GetStockObject(DEFAULT_GUI_FONT));
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(window_, WM_GETICON, ICON_BIG, 0)), LoadIconA(nullptr, IDI_QUESTION));
    RECT outer;
    GetWindowRect(window_, &outer);
    // Written as numbers and not as kMainWindowWidth and kMainWindowHeight, so that a change of
    // those constants fails here.
    EXPECT_EQ(outer.right - outer.left, 930);
    EXPECT_EQ(outer.bottom - outer.top, 600);
}

TEST_F(MainWindow, SizeLaysOutThePanesAndTheCaption) {
    // The lParam carries the client size, so the expected places follow from 914 by 561 whatever
    // size the window really has: the question pane is 914 - 11 = 903 wide and 561 - 68 = 493
    // high.
    SendMessageA(window_, WM_SIZE, SIZE_RESTORED, MAKELPARAM(914, 561));
    struct { HWND control; RECT want; } want[] = {
        {quiz_->questionPane, {5, 50, 5 + 903, 50 + 493}},
        {quiz_->headerPane, {5, 2, 5 + 903, 2 + 49}},
        {GetDlgItem(window_, kCreditCaptionId), {769, 545, 769 + 150, 545 + 15}},
    };
    for (auto& w : want) {
        RECT r = placeIn(window_, w.control);
        EXPECT_TRUE(EqualRect(&r, &w.want)) << "have (" << r.left << ", " << r.top << ", " << r.right << ", "
                                            << r.bottom << ") want (" << w.want.left << ", " << w.want.top << ", "
                                            << w.want.right << ", " << w.want.bottom << ")";
    }
    // A minimised window reports a 0 by 0 client area. A layout computed from that would spoil the
    // pane's size, so the 903 of the step before has to remain.
    SendMessageA(window_, WM_SIZE, SIZE_MINIMIZED, 0);
    RECT r = placeIn(window_, quiz_->questionPane);
    EXPECT_EQ(r.right - r.left, 903) << "minimising moves nothing";
}

// Each whole notch of the added-up deltas is one posted request.
TEST_F(MainWindow, WheelNotchesBecomeScrollRequests) {
    // The cases run in order on one window because the remainder carries over: the first 60 posts
    // nothing and the second makes 120, one request. Likewise -20 waits until -100 completes -120.
    // Positive deltas ask for 501, negative ones for 500.
    struct { int delta; int request; int count; } cases[] = {
        {120, 501, 1}, {-120, 500, 1}, {240, 501, 2}, {-360, 500, 3}, {60, 0, 0}, {60, 501, 1}, {0, 0, 0},
        {-20, 0, 0}, {-100, 500, 1},
    };
    for (auto& c : cases) {
        // The delta travels as a signed 16-bit value in the high word: -120 is packed as 0xFF88.
        SendMessageA(window_, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(c.delta)), 0);
        MSG msg;
        int posted = 0;
        // Finds the requests only because they are posted; a sent message would go straight to the
        // pane and not show up in the queue. Removing them keeps each case's count apart from the
        // next.
        while (PeekMessageA(&msg, quiz_->questionPane, WM_VSCROLL, WM_VSCROLL, PM_REMOVE)) {
            ++posted;
            EXPECT_EQ(msg.wParam, static_cast<WPARAM>(c.request)) << "delta " << c.delta;
            EXPECT_EQ(msg.lParam, 0);
        }
        EXPECT_EQ(posted, c.count) << "delta " << c.delta;
    }
}

TEST_F(MainWindow, CaptionLabelIsPaintedWithTheCaptionBrush) {
    HDC dc = GetDC(window_);
    // A marker colour that differs from the caption's, so that the change made by the message can
    // be seen.
    SetBkColor(dc, RGB(1, 2, 3));
    LRESULT brush = SendMessageA(window_, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                 reinterpret_cast<LPARAM>(GetDlgItem(window_, kCreditCaptionId)));
    EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), captionBrush);
    EXPECT_EQ(GetBkColor(dc), 0x00C8D0D4u);
    // The caption has just changed the background, so the marker is set again before the other
    // control is tried; it must survive, and the result 0 means no brush.
    SetBkColor(dc, RGB(1, 2, 3));
    EXPECT_EQ(SendMessageA(window_, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                           reinterpret_cast<LPARAM>(quiz_->headerPane)), 0);
    EXPECT_EQ(GetBkColor(dc), RGB(1, 2, 3));
    ReleaseDC(window_, dc);
}

TEST_F(MainWindow, ClosingSavesDestroysTheQuestionPaneAndEndsTheLoop) {
    // Kept in a local because closing sets quiz_->questionPane to null, and the old handle is
    // still needed to ask whether the window exists.
    HWND pane = quiz_->questionPane;
    SendMessageA(window_, WM_CLOSE, 0, 0);
    EXPECT_EQ(fileText(kAnswersFile), "Nantes\r\n\r\n");
    EXPECT_FALSE(IsWindow(pane));
    EXPECT_EQ(quiz_->questionPane, nullptr);
    EXPECT_TRUE(IsWindow(window_)) << "the main window stays until teardown";
    EXPECT_TRUE(quitPosted());
    // A second close finds no pane and keeps the saved answers.
    SendMessageA(window_, WM_CLOSE, 0, 0);
    EXPECT_EQ(fileText(kAnswersFile), "Nantes\r\n\r\n");
}

// Windows sends no WM_CLOSE when the session ends.
TEST_F(MainWindow, EndOfSessionSavesTheAnswers) {
    EXPECT_EQ(SendMessageA(window_, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
    // wParam FALSE means that the session goes on after all, for instance because another program
    // refused. The save belongs to the TRUE case below.
    SendMessageA(window_, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
    EXPECT_EQ(fileText(kAnswersFile), "<missing>") << "a cancelled end of session saves nothing";
    SendMessageA(window_, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    EXPECT_EQ(fileText(kAnswersFile), "Nantes\r\n\r\n");
}

}  // namespace
