// Quiz executables whose resource directory gives a size or an address outside
// the loaded image: the player reports or skips that resource and never reads past it.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "quizdata/quiz.h"
#include "support/answer_pane_fixture.h"
#include "support/player_process.h"
#include "support/resource_directory_patch.h"
#include "support/resource_module_builder.h"
#include "support/test_pictures.h"
#include "support/win_test_support.h"

namespace {

// Milliseconds. waitForText polls and returns as soon as the text matches, so a passing run does
// not spend this time.
constexpr DWORD kPatience = 30000;
// One bit flipped in a directory entry: 16 MB more or further than a quiz
// executable of about a megabyte holds.
constexpr uint32_t kSizeBit = 1u << 24;
// In an executable of about a megabyte this bit is clear in sizes and addresses alike, so flipping
// it raises the value: a size of 0x320 becomes 0x1000320.
constexpr uint32_t kAddressBit = 1u << 24;

// One directory entry to spoil. Type and number must name a resource the executable holds, such as
// "IMG" and 401; `mask` gives the bits of `field` to flip.
struct Damage {
    const char* type;  // "" for RT_RCDATA
    int number;
    ResourceEntryField field;
    uint32_t mask;
};

// The control belongs to the player's process, where GetWindowText would not fetch a control's
// text, so WM_GETTEXT is sent instead. Texts beyond 299 characters are cut, and a null control
// gives "".
std::string controlText(HWND control) {
    char text[300] = "";
    SendMessageA(control, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
}

// Both panes are dialogs of class #32770; only the question pane has a vertical scroll bar, so
// that style tells them apart. Returns null if the wanted pane is not there.
HWND paneOf(HWND mainWindow, bool questions) {
    for (HWND pane : childWindows(mainWindow, "#32770")) {
        // The parent test keeps out dialogs nested deeper than the main window's own children.
        if (GetParent(pane) == mainWindow && ((GetWindowLongA(pane, GWL_STYLE) & WS_VSCROLL) != 0) == questions)
            return pane;
    }
    return nullptr;
}

// Replaces the file at `path`. The handle is opened for writing without sharing, so it must be
// closed before the player can be started from that file.
bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD done = 0;
    // A short write counts as a failure too, since a cut-off executable would fail for another
    // reason than the damage under test.
    bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) && done == bytes.size();
    CloseHandle(file);
    return ok;
}

// Writes `quiz` with `extra` as an executable at `path`, then damages its directory.
void writeDamagedQuiz(const Quiz& quiz, const std::vector<QuizResource>& extra, const std::vector<Damage>& damage,
                      const std::string& path) {
    std::string error;
    // ASSERT_ macros need a function that returns void. A failure here is recorded and ends this
    // helper, not the test that called it.
    ASSERT_TRUE(writeQuizProgram(&quiz, path, extra, &error)) << error;
    std::vector<uint8_t> bytes = readFileBytes(path);
    // All flips go into the same bytes in memory, so one executable can carry several damaged
    // entries.
    for (const Damage& d : damage) ASSERT_TRUE(flipResourceEntry(&bytes, d.type, d.number, d.field, d.mask, &error)) << error;
    ASSERT_TRUE(writeBytes(path, bytes));
}

// Polls until the text is exactly `want`, leading spaces included, as in " 1 / 4". The unsigned
// subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
bool waitForText(HWND control, const std::string& want) {
    DWORD start = GetTickCount();
    while (controlText(control) != want) {
        if (GetTickCount() - start > kPatience) return false;
        Sleep(10);
    }
    return true;
}

// The text is sent and so is in place before the posted keys are handled. The keys are only
// queued: the verdict may come after this returns, so callers wait for it.
void typeAndEnter(HWND field, const char* text) {
    SendMessageA(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    PostMessageA(field, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    PostMessageA(field, WM_KEYUP, VK_RETURN, 0xC01C0001);
}

// The close is posted, so the test is not held up while the player handles it. `code` starts at 99
// so that a code never filled in cannot pass for 0.
void closeAndExpectExit(PlayerProcess* player, HWND window) {
    PostMessageA(window, WM_CLOSE, 0, 0);
    DWORD code = 99;
    ASSERT_TRUE(player->waitForExit(kPatience, &code)) << "still running after WM_CLOSE";
    EXPECT_EQ(code, 0u);
}

class DamagedResources : public ::testing::Test {
protected:
    void SetUp() override {
        work_ = makeTemporaryDirectory("vexal_damaged");
        copyText(quiz_.title, kTextSize, "Drapeaux");
        quiz_.answersPerQuestion = 1;
    }
    void TearDown() override { removeDirectory(work_); }
    void addQuestions(int count) {
        const char* answers[] = {"FRANCE", "ITALIE", "ESPAGNE", "SUISSE"};
        quiz_.questionCount = count;
        for (int i = 0; i < count; ++i) {
            addQuestion(&quiz_, answers[i], "", "");
            copyText(quiz_.codes[i], kTextSize, ("code " + std::to_string(i + 1)).c_str());
        }
    }
    // The quiz with `damage`, in a folder of its own: under load, Wine could
    // refuse to start a program rewritten just after the last one ran from it.
    std::string damagedCopy(const std::vector<Damage>& damage) {
        const std::string folder = work_ + "\\case" + std::to_string(++copies_);
        CreateDirectoryA(folder.c_str(), nullptr);
        const std::string exe = folder + "\\drapeaux.exe";
        writeDamagedQuiz(quiz_, {}, damage, exe);
        return exe;
    }
    std::string work_;
    Quiz quiz_;
    int copies_ = 0;
};

// The one message box the player shows at start-up.
void expectStartupMessage(MessageBoxWatcher* watcher, const char* text) {
    auto seen = watcher->waitFor(1, kPatience);
    ASSERT_EQ(seen.size(), 1u) << "no message box";
    EXPECT_EQ(seen[0].title, "Vexal");
    EXPECT_EQ(seen[0].text, text);
}

TEST_F(DamagedResources, APackageOutsideTheImageGivesItsStartUpMessage) {
    quiz_.kind = static_cast<int32_t>(QuizKind::Text);
    addQuestions(2);
    struct Case {
        Damage damage;
        const char* message;
        const char* title;  // the main window's, after the message
    } cases[] = {
        {{"PATCH", 104, ResourceEntryField::Size, kSizeBit}, "Reponses non trouv\xE9" "es", "Nom du vexal"},
        {{"PATCH", 104, ResourceEntryField::OffsetToData, kAddressBit}, "Reponses non trouv\xE9" "es", "Nom du vexal"},
        {{"PATCH", 105, ResourceEntryField::Size, kSizeBit}, "Erreur dans le d\xE9" "cryptage des codes", "Drapeaux"},
        {{"PATCH", 105, ResourceEntryField::OffsetToData, kAddressBit}, "Erreur dans le d\xE9" "cryptage des codes",
         "Drapeaux"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.damage.number) +
                     (c.damage.field == ResourceEntryField::Size ? " size" : " address"));
        const std::string exe = damagedCopy({c.damage});
        PlayerProcess player;
        ASSERT_TRUE(player.start(exe, exe.substr(0, exe.rfind('\\')))) << "CreateProcess error " << GetLastError();
        MessageBoxWatcher watcher(player.id());
        expectStartupMessage(&watcher, c.message);
        HWND window = player.waitForMainWindow(kPatience);
        ASSERT_NE(window, nullptr) << "no main window";
        player.waitUntilIdle(kPatience);
        EXPECT_EQ(windowText(window), c.title);
        closeAndExpectExit(&player, window);
        EXPECT_EQ(watcher.seen().size(), 1u) << "another message box";
    }
}

// What user32 reads without checking it against the image: the panes' dialog
// templates, the link's cursor and the play and stop icons, groups and images.
// A damaged entry gives the damaged package's message before any window, and
// the player ends.
TEST_F(DamagedResources, APlayerResourceOutsideTheImageEndsThePlayerBeforeAnyWindow) {
    quiz_.kind = static_cast<int32_t>(QuizKind::Text);
    addQuestions(2);
    const Damage cases[] = {
        {"#5", 1001, ResourceEntryField::OffsetToData, 0xFFFFFFF0u},  // RT_DIALOG
        {"#5", 1002, ResourceEntryField::Size, kSizeBit},
        {"#12", 1003, ResourceEntryField::OffsetToData, kAddressBit},  // RT_GROUP_CURSOR
        {"#1", -1, ResourceEntryField::OffsetToData, kAddressBit},     // RT_CURSOR: the cursor's image
        {"#14", 1004, ResourceEntryField::Size, kSizeBit},             // RT_GROUP_ICON
        {"#3", -1, ResourceEntryField::OffsetToData, kAddressBit},     // RT_ICON: the first icon's image
    };
    for (const Damage& d : cases) {
        SCOPED_TRACE(std::string(d.type) + " " + std::to_string(d.number));
        const std::string exe = damagedCopy({d});
        PlayerProcess player;
        ASSERT_TRUE(player.start(exe, exe.substr(0, exe.rfind('\\')))) << "CreateProcess error " << GetLastError();
        MessageBoxWatcher watcher(player.id());
        expectStartupMessage(&watcher, "Reponses non trouv\xE9" "es");
        DWORD code = 99;
        ASSERT_TRUE(player.waitForExit(kPatience, &code)) << "still running after the message";
        EXPECT_EQ(code, 0u) << "not a clean end";
        EXPECT_EQ(player.waitForMainWindow(0), nullptr);
    }
}

// Question 1's picture and question 2's answer picture are GIFs too long for
// the image, question 3's PNG lies 16 MB away; question 4's is sound.
TEST_F(DamagedResources, APictureOutsideTheImageIsNoPictureAndTheScoreFollowsTheVerdicts) {
    quiz_.kind = static_cast<int32_t>(QuizKind::Image);
    // In this mode a solved question can show an answer picture, numbered 10000 above its question
    // picture: 10402 belongs to 402.
    quiz_.revealMode = static_cast<int32_t>(RevealMode::AnswerPicture);
    addQuestions(4);
    std::vector<uint8_t> answerPicture = solidGif(26, 26, 30, 30, 30);
    // Swaps the two halves of each byte: the "G" that opens a GIF, 0x47, becomes 0x74. Doing it
    // twice gives the byte back.
    for (uint8_t& b : answerPicture) b = static_cast<uint8_t>((b << 4) | (b >> 4));  // stored swapped
    std::vector<QuizResource> pictures = {{"IMG", 401, solidGif(26, 20, 200, 30, 30)},
                                          {"IMG", 402, solidGif(26, 20, 30, 200, 30)},
                                          {"IMG", 10402, answerPicture},
                                          {"", 403, solidPng(26, 20, 30, 30, 200)},
                                          {"IMG", 404, solidGif(26, 20, 200, 200, 30)}};
    std::string exe = work_ + "\\drapeaux.exe";
    writeDamagedQuiz(quiz_, pictures,
                     {{"IMG", 401, ResourceEntryField::Size, kSizeBit},
                      {"IMG", 10402, ResourceEntryField::Size, kSizeBit},
                      {"", 403, ResourceEntryField::OffsetToData, kAddressBit}},
                     exe);
    PlayerProcess player;
    ASSERT_TRUE(player.start(exe, work_));
    MessageBoxWatcher watcher(player.id());
    HWND window = player.waitForMainWindow(kPatience);
    ASSERT_NE(window, nullptr) << "no main window";
    player.waitUntilIdle(kPatience);
    HWND pane = paneOf(window, true), header = paneOf(window, false);
    ASSERT_NE(pane, nullptr);
    // Gives the bitmap handle a picture control holds, or 0 for none. The handle comes from
    // another process, so it is only compared, never drawn with.
    auto picture = [&](int q) { return SendMessageA(GetDlgItem(pane, 9900 + q), STM_GETIMAGE, IMAGE_BITMAP, 0); };
    const bool shown[] = {false, true, false, true};
    for (int q = 1; q <= 4; ++q) EXPECT_EQ(picture(q) != 0, shown[q - 1]) << "picture " << q;

    // Solving question 2 reveals nothing: its question picture stays, and the
    // score counts the verdict.
    LRESULT questionPicture = picture(2);
    // Field and verdict ids are 4000 and 5000 plus the question number. The answer is stored in
    // capitals, so this also relies on case being ignored.
    typeAndEnter(GetDlgItem(pane, 4002), "italie");
    ASSERT_TRUE(waitForText(GetDlgItem(pane, 5002), "BRAVO"));
    EXPECT_TRUE(waitForText(GetDlgItem(header, 32), " 1 / 4")) << controlText(GetDlgItem(header, 32));
    EXPECT_EQ(controlText(GetDlgItem(header, 30)), "code 1");
    // The same handle as before solving: the picture was neither replaced nor taken away.
    EXPECT_EQ(picture(2), questionPicture);
    // Question 1 has no picture at all and must still be solvable and counted.
    typeAndEnter(GetDlgItem(pane, 4001), "france");
    ASSERT_TRUE(waitForText(GetDlgItem(pane, 5001), "BRAVO"));
    EXPECT_TRUE(waitForText(GetDlgItem(header, 32), " 2 / 4")) << controlText(GetDlgItem(header, 32));

    closeAndExpectExit(&player, window);
    // The text after << is evaluated only on failure, when there is a first box to quote.
    EXPECT_TRUE(watcher.seen().empty()) << "message: " << watcher.seen()[0].text;
}

TEST_F(DamagedResources, AMediumOutsideTheImageCannotBeLoaded) {
    quiz_.kind = static_cast<int32_t>(QuizKind::Audio);
    addQuestions(2);
    std::vector<uint8_t> wave = readFileBytes(sourceDirectory() + "\\tests\\data\\media\\tone.wav");
    // Without this, a missing sound file would give an empty resource and the test would no longer
    // be about the damaged size.
    ASSERT_FALSE(wave.empty());
    std::string exe = work_ + "\\sons.exe";
    writeDamagedQuiz(quiz_, {{"IMG", 401, wave}, {"IMG", 402, wave}},
                     {{"IMG", 401, ResourceEntryField::Size, kSizeBit}}, exe);
    PlayerProcess player;
    ASSERT_TRUE(player.start(exe, work_));
    MessageBoxWatcher watcher(player.id());
    HWND window = player.waitForMainWindow(kPatience);
    ASSERT_NE(window, nullptr) << "no main window";
    player.waitUntilIdle(kPatience);
    HWND pane = paneOf(window, true);
    ASSERT_NE(GetDlgItem(pane, 6001), nullptr) << "no play button";
    // What a click on the button sends its parent: the id in the low word and BN_CLICKED, which is
    // 0, in the high word. It is posted because a sent message would not return while the error
    // box is open.
    PostMessageA(pane, WM_COMMAND, 6001, reinterpret_cast<LPARAM>(GetDlgItem(pane, 6001)));
    auto seen = watcher.waitFor(1, kPatience);
    ASSERT_EQ(seen.size(), 1u) << "no message box";
    EXPECT_EQ(seen[0].title, "Vexal");
    EXPECT_EQ(seen[0].text, "Impossible de charger le fichier audio.");
    // No file may have been written out for a medium that could not be loaded.
    EXPECT_EQ(fileText(work_ + "\\vexal401.WAV"), "<missing>");
    closeAndExpectExit(&player, window);
}

// Reading a quiz back out of an executable (vexal-pack's extraction) stops with
// an error instead of copying past the end of the file.
TEST_F(DamagedResources, ReadingBackADamagedExecutableFails) {
    quiz_.kind = static_cast<int32_t>(QuizKind::Image);
    addQuestions(1);
    std::string exe = work_ + "\\drapeaux.exe";
    writeDamagedQuiz(quiz_, {{"IMG", 401, solidGif(26, 20, 200, 30, 30)}},
                     {{"IMG", 401, ResourceEntryField::Size, kSizeBit}}, exe);
    std::vector<QuizResource> read;
    std::string error;
    EXPECT_FALSE(readQuizExecutable(exe.c_str(), &read, &error));
    // The error has to name the damaged resource, and the list has to stay empty rather than hold
    // part of the quiz.
    EXPECT_NE(error.find("IMG 401"), std::string::npos) << error;
    EXPECT_TRUE(read.empty());
}

}  // namespace
