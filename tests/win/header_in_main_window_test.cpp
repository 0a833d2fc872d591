// The header pane inside the main window: what enlarging the window repaints,
// and where the keyboard focus goes after a click on the header's controls.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "base/app_state_win.h"
#include "quizdata/quiz.h"
#include "shell/header_pane_win.h"
#include "shell/main_window_win.h"
#include "support/win_test_support.h"

namespace {

// Lets the windowing system deliver what moving and painting queued.
void settle() {
    for (int i = 0; i < 5; ++i) {
        pumpMessages();
        Sleep(20);
    }
    pumpMessages();
}

// The main window's client area as it stands on the screen, one COLORREF a pixel.
std::vector<COLORREF> clientPixels(HWND window, int* width, int* height) {
    RECT client;
    GetClientRect(window, &client);
    *width = client.right;
    *height = client.bottom;
    std::vector<COLORREF> pixels(static_cast<size_t>(*width) * *height);
    HDC dc = GetDC(window);
    HDC memory = CreateCompatibleDC(dc);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = *width;
    info.bmiHeader.biHeight = -*height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, *width, *height, dc, 0, 0, SRCCOPY);
    GdiFlush();
    const DWORD* from = static_cast<const DWORD*>(bits);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = from[i] & 0x00FFFFFF;
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, dc);
    return pixels;
}

// Answer fields select their whole text when they take the focus.
WNDPROC plainEditProc = nullptr;
LRESULT CALLBACK selectingEditProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETFOCUS) SendMessageA(field, EM_SETSEL, 0, 260);
    return CallWindowProcA(plainEditProc, field, message, wParam, lParam);
}

class HeaderInMainWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerMainWindowClass(GetModuleHandleA(nullptr)); }
    void build(QuizKind kind) {
        captionBrush = CreateSolidBrush(0x00C8D0D4);
        quiz_ = new Quiz();
        quiz_->kind = static_cast<int32_t>(kind);
        quiz_->questionCount = 2;
        copyText(quiz_->title, kTextSize, "Villes");
        copyText(quiz_->author, kTextSize, "Marie");
        copyText(quiz_->explanation, kTextSize, "Trouvez les villes");
        copyText(quiz_->creditLink, sizeof quiz_->creditLink, "vexal-link");  // no web address: opens nothing
        copyText(quiz_->creditCaption, sizeof quiz_->creditCaption, "Fait avec Vexal");
        theQuiz = quiz_;
        window_ = CreateWindowExA(WS_EX_TOPMOST, kMainWindowClass, "Villes", WS_OVERLAPPEDWINDOW, 0, 0,
                                  kMainWindowWidth, kMainWindowHeight, nullptr, nullptr, GetModuleHandleA(nullptr),
                                  nullptr);
        ASSERT_NE(window_, nullptr);
        quiz_->headerPane = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1002), window_,
                                               headerPaneProc, 0);
        ASSERT_NE(quiz_->headerPane, nullptr);
        // A stand-in for the question pane with one answer field.
        quiz_->questionPane = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, window_,
                                              nullptr, nullptr, nullptr);
        field_ = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 80, 20,
                                 quiz_->questionPane, reinterpret_cast<HMENU>(4001), nullptr, nullptr);
        plainEditProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(field_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(selectingEditProc)));
        ShowWindow(quiz_->headerPane, SW_SHOW);
        layOutMainWindow(window_);
        ShowWindow(window_, SW_SHOWNORMAL);
        UpdateWindow(window_);
        SetForegroundWindow(window_);
        settle();
    }
    void TearDown() override {
        if (quiz_ && quiz_->headerPane) DestroyWindow(quiz_->headerPane);
        if (window_) DestroyWindow(window_);
        pumpMessages();
        theQuiz = nullptr;
        delete quiz_;
        DeleteObject(captionBrush);
        captionBrush = nullptr;
    }
    HWND header(int id) const { return GetDlgItem(quiz_->headerPane, id); }
    Quiz* quiz_ = nullptr;
    HWND window_ = nullptr;
    HWND field_ = nullptr;
};

// After the window grows, the screen holds what a full repaint draws: nothing
// the resize moved is left erased. (A text quiz: the "Cacher" box overlaps the
// link label and the rule, and overlapping siblings may paint in either order.)
TEST_F(HeaderInMainWindow, EnlargingLeavesNothingErased) {
    build(QuizKind::Text);
    struct Step {
        int width, height;
    } steps[] = {{1130, 700}, {1000, 650}, {1200, 720}};
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.width) + " x " + std::to_string(step.height));
        SetWindowPos(window_, nullptr, 0, 0, step.width, step.height, SWP_NOZORDER | SWP_NOMOVE);
        settle();
        int width = 0, height = 0;
        std::vector<COLORREF> after = clientPixels(window_, &width, &height);
        RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        settle();
        int w2 = 0, h2 = 0;
        std::vector<COLORREF> repainted = clientPixels(window_, &w2, &h2);
        ASSERT_EQ(w2, width);
        ASSERT_EQ(h2, height);
        // Which of the controls at the right and bottom edges differ.
        std::string differing;
        for (HWND control : {header(24), header(25), header(26), header(122), header(27), header(28),
                             GetDlgItem(window_, kCreditCaptionId)}) {
            // The part of it that its parent's client area shows.
            RECT r, shown;
            GetWindowRect(control, &r);
            GetClientRect(GetParent(control), &shown);
            MapWindowPoints(GetParent(control), nullptr, reinterpret_cast<POINT*>(&shown), 2);
            IntersectRect(&r, &r, &shown);
            MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&r), 2);
            int wrong = 0;
            for (int y = r.top; y < r.bottom && y < height; ++y)
                for (int x = r.left; x < r.right && x < width; ++x)
                    if (x >= 0 && y >= 0 && after[y * width + x] != repainted[y * width + x]) {
                        ++wrong;
                    }
            if (wrong) differing += " " + std::to_string(GetDlgCtrlID(control)) + " (" + std::to_string(wrong) + " px)";
        }
        EXPECT_EQ(differing, "") << "erased until repainted:" << differing;
    }
}

// A real click: the cursor over the middle of `control`, the left button down and up.
void clickWithMouse(HWND control) {
    RECT r;
    GetWindowRect(control, &r);
    SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_MOUSE;
    input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, input, sizeof input[0]);
    settle();
}

// "Sauver", "Cacher" and the link act on the click and hand the keyboard back
// to the answer field that had it, which shows its whole text selected as any
// field receiving the focus does: typing replaces the answer.
TEST_F(HeaderInMainWindow, AClickInTheHeaderGivesTheFocusBackToTheAnswerField) {
    build(QuizKind::Image);
    char previous[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof previous, previous);
    char temp[MAX_PATH] = "";
    GetTempPathA(sizeof temp, temp);
    SetCurrentDirectoryA(temp);  // "Sauver" writes its file here
    for (int id : {27, 33, 24}) {
        SCOPED_TRACE("control " + std::to_string(id));
        SetWindowTextA(field_, "MARS");
        SetFocus(field_);
        SendMessageA(field_, EM_SETSEL, 2, 2);  // the caret after "MA", as a click in the field leaves it
        clickWithMouse(header(id));
        EXPECT_EQ(GetFocus(), field_) << "focus on control " << GetDlgCtrlID(GetFocus());
        DWORD start = 99, end = 99;
        SendMessageA(field_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, 0u);
        EXPECT_EQ(end, 4u);
        SendMessageA(GetFocus(), WM_CHAR, 'X', 1);
        char text[16] = "";
        GetWindowTextA(field_, text, sizeof text);
        EXPECT_STREQ(text, "X");
    }
    EXPECT_EQ(SendMessageA(header(33), BM_GETCHECK, 0, 0), BST_CHECKED) << "the click reached the box";
    DeleteFileA("header_in_main_window_test.txt");
    SetCurrentDirectoryA(previous);
}

// Leaving the window for another program and coming back gives the answer
// field its focus and caret again (DefWindowProc would focus the window itself).
TEST_F(HeaderInMainWindow, ComingBackToTheWindowGivesTheFocusBackToTheAnswerField) {
    build(QuizKind::Text);
    HWND other = CreateWindowExA(WS_EX_TOPMOST, "Static", "ailleurs", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100,
                                 nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    SetWindowTextA(field_, "MARS");
    SetFocus(field_);
    SendMessageA(field_, EM_SETSEL, 2, 2);
    SetForegroundWindow(other);
    settle();
    ASSERT_EQ(GetActiveWindow(), other);
    SetForegroundWindow(window_);
    settle();
    ASSERT_EQ(GetActiveWindow(), window_);
    EXPECT_EQ(GetFocus(), field_);
    SendMessageA(GetFocus(), WM_CHAR, 'X', 1);
    char text[16] = "";
    GetWindowTextA(field_, text, sizeof text);
    EXPECT_STREQ(text, "MAXRS");
    DestroyWindow(other);
}

}  // namespace
