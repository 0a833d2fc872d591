// Many questions at once: a table (a file, or cells copied from a spreadsheet)
// or pictures, sounds and films (chosen, dropped, or a folder of them), shown
// in a preview before anything is added: the first rows, which column gives
// which field, adding or replacing, and each row not taken with its reason.
// The CSV export is here too. The rows are read and judged by
// tools/pack/question_table.h; this is the window around it.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <initializer_list>

#include "file_io.h"
#include "question_table.h"
#include "source_paths.h"
#include "studio_state_win.h"

namespace {

// Rows shown in the preview; all of them are imported.
constexpr size_t kPreviewRows = 100;

struct ImportPreview {
    StudioState* s = nullptr;
    std::wstring from;  // what is imported, as the dialog names it
    Table table;
    TableColumns columns;
    ImportFolders folders;
    ImportMode mode = ImportMode::Add;
    QuizDocument result;  // the document as the import would leave it
    ImportResult outcome;
};

const wchar_t* const kPictureExtensions[] = {L"jpg", L"jpeg", L"gif", L"png", L"bmp", L"tif", L"tiff"};
const wchar_t* const kMediaExtensions[] = {L"mp3", L"wav", L"avi", L"wmv", L"mpg", L"mpeg"};

bool fileThere(const std::string& utf8) {
    const DWORD a = GetFileAttributesW(widen(utf8).c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool isFolder(const std::wstring& path) {
    const DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}


std::string quizFolder(const StudioState* s) { return s->path.empty() ? std::string() : folderOf(narrow(s->path)); }

// "A", "B" ... "Z", "AA": as spreadsheets name their columns.
std::wstring columnLetters(size_t index) {
    std::wstring out;
    for (size_t n = index + 1; n > 0; n = (n - 1) / 26) out.insert(out.begin(), static_cast<wchar_t>(L'A' + (n - 1) % 26));
    return out;
}

std::wstring roleCaption(const ColumnRole& role) {
    return role.taken ? widen(tableFieldCaption(role.field)) : std::wstring(L"(aucun champ)");
}

int scaledFor(const StudioState* s, int pixels) { return MulDiv(pixels, s->dpi, 96); }

ImportPreview* previewOf(HWND dialog) { return reinterpret_cast<ImportPreview*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

HWND makeChild(HWND dialog, const wchar_t* cls, const wchar_t* text, DWORD style, int id, DWORD exStyle = 0) {
    return CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, dialog,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

void addListColumn(HWND list, int index, const std::wstring& title, int width) {
    LVCOLUMNW column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<wchar_t*>(title.c_str());
    column.cx = width;
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
}

void setListText(HWND list, int row, int column, const std::wstring& text) {
    LVITEMW it = {};
    it.mask = LVIF_TEXT;
    it.iItem = row;
    it.iSubItem = column;
    it.pszText = const_cast<wchar_t*>(text.c_str());
    if (column == 0) {
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
    } else {
        SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it));
    }
}

std::wstring columnTitle(const ImportPreview* p, size_t column) {
    return columnLetters(column) + L" : " + roleCaption(p->columns.roles[column]);
}

void fillRows(HWND dialog, const ImportPreview* p) {
    HWND list = GetDlgItem(dialog, kIdImportRows);
    addListColumn(list, 0, L"Ligne", scaledFor(p->s, 50));
    for (size_t c = 0; c < p->columns.roles.size(); ++c) {
        addListColumn(list, static_cast<int>(c + 1), columnTitle(p, c), scaledFor(p->s, 140));
    }
    const size_t shown = std::min(p->table.rows.size(), kPreviewRows);
    for (size_t r = 0; r < shown; ++r) {
        const TableRow& row = p->table.rows[r];
        setListText(list, static_cast<int>(r), 0, std::to_wstring(row.number));
        for (size_t c = 0; c < row.cells.size() && c < p->columns.roles.size(); ++c) {
            setListText(list, static_cast<int>(r), static_cast<int>(c + 1), widen(row.cells[c]));
        }
    }
    HWND columns = GetDlgItem(dialog, kIdImportColumn);
    for (size_t c = 0; c < p->columns.roles.size(); ++c) {
        SendMessageW(columns, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>((L"Colonne " + columnLetters(c)).c_str()));
    }
    SendMessageW(columns, CB_SETCURSEL, 0, 0);
    HWND fields = GetDlgItem(dialog, kIdImportField);
    SendMessageW(fields, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"(aucun champ)"));
    for (DocField f : kTableFields) {
        SendMessageW(fields, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(tableFieldCaption(f)).c_str()));
    }
}

// The field combo shows the role of the column chosen.
void showRoleOfColumn(HWND dialog, const ImportPreview* p) {
    const int column = static_cast<int>(SendDlgItemMessageW(dialog, kIdImportColumn, CB_GETCURSEL, 0, 0));
    if (column < 0 || static_cast<size_t>(column) >= p->columns.roles.size()) return;
    const ColumnRole& role = p->columns.roles[static_cast<size_t>(column)];
    int index = 0;
    for (size_t i = 0; role.taken && i < 8; ++i) {
        if (kTableFields[i] == role.field) index = static_cast<int>(i) + 1;
    }
    SendDlgItemMessageW(dialog, kIdImportField, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// The import tried again on a copy of the document: the rows taken and those not, as they would be.
void judge(HWND dialog, ImportPreview* p) {
    p->result = p->s->doc;
    importTable(&p->result, p->table, p->columns, p->folders, fileThere, p->mode, &p->outcome);
    HWND rows = GetDlgItem(dialog, kIdImportRows);
    for (size_t c = 0; c < p->columns.roles.size(); ++c) {
        const std::wstring title = columnTitle(p, c);
        LVCOLUMNW column = {};
        column.mask = LVCF_TEXT;
        column.pszText = const_cast<wchar_t*>(title.c_str());
        SendMessageW(rows, LVM_SETCOLUMNW, c + 1, reinterpret_cast<LPARAM>(&column));
    }
    HWND problems = GetDlgItem(dialog, kIdImportProblems);
    SendMessageW(problems, LVM_DELETEALLITEMS, 0, 0);
    int row = 0;
    for (const ImportProblem& problem : p->outcome.problems) {
        const std::wstring rowsText = problem.firstRow == problem.lastRow
                                          ? std::to_wstring(problem.firstRow)
                                          : std::to_wstring(problem.firstRow) + L"\u2013" + std::to_wstring(problem.lastRow);
        setListText(problems, row, 0, rowsText);
        setListText(problems, row, 1, widen(problem.why.fr));
        ++row;
    }
    const int taken = p->outcome.taken, before = questionCount(p->s->doc);
    std::wstring summary = taken == 0 ? L"Aucune question \u00e0 prendre"
                           : taken == 1 ? L"1 question"
                                        : std::to_wstring(taken) + L" questions";
    if (taken > 0) {
        summary += p->mode == ImportMode::Add ? (taken == 1 ? L" sera ajout\u00e9e" : L" seront ajout\u00e9es")
                                              : L" remplaceront les " + std::to_wstring(before) + L" du quiz";
    }
    if (!p->outcome.problems.empty()) summary += L" ; les lignes list\u00e9es ci-dessous ne sont pas prises";
    SetDlgItemTextW(dialog, kIdImportSummary, (summary + L".").c_str());
    EnableWindow(GetDlgItem(dialog, IDOK), taken > 0 || p->mode == ImportMode::Replace);
}

void layoutImport(HWND dialog, const ImportPreview* p) {
    RECT client;
    GetClientRect(dialog, &client);
    const int m = scaledFor(p->s, 8), row = scaledFor(p->s, 24), gap = scaledFor(p->s, 4);
    const int w = client.right - 2 * m, h = client.bottom;
    const int button = scaledFor(p->s, 96);
    int y = m;
    auto put = [&](int id, int x, int top, int width, int height) {
        MoveWindow(GetDlgItem(dialog, id), x, top, std::max(width, 1), std::max(height, 1), TRUE);
    };
    put(kIdImportSource, m, y, w, row);
    y += row + gap;
    const int lists = std::max(h - y - 4 * (row + gap) - m, 2 * row);
    put(kIdImportRows, m, y, w, lists * 3 / 5);
    y += lists * 3 / 5 + gap;
    const int combo = scaledFor(p->s, 140);
    put(kIdImportColumn, m, y, combo, row * 8);
    put(kIdImportField, m + combo + gap, y, combo, row * 10);
    put(kIdImportHeader, m + 2 * (combo + gap), y, w - 2 * (combo + gap), row);
    y += row + gap;
    put(kIdImportAdd, m, y, w / 2, row);
    put(kIdImportReplace, m + w / 2, y, w - w / 2, row);
    y += row + gap;
    put(kIdImportProblems, m, y, w, lists - lists * 3 / 5);
    y += lists - lists * 3 / 5 + gap;
    put(kIdImportSummary, m, y, w, row);
    y += row + gap;
    put(IDCANCEL, client.right - m - button, y, button, row);
    put(IDOK, client.right - m - 2 * button - gap, y, button, row);
}

BOOL onImportInit(HWND dialog, ImportPreview* p) {
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(p));
    SetWindowTextW(dialog, L"Importer des questions");
    makeChild(dialog, L"Static", (L"De : " + p->from).c_str(), SS_LEFT | SS_ENDELLIPSIS | SS_CENTERIMAGE, kIdImportSource);
    HWND rows = makeChild(dialog, WC_LISTVIEWW, L"", WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_NOSORTHEADER,
                          kIdImportRows);
    SendMessageW(rows, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    makeChild(dialog, L"ComboBox", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, kIdImportColumn);
    makeChild(dialog, L"ComboBox", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, kIdImportField);
    makeChild(dialog, L"Button", L"La &premi\u00e8re ligne nomme les colonnes", WS_TABSTOP | BS_AUTOCHECKBOX,
              kIdImportHeader);
    makeChild(dialog, L"Button", L"&Ajouter aux questions du quiz", WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON,
              kIdImportAdd);
    makeChild(dialog, L"Button", L"&Remplacer les questions du quiz", BS_AUTORADIOBUTTON, kIdImportReplace);
    HWND problems = makeChild(dialog, WC_LISTVIEWW, L"", WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_NOSORTHEADER,
                              kIdImportProblems);
    SendMessageW(problems, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
    addListColumn(problems, 0, L"Ligne", scaledFor(p->s, 70));
    addListColumn(problems, 1, L"Non prise, parce que", scaledFor(p->s, 560));
    makeChild(dialog, L"Static", L"", SS_LEFT | SS_CENTERIMAGE, kIdImportSummary);
    makeChild(dialog, L"Button", L"&Importer", WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK);
    makeChild(dialog, L"Button", L"Annuler", WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL);
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(p->s->font), FALSE);
    }
    fillRows(dialog, p);
    CheckDlgButton(dialog, kIdImportHeader, p->columns.header ? BST_CHECKED : BST_UNCHECKED);
    CheckRadioButton(dialog, kIdImportAdd, kIdImportReplace, p->mode == ImportMode::Add ? kIdImportAdd : kIdImportReplace);
    showRoleOfColumn(dialog, p);
    judge(dialog, p);
    // Sized for the window's DPI, centred on the Studio.
    RECT owner;
    GetWindowRect(p->s->window, &owner);
    const int width = scaledFor(p->s, 760), height = scaledFor(p->s, 580);
    SetWindowPos(dialog, nullptr, owner.left + (owner.right - owner.left - width) / 2,
                 owner.top + (owner.bottom - owner.top - height) / 2, width, height, SWP_NOZORDER);
    layoutImport(dialog, p);
    return TRUE;
}

void onFieldChosen(HWND dialog, ImportPreview* p) {
    const int column = static_cast<int>(SendDlgItemMessageW(dialog, kIdImportColumn, CB_GETCURSEL, 0, 0));
    const int field = static_cast<int>(SendDlgItemMessageW(dialog, kIdImportField, CB_GETCURSEL, 0, 0));
    if (column < 0 || static_cast<size_t>(column) >= p->columns.roles.size() || field < 0 || field > 8) return;
    ColumnRole role;
    if (field > 0) role = {true, kTableFields[field - 1]};
    // One column per field: another column that gave it gives nothing now.
    for (ColumnRole& other : p->columns.roles) {
        if (role.taken && other.taken && other.field == role.field) other.taken = false;
    }
    p->columns.roles[static_cast<size_t>(column)] = role;
    judge(dialog, p);
}

void onImportCommand(HWND dialog, int id, int code) {
    ImportPreview* p = previewOf(dialog);
    if (!p) return;
    switch (id) {
    case kIdImportColumn:
        if (code == CBN_SELCHANGE) showRoleOfColumn(dialog, p);
        break;
    case kIdImportField:
        if (code == CBN_SELCHANGE) onFieldChosen(dialog, p);
        break;
    case kIdImportHeader:
        p->columns.header = IsDlgButtonChecked(dialog, kIdImportHeader) == BST_CHECKED;
        judge(dialog, p);
        break;
    case kIdImportAdd:
    case kIdImportReplace:
        p->mode = IsDlgButtonChecked(dialog, kIdImportReplace) == BST_CHECKED ? ImportMode::Replace : ImportMode::Add;
        judge(dialog, p);
        break;
    case IDOK:
    case IDCANCEL: EndDialog(dialog, id); break;
    default: break;
    }
}

INT_PTR CALLBACK importProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: return onImportInit(dialog, reinterpret_cast<ImportPreview*>(lParam));
    case WM_COMMAND: onImportCommand(dialog, LOWORD(wParam), HIWORD(wParam)); return TRUE;
    case WM_SIZE:
        if (ImportPreview* p = previewOf(dialog)) layoutImport(dialog, p);
        return TRUE;
    case WM_CLOSE: EndDialog(dialog, IDCANCEL); return TRUE;
    default: return FALSE;
    }
}

// The preview, modal; on Importer the document becomes what it showed, as one step to undo.
void showPreview(StudioState* s, ImportPreview* p) {
    if (p->table.rows.empty()) {
        studioMessage(s->window, p->from + L" ne contient aucune ligne \u00e0 importer.", MB_ICONINFORMATION);
        return;
    }
    p->s = s;
    // An empty dialog: its controls are made in WM_INITDIALOG, laid out at the window's DPI.
    struct alignas(4) {
        DLGTEMPLATE dialog;
        WORD menu, cls, title;
    } blank = {};
    blank.dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME;
    blank.dialog.cx = 400;
    blank.dialog.cy = 300;
    if (DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &blank.dialog, s->window, importProc,
                                reinterpret_cast<LPARAM>(p)) != IDOK) {
        return;
    }
    const int before = questionCount(s->doc);
    const int taken = p->outcome.taken;
    recordEdit(&s->history, s->doc,
               taken == 1 ? std::string("import d'une question") : "import de " + std::to_string(taken) + " questions");
    s->doc = std::move(p->result);
    documentChanged(s);
    fillHeaderForm(s);
    const int first = p->mode == ImportMode::Add ? before + 1 : 1;
    selectQuestion(s, std::min(first, questionCount(s->doc)));
}

bool readTableFile(StudioState* s, const std::wstring& path, ImportPreview* p) {
    std::vector<uint8_t> bytes;
    Wording why;
    if (!readWholeFile(narrow(path), kMaxTableFileSize, &bytes, &why)) {
        studioMessage(s->window, L"Impossible d'importer " + path + L" :\n" + widen(why.fr), MB_ICONWARNING);
        return false;
    }
    const TableStatus status =
        readTable(reinterpret_cast<const char*>(bytes.data()), bytes.size(), kMaxImportedTableRows, &p->table);
    if (status != TableStatus::Ok) {
        studioMessage(s->window, path + L" " + widen(tableStatusWording(status).fr), MB_ICONWARNING);
        return false;
    }
    p->from = path;
    p->columns = guessTableColumns(p->table, s->doc.source.kind);
    p->folders = {folderOf(narrow(path)), quizFolder(s)};
    return true;
}

// The files of a folder the quiz's kind shows (not those of its subfolders).
void addFolderFiles(const std::wstring& folder, QuizKind kind, std::vector<std::string>* files) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = found.cFileName;
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && kindTakes(kind, name)) {
            files->push_back(narrow(folder + L"\\" + name));
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

}  // namespace

bool kindTakes(QuizKind kind, const std::wstring& path) {
    size_t dot = path.rfind(L'.');
    if (dot == std::wstring::npos) return false;
    std::wstring ext = path.substr(dot + 1);
    for (wchar_t& c : ext) c = static_cast<wchar_t>(towlower(c));
    if (kind == QuizKind::Image) {
        return std::find(std::begin(kPictureExtensions), std::end(kPictureExtensions), ext) != std::end(kPictureExtensions);
    }
    if (kind == QuizKind::Audio || kind == QuizKind::Video) {
        return std::find(std::begin(kMediaExtensions), std::end(kMediaExtensions), ext) != std::end(kMediaExtensions);
    }
    return false;
}

bool isTableFile(const std::wstring& path) { return hasExtension(path, {L"csv", L"tsv", L"tab", L"xlsx"}); }

void importFiles(StudioState* s, const std::vector<std::wstring>& paths) {
    if (!s->doc.readAsText || paths.empty()) return;
    ImportPreview preview;
    if (paths.size() == 1 && !isFolder(paths[0]) && (isTableFile(paths[0]) || hasExtension(paths[0], {L"txt"}))) {
        if (readTableFile(s, paths[0], &preview)) showPreview(s, &preview);
        return;
    }
    const QuizKind kind = s->doc.source.kind;
    if (kind == QuizKind::Text) {
        studioMessage(s->window,
                      L"Un quiz texte ne montre ni images, ni sons, ni films : choisissez d'abord le type du quiz "
                      L"(image, audio ou vid\u00e9o), puis ajoutez ses fichiers.",
                      MB_ICONINFORMATION);
        return;
    }
    std::vector<std::string> files;
    std::wstring skipped;
    for (const std::wstring& p : paths) {
        if (isFolder(p)) {
            addFolderFiles(p, kind, &files);
        } else if (kindTakes(kind, p)) {
            files.push_back(narrow(p));
        } else {
            skipped += L"\n\u2022 " + p;
        }
    }
    if (!skipped.empty()) {
        studioMessage(s->window, L"Ces fichiers ne sont pas pour un quiz de ce type ; ils sont laiss\u00e9s de c\u00f4t\u00e9 :" +
                                     skipped, MB_ICONINFORMATION);
    }
    std::string folder;
    tableOfFiles(files, kind, &preview.table, &preview.columns, &folder);
    preview.folders = {folder, quizFolder(s)};
    preview.from = paths.size() == 1 ? paths[0] : std::to_wstring(paths.size()) + L" fichiers d\u00e9pos\u00e9s ou choisis";
    showPreview(s, &preview);
}

void importCommand(StudioState* s) {
    if (!s->doc.readAsText) return;
    std::vector<std::wstring> paths;
    if (studioDialogs.chooseOpenPaths) {
        if (!studioDialogs.chooseOpenPaths(s->window, "import", &paths)) return;
    } else {
        std::wstring one;
        if (!studioDialogs.chooseOpenPath(s->window, "import", &one)) return;
        paths.push_back(one);
    }
    importFiles(s, paths);
}

void pasteTable(StudioState* s) {
    if (!s->doc.readAsText || !OpenClipboard(s->window)) return;
    std::wstring text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const wchar_t* locked = static_cast<const wchar_t*>(GlobalLock(data))) {
            // The clipboard's text need not end within its block: read no further than the block holds.
            const size_t most = GlobalSize(data) / sizeof(wchar_t);
            text.assign(locked, std::find(locked, locked + most, L'\0'));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    ImportPreview preview;
    if (text.size() > kMaxTableFileSize) {
        studioMessage(s->window, L"Le texte copi\u00e9 est trop long pour un tableau de questions.", MB_ICONWARNING);
        return;
    }
    readTableText(narrow(text), kMaxImportedTableRows, &preview.table);
    preview.from = L"le tableau copi\u00e9";
    preview.columns = guessTableColumns(preview.table, s->doc.source.kind);
    preview.folders = {"", quizFolder(s)};
    showPreview(s, &preview);
}

void exportCommand(StudioState* s) {
    std::wstring suggested = s->path.empty() ? L"questions.csv" : s->path;
    const size_t dot = suggested.rfind(L'.');
    if (!s->path.empty() && dot != std::wstring::npos && dot > suggested.find_last_of(L"\\/") + 1) {
        suggested = suggested.substr(0, dot) + L".csv";
    }
    std::wstring path, why;
    if (!studioDialogs.chooseSavePath(s->window, "csv", suggested, &path)) return;
    if (!saveTextCrashSafe(path, exportQuestionsCsv(s->doc), &why)) {
        studioMessage(s->window, L"Les questions n'ont pas \u00e9t\u00e9 export\u00e9es dans " + path + L" : " + why + L".",
                      MB_ICONWARNING);
        return;
    }
    SetDlgItemTextW(s->window, kIdStatus, (L"Questions export\u00e9es : " + path).c_str());
}
