// The header pane's controls, their layout, colours and commands.
#include "shell/header_pane_win.h"

#include <shellapi.h>

#include <cstdio>

#include "base/app_state_win.h"
#include "questions/pane_control_ids.h"
#include "questions/picture_hiding_win.h"
#include "questions/saved_answers_win.h"
#include "quizdata/quiz.h"
#include "shell/focus_return_win.h"

namespace {

enum ControlId {
    kLinkLabel = 24,
    kAuthorCaption = 25,
    kAuthor = 26,
    kSaveButton = 27,
    kExplanation = 28,
    kTitle = 29,
    kCodeField = kCodeFieldId,  // the three that others address are shared
    kCodeCaption = 31,
    kScore = kScoreLabelId,
    kHideBox = kHideBoxId,
    kScoreRule = 120,
    kCodeRule = 121,
    kLinkRule = 122,
};

constexpr COLORREF kHeaderColour = 0x00FF8080;
constexpr COLORREF kLinkColour = 0x00FF3232;
constexpr int kHandCursor = 1003;

// What the pane owns, kept in its DWLP_USER slot from WM_INITDIALOG to WM_DESTROY.
struct HeaderPaneState {
    HBRUSH headerBrush;
    HFONT linkFont;
    SavedFocus focusBeforeClick;  // where the keyboard was when a click in the pane began
};

HeaderPaneState* stateOf(HWND pane) {
    return reinterpret_cast<HeaderPaneState*>(GetWindowLongPtrA(pane, DWLP_USER));
}

enum class FontKind { None, Gui, Link, Title, Score };

struct ControlRow {
    int id;
    const char* className;
    DWORD style;  // besides WS_CHILD | WS_VISIBLE
    int x, y, width, height;
    FontKind font;
};

// In the order of creation.
const ControlRow kControls[] = {
    {kLinkLabel, "Static", SS_NOTIFY, 736, 5, 115, 18, FontKind::Link},
    {kAuthorCaption, "Static", 0, 736, 25, 27, 18, FontKind::Gui},
    {kAuthor, "Static", 0, 763, 25, 85, 18, FontKind::Gui},
    {kHideBox, "button", BS_AUTOCHECKBOX, 666, 5, 65, 18, FontKind::Gui},
    {kSaveButton, "button", 0, 666, 25, 55, 18, FontKind::Gui},
    {kExplanation, "Static", 0, 110, 19, 490, 27, FontKind::Gui},
    {kTitle, "Static", 0, 110, 3, 190, 18, FontKind::Title},
    {kCodeCaption, "Static", 0, 7, 29, 36, 15, FontKind::Gui},
    {kScore, "Static", SS_CENTER, 10, 1, 80, 20, FontKind::Score},
    {kCodeField, "edit", kCodeFieldStyle, 44, 29, kCodeFieldWidth, kCodeFieldHeight, FontKind::Gui},
    {kScoreRule, "Static", WS_BORDER, 0, 26, 100, 1, FontKind::None},
    {kCodeRule, "Static", WS_BORDER, 100, 0, 1, 50, FontKind::None},
    {kLinkRule, "Static", WS_BORDER, 730, 0, 1, 50, FontKind::None},
};

// The creation text of a control; `scratch` holds the formatted score.
const char* initialText(const Quiz* quiz, int id, char* scratch, size_t scratchSize) {
    switch (id) {
    case kLinkLabel: return quiz->creditLink;
    case kAuthorCaption: return "Par :";
    case kAuthor: return quiz->author;
    case kHideBox: return "Cacher";
    case kSaveButton: return "Sauver";
    case kExplanation: return quiz->explanation;
    case kTitle: return quiz->title;
    case kCodeCaption: return " Code :";
    case kScore: std::snprintf(scratch, scratchSize, " 0 / %d", quiz->questionCount); return scratch;
    default: return "";
    }
}

void setFont(HWND control, HFONT font, BOOL redraw) {
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
}

HWND createControl(HWND pane, const ControlRow& entry, const char* text) {
    return CreateWindowExA(0, entry.className, text, WS_CHILD | WS_VISIBLE | entry.style, entry.x, entry.y,
                           entry.width, entry.height, pane,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(entry.id)),
                           GetModuleHandleA(nullptr), nullptr);
}

BOOL onInitDialog(HWND pane) {
    HeaderPaneState* state = new HeaderPaneState{nullptr, nullptr, SavedFocus{nullptr, 0, 0}};
    SetWindowLongPtrA(pane, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
    const Quiz* quiz = theQuiz;
    if (!quiz) return TRUE;
    for (const ControlRow& entry : kControls) {
        if (entry.id == kHideBox && quiz->kind != static_cast<int32_t>(QuizKind::Image)) continue;
        char scratch[32];
        HWND control = createControl(pane, entry, initialText(quiz, entry.id, scratch, sizeof scratch));
        switch (entry.font) {
        case FontKind::Gui: setFont(control, static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)), TRUE); break;
        case FontKind::Link: state->linkFont = styleLinkLabel(control); break;
        case FontKind::Title: setFont(control, quiz->titleFont, FALSE); break;
        case FontKind::Score: setFont(control, quiz->scoreFont, FALSE); break;
        case FontKind::None: break;
        }
    }
    state->headerBrush = CreateSolidBrush(kHeaderColour);
    return TRUE;
}

struct Placement {
    int id;
    int x;  // from the left edge, or from the right edge R when fromRight
    bool fromRight;
    int y;
    int width;  // R + width when widthFromRight
    bool widthFromRight;
    int height;
    bool invalidate;
};

// In this order; "Cacher" last, so that it lies above the link label it overlaps.
const Placement kLayout[] = {
    {kTitle, 110, false, 3, -350, true, 18, false},
    {kLinkLabel, -134, true, 0, 115, false, 18, false},
    {kAuthorCaption, -134, true, 25, 26, false, 18, false},
    {kAuthor, -107, true, 25, 105, false, 18, true},
    {kSaveButton, -204, true, 25, 55, false, 18, true},
    {kExplanation, 110, false, 19, -324, true, 28, true},
    {kLinkRule, -145, true, 0, 1, false, 50, true},
    {kHideBox, -204, true, 0, 85, false, 18, true},
};

void onSize(HWND pane) {
    RECT client;
    GetClientRect(pane, &client);
    int r = client.right;
    for (const Placement& p : kLayout) {
        HWND control = GetDlgItem(pane, p.id);
        if (!control) continue;  // "Cacher" exists for the image kind only
        int x = p.fromRight ? r + p.x : p.x;
        int width = p.widthFromRight ? r + p.width : p.width;
        if (width < 0) width = 0;  // while the pane still has its template's size
        SetWindowPos(control, HWND_TOP, x, p.y, width, p.height, SWP_NOOWNERZORDER | SWP_NOACTIVATE);
        if (p.invalidate) InvalidateRect(control, nullptr, FALSE);
    }
}

// The link is the compiled-in credit text, but it is still handed to the shell
// only as a web address, never as a program or a file to open.
void openCreditLink() {
    if (theQuiz && isWebLink(theQuiz->creditLink))
        ShellExecuteA(nullptr, "open", theQuiz->creditLink, nullptr, nullptr, SW_SHOWNORMAL);
}

// The whole wParam is compared: only a click (notification code 0) acts, so a
// double click on the link opens it once.
void onCommand(WPARAM wParam) {
    switch (wParam) {
    case kLinkLabel: openCreditLink(); break;
    case kSaveButton: if (theQuiz) saveAnswersOrWarn(theQuiz); break;
    case kHideBox: if (theQuiz) relayoutRows(theQuiz); break;
    default: break;
    }
}

// The system tells the pane of a button press over one of its controls before
// the control sees it (and a button takes the focus).
void onParentNotify(HWND pane, WPARAM wParam) {
    HeaderPaneState* state = stateOf(pane);
    if (!state || LOWORD(wParam) != WM_LBUTTONDOWN) return;
    HWND focus = GetFocus();
    state->focusBeforeClick = saveFocus(focus != pane && !IsChild(pane, focus) ? focus : nullptr);
}

// The header's controls are for the mouse only: after a click on one, the
// keyboard goes back to the answer field that had it, which takes it as any
// focus it receives (its whole text selected); the link takes none, and the
// field is treated as if it had been given it back.
void giveFocusBack(HWND pane, WPARAM wParam) {
    HeaderPaneState* state = stateOf(pane);
    if (!state || (wParam != kLinkLabel && wParam != kSaveButton && wParam != kHideBox)) return;
    SavedFocus back = state->focusBeforeClick;
    state->focusBeforeClick = SavedFocus{nullptr, 0, 0};
    HWND focus = GetFocus();
    if (focus == pane || IsChild(pane, focus) || (back.window && focus == back.window)) returnFocusAnew(back);
}

INT_PTR onCtlColorStatic(HWND pane, HDC dc, HWND control) {
    HeaderPaneState* state = stateOf(pane);
    int id = GetDlgCtrlID(control);
    if (!state || id < 20 || id > 33) return FALSE;
    SetBkMode(dc, TRANSPARENT);
    if (id == kLinkLabel) SetTextColor(dc, kLinkColour);
    return reinterpret_cast<INT_PTR>(state->headerBrush);
}

INT_PTR onCtlColorDialog(HWND pane) {
    HeaderPaneState* state = stateOf(pane);
    return state ? reinterpret_cast<INT_PTR>(state->headerBrush) : FALSE;
}

void onDestroy(HWND pane) {
    HeaderPaneState* state = stateOf(pane);
    if (!state) return;
    SetWindowLongPtrA(pane, DWLP_USER, 0);
    if (state->headerBrush) DeleteObject(state->headerBrush);
    if (state->linkFont) DeleteObject(state->linkFont);
    delete state;
}

}  // namespace

bool isWebLink(const char* link) {
    static const char* const kSchemes[] = {"http://", "https://"};
    if (!link) return false;
    for (const char* scheme : kSchemes) {
        int n = lstrlenA(scheme);
        if (lstrlenA(link) > n && CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, link, n, scheme, n) == CSTR_EQUAL)
            return true;
    }
    return false;
}

HFONT styleLinkLabel(HWND label) {
    RECT client;
    GetClientRect(label, &client);
    LOGFONTA lf;
    ZeroMemory(&lf, sizeof lf);
    lf.lfHeight = -((client.bottom - client.top) * 3 / 4);
    lf.lfWeight = FW_NORMAL;
    lf.lfUnderline = 1;
    HFONT font = CreateFontIndirectA(&lf);
    setFont(label, font, FALSE);
    // A class change: every "Static" takes the hand, but only the link label
    // (SS_NOTIFY) is hit by the mouse; the others let it through to the pane.
    SetClassLongPtrA(label, GCLP_HCURSOR,
                     reinterpret_cast<LONG_PTR>(LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kHandCursor))));
    return font;
}

INT_PTR CALLBACK headerPaneProc(HWND pane, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return onInitDialog(pane);
    case WM_SIZE:
        onSize(pane);
        return FALSE;
    case WM_COMMAND:
        onCommand(wParam);
        giveFocusBack(pane, wParam);
        return FALSE;
    case WM_PARENTNOTIFY:
        onParentNotify(pane, wParam);
        return FALSE;
    case WM_CTLCOLORDLG:
        return onCtlColorDialog(pane);
    case WM_CTLCOLORSTATIC:
        return onCtlColorStatic(pane, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_DESTROY:
        onDestroy(pane);
        return FALSE;
    default:
        return FALSE;
    }
}
