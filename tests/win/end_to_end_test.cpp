// A quiz executable answered from outside, closed, and started again with its answers restored and judged before it is shown.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "evaluation/answer_checker.h"
#include "quizdata/quiz.h"
#include "support/answer_pane_fixture.h"
#include "support/player_process.h"

namespace {

// Milliseconds; bounds each wait on the player's process, window and verdicts.
constexpr DWORD kPatience = 30000;

// Texts of another process's controls, through the messages that marshal them.
std::string controlText(HWND control) {
    // Starts empty, so a control that is not there reads as "".
    char text[300] = "";
    SendMessageA(control, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
}

// The main window's two child dialogs; each stays null if it was not found.
struct Panes {
    HWND header = nullptr;
    HWND questions = nullptr;
};

// Sorts the main window's direct child dialogs by style: the one with a vertical scroll bar holds
// the questions, the other is the header.
Panes panesOf(HWND mainWindow) {
    Panes panes;
    for (HWND pane : childWindows(mainWindow, "#32770")) {
        if (GetParent(pane) != mainWindow) continue;
        (GetWindowLongA(pane, GWL_STYLE) & WS_VSCROLL ? panes.questions : panes.header) = pane;
    }
    return panes;
}

// Waits until `control`'s text is no longer `old`; returns the new text.
std::string waitForChange(HWND control, const std::string& old) {
    // On a timeout the unchanged text is returned, and the caller's comparison then fails and
    // prints it.
    DWORD start = GetTickCount();
    std::string now = controlText(control);
    while (now == old && GetTickCount() - start < kPatience) {
        Sleep(10);
        now = controlText(control);
    }
    return now;
}

// Posted rather than sent, so the player handles the press and the release from its own message
// queue, in this order.
void click(HWND control) {
    PostMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    PostMessageA(control, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
}

TEST(EndToEnd, AnswersSurviveARestartAndAreJudgedBeforeTheWindowShows) {
    std::string work = makeTemporaryDirectory("vexal_e2e");
    // Declared before either player, so it is destroyed after both: a running program would keep
    // its executable from being deleted.
    struct Cleanup {
        std::string directory;
        ~Cleanup() { removeDirectory(directory); }
    } cleanup{work};  // after the players have ended
    Quiz quiz;
    copyText(quiz.title, kTextSize, "Villes");
    quiz.kind = static_cast<int32_t>(QuizKind::Image);
    quiz.questionCount = 4;
    quiz.answersPerQuestion = 1;
    quiz.revealMode = static_cast<int32_t>(RevealMode::Explanation);
    const char* answers[] = {"PARIS", "ROME", "LYON", "NICE"};
    for (int i = 0; i < 4; ++i) {
        addQuestion(&quiz, answers[i], "", "");
        // questionAt counts from 1, the codes array from 0.
        copyText(questionAt(&quiz, i + 1)->explanation, kTextSize, "explication");
        copyText(quiz.codes[i], kTextSize, ("code " + std::to_string(i + 1)).c_str());
    }
    std::string exe = work + "\\villes.exe", error;
    ASSERT_TRUE(writeQuizProgram(&quiz, exe, {}, &error)) << error;

    {
        // The block ends the first player before the second starts from the same executable and
        // answers file.
        PlayerProcess player;
        ASSERT_TRUE(player.start(exe, work));
        HWND window = player.waitForMainWindow(kPatience);
        ASSERT_NE(window, nullptr);
        player.waitUntilIdle(kPatience);
        Panes panes = panesOf(window);
        ASSERT_NE(panes.questions, nullptr);
        // Index 0 is unused, so that `a` matches the question number and the control ids 4000 + a
        // and 5000 + a.
        HWND field[5], verdict[5];
        for (int a = 1; a <= 4; ++a) {
            field[a] = GetDlgItem(panes.questions, 4000 + a);
            verdict[a] = GetDlgItem(panes.questions, 5000 + a);
            ASSERT_NE(field[a], nullptr) << "field " << a;
            EXPECT_EQ(controlText(verdict[a]), "?");
        }
        // Enter released in a field judges it.
        for (int a : {1, 2}) {
            // "rme" is a near miss for ROME. Its expected verdict comes from judgeAnswer called in
            // this process, so the test does not fix the wording.
            SendMessageA(field[a], WM_SETTEXT, 0, reinterpret_cast<LPARAM>(a == 1 ? "paris" : "rme"));
            PostMessageA(field[a], WM_KEYDOWN, VK_RETURN, 0x001C0001);
            // The release differs from the press by bits 30 and 31, which Windows sets when a key
            // goes up.
            PostMessageA(field[a], WM_KEYUP, VK_RETURN, 0xC01C0001);
            EXPECT_EQ(waitForChange(verdict[a], "?"), judgeAnswer(answers[a - 1], a == 1 ? "paris" : "rme"));
        }
        // Leaving a field judges it.
        click(field[3]);
        // No Enter follows: the click on field 4 takes the focus away, and that alone must have
        // the answer judged. The leading space must not spoil it.
        SendMessageA(field[3], WM_SETTEXT, 0, reinterpret_cast<LPARAM>(" Lyon"));
        click(field[4]);
        EXPECT_EQ(waitForChange(verdict[3], "?"), "BRAVO");
        // Questions 1 and 3 are right, "rme" is not counted.
        EXPECT_EQ(controlText(GetDlgItem(panes.header, 32)), " 2 / 4");

        PostMessageA(window, WM_CLOSE, 0, 0);
        DWORD code = 99;
        ASSERT_TRUE(player.waitForExit(kPatience, &code));
        EXPECT_EQ(code, 0u);
    }
    // One line per question, as typed: the space before "Lyon" is kept and the unanswered fourth
    // question leaves an empty line.
    EXPECT_EQ(fileText(work + "\\villes.txt"), "paris\r\nrme\r\n Lyon\r\n\r\n");

    PlayerProcess player;
    ASSERT_TRUE(player.start(exe, work));
    // The first moment the window is visible: the pane was built (and every
    // restored answer judged) before it was shown.
    HWND window = player.waitForMainWindow(kPatience);
    ASSERT_NE(window, nullptr);
    Panes panes = panesOf(window);
    ASSERT_NE(panes.questions, nullptr);
    // What the restored answers must show without any typing; an explanation is visible only where
    // the answer was right.
    struct { int a; const char* text; std::string verdict; bool explained; } want[] = {
        {1, "paris", "BRAVO", true},
        {2, "rme", judgeAnswer("ROME", "rme"), false},
        {3, " Lyon", "BRAVO", true},
        {4, "", "?", false},
    };
    for (auto& w : want) {
        EXPECT_EQ(controlText(GetDlgItem(panes.questions, 4000 + w.a)), w.text) << "field " << w.a;
        EXPECT_EQ(controlText(GetDlgItem(panes.questions, 5000 + w.a)), w.verdict) << "field " << w.a;
        // Reads the control's own style bit; IsWindowVisible would also depend on its parents.
        bool shown = (GetWindowLongA(GetDlgItem(panes.questions, 8000 + w.a), GWL_STYLE) & WS_VISIBLE) != 0;
        EXPECT_EQ(shown, w.explained) << "explanation " << w.a;
    }
    EXPECT_EQ(controlText(GetDlgItem(panes.header, 32)), " 2 / 4");
    // Two questions solved, so the header shows the second code.
    EXPECT_EQ(controlText(GetDlgItem(panes.header, 30)), "code 2");
    PostMessageA(window, WM_CLOSE, 0, 0);
    DWORD code = 99;
    EXPECT_TRUE(player.waitForExit(kPatience, &code));
    // Closing again with nothing typed leaves the same answers in the file.
    EXPECT_EQ(fileText(work + "\\villes.txt"), "paris\r\nrme\r\n Lyon\r\n\r\n");
}

}  // namespace
