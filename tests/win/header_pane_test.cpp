// The header pane: its controls, texts and fonts, the layout at a given width, colours, and "Sauver".
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "base/app_state_win.h"
#include "quizdata/quiz.h"
#include "shell/header_pane_win.h"
#include "support/win_test_support.h"

namespace {

// The control belongs to this process, so GetWindowTextA sends it WM_GETTEXT and reads the
// contents of an Edit as well as a caption. The buffer keeps at most 299 characters, and the rest
// of a longer text is cut off.
std::string textOf(HWND control) {
    char text[300] = "";
    GetWindowTextA(control, text, sizeof text);
    return text;
}

// Gives a control's outer rectangle in the pane's client coordinates, the system the layout table
// uses. GetWindowRect answers in screen coordinates, so the result has to be mapped before it is
// compared.
RECT placeOf(HWND pane, int id) {
    RECT r{};
    HWND control = GetDlgItem(pane, id);
    GetWindowRect(control, &r);
    // A null source window means the screen. The count of 2 treats the RECT as two points,
    // left/top and right/bottom, so both corners move together.
    MapWindowPoints(nullptr, pane, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Each test calls build() itself, because the quiz kind and the width differ from test to test.
// The fixture owns the quiz and both windows, while theQuiz only borrows the quiz between build()
// and TearDown().
class HeaderPane : public ::testing::Test {
protected:
    void build(QuizKind kind, int paneClientWidth) {
        quiz_ = new Quiz();
        quiz_->kind = static_cast<int32_t>(kind);
        // This count is what makes control 32 read " 0 / 12".
        quiz_->questionCount = 12;
        copyText(quiz_->title, kTextSize, "Les capitales");
        copyText(quiz_->author, kTextSize, "Marie");
        copyText(quiz_->explanation, kTextSize, "Trouvez les villes");
        copyText(quiz_->creditLink, sizeof quiz_->creditLink, "http://vexal.example/");
        // The dialog is created with a parameter of 0, so the quiz reaches it through this global.
        // It must be set before CreateDialogParamA, which runs the pane's initialisation before it
        // returns.
        theQuiz = quiz_;
        // The parent is never shown, so its children do not count as visible on screen. Tests
        // therefore look at the WS_VISIBLE style bit instead of calling IsWindowVisible.
        parent_ = CreateWindowExA(0, "Static", "", WS_OVERLAPPEDWINDOW, 0, 0, 1000, 200, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
        // The template is looked up in the running executable, so dialog 1002 has to be linked
        // into the test program itself.
        pane_ = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1002), parent_,
                                   headerPaneProc, 0);
        ASSERT_NE(pane_, nullptr);
        // WS_BORDER takes one pixel on each side.
        SetWindowPos(pane_, nullptr, 5, 2, paneClientWidth + 2, 49, SWP_NOZORDER);
        pumpMessages();
        RECT client;
        GetClientRect(pane_, &client);
        // Checks the border allowance: a width of 900 asks for a 902-pixel window and must leave a
        // 900-pixel client area. The x positions expected in the layout tests depend on it.
        ASSERT_EQ(client.right, paneClientWidth);
    }
    // The windows go first and the quiz last, so that messages handled during destruction still
    // find theQuiz set. Destroying the parent also destroys its other children, such as the answer
    // pane of the saving test. The members keep their old values afterwards.
    void TearDown() override {
        if (pane_) DestroyWindow(pane_);
        if (parent_) DestroyWindow(parent_);
        pumpMessages();
        theQuiz = nullptr;
        delete quiz_;
    }
    Quiz* quiz_ = nullptr;
    HWND parent_ = nullptr;
    HWND pane_ = nullptr;
};

TEST_F(HeaderPane, ControlsHoldTheQuizTextsAndFonts) {
    build(QuizKind::Image, 900);
    struct { int id; const char* cls; const char* text; } want[] = {
        {24, "Static", "http://vexal.example/"}, {25, "Static", "Par :"},
        {26, "Static", "Marie"},                 {33, "Button", "Cacher"},
        {27, "Button", "Sauver"},                {28, "Static", "Trouvez les villes"},
        {29, "Static", "Les capitales"},          {31, "Static", " Code :"},
        {32, "Static", " 0 / 12"},               {30, "Edit", ""},
        {120, "Static", ""}, {121, "Static", ""}, {122, "Static", ""},
    };
    for (auto& w : want) {
        HWND control = GetDlgItem(pane_, w.id);
        ASSERT_NE(control, nullptr) << "control " << w.id;
        char cls[32] = "";
        GetClassNameA(control, cls, sizeof cls);
        // Window class names do not depend on case, so the comparison ignores it.
        EXPECT_EQ(lstrcmpiA(cls, w.cls), 0) << "control " << w.id << " have class " << cls << " want " << w.cls;
        EXPECT_EQ(textOf(control), w.text) << "control " << w.id;
        EXPECT_TRUE(GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE) << "control " << w.id;
    }
    EXPECT_EQ(SendDlgItemMessageA(pane_, 33, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_TRUE(GetWindowLongA(GetDlgItem(pane_, 30), GWL_STYLE) & ES_READONLY);
    // Without SS_NOTIFY a Static sends its parent no click notifications, and the link label could
    // not react to the mouse.
    EXPECT_TRUE(GetWindowLongA(GetDlgItem(pane_, 24), GWL_STYLE) & SS_NOTIFY);
    // SS_LEFT is zero and cannot be tested as a bit, so the whole type field is masked out and
    // compared. This type wraps words, which is why the font test measures the caption with
    // DT_WORDBREAK.
    EXPECT_EQ(GetWindowLongA(GetDlgItem(pane_, 31), GWL_STYLE) & SS_TYPEMASK, SS_LEFT);

    // WM_GETFONT returns the handle given to the control, so the comparisons below are for the
    // same font object, not merely a similar one. The link's font has no handle to compare with
    // and is checked through its LOGFONT.
    auto fontOf = [&](int id) { return reinterpret_cast<HFONT>(SendDlgItemMessageA(pane_, id, WM_GETFONT, 0, 0)); };
    EXPECT_EQ(fontOf(29), quiz_->titleFont);
    EXPECT_EQ(fontOf(32), quiz_->scoreFont);
    EXPECT_EQ(fontOf(27), GetStockObject(DEFAULT_GUI_FONT));
    EXPECT_EQ(fontOf(31), GetStockObject(DEFAULT_GUI_FONT));
    LOGFONTA lf{};
    ASSERT_EQ(GetObjectA(fontOf(24), sizeof lf, &lf), static_cast<int>(sizeof lf));
    // A negative lfHeight asks for a character height of 13 pixels; a positive one would mean the
    // cell height, which includes internal leading.
    EXPECT_EQ(lf.lfHeight, -13);
    EXPECT_EQ(lf.lfWeight, FW_NORMAL);
    EXPECT_EQ(lf.lfUnderline, 1);
    // LoadCursorA hands out a shared cursor, so loading the same resource again yields the same
    // handle and the equality test below is valid.
    HCURSOR hand = LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1003));
    ASSERT_NE(hand, nullptr);
    // The cursor is read from the window class, not from the one control, so a change to it
    // reaches other windows of that class in this process.
    EXPECT_EQ(reinterpret_cast<HCURSOR>(GetClassLongPtrA(GetDlgItem(pane_, 24), GCLP_HCURSOR)), hand);
}

// The face a control's font really gets, and its cell height.
struct RealFace {
    std::string family;
    // Cell height in pixels, ascent plus descent, which is not the measure a negative lfHeight
    // gives.
    LONG height;
};

RealFace realFace(HWND control, HFONT font) {
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, font);
    RealFace face{"", 0};
    char name[LF_FACESIZE] = "";
    GetTextFaceA(dc, sizeof name, name);
    face.family = name;
    // A substituted face ("MS Shell Dlg") reports the name asked for; the
    // outline metrics name the font behind it.
    char buffer[1024];
    // The buffer has room for the structure and the name strings stored behind it. The call
    // returns 0 for a bitmap font, which has no outline metrics, and then the name from
    // GetTextFaceA stands.
    if (GetOutlineTextMetricsA(dc, sizeof buffer, reinterpret_cast<OUTLINETEXTMETRICA*>(buffer))) {
        auto* metrics = reinterpret_cast<OUTLINETEXTMETRICA*>(buffer);
        // otmpFamilyName is declared as a pointer but holds a byte offset from the start of the
        // structure, so it has to be added to the buffer's address.
        face.family = buffer + reinterpret_cast<UINT_PTR>(metrics->otmpFamilyName);
    }
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    face.height = tm.tmHeight;
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return face;
}

// The pane's own font is the template's 8-point MS Sans Serif and the stock GUI
// font is Tahoma (GetStockObject: "The default font is Tahoma"), both 13
// pixels high as Windows gives them; Wine has them only with its own fonts.
// In that font " Code :" fits its caption on one line.
TEST_F(HeaderPane, FontsAreTheFacesWindowsGives) {
    build(QuizKind::Image, 900);
    RealFace dialog = realFace(pane_, reinterpret_cast<HFONT>(SendMessageA(pane_, WM_GETFONT, 0, 0)));
    EXPECT_EQ(dialog.family, "MS Sans Serif");
    EXPECT_EQ(dialog.height, 13);
    // Controls 24, 29 and 32 are left out because they carry fonts of their own.
    for (int id : {25, 26, 27, 28, 30, 31, 33}) {
        HWND control = GetDlgItem(pane_, id);
        RealFace gui = realFace(control, reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)));
        EXPECT_EQ(gui.family, "Tahoma") << "control " << id;
        EXPECT_EQ(gui.height, 13) << "control " << id;
    }
    HWND caption = GetDlgItem(pane_, 31);
    RECT client;
    GetClientRect(caption, &client);
    HDC dc = GetDC(caption);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(caption, WM_GETFONT, 0, 0)));
    // DT_CALCRECT draws nothing and overwrites the rectangle it is given, so each measurement
    // starts from its own copy. With DT_WORDBREAK the width is the limit and the bottom grows with
    // each line.
    RECT oneLine = client, wrapped = client;
    DrawTextA(dc, " Code :", -1, &oneLine, DT_SINGLELINE | DT_CALCRECT);
    DrawTextA(dc, " Code :", -1, &wrapped, DT_WORDBREAK | DT_CALCRECT);  // as the Static draws it
    SelectObject(dc, old);
    ReleaseDC(caption, dc);
    EXPECT_LE(oneLine.right - oneLine.left, client.right) << "wider than its caption";
    // Equal heights mean a single line: with a 13-pixel font a wrapped caption would measure 26
    // against 13.
    EXPECT_EQ(wrapped.bottom - wrapped.top, oneLine.bottom - oneLine.top) << "wraps onto a second line";
}

TEST_F(HeaderPane, LayoutFollowsThePaneWidth) {
    build(QuizKind::Image, 900);
    // Values for a 900-pixel client area. For example, control 28 starts at 110 and is 576 wide,
    // so it ends at 686, ten pixels before the buttons at 696.
    struct { int id, x, y, width, height; } want[] = {
        {29, 110, 3, 550, 18}, {24, 766, 0, 115, 18}, {25, 766, 25, 26, 18},
        {26, 793, 25, 105, 18}, {27, 696, 25, 55, 18}, {28, 110, 19, 576, 28},
        {122, 755, 0, 1, 50}, {33, 696, 0, 85, 18},
        // Kept where they were created.
        {32, 10, 1, 80, 20}, {31, 7, 29, 36, 15}, {30, 44, 29, 53, 16},
        {120, 0, 26, 100, 1}, {121, 100, 0, 1, 50},
    };
    for (auto& w : want) {
        RECT r = placeOf(pane_, w.id);
        EXPECT_EQ(r.left, w.x) << "control " << w.id;
        EXPECT_EQ(r.top, w.y) << "control " << w.id;
        EXPECT_EQ(r.right - r.left, w.width) << "control " << w.id;
        EXPECT_EQ(r.bottom - r.top, w.height) << "control " << w.id;
    }
    // Moved last, "Cacher" lies above the link label it overlaps.
    EXPECT_EQ(GetWindow(pane_, GW_CHILD), GetDlgItem(pane_, 33));
}

// At 900 pixels these two labels are 550 and 576 wide. Narrowed by the same 700 pixels as the pane
// they would come to -150 and -124, so the layout has to stop at 0.
TEST_F(HeaderPane, NarrowPaneGivesNoNegativeWidths) {
    build(QuizKind::Image, 200);
    EXPECT_EQ(placeOf(pane_, 29).right - placeOf(pane_, 29).left, 0);
    EXPECT_EQ(placeOf(pane_, 28).right - placeOf(pane_, 28).left, 0);
}

TEST_F(HeaderPane, OnlyTheImageKindHasCacher) {
    for (QuizKind kind : {QuizKind::Text, QuizKind::Audio, QuizKind::Video}) {
        build(kind, 900);
        EXPECT_EQ(GetDlgItem(pane_, 33), nullptr) << "kind " << static_cast<int>(kind);
        EXPECT_NE(GetDlgItem(pane_, 27), nullptr);
        // The save button stays 204 pixels from the right edge (900 - 204 = 696) whether or not
        // control 33 exists.
        EXPECT_EQ(placeOf(pane_, 27).left, 696);
        // Called by hand so that the next kind starts with fresh windows and a fresh quiz.
        TearDown();
        // googletest calls TearDown() once more after the test body. Clearing the members keeps
        // that call from destroying the windows and deleting the quiz a second time.
        pane_ = parent_ = nullptr;
        quiz_ = nullptr;
    }
}

TEST_F(HeaderPane, ColoursOfThePaneAndItsLabels) {
    build(QuizKind::Image, 900);
    // For the WM_CTLCOLOR messages a dialog procedure's return value is itself the brush, so it
    // comes straight back from SendMessageA.
    HBRUSH headerBrush = reinterpret_cast<HBRUSH>(SendMessageA(pane_, WM_CTLCOLORDLG, 0, 0));
    ASSERT_NE(headerBrush, nullptr);
    LOGBRUSH lb{};
    GetObjectA(headerBrush, sizeof lb, &lb);
    // A COLORREF is laid out as 0x00BBGGRR, so this is blue 255, green 128, red 128.
    EXPECT_EQ(lb.lbColor, 0x00FF8080u);

    HDC dc = GetDC(pane_);
    struct { int id; bool painted; COLORREF text; } want[] = {
        {24, true, 0x00FF3232}, {25, true, 0}, {29, true, 0}, {30, true, 0}, {33, true, 0},
        {120, false, 0}, {121, false, 0}, {122, false, 0},
    };
    for (auto& w : want) {
        // The same DC serves all rows, so mode and colour are reset each time; otherwise a
        // transparent mode left by one control would be seen in the next.
        SetBkMode(dc, OPAQUE);
        SetTextColor(dc, 0);
        INT_PTR result = SendMessageA(pane_, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                      reinterpret_cast<LPARAM>(GetDlgItem(pane_, w.id)));
        if (w.painted) {
            EXPECT_EQ(reinterpret_cast<HBRUSH>(result), headerBrush) << "control " << w.id;
            EXPECT_EQ(GetBkMode(dc), TRANSPARENT) << "control " << w.id;
            EXPECT_EQ(GetTextColor(dc), w.text) << "control " << w.id;
        } else {
            // The dialog's default colours.
            EXPECT_NE(reinterpret_cast<HBRUSH>(result), headerBrush) << "control " << w.id;
            EXPECT_EQ(GetBkMode(dc), OPAQUE) << "control " << w.id;
        }
    }
    ReleaseDC(pane_, dc);
}

// Sauver saves (the answers file of this test program, in a fresh current
// directory); only the click notification acts.
TEST_F(HeaderPane, SauverSavesOnClickOnly) {
    build(QuizKind::Text, 900);
    char previous[MAX_PATH], dir[MAX_PATH];
    // Remembered because the current directory belongs to the whole process, and later tests must
    // find it unchanged.
    GetCurrentDirectoryA(sizeof previous, previous);
    GetTempPathA(sizeof dir, dir);
    // The process id keeps test programs running at the same time out of each other's directory.
    std::string work = std::string(dir) + "vexal_header_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(work.c_str(), nullptr);
    SetCurrentDirectoryA(work.c_str());

    // The pane saves from the question pane's answer fields.
    HWND answers = CreateWindowExA(0, "Static", "", WS_CHILD, 0, 0, 10, 10, parent_, nullptr, nullptr, nullptr);
    quiz_->questionPane = answers;
    // Two questions with one answer each, but only one field is created below. The saved text thus
    // holds "Paris" on the first line and an empty second line.
    quiz_->questionCount = 2;
    quiz_->answersPerQuestion = 1;
    CreateWindowExA(0, "Edit", "Paris", WS_CHILD, 0, 0, 50, 20, answers, reinterpret_cast<HMENU>(4001), nullptr, nullptr);
    const char* file = "header_pane_test.txt";

    // Sent before the real click, since the file's absence proves something only while nothing has
    // been saved yet.
    SendMessageA(pane_, WM_COMMAND, MAKEWPARAM(27, BN_DOUBLECLICKED), reinterpret_cast<LPARAM>(GetDlgItem(pane_, 27)));
    EXPECT_EQ(GetFileAttributesA(file), INVALID_FILE_ATTRIBUTES) << "a double-click notification saved";

    // BM_CLICK makes the button act as if pressed and released, so the button itself sends
    // BN_CLICKED to the pane.
    SendMessageA(GetDlgItem(pane_, 27), BM_CLICK, 0, 0);
    pumpMessages();
    HANDLE h = CreateFileA(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << "Sauver wrote no file";
    char bytes[64] = "";
    DWORD read = 0;
    ReadFile(h, bytes, sizeof bytes - 1, &read, nullptr);
    CloseHandle(h);
    EXPECT_EQ(std::string(bytes, read), "Paris\r\n\r\n");

    DeleteFileA(file);
    // Windows does not remove a directory that is current or not empty, so the file is deleted and
    // the old directory restored first.
    SetCurrentDirectoryA(previous);
    RemoveDirectoryA(work.c_str());
}

TEST(HeaderPaneLink, OnlyWebAddressesAreOpened) {
    struct { const char* link; bool web; } cases[] = {
        {"http://vexal.example/", true}, {"https://vexal.example", true}, {"HTTP://X.FR", true},
        {"http://", false}, {"", false}, {"calc.exe", false}, {"file:///c:/x", false},
        {"C:\\windows\\notepad.exe", false}, {" http://x.fr", false}, {"javascript:x", false},
    };
    for (auto& c : cases) EXPECT_EQ(isWebLink(c.link), c.web) << "link \"" << c.link << "\"";
    EXPECT_FALSE(isWebLink(nullptr));
}

}  // namespace
