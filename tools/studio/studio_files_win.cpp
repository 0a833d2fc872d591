// Opening and saving: quiz sources, quiz executables (through extract), the
// system's file dialogs, and the crash-safe save (a temporary file, then one
// rename over the source).
#include <windows.h>

#include <commdlg.h>
#include <shobjidl.h>

#include "file_io.h"
#include "quiz_extract.h"
#include "quizdata/quiz_executable_win.h"
#include "source_paths.h"
#include "studio_state_win.h"

namespace {

constexpr size_t kMaxSourceSize = 4u << 20;

struct Filter {
    const char* name;
    COMDLG_FILTERSPEC specs[2];
    const wchar_t* extension;
};

const Filter kFilters[] = {
    {"quiz", {{L"Quiz (*.quiz, *.exe)", L"*.quiz;*.exe"}, {L"Tous les fichiers", L"*.*"}}, L"quiz"},
    {"source", {{L"Source de quiz (*.quiz)", L"*.quiz"}, {L"Tous les fichiers", L"*.*"}}, L"quiz"},
    {"exe", {{L"Programme (*.exe)", L"*.exe"}, {L"Tous les fichiers", L"*.*"}}, L"exe"},
    {"picture", {{L"Images (JPEG, GIF, PNG, BMP, TIFF)", kPicturePatterns}, {L"Tous les fichiers", L"*.*"}}, L"jpg"},
    {"media", {{L"Sons et films (MP3, WAV, AVI, WMV, MPEG)", kMediaPatterns}, {L"Tous les fichiers", L"*.*"}}, L"mp3"},
};

const Filter& filterNamed(const char* name) {
    for (const Filter& f : kFilters) {
        if (std::string(f.name) == name) return f;
    }
    return kFilters[0];
}

// The common item dialog; false with `available` false when the system has none.
bool itemDialog(HWND owner, const Filter& filter, bool save, const std::wstring& suggested, std::wstring* path,
                bool* available) {
    *available = false;
    IFileDialog* dialog = nullptr;
    HRESULT hr = CoCreateInstance(save ? CLSID_FileSaveDialog : CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                  save ? IID_IFileSaveDialog : IID_IFileOpenDialog, reinterpret_cast<void**>(&dialog));
    if (FAILED(hr) || !dialog) return false;
    *available = true;
    dialog->SetFileTypes(2, filter.specs);
    dialog->SetDefaultExtension(filter.extension);
    DWORD options = 0;
    dialog->GetOptions(&options);
    dialog->SetOptions(options | FOS_FORCEFILESYSTEM | (save ? FOS_OVERWRITEPROMPT : FOS_FILEMUSTEXIST));
    if (!suggested.empty()) {
        size_t slash = suggested.find_last_of(L"\\/");
        dialog->SetFileName(slash == std::wstring::npos ? suggested.c_str() : suggested.c_str() + slash + 1);
    }
    bool chosen = false;
    if (SUCCEEDED(dialog->Show(owner))) {
        IShellItem* result = nullptr;
        if (SUCCEEDED(dialog->GetResult(&result)) && result) {
            wchar_t* name = nullptr;
            if (SUCCEEDED(result->GetDisplayName(SIGDN_FILESYSPATH, &name)) && name) {
                *path = name;
                chosen = true;
                CoTaskMemFree(name);
            }
            result->Release();
        }
    }
    dialog->Release();
    return chosen;
}

// GetOpenFileNameW / GetSaveFileNameW, where the common item dialog is missing.
bool classicDialog(HWND owner, const Filter& filter, bool save, const std::wstring& suggested, std::wstring* path) {
    std::wstring filterText;
    for (const COMDLG_FILTERSPEC& kind : filter.specs) {
        filterText += kind.pszName;
        filterText += L'\0';
        filterText += kind.pszSpec;
        filterText += L'\0';
    }
    std::vector<wchar_t> buffer(32768, L'\0');
    if (!suggested.empty()) suggested.copy(buffer.data(), buffer.size() - 1);
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filterText.c_str();
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.lpstrDefExt = filter.extension;
    ofn.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
    if (!(save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn))) return false;
    *path = buffer.data();
    return true;
}

bool systemOpenPath(HWND owner, const char* filter, std::wstring* path) {
    bool available;
    if (itemDialog(owner, filterNamed(filter), false, L"", path, &available)) return true;
    return !available && classicDialog(owner, filterNamed(filter), false, L"", path);
}

bool systemSavePath(HWND owner, const char* filter, const std::wstring& suggested, std::wstring* path) {
    bool available;
    if (itemDialog(owner, filterNamed(filter), true, suggested, path, &available)) return true;
    return !available && classicDialog(owner, filterNamed(filter), true, suggested, path);
}

bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring withoutExtension(const std::wstring& path) {
    size_t slash = path.find_last_of(L"\\/");
    size_t dot = path.rfind(L'.');
    return dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash) ? path : path.substr(0, dot);
}

bool isExecutableName(const std::wstring& path) {
    std::wstring ext = path.size() > 4 ? path.substr(path.size() - 4) : L"";
    for (wchar_t& c : ext) c = static_cast<wchar_t>(towlower(c));
    return ext == L".exe";
}

void showDocument(StudioState* s) {
    fillHeaderForm(s);
    s->selected = 0;
    refreshProblems(s);
    refreshQuestionList(s);
    selectQuestion(s, questionCount(s->doc) > 0 ? 1 : 0);
    updateCaption(s);
    ++s->generation;
    s->fileProblems.clear();
    SetTimer(s->window, 1, 50, nullptr);
    startThumbnails(s);
}

void setStatus(StudioState* s, const std::wstring& text) { SetDlgItemTextW(s->window, kIdStatus, text.c_str()); }

// A quiz executable: its source and files written into a new folder beside it,
// then that source opened.
bool openExecutable(StudioState* s, const std::wstring& exe) {
    std::string ansi;
    {
        BOOL lossy = FALSE;
        int n = WideCharToMultiByte(CP_ACP, 0, exe.c_str(), -1, nullptr, 0, nullptr, &lossy);
        ansi.resize(static_cast<size_t>(n > 0 ? n : 1));
        WideCharToMultiByte(CP_ACP, 0, exe.c_str(), -1, &ansi[0], n, nullptr, &lossy);
        ansi.resize(n > 0 ? static_cast<size_t>(n - 1) : 0);
        if (lossy) {
            studioMessage(s->window, L"Le nom " + exe + L" ne peut pas \u00eatre lu ici ; renommez le fichier.",
                          MB_ICONWARNING);
            return false;
        }
    }
    std::vector<QuizResource> resources;
    std::string unread, text;
    Wording why;
    std::vector<ExtractedFile> files;
    std::vector<Wording> warnings;
    if (!readQuizExecutable(ansi.c_str(), &resources, &unread)) {
        studioMessage(s->window, exe + L" ne peut pas \u00eatre lu comme un programme.", MB_ICONWARNING);
        return false;
    }
    if (!extractQuizSource(resources, narrow(exe.substr(exe.find_last_of(L"\\/") + 1)), &text, &files, &warnings,
                           &why)) {
        studioMessage(s->window, exe + L" n'est pas un quiz lisible :\n" + widen(why.fr), MB_ICONWARNING);
        return false;
    }
    std::wstring folder = withoutExtension(exe);
    for (int n = 2; exists(folder); ++n) folder = withoutExtension(exe) + L" (" + std::to_wstring(n) + L")";
    if (!CreateDirectoryW(folder.c_str(), nullptr)) {
        studioMessage(s->window, L"Impossible de cr\u00e9er le dossier " + folder, MB_ICONWARNING);
        return false;
    }
    const std::wstring stem = withoutExtension(exe.substr(exe.find_last_of(L"\\/") + 1));
    files.insert(files.begin(), ExtractedFile{narrow(stem) + ".quiz", std::vector<uint8_t>(text.begin(), text.end())});
    for (const ExtractedFile& f : files) {
        if (!writeWholeFile(narrow(folder + L"\\") + f.name, f.bytes.data(), f.bytes.size(), &why)) {
            studioMessage(s->window, widen(why.fr), MB_ICONWARNING);
            return false;
        }
    }
    if (!openPath(s, folder + L"\\" + stem + L".quiz")) return false;
    setStatus(s, L"Source tir\u00e9e de " + exe + L" dans " + folder);
    // What the source could not carry over is said once, not left to be found.
    if (!warnings.empty()) {
        std::wstring lost = L"La source tir\u00e9e de " + exe + L" diff\u00e8re du quiz sur ces points :\n";
        for (const Wording& w : warnings) lost += L"\n\u2022 " + widen(w.fr);
        studioMessage(s->window, lost, MB_ICONINFORMATION);
    }
    return true;
}

}  // namespace

StudioDialogs studioDialogs = {systemOpenPath, systemSavePath};

bool confirmDiscard(StudioState* s) {
    if (!s->modified) return true;
    std::wstring name = s->path.empty() ? L"le nouveau quiz" : s->path;
    int answer = studioMessage(s->window, L"Enregistrer les modifications de " + name + L" ?",
                               MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3);
    if (answer == IDYES) return saveDocument(s, false);
    return answer == IDNO;
}

void newDocument(StudioState* s, QuizKind kind) {
    newQuizDocument("nouveau.quiz", kind, &s->doc);
    s->path.clear();
    s->modified = false;
    showDocument(s);
    setStatus(s, L"Nouveau quiz");
    // Typing goes into the title at once, in place of the one given.
    HWND title = GetDlgItem(s->window, kIdTitle);
    giveFocus(s, title);
    SendMessageW(title, EM_SETSEL, 0, -1);
}

bool openPath(StudioState* s, const std::wstring& path) {
    if (isExecutableName(path)) return openExecutable(s, path);
    std::vector<uint8_t> bytes;
    Wording why;
    if (!readWholeFile(narrow(path), kMaxSourceSize, &bytes, &why)) {
        studioMessage(s->window, L"Impossible d'ouvrir " + path + L" :\n" + widen(why.fr), MB_ICONWARNING);
        return false;
    }
    loadQuizDocument(baseNameOf(narrow(path)), std::string(bytes.begin(), bytes.end()), &s->doc);
    s->path = path;
    s->modified = false;
    showDocument(s);
    DWORD attributes = GetFileAttributesW(path.c_str());
    setStatus(s, attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)
                     ? path + L" (lecture seule)"
                     : path);
    return true;
}

void openCommand(StudioState* s) {
    if (!confirmDiscard(s)) return;
    std::wstring path;
    if (studioDialogs.chooseOpenPath(s->window, "quiz", &path)) openPath(s, path);
}

bool saveTextCrashSafe(const std::wstring& path, const std::string& text, std::wstring* why) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    // Windows refuses to rename over a read-only file, Wine replaces it: the
    // attribute is read here, so that a read-only source is kept everywhere.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        *why = L"le fichier est en lecture seule";
        return false;
    }
    const std::wstring temporary = path + L".enregistrement";
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *why = L"impossible d'\u00e9crire dans ce dossier (erreur " + std::to_wstring(GetLastError()) + L")";
        return false;
    }
    DWORD written = 0;
    bool ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
              written == text.size() && FlushFileBuffers(file);
    CloseHandle(file);
    if (ok) ok = MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) {
        *why = L"l'\u00e9criture a \u00e9chou\u00e9 (erreur " + std::to_wstring(GetLastError()) + L")";
        DeleteFileW(temporary.c_str());
    }
    return ok;
}

// The document with its file names written for a source saved at `newPath`:
// relative names still name the same files, and files inside the new folder
// are named relative to it.
QuizDocument rebasedDocument(StudioState* s, const std::wstring& newPath) {
    QuizDocument copy = s->doc;
    const std::wstring oldPath = s->path;
    for (int q = 1; q <= questionCount(copy); ++q) {
        for (DocField f : {DocField::Picture, DocField::AnswerPicture, DocField::Media}) {
            std::string name = fieldValue(copy, q, f);
            if (name.empty() || (classifyPath(name) != PathKind::Relative && !oldPath.empty())) continue;
            std::wstring file = resolvedFile(s, name);
            s->path = newPath;
            std::string rebased = sourceRelativeName(s, file);
            s->path = oldPath;
            if (rebased != name) setFieldValue(&copy, q, f, rebased);
        }
    }
    return copy;
}

bool saveDocument(StudioState* s, bool askName) {
    std::wstring path = s->path;
    if (askName || path.empty()) {
        std::wstring suggested = path.empty() ? L"quiz.quiz" : path;
        if (!studioDialogs.chooseSavePath(s->window, "source", suggested, &path)) return false;
    }
    std::wstring why;
    const bool moved = s->path.empty() || !samePathSpelling(folderOf(narrow(s->path)), folderOf(narrow(path)));
    QuizDocument saved = moved ? rebasedDocument(s, path) : s->doc;
    if (!saveTextCrashSafe(path, quizDocumentText(saved), &why)) {
        studioMessage(s->window, L"Le quiz n'a pas \u00e9t\u00e9 enregistr\u00e9 dans " + path + L" : " + why + L".",
                      MB_ICONWARNING);
        return false;
    }
    s->doc = saved;
    s->path = path;
    s->doc.fileName = baseNameOf(narrow(path));
    s->modified = false;
    updateCaption(s);
    setStatus(s, L"Enregistr\u00e9 : " + path);
    if (moved) {
        fillQuestionForm(s);
        refreshProblems(s);
        refreshQuestionList(s);
        ++s->generation;
        SetTimer(s->window, 1, 50, nullptr);
    }
    return true;
}

bool showNewMenu(StudioState* s) {
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, kCmdNewText, L"Quiz &texte");
    AppendMenuW(menu, MF_STRING, kCmdNewImage, L"Quiz &image");
    AppendMenuW(menu, MF_STRING, kCmdNewAudio, L"Quiz &audio");
    AppendMenuW(menu, MF_STRING, kCmdNewVideo, L"Quiz &vid\u00e9o");
    POINT at = {0, 0};
    ClientToScreen(s->window, &at);
    int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, at.x, at.y, 0, s->window, nullptr);
    DestroyMenu(menu);
    if (chosen) PostMessageW(s->window, WM_COMMAND, static_cast<WPARAM>(chosen), 0);
    return chosen != 0;
}
