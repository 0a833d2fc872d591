// Media playback: media boxes and buttons, the current media file's life, play,
// stop, pause and resume of the hosted player, and load failures.
#include <gtest/gtest.h>

#include <ole2.h>
#include <wmp.h>

#include <string>
#include <vector>

#include "base/app_state_win.h"
#include "questions/media_player_win.h"
#include "quizdata/quiz.h"
#include "support/pane_fixture.h"
#include "support/resource_module_builder.h"
#include "support/win_test_support.h"

namespace {

// Drives the media code through a real child window and real hosted players: a button click
// becomes WM_COMMAND, testPaneProc passes it to handleMediaCommand, and the tests look at the
// files written and at the player's position or URL. The media come from a resource module built
// once for the suite, which resourceModule points to during a test. SetUp enters a scratch
// directory and starts the media host before a pane is built; TearDown destroys the pane before it
// ends the host. A few tests build the real question pane with PaneHarness instead.
const IID kIidWmpPlayer = {
    0x6BF52A4F, 0x394A, 0x11D3, {0xB1, 0x53, 0x00, 0xC0, 0x4F, 0x79, 0xFA, 0xA6}};

// Question n's media is IMG 400 + n; question 7 has none.
struct MediaFile {
    int question;
    const char* source;  // under tests/data/media, or null for `bytes`
    std::vector<unsigned char> bytes;
};

std::vector<unsigned char> mediaBytes(const char* name) {
    return readFileBytes(sourceDirectory() + "\\tests\\data\\media\\" + name);
}

std::vector<unsigned char> fileBytes(const std::string& name) { return readFileBytes(name); }

// A directory of that name counts as absent. The tests that block "vexal401.WAV" with a folder
// rely on this.
bool fileExists(const std::string& name) {
    DWORD a = GetFileAttributesA(name.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// The names of the files in the current directory.
std::vector<std::string> filesHere() {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA("*", &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        // Skips directories, which leaves out "." and ".." and also the folder some tests create
        // under a media file's name.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

// The window procedure has no access to the fixture, so it finds the quiz here. It has to stay set
// until the pane is destroyed, since WM_DESTROY still uses it.
Quiz* paneQuiz = nullptr;

// Stands in for the question pane: routes the media commands and the close.
LRESULT CALLBACK testPaneProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        // A command that is not handled, such as a focus notification from a button, goes on to
        // DefWindowProcA.
        if (handleMediaCommand(paneQuiz, window, wParam)) return 0;
        break;
    // After WM_CLOSE, DefWindowProcA destroys the window and WM_DESTROY follows, so closeMediaPane
    // can run twice for one pane and the second call must find nothing left to do.
    case WM_CLOSE:
    case WM_DESTROY:
        closeMediaPane(paneQuiz);
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The player hosted in a media box, reached as the user's box shows it.
IWMPControls* controlsInBox(HWND box) {
    // Looks the library up without loading it, so the result is null unless something in the
    // process has loaded it already. The controls returned at the end carry a reference that the
    // caller must release.
    HMODULE atl = GetModuleHandleA("atl.dll");
    if (!atl) return nullptr;
    using GetControlFn = HRESULT(WINAPI*)(HWND, IUnknown**);
    auto getControl = reinterpret_cast<GetControlFn>(
        reinterpret_cast<void*>(GetProcAddress(atl, "AtlAxGetControl")));
    IUnknown* unknown = nullptr;
    if (!getControl || FAILED(getControl(box, &unknown)) || !unknown) return nullptr;
    IWMPPlayer* player = nullptr;
    // A failed query leaves player null, which the check below catches. The player holds its own
    // reference, so unknown can be released right after.
    unknown->QueryInterface(kIidWmpPlayer, reinterpret_cast<void**>(&player));
    unknown->Release();
    if (!player) return nullptr;
    IWMPControls* controls = nullptr;
    player->get_controls(&controls);
    player->Release();
    return controls;
}

// One top-level window for the whole program: Wine without a window manager
// waits for every top-level window it unmaps.
HWND sharedTopLevel() {
    static HWND top = nullptr;
    // Created again if the window has been destroyed in the meantime, since the static handle
    // would then be stale.
    if (top && IsWindow(top)) return top;
    top = CreateWindowExA(0, "Static", "media tests", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 960, 540, nullptr,
                          nullptr, GetModuleHandleA(nullptr), nullptr);
    return top;
}

double positionOf(IWMPControls* controls) {
    // Stays -1 if the player gives no position, so that "greater than 0" checks fail and do not
    // pass by accident.
    double position = -1;
    controls->get_currentPosition(&position);
    return position;
}

// Pumps messages until the position passes `above` or `ms` elapse.
double waitForPositionAbove(IWMPControls* controls, double above, DWORD ms) {
    DWORD start = GetTickCount();
    double position = positionOf(controls);
    // The unsigned subtraction gives the right elapsed time even when GetTickCount wraps to 0. On
    // a timeout the last position is returned, so callers compare it with their limit again.
    while (position <= above && GetTickCount() - start < ms) {
        pumpMessages();
        Sleep(50);
        position = positionOf(controls);
    }
    return position;
}

class MediaPlayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        builder_ = new ResourceModuleBuilder;
        // Kept for the suite so that written files can be compared byte for byte. Resources 401,
        // 403 and 405 share it, and 407 is left out on purpose for the missing-media test.
        wav_ = mediaBytes("tone.wav");
        builder_->add("IMG", 401, wav_);
        builder_->add("IMG", 402, mediaBytes("tone-id3.mp3"));
        builder_->add("IMG", 403, wav_);
        builder_->add("IMG", 404, mediaBytes("bars.avi"));
        builder_->add("IMG", 405, wav_);
        builder_->add("IMG", 406, mediaBytes("tone-mpeg1.mp3"));  // FF FB: "XXX"
        builder_->add("IMG", 408, mediaBytes("tone-plain.mp3"));
        std::string error;
        // A failed build is not reported here; SetUp checks module_ and shows buildError_ in each
        // test.
        module_ = builder_->build(&error);
        buildError_ = error;
        WNDCLASSA wc = {};
        wc.lpfnWndProc = testPaneProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "MediaTestPane";
        RegisterClassA(&wc);
    }
    static void TearDownTestSuite() {
        delete builder_;
        builder_ = nullptr;
    }

    void SetUp() override {
        ASSERT_FALSE(wav_.empty()) << "test media not found under " << sourceDirectory();
        ASSERT_NE(module_, nullptr) << buildError_;
        // The code under test takes its media from this module, so it has to be set before the
        // first play. TearDown sets it back to null.
        resourceModule = module_;
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        GetCurrentDirectoryA(MAX_PATH, previousDir_);
        // The process id keeps test programs that run at the same time out of each other's files.
        dir_ = std::string(temp) + "vexal-media-" + std::to_string(GetCurrentProcessId());
        // The result is not checked because the directory may remain from an earlier run; entering
        // it on the next line is the real test.
        CreateDirectoryA(dir_.c_str(), nullptr);
        ASSERT_TRUE(SetCurrentDirectoryA(dir_.c_str()));
        for (const std::string& name : filesHere()) DeleteFileA(name.c_str());  // left by a crashed run
        // DeleteFileA does not remove directories, so the blocking folder of an interrupted run
        // needs its own call. Left in place, it would send question 1's file to the temporary
        // folder in every test.
        RemoveDirectoryA("vexal401.WAV");
        quiz_.kind = static_cast<int32_t>(QuizKind::Audio);
        quiz_.questionCount = 8;
        paneQuiz = &quiz_;
        // Must come before any pane is built: without the host setUpMediaQuestion fails.
        initMediaHost(&quiz_);
    }

    void TearDown() override {
        // Null when the test has destroyed the pane itself or built none. Destroying it runs
        // closeMediaPane, which needs paneQuiz and the host, so both are given up later.
        if (pane_) DestroyWindow(pane_);
        pumpMessages();
        shutdownMediaHost(&quiz_, nullptr);
        resourceModule = nullptr;
        for (const std::string& name : filesHere()) DeleteFileA(name.c_str());
        // The scratch directory can be removed only once it is empty and no longer current, hence
        // the order of these three lines.
        SetCurrentDirectoryA(previousDir_);
        RemoveDirectoryA(dir_.c_str());
        paneQuiz = nullptr;
    }

    // A pane with questions 1..count set up as the construction does it.
    void buildPane(int count) {
        pane_ = CreateWindowExA(0, "MediaTestPane", "", WS_CHILD | WS_VISIBLE, 0, 0, 940, 500, sharedTopLevel(),
                                nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(pane_, nullptr);
        // The icons are loaded before createMediaButtons runs, as the buttons are to show them.
        loadMediaIcons(GetModuleHandleA(nullptr));
        bool video = quiz_.kind == static_cast<int32_t>(QuizKind::Video);
        for (int q = 1; q <= count; ++q) {
            // Three columns, filled row by row. Question 5 gives c = 7 % 3 = 1 and r = 4 / 3 = 1,
            // so x is 46 + 290 = 336 and y is 65 for audio or 275 for video.
            int c = (q + 2) % 3, r = (q - 1) / 3;
            int x = 46 + 290 * c, y = 5 + r * (video ? 270 : 60);
            ASSERT_TRUE(setUpMediaQuestion(&quiz_, pane_, q, x, y)) << "question " << q;
            // Video buttons go 210 below the row top, under the 200 high box. An audio box has no
            // size, so its buttons start at the row top itself.
            createMediaButtons(pane_, q, x, video ? y + 210 : y);
        }
        pumpMessages();
    }

    // BM_CLICK makes the button notify its parent before SendMessageA returns, so the command has
    // been handled by then; pumping afterwards lets the player's own messages through. 6000 + q
    // plays question q and 7000 + q stops.
    void click(int id) {
        HWND button = GetDlgItem(pane_, id);
        ASSERT_NE(button, nullptr) << "no control " << id;
        SendMessageA(button, BM_CLICK, 0, 0);
        pumpMessages();
    }

    // Gives null if the box hosts no player; otherwise the caller must release the result.
    IWMPControls* controlsOf(int q) { return controlsInBox(GetDlgItem(pane_, 9900 + q)); }

    static ResourceModuleBuilder* builder_;
    static HMODULE module_;
    static std::string buildError_;
    static std::vector<unsigned char> wav_;
    Quiz quiz_;
    // A test that destroys the pane itself sets this back to null, or TearDown would use a dead
    // handle.
    HWND pane_ = nullptr;
    std::string dir_;
    char previousDir_[MAX_PATH] = "";
};

ResourceModuleBuilder* MediaPlayerTest::builder_ = nullptr;
HMODULE MediaPlayerTest::module_ = nullptr;
std::string MediaPlayerTest::buildError_;
std::vector<unsigned char> MediaPlayerTest::wav_;

}  // namespace

TEST_F(MediaPlayerTest, BoxesAndButtonsOfAVideoAndAnAudioQuiz) {
    struct Case {
        QuizKind kind;
        int width, height;
    } cases[] = {{QuizKind::Video, 260, 200}, {QuizKind::Audio, 0, 0}};
    for (const Case& c : cases) {
        quiz_.kind = static_cast<int32_t>(c.kind);
        buildPane(2);
        // The row top 5 plus 210 for video gives 215, and 5 alone for audio.
        int buttonTop = c.kind == QuizKind::Video ? 215 : 5;
        struct Want {
            int id, x, y, w, h;
        } wants[] = {
            {9901, 46, 5, c.width, c.height}, {9902, 336, 5, c.width, c.height},
            {6001, 46, buttonTop, 20, 20},    {7001, 46, buttonTop + 20, 20, 19},
            {6002, 336, buttonTop, 20, 20},   {7002, 336, buttonTop + 20, 20, 19},
        };
        for (const Want& w : wants) {
            HWND control = GetDlgItem(pane_, w.id);
            ASSERT_NE(control, nullptr) << w.id;
            RECT rect;
            GetWindowRect(control, &rect);
            MapWindowPoints(nullptr, pane_, reinterpret_cast<POINT*>(&rect), 2);
            EXPECT_EQ(rect.left, w.x) << "kind " << int(c.kind) << " control " << w.id;
            EXPECT_EQ(rect.top, w.y) << "kind " << int(c.kind) << " control " << w.id;
            EXPECT_EQ(rect.right - rect.left, w.w) << "kind " << int(c.kind) << " control " << w.id;
            EXPECT_EQ(rect.bottom - rect.top, w.h) << "kind " << int(c.kind) << " control " << w.id;
        }
        LONG boxStyle = GetWindowLongA(GetDlgItem(pane_, 9901), GWL_STYLE);
        EXPECT_TRUE(boxStyle & WS_BORDER);
        LONG buttonStyle = GetWindowLongA(GetDlgItem(pane_, 6001), GWL_STYLE);
        // Compared with the whole mask, because a plain non-zero test would pass with one of the
        // three styles missing.
        EXPECT_EQ(buttonStyle & (BS_ICON | WS_TABSTOP | BS_DEFPUSHBUTTON),
                  static_cast<LONG>(BS_ICON | WS_TABSTOP | BS_DEFPUSHBUTTON));
        const struct { int button, icon; } icons[] = {{6001, 1004}, {7001, 1005}, {6002, 1004}, {7002, 1005}};
        for (const auto& i : icons) {
            // LoadIconA returns the same shared handle for the same icon, so the button's image
            // can be compared by handle. Play buttons show icon 1004 and stop buttons 1005.
            HANDLE want = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(i.icon));
            ASSERT_NE(want, nullptr) << "icon " << i.icon;
            EXPECT_EQ(reinterpret_cast<HANDLE>(SendMessageA(GetDlgItem(pane_, i.button), BM_GETIMAGE, IMAGE_ICON, 0)),
                      want) << "button " << i.button;
        }
        // Holds for audio too: a box of size 0 by 0 still hosts a player.
        IWMPControls* hosted = controlsOf(1);
        EXPECT_NE(hosted, nullptr) << "no player hosted in the box";
        if (hosted) hosted->Release();
        // The second kind reuses the same control ids, so the first pane has to go before the next
        // one is built.
        DestroyWindow(pane_);
        pane_ = nullptr;
    }
}

TEST_F(MediaPlayerTest, TheCurrentFileIsWrittenOnPlayAndDeletedOnNextPlayStopAndClose) {
    buildPane(6);
    // Building the pane writes nothing; a file appears with the first play.
    EXPECT_TRUE(filesHere().empty());

    click(6001);
    ASSERT_TRUE(fileExists("vexal401.WAV"));
    EXPECT_EQ(fileBytes("vexal401.WAV"), wav_);

    // Question 3 while 1 plays: 1 stops and its file goes.
    click(6003);
    EXPECT_FALSE(fileExists("vexal401.WAV"));
    EXPECT_TRUE(fileExists("vexal403.WAV"));
    // Together with the two checks above, this shows that no more than the current question's file
    // exists.
    EXPECT_EQ(filesHere().size(), 1u);

    // Stop, from another question's button.
    click(7005);
    EXPECT_TRUE(filesHere().empty());
    click(7005);  // stopped again: nothing to delete, nothing breaks
    EXPECT_TRUE(filesHere().empty());

    click(6002);
    EXPECT_TRUE(fileExists("vexal402.MP3"));
    DestroyWindow(pane_);
    pane_ = nullptr;
    // The streamed text is evaluated only when the check fails, so index 0 is read only if a file
    // was found.
    EXPECT_TRUE(filesHere().empty()) << "closing the pane leaves " << filesHere()[0];
}

TEST_F(MediaPlayerTest, StopBeforeAnyPlayDoesNothing) {
    buildPane(3);
    click(7002);
    EXPECT_TRUE(filesHere().empty());
    IWMPControls* controls = controlsOf(1);
    ASSERT_NE(controls, nullptr);
    // A stop without a play must not leave a state in which this first click would count as a
    // pause; the position has to move.
    click(6001);
    EXPECT_GT(waitForPositionAbove(controls, 0.0, 5000), 0.0);
    controls->Release();
}

TEST_F(MediaPlayerTest, PlayAdvancesThePositionAndAnotherStopButtonStopsIt) {
    buildPane(6);
    IWMPControls* second = controlsOf(2);
    ASSERT_NE(second, nullptr);
    click(6002);
    double position = waitForPositionAbove(second, 0.1, 5000);
    EXPECT_GT(position, 0.1) << "the player did not advance";
    // Question 2 plays and question 5's stop button is clicked: stop acts on whatever is current,
    // not on the question beside the button.
    click(7005);
    EXPECT_FALSE(fileExists("vexal402.MP3"));
    double stopped = positionOf(second);
    Sleep(400);
    pumpMessages();
    // Exact equality is meant: over the 400 ms wait a medium that still played would have moved by
    // about 0.4 seconds.
    EXPECT_EQ(positionOf(second), stopped) << "still playing after stop";
    second->Release();
}

TEST_F(MediaPlayerTest, PlayingAnotherQuestionStopsTheFirst) {
    buildPane(3);
    IWMPControls* first = controlsOf(1);
    IWMPControls* third = controlsOf(3);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(third, nullptr);
    click(6001);
    ASSERT_GT(waitForPositionAbove(first, 0.1, 5000), 0.1);
    click(6003);
    EXPECT_GT(waitForPositionAbove(third, 0.1, 5000), 0.1);
    // Read once question 3 is known to play, then compared 400 ms later; the first player must
    // stand still while the third runs.
    double firstAt = positionOf(first);
    Sleep(400);
    pumpMessages();
    EXPECT_EQ(positionOf(first), firstAt) << "question 1 still plays";
    first->Release();
    third->Release();
}

TEST_F(MediaPlayerTest, SecondClickPausesAndThirdResumes) {
    buildPane(3);
    IWMPControls* controls = controlsOf(1);
    ASSERT_NE(controls, nullptr);
    click(6001);
    // Far enough into the 2-second tone that a restart would show.
    double before = waitForPositionAbove(controls, 0.8, 5000);
    ASSERT_GT(before, 0.8);

    click(6001);  // pause: nothing advances and the file stays
    Sleep(500);
    pumpMessages();
    // The 0.2 allows for playback between reading the position and the click. With before at 0.85,
    // a paused player stays under 1.05, while one still playing would be near 1.35 after the half
    // second.
    EXPECT_LT(positionOf(controls), before + 0.2) << "still playing after the second click";
    EXPECT_TRUE(fileExists("vexal401.WAV"));

    click(6001);  // resume where it was, not from the start
    // Read right after the click: a resumed medium is still near 0.8 or beyond, a restarted one
    // near 0.
    double resumed = positionOf(controls);
    EXPECT_GT(resumed, before - 0.2) << "the third click restarted the medium";
    EXPECT_GT(waitForPositionAbove(controls, resumed + 0.1, 5000), resumed + 0.1) << "not resumed";

    // A stop resets the state: the next click starts over instead of pausing.
    click(7001);
    EXPECT_FALSE(fileExists("vexal401.WAV"));
    click(6001);
    EXPECT_TRUE(fileExists("vexal401.WAV"));
    double restarted = positionOf(controls);
    // The pause was at more than 0.8, so a position under 0.5 can only come from a fresh start.
    EXPECT_LT(restarted, 0.5) << "play after stop did not start over";
    EXPECT_GT(waitForPositionAbove(controls, restarted + 0.1, 5000), restarted + 0.1);
    controls->Release();
}

TEST_F(MediaPlayerTest, TheWrittenFileTakesTheExtensionOfItsContent) {
    // The quiz is a video quiz throughout, yet sound files keep their own extensions: the bytes
    // decide, not the kind of the quiz.
    quiz_.kind = static_cast<int32_t>(QuizKind::Video);
    buildPane(8);
    struct Case {
        int question;
        const char* want;
    } cases[] = {{2, "vexal402.MP3"}, {1, "vexal401.WAV"}, {4, "vexal404.AVI"},
                 {6, "vexal406.XXX"}, {8, "vexal408.MP3"}};
    for (const Case& c : cases) {
        click(6000 + c.question);
        std::vector<std::string> files = filesHere();
        // Each play deletes the file before it, so exactly one name is left to compare.
        ASSERT_EQ(files.size(), 1u) << "question " << c.question;
        EXPECT_EQ(files[0], c.want) << "question " << c.question;
    }
}

TEST_F(MediaPlayerTest, AMissingMediaResourcePlaysNothingAndSaysNothing) {
    // Question 7 is set up like the others although it has no resource; the gap shows only when it
    // is played.
    buildPane(7);
    MessageBoxWatcher watcher;
    click(6001);
    ASSERT_TRUE(fileExists("vexal401.WAV"));
    click(6007);
    // Playing question 7 still ends question 1 and deletes its file, and writes none of its own.
    EXPECT_TRUE(filesHere().empty());
    // Gives a message box time to appear before the watcher is asked, as a check made at once
    // could miss it.
    Sleep(300);
    EXPECT_TRUE(watcher.seen().empty());
    // Question 7 is current now: its stop button and another's do no harm.
    click(7001);
    click(6003);
    EXPECT_TRUE(fileExists("vexal403.WAV"));
}

// The URL the player of question q was given.
std::string urlOf(HWND box) {
    // Used as a check that the box hosts a player, so the same steps can be repeated below without
    // testing each pointer.
    IWMPControls* controls = controlsInBox(box);
    if (!controls) return "<no player>";
    controls->Release();
    HMODULE atl = GetModuleHandleA("atl.dll");
    using GetControlFn = HRESULT(WINAPI*)(HWND, IUnknown**);
    auto getControl = reinterpret_cast<GetControlFn>(reinterpret_cast<void*>(GetProcAddress(atl, "AtlAxGetControl")));
    IUnknown* unknown = nullptr;
    getControl(box, &unknown);
    IWMPPlayer* player = nullptr;
    unknown->QueryInterface(kIidWmpPlayer, reinterpret_cast<void**>(&player));
    unknown->Release();
    BSTR url = nullptr;
    player->get_URL(&url);
    player->Release();
    char text[MAX_PATH * 2] = "";
    // Converted to the ANSI code page because the paths it is compared with come from the ANSI
    // functions. The length -1 includes the terminating null.
    if (url) WideCharToMultiByte(CP_ACP, 0, url, -1, text, sizeof text, nullptr, nullptr);
    // The caller owns the string from get_URL. SysFreeString accepts null, so no test is needed.
    SysFreeString(url);
    return text;
}

// GetTempPathA ends its result with a backslash, so a file name can be appended directly;
// currentFolder has to add one itself.
std::string temporaryFolder() {
    char temp[MAX_PATH] = "";
    GetTempPathA(sizeof temp, temp);
    return temp;
}

std::string currentFolder() {
    char here[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof here, here);
    return std::string(here) + "\\";
}

// The player is given the file by its full path.
TEST_F(MediaPlayerTest, ThePlayerIsGivenTheFullPathOfTheFile) {
    buildPane(3);
    click(6001);
    ASSERT_TRUE(fileExists("vexal401.WAV"));
    EXPECT_EQ(urlOf(GetDlgItem(pane_, 9901)), currentFolder() + "vexal401.WAV");
}

// A folder where the file cannot be created (a folder of the file's name
// stands for a write-protected stick, a CD or Program Files): the file goes
// to the temporary folder under the same name and plays from there, and is
// deleted as it would have been. Only when that fails too is it reported.
TEST_F(MediaPlayerTest, AFileThatCannotBeWrittenHereIsWrittenInTheTemporaryFolder) {
    const std::string inTemp = temporaryFolder() + "vexal401.WAV";
    // Removes a leftover first, so that finding the file later proves this run wrote it.
    DeleteFileA(inTemp.c_str());
    ASSERT_TRUE(CreateDirectoryA("vexal401.WAV", nullptr));
    buildPane(3);
    IWMPControls* controls = controlsOf(1);
    ASSERT_NE(controls, nullptr);
    MessageBoxWatcher watcher;
    click(6001);
    EXPECT_EQ(fileBytes(inTemp), wav_);
    EXPECT_EQ(urlOf(GetDlgItem(pane_, 9901)), inTemp);
    EXPECT_GT(waitForPositionAbove(controls, 0.0, 5000), 0.0) << "it does not play";
    controls->Release();
    click(6003);
    EXPECT_FALSE(fileExists(inTemp)) << "the next play leaves it";
    // Only the name of question 1 is blocked, so question 3's file is written in the current
    // directory as usual.
    EXPECT_TRUE(fileExists("vexal403.WAV"));
    // Written to the temporary folder once more, this time to be deleted by stop, and below a
    // third time to be deleted by closing the pane.
    click(6001);
    click(7001);
    EXPECT_FALSE(fileExists(inTemp)) << "stop leaves it";
    click(6001);
    DestroyWindow(pane_);
    pane_ = nullptr;
    EXPECT_FALSE(fileExists(inTemp)) << "closing the pane leaves it";
    Sleep(200);
    EXPECT_TRUE(watcher.seen().empty()) << watcher.seen()[0].text;
    // TearDown deletes files only, and the scratch directory cannot be removed while this folder
    // is in it.
    RemoveDirectoryA("vexal401.WAV");
}

TEST_F(MediaPlayerTest, AFileThatCannotBeWrittenAnywhereIsReportedAndNotPlayed) {
    struct Case {
        QuizKind kind;
        const char* message;
    } cases[] = {{QuizKind::Audio, "Impossible de charger le fichier audio."},
                 {QuizKind::Video, "Impossible de charger le fichier vid\xE9o."}};
    const std::string inTemp = temporaryFolder() + "vexal401.WAV";
    DeleteFileA(inTemp.c_str());
    ASSERT_TRUE(CreateDirectoryA("vexal401.WAV", nullptr));
    // With both names taken by folders, the first attempt and the fallback fail alike, which leads
    // to the message.
    ASSERT_TRUE(CreateDirectoryA(inTemp.c_str(), nullptr));
    for (const Case& c : cases) {
        quiz_.kind = static_cast<int32_t>(c.kind);
        buildPane(3);
        // Made before the click, since a modal message box holds up its caller until it is
        // dismissed.
        MessageBoxWatcher watcher;
        click(6001);
        auto seen = watcher.waitFor(1, 3000);
        ASSERT_EQ(seen.size(), 1u) << "kind " << int(c.kind);
        EXPECT_EQ(seen[0].title, "Vexal");
        EXPECT_EQ(seen[0].text, c.message);
        // The next play still works.
        click(6003);
        EXPECT_TRUE(fileExists("vexal403.WAV"));
        DestroyWindow(pane_);
        pane_ = nullptr;
    }
    // This folder lies outside the scratch directory, where no clean-up of the fixture reaches it;
    // left behind, it would block the fallback in later runs.
    RemoveDirectoryA(inTemp.c_str());
    RemoveDirectoryA("vexal401.WAV");
}

// A file still held open when it is to go (the player lets go of it on its
// own threads) stays, and goes at the next play.
TEST_F(MediaPlayerTest, AFileStillHeldWhenStoppedIsDeletedAtTheNextPlay) {
    buildPane(3);
    click(6001);
    // The handle does not share delete access, so DeleteFileA fails while it is open. Sharing read
    // and write lets it open beside the player's own use of the file.
    HANDLE held = CreateFileA("vexal401.WAV", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    click(7001);
    EXPECT_TRUE(fileExists("vexal401.WAV")) << "deleted while held open";
    CloseHandle(held);
    // One play cleans up what the earlier stop could not delete and then writes its own file.
    click(6003);
    EXPECT_FALSE(fileExists("vexal401.WAV")) << "the left-over file stays";
    EXPECT_TRUE(fileExists("vexal403.WAV"));

    // Held at the close of the pane too: gone once the players are released.
    held = CreateFileA("vexal403.WAV", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                       nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // Question 3's file is held now, so it stays beside the new one of question 2. Destroying the
    // pane then has two files to delete, the left-over and the current one.
    click(6002);
    EXPECT_TRUE(fileExists("vexal403.WAV"));
    CloseHandle(held);
    DestroyWindow(pane_);
    pane_ = nullptr;
    EXPECT_TRUE(filesHere().empty()) << filesHere()[0];
}

// Creating a player fails (Windows "N" editions come without it): one message
// says so, and the pane is built no further.
class RefusingFactory : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The object lives on the test's stack, so the counts are fixed values and nothing is deleted
    // on Release. It has to outlive its registration.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // Answers as if the class were not registered, and nulls the out pointer as COM asks of a
    // failing call.
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID, void** out) override {
        *out = nullptr;
        return REGDB_E_CLASSNOTREG;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

TEST_F(MediaPlayerTest, WithoutWindowsMediaPlayerOneMessageSaysSo) {
    const CLSID player = {0x6BF52A52, 0x394A, 0x11D3, {0xB1, 0x53, 0x00, 0xC0, 0x4F, 0x79, 0xFA, 0xA6}};
    RefusingFactory factory;
    DWORD cookie = 0;
    // While this registration stands, requests in this process for the player's class reach the
    // factory above and not an installed player.
    ASSERT_EQ(CoRegisterClassObject(player, &factory, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE,
                                    &cookie), S_OK);
    MessageBoxWatcher watcher;
    {
        auto quiz = makeQuiz(QuizKind::Audio, 4);
        PaneHarness h(quiz.get());
        // The first box is made before the player is asked for, so it exists, while question 1's
        // answer field and question 2's box do not.
        EXPECT_NE(h.item(9901), nullptr);
        EXPECT_EQ(h.item(4001), nullptr) << "built on without a player";
        EXPECT_EQ(h.item(9902), nullptr) << "built on without a player";
    }
    // Revoked after the pane is gone and before factory leaves scope; later tests need the real
    // player again.
    CoRevokeClassObject(cookie);
    auto seen = watcher.waitFor(1, 3000);
    // After the first message, a further 200 ms lets a second one show up. The quiz has four
    // questions, yet the count must be exactly one.
    Sleep(200);
    seen = watcher.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, "Vexal");
    EXPECT_EQ(seen[0].text, "Le Lecteur Windows Media n'est pas disponible sur cet ordinateur : les sons et les "
                            "vid\xE9os de ce quiz ne peuvent pas \xEAtre lus.");
}

TEST_F(MediaPlayerTest, WithoutTheHostTheSetUpFailsAfterMakingTheBoxAndSaysSo) {
    // Undoes the start made in SetUp. TearDown calls it again, so a second shutdown has to do no
    // harm.
    shutdownMediaHost(&quiz_, nullptr);
    // Created directly because buildPane expects setUpMediaQuestion to succeed.
    pane_ = CreateWindowExA(0, "MediaTestPane", "", WS_CHILD, 0, 0, 940, 500, sharedTopLevel(), nullptr,
                            GetModuleHandleA(nullptr), nullptr);
    MessageBoxWatcher watcher;
    EXPECT_FALSE(setUpMediaQuestion(&quiz_, pane_, 1, 46, 5));
    EXPECT_NE(GetDlgItem(pane_, 9901), nullptr);
    auto seen = watcher.waitFor(1, 3000);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, "Vexal");
}

TEST_F(MediaPlayerTest, OnlyClicksOfTheMediaKindsAreHandled) {
    buildPane(3);
    // A plain 6001 has 0 in its high word, which is BN_CLICKED; BN_SETFOCUS there makes it a
    // different notification. The ids 6000 and 7000 lie just below question 1, and 6097 is past
    // the accepted range.
    struct Case {
        QuizKind kind;
        WPARAM wParam;
        bool handled;
    } cases[] = {
        {QuizKind::Audio, 6001, true},
        {QuizKind::Audio, 7003, true},
        {QuizKind::Audio, MAKEWPARAM(6001, BN_SETFOCUS), false},
        {QuizKind::Audio, 6000, false},
        {QuizKind::Audio, 6097, false},
        {QuizKind::Audio, 7000, false},
        {QuizKind::Video, 6002, true},
        {QuizKind::Text, 6001, false},
        {QuizKind::Image, 7001, false},
    };
    for (const Case& c : cases) {
        // Only the kind changes while the pane stays, so the same play id 6001 is handled for
        // audio and refused for text.
        quiz_.kind = static_cast<int32_t>(c.kind);
        EXPECT_EQ(handleMediaCommand(&quiz_, pane_, c.wParam), c.handled)
            << "kind " << int(c.kind) << " wParam " << c.wParam;
    }
    quiz_.kind = static_cast<int32_t>(QuizKind::Text);
    handleMediaCommand(&quiz_, pane_, 6003);
    // A refused click must not play either, so no file may appear.
    EXPECT_FALSE(fileExists("vexal403.WAV"));
}

// The real question pane hosts the players as it builds a media quiz.
TEST_F(MediaPlayerTest, TheQuestionPaneLaysOutVideoAndAudioQuizzes) {
    struct Case {
        QuizKind kind;
        int boxWidth, boxHeight, answersBelow;
    } cases[] = {{QuizKind::Video, 260, 200, 210}, {QuizKind::Audio, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind == QuizKind::Video ? "video" : "audio");
        auto quiz = makeQuiz(c.kind, 4);
        PaneHarness h(quiz.get());
        // For video 5 + 210 + 60 = 275, with the answers of that row at 485; for audio the row
        // starts at 65 and its answers with it.
        const int row2 = 5 + c.answersBelow + 60;
        struct Want {
            int id, x, y, w, h;
        } wants[] = {
            {9901, 46, 5, c.boxWidth, c.boxHeight},         {9903, 626, 5, c.boxWidth, c.boxHeight},
            {9904, 46, row2, c.boxWidth, c.boxHeight},      {4001, 66, 5 + c.answersBelow, 240, 20},
            {5001, 66, 24 + c.answersBelow, 240, 20},       {6001, 46, 5 + c.answersBelow, 20, 20},
            {7001, 46, 25 + c.answersBelow, 20, 19},        {2001, 18, 7 + c.answersBelow, 27, 17},
            {4004, 66, row2 + c.answersBelow, 240, 20},
        };
        for (const Want& w : wants) {
            RECT have = h.place(w.id);
            RECT want = {w.x, w.y, w.x + w.w, w.y + w.h};
            EXPECT_TRUE(EqualRect(&have, &want)) << w.id << ": have " << describe(have) << ", want " << describe(want);
        }
        EXPECT_TRUE(GetWindowLongA(h.item(9901), GWL_STYLE) & WS_BORDER);
        IWMPControls* hosted = controlsInBox(h.item(9904));
        EXPECT_NE(hosted, nullptr) << "no player in the last box";
        if (hosted) hosted->Release();

        SendMessageA(h.item(6003), BM_CLICK, 0, 0);
        pumpMessages();
        EXPECT_TRUE(fileExists("vexal403.WAV"));
        SendMessageA(h.item(6004), BM_CLICK, 0, 0);
        pumpMessages();
        EXPECT_FALSE(fileExists("vexal403.WAV"));
        EXPECT_TRUE(fileExists("vexal404.AVI"));
        if (c.kind == QuizKind::Video) {
            // Checked while the harness still exists, so it is WM_CLOSE that must delete the file.
            // The audio round leaves this to the destruction of the pane, which the check after
            // the loop covers.
            SendMessageA(h.pane(), WM_CLOSE, 0, 0);  // the audio pane is only destroyed
            EXPECT_FALSE(fileExists("vexal404.AVI")) << "WM_CLOSE left the file";
        }
    }
    // Each pane deleted its current file as it was destroyed.
    EXPECT_TRUE(filesHere().empty()) << filesHere()[0];
}
