// The main window procedure and its small helpers.
#include "shell/main_window_win.h"

#include "base/app_state_win.h"
#include "questions/question_pane_win.h"
#include "questions/saved_answers_win.h"
#include "quizdata/quiz.h"
#include "shell/focus_return_win.h"

const char kMainWindowClass[] = "Vexal";

constexpr COLORREF kCaptionColour = 0x00C8D0D4;

bool registerMainWindowClass(HINSTANCE instance) {
    WNDCLASSEXA wc;
    ZeroMemory(&wc, sizeof wc);
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = mainWindowProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    wc.hIconSm = LoadIconA(nullptr, IDI_APPLICATION);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_SCROLLBAR + 1);
    wc.lpszClassName = kMainWindowClass;
    return RegisterClassExA(&wc) != 0;
}

void createGuiLabel(HWND parent, const char* text, int x, int y, int width, int height, int id) {
    HWND label = CreateWindowExA(0, "Static", text, WS_CHILD | WS_VISIBLE, x, y, width, height,
                                 parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 GetModuleHandleA(nullptr), nullptr);
    SendMessageA(label, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
}

void forwardWheel(HWND questionPane, WPARAM wParam) { postWheelRequest(questionPane, wParam); }

static HWND headerPaneOf() { return theQuiz ? theQuiz->headerPane : nullptr; }
static HWND questionPaneOf() { return theQuiz ? theQuiz->questionPane : nullptr; }

// Where the focus was when the window was last left (GWLP_USERDATA).
static SavedFocus* focusWhenLeft(HWND window) {
    return reinterpret_cast<SavedFocus*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

static void onCreate(HWND window) {
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new SavedFocus{nullptr, 0, 0}));
    RECT client;
    GetClientRect(window, &client);
    createGuiLabel(window, theQuiz ? theQuiz->creditCaption : "", 720, client.bottom - 16, 140, 15,
                   kCreditCaptionId);
    SendMessageA(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(LoadIconA(nullptr, IDI_QUESTION)));
}

// The window does not clip its children, so erasing the strip that growing
// uncovers paints over the controls just moved into it (the caption label, the
// header's right-hand controls). Those are drawn again after that erase.
static void repaintMovedControls(HWND window) {
    RedrawWindow(headerPaneOf(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    InvalidateRect(GetDlgItem(window, kCreditCaptionId), nullptr, TRUE);
}

static void onSize(HWND window, WPARAM kind, int width, int height) {
    if (kind == SIZE_MINIMIZED) return;
    SetWindowPos(questionPaneOf(), nullptr, 5, 50, width - 11, height - 68, SWP_NOZORDER);
    SetWindowPos(headerPaneOf(), nullptr, 5, 2, width - 11, 49, SWP_NOZORDER);
    SetWindowPos(GetDlgItem(window, kCreditCaptionId), HWND_TOP, width - 145, height - 16, 150, 15,
                 SWP_NOOWNERZORDER | SWP_NOACTIVATE);
    repaintMovedControls(window);
}

void layOutMainWindow(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    onSize(window, SIZE_RESTORED, client.right, client.bottom);
}

// Destroys the question pane and ends the message loop. The pane's handle is
// cleared once it is gone, so that nothing later saves from a pane that no
// longer exists (which would write empty answers over the saved ones).
static void onDestroy() {
    HWND pane = questionPaneOf();
    if (pane) DestroyWindow(pane);
    if (theQuiz) theQuiz->questionPane = nullptr;
    PostQuitMessage(0);
}

// A failed save asks first: answering no keeps the window and every answer.
static void onClose() {
    if (theQuiz && !saveAnswersBeforeClosing(theQuiz)) return;
    onDestroy();
}

// Windows ends the session without WM_CLOSE: save here too, or the answers of
// the session are lost at log-off and shut-down. Nothing can be asked then.
static void onEndSession(BOOL ending) {
    if (ending && theQuiz) saveAnswers(theQuiz);
}

// DefWindowProc gives a window that becomes active again the focus itself,
// where typing goes nowhere; the answer field that had it gets it back instead.
static bool onActivate(HWND window, WPARAM wParam) {
    SavedFocus* saved = focusWhenLeft(window);
    if (!saved) return false;
    if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        *saved = saveFocus(IsChild(window, focus) ? focus : nullptr);
        return false;
    }
    if (HIWORD(wParam) || !saved->window || !IsChild(window, saved->window)) return false;  // minimised, or none
    returnFocus(*saved);
    return true;
}

static void onNcDestroy(HWND window) {
    delete focusWhenLeft(window);
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
}

static LRESULT onCtlColorStatic(HDC dc, HWND control) {
    if (GetDlgCtrlID(control) != kCreditCaptionId) return 0;
    SetBkColor(dc, kCaptionColour);
    return reinterpret_cast<LRESULT>(captionBrush);
}

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        onCreate(window);
        return 0;
    case WM_SIZE:
        onSize(window, wParam, LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_CLOSE:
        onClose();
        return 0;
    case WM_DESTROY:
        onDestroy();
        return 0;
    case WM_ACTIVATE:
        if (onActivate(window, wParam)) return 0;
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_NCDESTROY:
        onNcDestroy(window);
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_ENDSESSION:
        onEndSession(static_cast<BOOL>(wParam));
        return 0;
    case WM_CTLCOLORSTATIC:
        return onCtlColorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_MOUSEWHEEL:
        forwardWheel(questionPaneOf(), wParam);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}
