// The Studio's main window: controls, layout from the client size and the
// window's DPI, and the window procedure.
#include "studio_window_win.h"

#include <shellapi.h>

#include <algorithm>

#include "studio_state_win.h"
#include "window_tasks_win.h"

const wchar_t kStudioClass[] = L"VexalStudio";

namespace {

// Sizes in pixels at 96 DPI, scaled by the window's DPI.
constexpr int kMargin = 8;
constexpr int kRow = 24;
constexpr int kGap = 4;
constexpr int kLabelWidth = 96;
constexpr int kButtonWidth = 96;

int scaled(const StudioState* s, int pixels) { return MulDiv(pixels, s->dpi, 96); }

int systemDpi() {
    HDC dc = GetDC(nullptr);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    ReleaseDC(nullptr, dc);
    return dpi > 0 ? dpi : 96;
}

template <typename Fn>
Fn user32Function(const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

// GetSystemMetricsForDpi (Windows 10 1607); before it, the system's metric scaled.
int metric(const StudioState* s, int index) {
    using Fn = int(WINAPI*)(int, UINT);
    static Fn forDpi = user32Function<Fn>("GetSystemMetricsForDpi");
    return forDpi ? forDpi(index, static_cast<UINT>(s->dpi)) : MulDiv(GetSystemMetrics(index), s->dpi, systemDpi());
}

// The monitor's work area (without the taskbar) where the window is.
RECT workAreaOf(HWND window) {
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info)) return info.rcWork;
    RECT work = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

// GetDpiForWindow exists from Windows 10 1607; before it the system DPI serves.
int windowDpi(HWND window) {
    using Fn = UINT(WINAPI*)(HWND);
    static Fn get = user32Function<Fn>("GetDpiForWindow");
    const UINT dpi = get ? get(window) : 0;
    return dpi ? static_cast<int>(dpi) : systemDpi();
}

HWND control(HWND parent, int id) { return GetDlgItem(parent, id); }

// Moves a control, and has it painted again when it moved: some systems leave
// a moved button blank until the mouse passes over it.
void place(HWND c, int x, int y, int width, int height) {
    RECT now;
    GetWindowRect(c, &now);
    MapWindowPoints(nullptr, GetParent(c), reinterpret_cast<POINT*>(&now), 2);
    if (now.left == x && now.top == y && now.right - now.left == width && now.bottom - now.top == height) return;
    MoveWindow(c, x, y, width, height, TRUE);
    InvalidateRect(c, nullptr, TRUE);
}

HWND makeControl(StudioState* s, const wchar_t* cls, const wchar_t* text, DWORD style, int id, DWORD exStyle = 0) {
    HWND c = CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, s->window,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    return c;
}

HWND makeLabel(StudioState* s, const wchar_t* text) {
    HWND l = makeControl(s, L"Static", text, SS_LEFT | SS_CENTERIMAGE, -1);
    s->labels.push_back(l);
    return l;
}

void makeEdit(StudioState* s, const wchar_t* label, int id) {
    makeLabel(s, label);
    makeControl(s, L"Edit", L"", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, id, WS_EX_CLIENTEDGE);
    SendMessageW(control(s->window, id), EM_LIMITTEXT, 1024, 0);
}

void addColumn(HWND list, int index, const wchar_t* title, int width) {
    LVCOLUMNW column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<wchar_t*>(title);
    column.cx = width;
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
}

void makeCombo(StudioState* s, const wchar_t* label, int id, const wchar_t* const* items, int count) {
    makeLabel(s, label);
    HWND combo = makeControl(s, L"ComboBox", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, id);
    for (int i = 0; i < count; ++i) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(items[i]));
}

const wchar_t* const kKindItems[] = {L"texte", L"image", L"audio", L"vid\u00e9o"};
const wchar_t* const kRevealItems[] = {
    L"rien : aucune r\u00e9v\u00e9lation",
    L"image : l'image r\u00e9ponse remplace l'image",
    L"explication : l'explication appara\u00eet",
    L"explication et image : les deux",
    L"\u00e0 la fin : toutes les explications quand tout est trouv\u00e9",
};

void createControls(StudioState* s) {
    makeControl(s, L"Button", L"&Essayer (F5)", WS_TABSTOP | BS_PUSHBUTTON, kIdTry);
    makeControl(s, L"Button", L"C&r\u00e9er le quiz\u2026", WS_TABSTOP | BS_PUSHBUTTON, kIdBuild);
    HWND progress = makeControl(s, PROGRESS_CLASSW, L"", PBS_MARQUEE, kIdProgress);
    ShowWindow(progress, SW_HIDE);
    makeControl(s, L"Static", L"", SS_LEFT | SS_CENTERIMAGE | SS_ENDELLIPSIS | SS_NOPREFIX, kIdStatus);
    makeControl(s, L"Static", L"", SS_RIGHT | SS_CENTERIMAGE | SS_NOPREFIX, kIdTextRoom);

    makeEdit(s, L"&Titre", kIdTitle);
    makeEdit(s, L"A&uteur", kIdAuthor);
    makeEdit(s, L"E&xplication", kIdExplanation);
    makeCombo(s, L"T&ype", kIdKind, kKindItems, 4);
    makeCombo(s, L"R\u00e9&v\u00e9lation", kIdReveal, kRevealItems, 5);
    makeLabel(s, L"Fond");
    makeControl(s, L"Button", L"&Couleur\u2026", WS_TABSTOP | BS_PUSHBUTTON, kIdColour);
    makeControl(s, L"Static", L"", SS_SUNKEN | SS_OWNERDRAW, kIdColourSwatch);
    makeEdit(s, L"Li&bell\u00e9 1", kIdLabel1);
    makeEdit(s, L"&Libell\u00e9 2", kIdLabel2);

    // Screen readers name a list after the caption just before it.
    makeLabel(s, L"Questio&ns");
    HWND list = makeControl(s, WC_LISTVIEWW, L"",
                            WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                            kIdQuestionList);
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    addColumn(list, 0, L"N\u00b0", 60);
    addColumn(list, 1, L"R\u00e9ponse(s)", 150);
    addColumn(list, 2, L"Question", 200);
    addColumn(list, 3, L"Probl\u00e8me", 70);
    remakeThumbnails(s);
    makeControl(s, L"Button", L"&Ajouter", WS_TABSTOP | BS_PUSHBUTTON, kIdAddQuestion);
    makeControl(s, L"Button", L"Dupliquer", WS_TABSTOP | BS_PUSHBUTTON, kIdDuplicateQuestion);
    makeControl(s, L"Button", L"Supprimer", WS_TABSTOP | BS_PUSHBUTTON, kIdDeleteQuestion);
    makeControl(s, L"Button", L"Monter", WS_TABSTOP | BS_PUSHBUTTON, kIdMoveUp);
    makeControl(s, L"Button", L"Descendre", WS_TABSTOP | BS_PUSHBUTTON, kIdMoveDown);

    makeEdit(s, L"&Question", kIdPrompt);
    makeEdit(s, L"R\u00e9ponse &1", kIdAnswer1);
    makeEdit(s, L"R\u00e9ponse &2", kIdAnswer2);
    makeEdit(s, L"Ex&plication", kIdQuestionExplanation);
    makeEdit(s, L"C&ode", kIdCode);
    makeEdit(s, L"&Image", kIdPicture);
    makeControl(s, L"Button", L"Parcourir\u2026", WS_TABSTOP | BS_PUSHBUTTON, kIdBrowsePicture);
    makeEdit(s, L"Ima&ge r\u00e9ponse", kIdAnswerPicture);
    makeControl(s, L"Button", L"Parcourir\u2026", WS_TABSTOP | BS_PUSHBUTTON, kIdBrowseAnswerPicture);
    makeEdit(s, L"M\u00e9&dia", kIdMedia);
    makeControl(s, L"Button", L"Parcourir\u2026", WS_TABSTOP | BS_PUSHBUTTON, kIdBrowseMedia);
    makeControl(s, L"Button", L"Lire", WS_TABSTOP | BS_PUSHBUTTON, kIdPlayMedia);
    makeControl(s, L"Static", L"", SS_BITMAP | SS_CENTERIMAGE | SS_SUNKEN, kIdPreview);

    makeLabel(s, L"Probl\u00e8&mes");
    HWND problems = makeControl(s, WC_LISTVIEWW, L"",
                                WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, kIdProblems);
    SendMessageW(problems, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
    addColumn(problems, 0, L"", 90);
    addColumn(problems, 1, L"Question", 50);
    addColumn(problems, 2, L"Champ", 110);
    addColumn(problems, 3, L"Probl\u00e8me", 600);
    addColumn(problems, 4, L"Ligne", 0);  // for those who read the source as text
}

void applyFont(StudioState* s) {
    // The message font as the user set it, at the window's DPI
    // (SystemParametersInfoForDpi, Windows 10 1607; before it, scaled from the system's).
    using Fn = BOOL(WINAPI*)(UINT, UINT, void*, UINT, UINT);
    static Fn forDpi = user32Function<Fn>("SystemParametersInfoForDpi");
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    LOGFONTW lf = {};
    if (forDpi && forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, static_cast<UINT>(s->dpi))) {
        lf = metrics.lfMessageFont;
    } else if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        lf = metrics.lfMessageFont;
        lf.lfHeight = MulDiv(lf.lfHeight, s->dpi, systemDpi());
    }
    if (lf.lfHeight == 0) lf.lfHeight = -MulDiv(9, s->dpi, 72);
    HFONT font = CreateFontIndirectW(&lf);
    for (HWND c = GetWindow(s->window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    if (s->font) DeleteObject(s->font);
    s->font = font;
}

// Places a caption and its field on one row; returns the row's bottom.
void placeRow(StudioState* s, HWND label, HWND field, int x, int y, int width, int fieldWidth = -1) {
    const int lw = scaled(s, kLabelWidth), h = scaled(s, kRow);
    place(label, x, y, lw, h);
    int w = fieldWidth >= 0 ? fieldWidth : width - lw;
    place(field, x + lw, y, w > 0 ? w : 1, h);
}

// One layout for every size and DPI: the top row of commands, the header form
// and the question list on the left, the question form and its picture on the
// right, the problems along the bottom.
void layoutStudio(StudioState* s) {
    RECT client;
    GetClientRect(s->window, &client);
    const int width = client.right, height = client.bottom;
    const int m = scaled(s, kMargin), row = scaled(s, kRow), gap = scaled(s, kGap), bw = scaled(s, kButtonWidth);
    const int step = row + gap;
    HWND w = s->window;

    place(control(w, kIdTry), m, m, bw + scaled(s, 20), row);
    place(control(w, kIdBuild), m + bw + scaled(s, 20) + gap, m, bw + scaled(s, 20), row);
    const int statusX = m + 2 * (bw + scaled(s, 20) + gap);
    place(control(w, kIdProgress), statusX, m + row / 4, scaled(s, 120), row / 2);
    const int roomWidth = scaled(s, 170);
    place(control(w, kIdStatus), statusX + scaled(s, 128), m, width - statusX - scaled(s, 128) - roomWidth - 2 * m, row);
    place(control(w, kIdTextRoom), width - m - roomWidth, m, roomWidth, row);

    const int top = m + row + m;
    int problemsHeight = height / 5;
    if (problemsHeight < scaled(s, 80)) problemsHeight = scaled(s, 80);
    const int problemsTop = height - m - problemsHeight;
    const int bottom = problemsTop - row - m;
    place(control(w, kIdProblems), m, problemsTop, width - 2 * m, problemsHeight);

    const int leftWidth = (width - 3 * m) * 45 / 100;
    const int rightX = m + leftWidth + m, rightWidth = width - rightX - m;

    // Captions were created in the order of their fields.
    size_t label = 0;
    auto nextLabel = [&]() { return label < s->labels.size() ? s->labels[label++] : nullptr; };
    int y = top;
    for (int id : {kIdTitle, kIdAuthor, kIdExplanation, kIdKind, kIdReveal}) {
        placeRow(s, nextLabel(), control(w, id), m, y, leftWidth);
        y += step;
    }
    HWND fondLabel = nextLabel();
    place(fondLabel, m, y, scaled(s, kLabelWidth), row);
    place(control(w, kIdColour), m + scaled(s, kLabelWidth), y, bw, row);
    place(control(w, kIdColourSwatch), m + scaled(s, kLabelWidth) + bw + gap, y, row * 2, row);
    y += step;
    for (int id : {kIdLabel1, kIdLabel2}) {
        placeRow(s, nextLabel(), control(w, id), m, y, leftWidth);
        y += step;
    }
    place(nextLabel(), m, y, leftWidth, row);  // the question list's caption
    y += row;
    const int buttonsY = bottom - row;
    int listHeight = buttonsY - gap - y;
    place(control(w, kIdQuestionList), m, y, leftWidth, listHeight > row ? listHeight : row);
    HWND list = control(w, kIdQuestionList);
    const int numberWidth =
        scaled(s, 44) + (s->doc.source.kind == QuizKind::Image ? s->thumbnailSize + scaled(s, 4) : 0),
              markWidth = scaled(s, 96);
    const int rest = leftWidth - numberWidth - markWidth - metric(s, SM_CXVSCROLL) - scaled(s, 4);
    SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, numberWidth);
    SendMessageW(list, LVM_SETCOLUMNWIDTH, 1, rest * 2 / 5);
    SendMessageW(list, LVM_SETCOLUMNWIDTH, 2, rest - rest * 2 / 5);
    SendMessageW(list, LVM_SETCOLUMNWIDTH, 3, markWidth);
    HWND problems = control(w, kIdProblems);
    const int problemsRest = width - 2 * m - scaled(s, 96 + 70 + 120) - metric(s, SM_CXVSCROLL) - scaled(s, 4);
    SendMessageW(problems, LVM_SETCOLUMNWIDTH, 0, scaled(s, 96));
    SendMessageW(problems, LVM_SETCOLUMNWIDTH, 1, scaled(s, 70));
    SendMessageW(problems, LVM_SETCOLUMNWIDTH, 2, scaled(s, 120));
    SendMessageW(problems, LVM_SETCOLUMNWIDTH, 3, problemsRest > 100 ? problemsRest : 100);
    const int qbw = (leftWidth - 4 * gap) / 5;
    int x = m;
    for (int id : {kIdAddQuestion, kIdDuplicateQuestion, kIdDeleteQuestion, kIdMoveUp, kIdMoveDown}) {
        place(control(w, id), x, buttonsY, qbw, row);
        x += qbw + gap;
    }

    y = top;
    for (int id : {kIdPrompt, kIdAnswer1, kIdAnswer2, kIdQuestionExplanation, kIdCode}) {
        placeRow(s, nextLabel(), control(w, id), rightX, y, rightWidth);
        y += step;
    }
    const int fieldWidth = rightWidth - scaled(s, kLabelWidth) - bw - gap;
    for (int pair : {0, 1, 2}) {
        const int id = kIdPicture + pair, browse = kIdBrowsePicture + pair;
        int fw = pair == 2 ? fieldWidth - bw / 2 - gap : fieldWidth;
        placeRow(s, nextLabel(), control(w, id), rightX, y, rightWidth, fw);
        int bx = rightX + scaled(s, kLabelWidth) + fw + gap;
        if (pair == 2) {
            place(control(w, kIdPlayMedia), bx, y, bw / 2, row);
            bx += bw / 2 + gap;
        }
        place(control(w, browse), bx, y, bw, row);
        y += step;
    }
    int box = previewBox(s) + 4;
    int room = bottom - y;
    place(control(w, kIdPreview), rightX + scaled(s, kLabelWidth), y, box, room < box ? (room > 0 ? room : 1) : box);
    place(nextLabel(), m, problemsTop - row, width - 2 * m, row);  // the problem list's caption
}

HMENU buildMenu() {
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    HMENU fresh = CreatePopupMenu();
    AppendMenuW(fresh, MF_STRING, kCmdNewText, L"Quiz &texte");
    AppendMenuW(fresh, MF_STRING, kCmdNewImage, L"Quiz &image");
    AppendMenuW(fresh, MF_STRING, kCmdNewAudio, L"Quiz &audio");
    AppendMenuW(fresh, MF_STRING, kCmdNewVideo, L"Quiz &vid\u00e9o");
    AppendMenuW(file, MF_POPUP, reinterpret_cast<UINT_PTR>(fresh), L"&Nouveau\tCtrl+N");
    AppendMenuW(file, MF_STRING, kCmdOpen, L"&Ouvrir\u2026\tCtrl+O");
    AppendMenuW(file, MF_STRING, kCmdSave, L"&Enregistrer\tCtrl+S");
    AppendMenuW(file, MF_STRING, kCmdSaveAs, L"Enregistrer &sous\u2026\tCtrl+Maj+S");
    AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(file, MF_STRING, kCmdQuit, L"&Quitter");
    HMENU editing = CreatePopupMenu();
    AppendMenuW(editing, MF_STRING | MF_GRAYED, kCmdUndo, L"&Annuler\tCtrl+Z");
    AppendMenuW(editing, MF_STRING | MF_GRAYED, kCmdRedo, L"&R\u00e9tablir\tCtrl+Y");
    HMENU quiz = CreatePopupMenu();
    AppendMenuW(quiz, MF_STRING, kCmdTry, L"&Essayer\tF5");
    AppendMenuW(quiz, MF_STRING, kCmdBuild, L"&Cr\u00e9er le quiz\u2026\tCtrl+B");
    AppendMenuW(quiz, MF_STRING, kCmdBuildWeb, L"Cr\u00e9er la &page web\u2026\tCtrl+Maj+B");
    HMENU questions = CreatePopupMenu();
    AppendMenuW(questions, MF_STRING, kCmdAddQuestion, L"&Ajouter\tInser");
    AppendMenuW(questions, MF_STRING, kCmdDuplicateQuestion, L"&Dupliquer\tCtrl+D");
    AppendMenuW(questions, MF_STRING, kCmdDeleteQuestion, L"&Supprimer\tSuppr (dans la liste)");
    AppendMenuW(questions, MF_STRING, kCmdMoveUp, L"&Monter\tAlt+Haut");
    AppendMenuW(questions, MF_STRING, kCmdMoveDown, L"D&escendre\tAlt+Bas");
    AppendMenuW(questions, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(questions, MF_STRING, kCmdImport, L"&Importer\u2026");
    AppendMenuW(questions, MF_STRING, kCmdPaste, L"Coller un &tableau\tCtrl+V (dans la liste)");
    AppendMenuW(questions, MF_STRING, kCmdExport, L"E&xporter en CSV\u2026");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&Fichier");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(editing), L"&\u00c9dition");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(quiz), L"Qui&z");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(questions), L"Question&s");
    return bar;
}

int commandOfControl(int id) {
    switch (id) {
    case kIdTry: return kCmdTry;
    case kIdBuild: return kCmdBuild;
    case kIdAddQuestion: return kCmdAddQuestion;
    case kIdDuplicateQuestion: return kCmdDuplicateQuestion;
    case kIdDeleteQuestion: return kCmdDeleteQuestion;
    case kIdMoveUp: return kCmdMoveUp;
    case kIdMoveDown: return kCmdMoveDown;
    default: return 0;
    }
}

void runCommand(StudioState* s, int command) {
    switch (command) {
    case kCmdNewText:
    case kCmdNewImage:
    case kCmdNewAudio:
    case kCmdNewVideo:
        if (confirmDiscard(s)) newDocument(s, static_cast<QuizKind>(command - kCmdNewText));
        break;
    case kCmdNew: showNewMenu(s); break;
    case kCmdOpen: openCommand(s); break;
    case kCmdSave: saveDocument(s, false); break;
    case kCmdSaveAs: saveDocument(s, true); break;
    case kCmdTry: startBuild(s, true); break;
    case kCmdBuild: startBuild(s, false); break;
    case kCmdBuildWeb: startWebBuild(s); break;
    case kCmdQuit: SendMessageW(s->window, WM_CLOSE, 0, 0); break;
    case kCmdImport: importCommand(s); break;
    case kCmdPaste: pasteTable(s); break;
    case kCmdExport: exportCommand(s); break;
    case kCmdUndo: stepThroughHistory(s, false); break;
    case kCmdRedo: stepThroughHistory(s, true); break;
    default: questionCommand(s, command); break;
    }
}

void onCommand(StudioState* s, int id, int code, HWND from) {
    if (!from) {  // menu or accelerator
        runCommand(s, id);
        return;
    }
    if (code == EN_CHANGE) {
        onFieldEdited(s, id);
    } else if (code == CBN_SELCHANGE) {
        onComboChanged(s, id);
    } else if (code == BN_CLICKED) {
        if (id == kIdColour) chooseColour(s);
        else if (id >= kIdBrowsePicture && id <= kIdBrowseMedia) browseForFile(s, id);
        else if (id == kIdPlayMedia) playMedia(s);
        else if (int command = commandOfControl(id)) runCommand(s, command);
    }
}

LRESULT onNotify(StudioState* s, NMHDR* header) {
    LRESULT result = 0;
    if (header->idFrom == kIdQuestionList) {
        onQuestionListNotify(s, header, &result);
    } else if (header->idFrom == kIdProblems && (header->code == NM_DBLCLK || header->code == NM_RETURN)) {
        onProblemActivated(s, static_cast<int>(SendMessageW(header->hwndFrom, LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                                             LVNI_SELECTED)));
    }
    return result;
}

void drawSwatch(StudioState* s, const DRAWITEMSTRUCT* item) {
    const QuizSource& src = s->doc.source;
    HBRUSH brush = CreateSolidBrush(RGB(src.red, src.green, src.blue));
    FillRect(item->hDC, &item->rcItem, brush);
    DeleteObject(brush);
}

void onDpiChanged(StudioState* s, int dpi, const RECT* suggested) {
    s->dpi = dpi;
    applyFont(s);
    remakeThumbnails(s);
    SetWindowPos(s->window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                 suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    layoutStudio(s);
    fillQuestionForm(s);  // the preview at the new size
}

// The common controls repaint in the new colours only when told; the
// thumbnails sit on the window colour, so they are made again.
void onSysColorChange(StudioState* s, WPARAM wParam, LPARAM lParam) {
    for (HWND c = GetWindow(s->window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        SendMessageW(c, WM_SYSCOLORCHANGE, wParam, lParam);
    }
    remakeThumbnails(s);
    RedrawWindow(s->window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// The first size, at the window's DPI, fits the work area of its monitor.
void fitFirstSize(StudioState* s) {
    const RECT work = workAreaOf(s->window);
    const int roomX = work.right - work.left, roomY = work.bottom - work.top;
    const int width = std::min(scaled(s, 1100), roomX), height = std::min(scaled(s, 760), roomY);
    RECT now;
    GetWindowRect(s->window, &now);
    const int x = std::max(static_cast<int>(work.left), std::min(static_cast<int>(now.left), static_cast<int>(work.right) - width));
    const int y = std::max(static_cast<int>(work.top), std::min(static_cast<int>(now.top), static_cast<int>(work.bottom) - height));
    SetWindowPos(s->window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

bool onCreate(HWND window, const CREATESTRUCTW* create) {
    StudioState* s = new StudioState();
    s->window = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(s));
    s->dpi = windowDpi(window);
    createControls(s);
    applyFont(s);
    fitFirstSize(s);
    layoutStudio(s);
    DragAcceptFiles(window, TRUE);
    const wchar_t* path = static_cast<const wchar_t*>(create->lpCreateParams);
    if (!path || !*path || !openPath(s, path)) {
        newDocument(s, QuizKind::Text);
        if (!path || !*path) recoverUnsavedQuiz(s);
    }
    s->focus = control(window, kIdTitle);  // taken when the window first becomes active
    return true;
}

void onDestroy(StudioState* s) {
    // No worker outlives the window unseen: each is waited for (a check is
    // quick, a build a few seconds at most); one still running after that ends
    // on its own, touching nothing of the window's.
    stopWork(s, LatestJobWorker::kStopPatience);
    SetWindowLongPtrW(s->window, GWLP_USERDATA, 0);
    if (s->font) DeleteObject(s->font);
    if (s->preview) DeleteObject(s->preview);
    if (s->thumbnails) ImageList_Destroy(s->thumbnails);
    delete s;
    PostQuitMessage(0);
}

void onClose(StudioState* s) {
    if (s->building) {
        studioMessage(s->window, L"Un quiz est en train d'\u00eatre cr\u00e9\u00e9 ; attendez la fin.", MB_ICONINFORMATION);
        return;
    }
    if (!confirmDiscard(s)) return;
    removeRecoveryCopy(s);  // what it held was saved or given up just now
    DestroyWindow(s->window);
}

// The control that had the keyboard gets it back, as a dialog does: after a
// message box, a file or colour chooser, or a try-out in the player.
void restoreFocus(StudioState* s) {
    HWND f = s->focus;
    if (!f || !IsChild(s->window, f) || !IsWindowVisible(f) || !IsWindowEnabled(f)) f = control(s->window, kIdTitle);
    SetFocus(f);
}

// Leaving, the focus is kept. Coming back, perhaps from a picture editor, it
// is given back and the files are looked at again (a file changed as it was
// is prepared afresh, others come from the cache).
void onActivate(StudioState* s, int state) {
    if (state == WA_INACTIVE) {
        HWND f = GetFocus();
        if (f && IsChild(s->window, f)) s->focus = f;
        return;
    }
    if (IsIconic(s->window)) return;
    restoreFocus(s);
    filesMayHaveChanged(s);
}

void onTimer(StudioState* s, UINT_PTR timer) {
    KillTimer(s->window, timer);
    if (timer == kTimerReading) {
        if (s->unread) startReading(s);
    } else {
        startFileCheck(s);
    }
}

void onGetMinMaxInfo(StudioState* s, MINMAXINFO* info) {
    const RECT work = workAreaOf(s->window);
    info->ptMinTrackSize.x = std::min(scaled(s, 820), static_cast<int>(work.right - work.left));
    info->ptMinTrackSize.y = std::min(scaled(s, 600), static_cast<int>(work.bottom - work.top));
}

LRESULT CALLBACK studioProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) return onCreate(window, reinterpret_cast<CREATESTRUCTW*>(lParam)) ? 0 : -1;
    if (message == WM_NCDESTROY) dropWindowTasks(window);  // the last message: nothing queued runs after it
    StudioState* s = stateOf(window);
    if (!s) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_SIZE: layoutStudio(s); return 0;
    case WM_SYSCOLORCHANGE: onSysColorChange(s, wParam, lParam); return 0;
    case WM_DPICHANGED: onDpiChanged(s, HIWORD(wParam), reinterpret_cast<RECT*>(lParam)); return 0;
    case WM_GETMINMAXINFO: onGetMinMaxInfo(s, reinterpret_cast<MINMAXINFO*>(lParam)); return 0;
    case WM_COMMAND: onCommand(s, LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)); return 0;
    case WM_NOTIFY: return onNotify(s, reinterpret_cast<NMHDR*>(lParam));
    case WM_DRAWITEM: drawSwatch(s, reinterpret_cast<DRAWITEMSTRUCT*>(lParam)); return TRUE;
    case WM_DROPFILES: takeDroppedFiles(s, reinterpret_cast<HDROP>(wParam)); return 0;
    case WM_TIMER: onTimer(s, wParam); return 0;
    case WM_ACTIVATE: onActivate(s, LOWORD(wParam)); return 0;
    case WM_SETFOCUS: restoreFocus(s); return 0;
    case kMsgWindowTasks: runWindowTasks(window); return 0;
    case WM_QUERYENDSESSION: return onQueryEndSession(s) ? TRUE : FALSE;
    case WM_ENDSESSION: onEndSession(s, wParam != 0); return 0;
    case WM_CLOSE: onClose(s); return 0;
    case WM_DESTROY: onDestroy(s); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

StudioState* stateOf(HWND window) { return reinterpret_cast<StudioState*>(GetWindowLongPtrW(window, GWLP_USERDATA)); }

bool registerStudioClass(HINSTANCE instance) {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = studioProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.hIcon = LoadIconW(instance, L"A");
    wc.lpszClassName = kStudioClass;
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND createStudioWindow(HINSTANCE instance, const std::wstring& path) {
    // Its size is set once it knows its monitor and DPI (fitFirstSize).
    return CreateWindowExW(WS_EX_ACCEPTFILES, kStudioClass, L"Vexal Studio", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, buildMenu(), instance,
                           const_cast<wchar_t*>(path.c_str()));
}

HACCEL studioAccelerators() {
    ACCEL keys[] = {
        {FVIRTKEY | FCONTROL, 'N', kCmdNew},
        {FVIRTKEY | FCONTROL, 'O', kCmdOpen},
        {FVIRTKEY | FCONTROL, 'S', kCmdSave},
        {FVIRTKEY | FCONTROL | FSHIFT, 'S', kCmdSaveAs},
        {FVIRTKEY, VK_F5, kCmdTry},
        {FVIRTKEY | FCONTROL, 'B', kCmdBuild},
        {FVIRTKEY | FCONTROL | FSHIFT, 'B', kCmdBuildWeb},
        {FVIRTKEY | FCONTROL, 'D', kCmdDuplicateQuestion},
        {FVIRTKEY | FALT, VK_UP, kCmdMoveUp},
        {FVIRTKEY | FALT, VK_DOWN, kCmdMoveDown},
        {FVIRTKEY | FCONTROL, 'Z', kCmdUndo},
        {FVIRTKEY | FCONTROL, 'Y', kCmdRedo},
        {FVIRTKEY | FCONTROL | FSHIFT, 'Z', kCmdRedo},
    };
    return CreateAcceleratorTableW(keys, static_cast<int>(sizeof keys / sizeof keys[0]));
}

namespace {

// The letter that follows the single "&" of a caption, upper case; 0 when none.
wchar_t mnemonicOf(const std::wstring& caption) {
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != L'&') continue;
        if (caption[i + 1] != L'&') return static_cast<wchar_t>(reinterpret_cast<UINT_PTR>(
            CharUpperW(reinterpret_cast<LPWSTR>(static_cast<UINT_PTR>(caption[i + 1])))));
        ++i;  // "&&" is a plain "&"
    }
    return 0;
}

bool isClass(HWND window, const wchar_t* name) {
    wchar_t cls[32] = L"";
    GetClassNameW(window, cls, 32);
    return lstrcmpiW(cls, name) == 0;
}

// Alt+letter, as in a dialog: a caption's letter puts the keyboard in the
// field after it, a button's letter presses the button. False when no
// control has the letter (the menu bar's letters then open their menus).
bool takeMnemonic(StudioState* s, wchar_t typed) {
    const wchar_t letter = mnemonicOf(std::wstring(L"&") + typed);
    if (!letter) return false;
    for (HWND c = GetWindow(s->window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        const bool caption = std::find(s->labels.begin(), s->labels.end(), c) != s->labels.end();
        if (!caption && !isClass(c, L"Button")) continue;
        if (!IsWindowVisible(c) || mnemonicOf(controlText(c)) != letter) continue;
        if (caption) {
            HWND field = GetWindow(c, GW_HWNDNEXT);
            if (field && IsWindowEnabled(field) && IsWindowVisible(field)) {
                SetFocus(field);
                if (isClass(field, L"Edit")) SendMessageW(field, EM_SETSEL, 0, -1);
            }
            return true;  // a caption of a field that cannot be edited now: nothing happens
        }
        if (IsWindowEnabled(c)) SendMessageW(c, BM_CLICK, 0, 0);
        return true;
    }
    return false;
}

// Keys that the focused control uses itself and that are no command there:
// Alt+Up, Alt+Down and F4 open and close a combo box's list; a control may
// also claim a key through WM_GETDLGCODE.
bool focusOwnsKey(const MSG* msg) {
    HWND focus = GetFocus();
    if (!focus) return false;
    const UINT key = static_cast<UINT>(msg->wParam);
    const bool alt = (HIWORD(msg->lParam) & KF_ALTDOWN) != 0;
    if (isClass(focus, L"ComboBox") && (key == VK_F4 || (alt && (key == VK_UP || key == VK_DOWN)))) return true;
    return (SendMessageW(focus, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)) & DLGC_WANTMESSAGE) != 0;
}

}  // namespace

bool studioTranslateMessage(HWND window, HACCEL keys, MSG* msg) {
    if (msg->hwnd != window && !IsChild(window, msg->hwnd)) return false;
    switch (msg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (!focusOwnsKey(msg) && TranslateAcceleratorW(window, keys, msg)) return true;
        return IsDialogMessageW(window, msg) != 0;
    // Typed letters go to the focused control: without Alt, a letter never
    // presses the button whose mnemonic it is, as it would in a dialog.
    case WM_CHAR: return false;
    case WM_SYSCHAR: return stateOf(window) && takeMnemonic(stateOf(window), static_cast<wchar_t>(msg->wParam));
    default: return IsDialogMessageW(window, msg) != 0;
    }
}

void giveFocus(StudioState* s, HWND control) {
    s->focus = control;
    if (GetActiveWindow() == s->window) SetFocus(control);
}

const QuizDocument* studioDocument(HWND window) {
    StudioState* s = stateOf(window);
    return s ? &s->doc : nullptr;
}

const std::wstring& studioPath(HWND window) {
    static const std::wstring none;
    StudioState* s = stateOf(window);
    return s ? s->path : none;
}

std::wstring studioRecoveryCopyPath(const std::wstring& source) { return recoveryPathOf(source); }

bool studioModified(HWND window) {
    StudioState* s = stateOf(window);
    return s && s->modified;
}

int studioSelectedQuestion(HWND window) {
    StudioState* s = stateOf(window);
    return s ? s->selected : 0;
}

bool studioBusy(HWND window) {
    StudioState* s = stateOf(window);
    return s && s->building;
}

bool studioReading(HWND window) {
    StudioState* s = stateOf(window);
    return s && s->unread;
}

unsigned studioFileChecksDone(HWND window) {
    StudioState* s = stateOf(window);
    return s ? s->fileChecksDone : 0;
}
