// Start-up and shutdown of the player as a process: messages, the main window's title, size and place, the panes' layout, closing.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "quizdata/quiz.h"
#include "support/answer_pane_fixture.h"
#include "support/player_process.h"
#include "support/win_test_support.h"

namespace {

constexpr DWORD kPatience = 30000;  // Wine starts a process in well under this

RECT clientPlace(HWND parent, HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

std::string describe(const RECT& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ") " + std::to_string(r.right - r.left) +
           " x " + std::to_string(r.bottom - r.top);
}

// The panes and the caption label stand where WM_SIZE puts them for the
// window's client size.
void expectPaneLayout(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    int w = client.right, h = client.bottom;
    HWND header = nullptr, questions = nullptr;
    for (HWND pane : childWindows(window, "#32770")) {
        if (GetParent(pane) != window) continue;
        (GetWindowLongA(pane, GWL_STYLE) & WS_VSCROLL ? questions : header) = pane;
    }
    ASSERT_NE(header, nullptr);
    ASSERT_NE(questions, nullptr);
    EXPECT_TRUE(IsWindowVisible(header));
    EXPECT_TRUE(IsWindowVisible(questions));
    struct { HWND control; RECT want; } want[] = {
        {header, {5, 2, 5 + w - 11, 2 + 49}},
        {questions, {5, 50, 5 + w - 11, 50 + h - 68}},
        {GetDlgItem(window, 8000), {w - 145, h - 16, w - 145 + 150, h - 16 + 15}},
    };
    for (auto& c : want) {
        RECT r = clientPlace(window, c.control);
        EXPECT_TRUE(EqualRect(&r, &c.want)) << "have " << describe(r) << " want " << describe(c.want);
    }
}

// The main window is 930 x 600, centred on the whole desktop, and its panes
// and caption label stand where WM_SIZE puts them.
void expectMainWindowLayout(HWND window) {
    RECT desktop, outer;
    GetWindowRect(GetDesktopWindow(), &desktop);
    GetWindowRect(window, &outer);
    RECT wantOuter = {(desktop.right - 930) / 2, (desktop.bottom - 600) / 2, 0, 0};
    wantOuter.right = wantOuter.left + 930;
    wantOuter.bottom = wantOuter.top + 600;
    EXPECT_TRUE(EqualRect(&outer, &wantOuter)) << "have " << describe(outer) << " want " << describe(wantOuter);
    if (desktop.right == 1024 && desktop.bottom == 768) {
        EXPECT_EQ(outer.left, 47);
        EXPECT_EQ(outer.top, 84);
    }
    EXPECT_FALSE(IsIconic(window));
    EXPECT_FALSE(IsZoomed(window));
    expectPaneLayout(window);
}

// Waits up to `ms` for `done`.
template <typename Done>
bool waitUntil(Done done, DWORD ms) {
    DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start >= ms) return false;
        Sleep(10);
    }
    return true;
}

// The keyboard focus of the thread that owns `window`, waited for up to `ms`.
HWND waitForFocus(HWND window, HWND want, DWORD ms) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    DWORD start = GetTickCount();
    do {
        if (GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) && info.hwndFocus == want) break;
        Sleep(10);
    } while (GetTickCount() - start < ms);
    return info.hwndFocus;
}

HWND questionPaneOf(HWND window) {
    for (HWND pane : childWindows(window, "#32770"))
        if (GetParent(pane) == window && (GetWindowLongA(pane, GWL_STYLE) & WS_VSCROLL)) return pane;
    return nullptr;
}

class Startup : public ::testing::Test {
protected:
    void SetUp() override { work_ = makeTemporaryDirectory("vexal_startup"); }
    void TearDown() override { removeDirectory(work_); }
    std::string work_;
};

TEST_F(Startup, PlayerWithoutPackageShowsTheDemonstrationQuiz) {
    PlayerProcess player;
    ASSERT_TRUE(player.start(VEXAL_PLAYER_EXE, work_));
    MessageBoxWatcher watcher(player.id());
    auto seen = watcher.waitFor(1, kPatience);
    ASSERT_EQ(seen.size(), 1u) << "no message box";
    EXPECT_EQ(seen[0].title, "Vexal");
    EXPECT_EQ(seen[0].text, "Reponses non trouv\xE9" "es");

    HWND window = player.waitForMainWindow(kPatience);
    ASSERT_NE(window, nullptr) << "no main window";
    player.waitUntilIdle(kPatience);
    EXPECT_EQ(windowText(window), "Nom du vexal");
    expectMainWindowLayout(window);

    PostMessageA(window, WM_CLOSE, 0, 0);
    DWORD code = 99;
    ASSERT_TRUE(player.waitForExit(kPatience, &code)) << "still running after WM_CLOSE";
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(watcher.seen().size(), 1u) << "another message box";
    // Seven questions (two nodes) of one empty answer each.
    std::string lines;
    for (int i = 0; i < 7; ++i) lines += "\r\n";
    EXPECT_EQ(fileText(work_ + "\\vexal.txt"), lines);
}

// A text quiz of one answer per question: {answer, prompt} each.
void fillTextQuiz(Quiz* quiz, const char* title, const std::vector<std::pair<const char*, const char*>>& questions) {
    copyText(quiz->title, kTextSize, title);
    quiz->kind = static_cast<int32_t>(QuizKind::Text);
    quiz->questionCount = static_cast<int32_t>(questions.size());
    quiz->answersPerQuestion = 1;
    for (const auto& q : questions) addQuestion(quiz, q.first, "", q.second);
}

// The launcher's show state is honoured, as the first ShowWindow of a process
// does on Windows (STARTUPINFO, STARTF_USESHOWWINDOW); the arguments are not.
TEST_F(Startup, QuizExecutableIsTitledWithItsQuizTakesTheShowStateAndIgnoresArguments) {
    Quiz quiz;
    fillTextQuiz(&quiz, "Les capitales d'Europe", {{"PARIS", "France"}, {"ROME", "Italie"}, {"MADRID", "Espagne"}});
    for (int i = 0; i < 3; ++i) copyText(quiz.codes[i], kTextSize, "C");
    std::string exe = work_ + "\\capitales.exe", error;
    ASSERT_TRUE(writeQuizProgram(&quiz, exe, {}, &error)) << error;

    struct Launch {
        int show;
        const char* name;
        bool iconic;
        bool zoomed;
    } launches[] = {
        {SW_SHOWMINNOACTIVE, "started minimised", true, false},
        {SW_MAXIMIZE, "started maximised", false, true},
        {-1, "started without a show state", false, false},
    };
    for (const Launch& launch : launches) {
        SCOPED_TRACE(launch.name);
        PlayerProcess player;
        ASSERT_TRUE(player.start(exe, work_, "/x autre.txt", launch.show));
        MessageBoxWatcher watcher(player.id());
        HWND window = player.waitForMainWindow(kPatience);
        ASSERT_NE(window, nullptr) << "no main window";
        player.waitUntilIdle(kPatience);
        EXPECT_EQ(windowText(window), "Les capitales d'Europe");
        EXPECT_EQ(IsIconic(window) != 0, launch.iconic);
        EXPECT_EQ(IsZoomed(window) != 0, launch.zoomed);
        if (launch.zoomed) {
            RECT client;
            GetClientRect(window, &client);
            EXPECT_GT(client.right, 930 - 16) << "the maximised window fills the screen";
            expectPaneLayout(window);
        }
        // Restored, it stands centred at its own size.
        if (launch.iconic || launch.zoomed) {
            ShowWindow(window, SW_RESTORE);
            EXPECT_TRUE(waitUntil([&] { return !IsIconic(window) && !IsZoomed(window); }, 5000));
            player.waitUntilIdle(kPatience);
        }
        expectMainWindowLayout(window);
        Sleep(300);
        EXPECT_TRUE(watcher.seen().empty()) << "message: " << watcher.seen()[0].text;

        // The loop gives the question pane the dialog keys: Tab goes to the next field.
        HWND pane = questionPaneOf(window);
        HWND first = GetDlgItem(pane, 4001), second = GetDlgItem(pane, 4002);
        ASSERT_NE(second, nullptr);
        PostMessageA(first, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        PostMessageA(first, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
        ASSERT_EQ(waitForFocus(window, first, 5000), first);
        PostMessageA(first, WM_KEYDOWN, VK_TAB, 0x000F0001);
        PostMessageA(first, WM_KEYUP, VK_TAB, 0xC00F0001);
        EXPECT_EQ(waitForFocus(window, second, 5000), second);

        PostMessageA(window, WM_CLOSE, 0, 0);
        DWORD code = 99;
        ASSERT_TRUE(player.waitForExit(kPatience, &code));
        EXPECT_EQ(code, 0u);
        EXPECT_EQ(fileText(work_ + "\\capitales.txt"), "\r\n\r\n\r\n");
        EXPECT_EQ(fileText(work_ + "\\autre.txt"), "<missing>");
    }
}

// One player per answers file: a second start of the same quiz in the same
// folder brings the first one's window back and ends, so that two players
// never save over each other's answers; from another folder (another answers
// file) a second player opens.
// Run from a folder whose answers file path is short, then from one whose path
// is too long to name a kernel object after it as it stands.
class SecondStart : public Startup, public ::testing::WithParamInterface<bool> {};

TEST_P(SecondStart, OfTheSameQuizBringsTheFirstForward) {
    Quiz quiz;
    fillTextQuiz(&quiz, "Un seul", {{"PARIS", "France"}});
    std::string exe = work_ + "\\seul.exe", error;
    ASSERT_TRUE(writeQuizProgram(&quiz, exe, {}, &error)) << error;
    std::string folder = work_;
    while (GetParam() && folder.size() < 235) {
        folder += "\\" + std::string(std::min<size_t>(40, 235 - folder.size()), 'd');
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
    }
    PlayerProcess first;
    ASSERT_TRUE(first.start(exe, folder));
    HWND window = first.waitForMainWindow(kPatience);
    ASSERT_NE(window, nullptr) << "no main window";
    first.waitUntilIdle(kPatience);
    ShowWindow(window, SW_MINIMIZE);
    ASSERT_TRUE(waitUntil([&] { return IsIconic(window) != 0; }, 5000));

    PlayerProcess second;
    ASSERT_TRUE(second.start(exe, folder));
    DWORD code = 99;
    ASSERT_TRUE(second.waitForExit(kPatience, &code)) << "a second player of the same answers file stayed";
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(waitUntil([&] { return !IsIconic(window); }, 5000)) << "the first player was not brought back";
    EXPECT_EQ(GetForegroundWindow(), window);

    const std::string elsewhere = work_ + "\\ailleurs";
    CreateDirectoryA(elsewhere.c_str(), nullptr);
    PlayerProcess other;
    ASSERT_TRUE(other.start(exe, elsewhere));
    HWND otherWindow = other.waitForMainWindow(kPatience);
    EXPECT_NE(otherWindow, nullptr) << "a player of another answers file was refused";
    EXPECT_NE(otherWindow, window);
    for (auto* p : {&other, &first}) {
        HWND w = p == &first ? window : otherWindow;
        if (!w) continue;
        PostMessageA(w, WM_CLOSE, 0, 0);
        ASSERT_TRUE(p->waitForExit(kPatience, &code));
    }
}

INSTANTIATE_TEST_SUITE_P(Startup, SecondStart, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "LongPath" : "ShortPath"; });

// A copy of `exe` whose manifest has no activeCodePage, as a Windows that does
// not know the setting runs it.
bool withPlainManifest(const std::string& exe, const std::string& copy) {
    static const char plain[] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">"
        "<assemblyIdentity type=\"win32\" name=\"Vexal.Player\" version=\"1.0.0.0\"/></assembly>";
    if (!CopyFileA(exe.c_str(), copy.c_str(), FALSE)) return false;
    HMODULE module = LoadLibraryExA(copy.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    WORD language = 0;
    auto first = [](HMODULE, LPCSTR, LPCSTR, WORD lang, LONG_PTR found) -> BOOL {
        *reinterpret_cast<WORD*>(found) = lang;
        return FALSE;
    };
    EnumResourceLanguagesA(module, MAKEINTRESOURCEA(24), MAKEINTRESOURCEA(1), first,
                           reinterpret_cast<LONG_PTR>(&language));
    FreeLibrary(module);
    HANDLE update = BeginUpdateResourceA(copy.c_str(), FALSE);
    if (!update) return false;
    BOOL replaced = UpdateResourceA(update, MAKEINTRESOURCEA(24), MAKEINTRESOURCEA(1), language,
                                    const_cast<char*>(plain), sizeof plain - 1);
    return EndUpdateResourceA(update, !replaced) && replaced;
}

// The quiz's texts are Windows-1252. Under a locale of another ANSI code page
// (Russian: 1251) the manifest's activeCodePage gives the player 1252 where
// Windows supports the setting, and nothing is said; where it does not (the
// player without its manifest stands for that) one message warns of the
// accents. Wine takes the locale from the environment of the first process, so
// the suite runs this test once more under LANG=ru_RU.UTF-8.
TEST_F(Startup, AnotherAnsiCodePageIsOverriddenOrReported) {
    if (GetACP() == 1252) GTEST_SKIP() << "needs a locale of another code page (win.startup_test.cp1251)";
    Quiz quiz;
    copyText(quiz.title, kTextSize, "Pays");
    quiz.kind = static_cast<int32_t>(QuizKind::Text);
    quiz.questionCount = 1;
    quiz.answersPerQuestion = 1;
    addQuestion(&quiz, "FRANCE", "", "Paris");
    copyText(quiz.codes[0], kTextSize, "C");
    std::string exe = work_ + "\\pays.exe", bare = work_ + "\\pays-sans-page.exe", error;
    ASSERT_TRUE(writeQuizProgram(&quiz, exe, {}, &error)) << error;
    ASSERT_TRUE(withPlainManifest(exe, bare));

    struct Run {
        const std::string* program;
        bool warns;
    } runs[] = {{&exe, false}, {&bare, true}};
    for (const Run& run : runs) {
        SCOPED_TRACE(*run.program);
        PlayerProcess player;
        ASSERT_TRUE(player.start(*run.program, work_));
        MessageBoxWatcher watcher(player.id());
        HWND window = player.waitForMainWindow(kPatience);
        ASSERT_NE(window, nullptr) << "no main window";
        player.waitUntilIdle(kPatience);
        Sleep(300);
        std::vector<MessageBoxWatcher::Seen> seen = watcher.seen();
        if (run.warns) {
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(seen[0].title, "Vexal");
            // Read back in this process's own code page: the accents do not survive.
            EXPECT_EQ(seen[0].text.substr(0, 16), "Les lettres acce");
            EXPECT_NE(seen[0].text.find("Windows n'utilise pas ici la page de codes Windows-1252"), std::string::npos)
                << seen[0].text;
        } else {
            EXPECT_TRUE(seen.empty()) << "message: " << seen[0].text;
        }
        PostMessageA(window, WM_CLOSE, 0, 0);
        DWORD code = 99;
        ASSERT_TRUE(player.waitForExit(kPatience, &code));
        EXPECT_EQ(code, 0u);
    }
}

}  // namespace
