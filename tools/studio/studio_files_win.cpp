// Opening and saving: quiz sources, quiz executables (through extract), the
// system's file dialogs, and the crash-safe save (a temporary file, then one
// rename over the source).
#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>
#include <shobjidl.h>

#include <map>
#include <set>

#include "base/transient_retry_win.h"
#include "file_io.h"
#include "quiz_extract.h"
#include "quizdata/quiz_executable_win.h"
#include "source_paths.h"
#include "studio_state_win.h"
#include "web_output_win.h"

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
    {"webfolder", {{L"Dossier web (un nom de dossier nouveau ou vide)", L"*."}, {L"Tous les fichiers", L"*.*"}}, L""},
    {"html", {{L"Page web (*.html)", L"*.html"}, {L"Tous les fichiers", L"*.*"}}, L"html"},
    {"zip", {{L"Paquet SCORM (*.zip)", L"*.zip"}, {L"Tous les fichiers", L"*.*"}}, L"zip"},
    {"picture", {{L"Images (JPEG, GIF, PNG, BMP, TIFF)", L"*.jpg;*.jpeg;*.gif;*.png;*.bmp;*.tif;*.tiff"}, {L"Tous les fichiers", L"*.*"}}, L"jpg"},
    {"media",
     {{L"Sons et films (MP3, WAV, AVI, WMV, MPEG)", L"*.mp3;*.wav;*.avi;*.wmv;*.mpg;*.mpeg"},
      {L"Tous les fichiers", L"*.*"}},
     L"mp3"},
    {"csv", {{L"Tableau CSV (*.csv)", L"*.csv"}, {L"Tous les fichiers", L"*.*"}}, L"csv"},
    {"import",
     {{L"Tableaux, images, sons et films",
       L"*.csv;*.tsv;*.txt;*.xlsx;*.jpg;*.jpeg;*.gif;*.png;*.bmp;*.tif;*.tiff;*.mp3;*.wav;*.avi;*.wmv;*.mpg;*.mpeg"},
      {L"Tous les fichiers", L"*.*"}},
     L"csv"},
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

// The common item dialog choosing several files (the Studio's systems all have it).
bool systemOpenPaths(HWND owner, const char* filter, std::vector<std::wstring>* paths) {
    paths->clear();
    IFileOpenDialog* dialog = nullptr;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                reinterpret_cast<void**>(&dialog))) ||
        !dialog) {
        std::wstring one;
        if (!systemOpenPath(owner, filter, &one)) return false;
        paths->push_back(one);
        return true;
    }
    dialog->SetFileTypes(2, filterNamed(filter).specs);
    DWORD options = 0;
    dialog->GetOptions(&options);
    dialog->SetOptions(options | FOS_FORCEFILESYSTEM | FOS_FILEMUSTEXIST | FOS_ALLOWMULTISELECT);
    IShellItemArray* results = nullptr;
    if (SUCCEEDED(dialog->Show(owner)) && SUCCEEDED(dialog->GetResults(&results)) && results) {
        DWORD count = 0;
        results->GetCount(&count);
        for (DWORD i = 0; i < count; ++i) {
            IShellItem* item = nullptr;
            wchar_t* name = nullptr;
            if (SUCCEEDED(results->GetItemAt(i, &item)) && item) {
                if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &name)) && name) {
                    paths->push_back(name);
                    CoTaskMemFree(name);
                }
                item->Release();
            }
        }
        results->Release();
    }
    dialog->Release();
    return !paths->empty();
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
    s->unread = false;  // just read whole
    // Nothing before the document shown can be undone; a recovered copy is not the file saved.
    resetHistory(&s->history);
    if (s->modified) s->history.saved = ~0u;
    updateUndoMenu(s);
    fillHeaderForm(s);
    s->selected = 0;
    refreshProblems(s);
    refreshQuestionList(s);
    selectQuestion(s, questionCount(s->doc) > 0 ? 1 : 0);
    updateCaption(s);
    ++s->generation;
    s->fileProblems.clear();
    SetTimer(s->window, kTimerFileCheck, 50, nullptr);
    startThumbnails(s);
}

void setStatus(StudioState* s, const std::wstring& text) { SetDlgItemTextW(s->window, kIdStatus, text.c_str()); }

// Why the reader took none of the source as text, in its own words.
std::wstring notTextReason(const StudioState* s) {
    const SourceMessage* first = s->doc.errors.empty() ? nullptr : &s->doc.errors.front();
    return first ? widen(first->french.empty() ? first->text : first->french) : L"";
}

// A quiz executable: its source and files written into a new folder beside it,
// then that source opened.
bool openExecutable(StudioState* s, const std::wstring& exe) {
    std::vector<QuizResource> resources;
    std::string unread, text;
    Wording why;
    std::vector<ExtractedFile> files;
    std::vector<Wording> warnings;
    if (!readQuizExecutable(narrow(exe).c_str(), &resources, &unread)) {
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

// The three forms as a task dialog's choices, each saying where it goes; a
// system without task dialogs (comctl32 before 6) offers the folder alone.
bool systemWebForm(HWND owner, int* form) {
    using TaskDialogFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);
    HMODULE controls = GetModuleHandleW(L"comctl32.dll");
    auto taskDialog = controls ? reinterpret_cast<TaskDialogFunction>(
                                     reinterpret_cast<void*>(GetProcAddress(controls, "TaskDialogIndirect")))
                               : nullptr;
    if (!taskDialog) {
        *form = static_cast<int>(WebForm::Folder);
        return MessageBoxW(owner, L"Cr\u00e9er le quiz en dossier web ?", L"Vexal Studio", MB_OKCANCEL) == IDOK;
    }
    const TASKDIALOG_BUTTON choices[] = {
        {static_cast<int>(WebForm::Folder) + 100,
         L"Dossier web : pour un h\u00e9bergement web, le serveur de l'\u00e9tablissement ou une cl\u00e9 USB"},
        {static_cast<int>(WebForm::SingleFile) + 100, L"Page en un seul fichier (.html) : pour un petit quiz"},
        {static_cast<int>(WebForm::Scorm) + 100, L"Paquet SCORM (.zip) : pour Moodle ou l'ENT, le score y remonte"},
    };
    TASKDIALOGCONFIG config = {};
    config.cbSize = sizeof config;
    config.hwndParent = owner;
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
    config.dwCommonButtons = TDCBF_OK_BUTTON | TDCBF_CANCEL_BUTTON;
    config.pszWindowTitle = L"Cr\u00e9er la page web";
    config.pszMainInstruction = L"Sous quelle forme ?";
    config.pszContent = L"La page joue le m\u00eame quiz dans tout navigateur, sur ordinateur, tablette ou t\u00e9l\u00e9phone.";
    config.cRadioButtons = 3;
    config.pRadioButtons = choices;
    config.nDefaultRadioButton = choices[0].nButtonID;
    int button = 0, radio = 0;
    if (FAILED(taskDialog(&config, &button, &radio, nullptr)) || button != IDOK) return false;
    *form = radio - 100;
    return *form >= 0 && *form <= static_cast<int>(WebForm::Scorm);
}

StudioDialogs studioDialogs = {systemOpenPath, systemSavePath, systemWebForm, systemOpenPaths};

bool confirmDiscard(StudioState* s) {
    if (!s->modified) return true;
    std::wstring name = s->path.empty() ? L"le nouveau quiz" : s->path;
    int answer = studioMessage(s->window, L"Enregistrer les modifications de " + name + L" ?",
                               MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3);
    if (answer == IDYES) return saveDocument(s, false);
    if (answer != IDNO) return false;
    removeRecoveryCopy(s);  // the edits are given up, their copy with them
    return true;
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
    recoverInterruptedSave(path);
    std::vector<uint8_t> bytes;
    Wording why;
    if (!readWholeFile(narrow(path), kMaxSourceSize, &bytes, &why)) {
        studioMessage(s->window, L"Impossible d'ouvrir " + path + L" :\n" + widen(why.fr), MB_ICONWARNING);
        return false;
    }
    std::string text(bytes.begin(), bytes.end());
    const bool recovered = offerRecoveryCopy(s, path, &text);
    loadQuizDocument(baseNameOf(narrow(path)), text, &s->doc);
    s->path = path;
    s->modified = recovered;
    showDocument(s);
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (!s->doc.readAsText) {
        setStatus(s, path + L" (lecture seule : " + notTextReason(s) + L")");
    } else {
        setStatus(s, attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)
                         ? path + L" (lecture seule)"
                         : path);
    }
    return true;
}

void recoverUnsavedQuiz(StudioState* s) {
    std::string text;
    if (!offerRecoveryCopy(s, L"", &text)) return;
    loadQuizDocument(s->doc.fileName, text, &s->doc);
    s->modified = true;
    showDocument(s);
}

void openCommand(StudioState* s) {
    if (!confirmDiscard(s)) return;
    std::wstring path;
    if (studioDialogs.chooseOpenPath(s->window, "quiz", &path)) openPath(s, path);
}

namespace {

std::wstring failedStep(const wchar_t* step, DWORD error) {
    return std::wstring(step) + L" (erreur " + std::to_wstring(error) + L")";
}

}  // namespace

std::wstring interruptedSaveOf(const std::wstring& path) { return path + L".enregistrement"; }

bool recoverInterruptedSave(const std::wstring& path) {
    // A save cut short between taking the old file away and putting the new
    // one in leaves the new text, whole, under the save's own name.
    const std::wstring interrupted = interruptedSaveOf(path);
    return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES &&
           GetFileAttributesW(interrupted.c_str()) != INVALID_FILE_ATTRIBUTES &&
           MoveFileExW(interrupted.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH);
}

bool saveTextCrashSafe(const std::wstring& path, const std::string& text, std::wstring* why) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    // Windows refuses to rename over a read-only file, Wine replaces it: the
    // attribute is read here, so that a read-only source is kept everywhere.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        *why = L"le fichier est en lecture seule";
        return false;
    }
    // The whole text goes to a file beside the source first and is flushed:
    // until it replaces the source, the source is untouched.
    const std::wstring temporary = interruptedSaveOf(path);
    HANDLE file = INVALID_HANDLE_VALUE;
    if (!withRetries([&] {
            file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                               nullptr);
            return file != INVALID_HANDLE_VALUE;
        })) {
        *why = failedStep(L"impossible d'\u00e9crire dans ce dossier", GetLastError());
        return false;
    }
    DWORD written = 0;
    bool ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
              written == text.size() && FlushFileBuffers(file);
    DWORD error = ok ? 0 : GetLastError();
    CloseHandle(file);
    if (!ok) {
        DeleteFileW(temporary.c_str());
        *why = failedStep(L"l'\u00e9criture a \u00e9chou\u00e9", error);
        return false;
    }
    // ReplaceFileW keeps what the old file carried beyond its bytes (its
    // attributes, ACL, creation time, streams). When it reports that the old
    // file is gone or aside and the new one still under its own name (1176,
    // 1177), the rename finishes the job.
    // The attributes are also given to the new file here: ReplaceFileW is
    // documented to carry them over, not every implementation does (Wine's).
    const DWORD carried = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                          FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & carried)) {
        SetFileAttributesW(temporary.c_str(), attributes & carried);
    }
    bool replaced = false;
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        replaced = withRetries([&] { return ReplaceFileW(path.c_str(), temporary.c_str(), nullptr, 0, nullptr, nullptr) != 0; });
        error = replaced ? 0 : GetLastError();
    }
    if (!replaced && (attributes == INVALID_FILE_ATTRIBUTES || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT ||
                      error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 || error == ERROR_FILE_NOT_FOUND)) {
        replaced = withRetries([&] {
            return MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        });
        error = replaced ? 0 : GetLastError();
    }
    if (!replaced) {
        // With the source gone the new text is the only copy: it stays, found again at the next opening.
        if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) DeleteFileW(temporary.c_str());
        *why = failedStep(L"l'\u00e9criture a \u00e9chou\u00e9", error);
    }
    return replaced;
}

namespace {

// A file the source names that would lie outside the new source's folder.
struct OutsideFile {
    int question;
    DocField field;
    std::wstring file;
};

// The document with its file names written for a source saved at `newPath`:
// relative names still name the same files, and files inside the new folder
// are named relative to it. Files that were named relative to the old folder
// (or, for a source never saved, named at all) and lie outside the new one go
// to `outside`.
QuizDocument rebasedDocument(StudioState* s, const std::wstring& newPath, std::vector<OutsideFile>* outside) {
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
            if (classifyPath(rebased) != PathKind::Relative && exists(file)) outside->push_back({q, f, file});
        }
    }
    return copy;
}

// Copies the outside files beside the source at `newPath` (pictures into
// images\, sounds and films into sons\) and names them there in `doc`. A name
// taken by another file gets a number; a file named twice is copied once.
bool copyBesideSource(const std::wstring& newPath, const std::vector<OutsideFile>& outside, QuizDocument* doc,
                      std::wstring* why) {
    const std::wstring folder = widen(folderOf(narrow(newPath)));
    std::map<std::wstring, std::string> copied;
    for (const OutsideFile& o : outside) {
        auto done = copied.find(o.file);
        if (done == copied.end()) {
            const std::wstring sub = o.field == DocField::Media ? L"sons" : L"images";
            CreateDirectoryW((folder + L"\\" + sub).c_str(), nullptr);
            const std::wstring name = o.file.substr(o.file.find_last_of(L"\\/") + 1);
            std::wstring target = folder + L"\\" + sub + L"\\" + name, written = name;
            for (int n = 2; !CopyFileW(o.file.c_str(), target.c_str(), TRUE); ++n) {
                if (GetLastError() != ERROR_FILE_EXISTS || n > 99) {
                    *why = L"impossible de copier " + o.file + L" dans " + folder + L"\\" + sub + L" (erreur " +
                           std::to_wstring(GetLastError()) + L")";
                    return false;
                }
                written = withoutExtension(name) + L" (" + std::to_wstring(n) + L")" + name.substr(withoutExtension(name).size());
                target = folder + L"\\" + sub + L"\\" + written;
            }
            done = copied.emplace(o.file, narrow(sub + L"/" + written)).first;
        }
        setFieldValue(doc, o.question, o.field, done->second);
    }
    return true;
}

}  // namespace

bool saveDocument(StudioState* s, bool askName) {
    // Its bytes are not lines of text: written back under any name they would not be the source shown.
    if (!s->doc.readAsText) {
        studioMessage(s->window,
                      s->path + L" n'a pas \u00e9t\u00e9 lu comme du texte (" + notTextReason(s) +
                          L") ; le Studio le montre sans le modifier ni l'enregistrer.",
                      MB_ICONWARNING);
        return false;
    }
    std::wstring path = s->path;
    if (askName || path.empty()) {
        std::wstring suggested = path.empty() ? L"quiz.quiz" : path;
        if (!studioDialogs.chooseSavePath(s->window, "source", suggested, &path)) return false;
    }
    std::wstring why;
    const bool moved = s->path.empty() || !samePathSpelling(folderOf(narrow(s->path)), folderOf(narrow(path)));
    std::vector<OutsideFile> outside;
    QuizDocument saved = moved ? rebasedDocument(s, path, &outside) : s->doc;
    std::set<std::wstring> files;
    for (const OutsideFile& o : outside) files.insert(o.file);
    if (!outside.empty()) {
        // Named by their full paths, they would not be found once the quiz's folder is copied elsewhere.
        const int answer = studioMessage(
            s->window,
            std::to_wstring(files.size()) + (files.size() == 1 ? L" fichier du quiz n'est" : L" fichiers du quiz ne sont") +
                L" pas dans le dossier de " + path + L".\n\nLes copier \u00e0 c\u00f4t\u00e9 de la source (images dans "
                L"\u00ab images \u00bb, sons et films dans \u00ab sons \u00bb), pour que le dossier se copie avec tout ce qu'il faut ?"
                L"\n\nNon : la source les nomme par leur chemin complet.",
            MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON1);
        if (answer == IDCANCEL) return false;
        if (answer == IDYES && !copyBesideSource(path, outside, &saved, &why)) {
            studioMessage(s->window, L"Le quiz n'a pas \u00e9t\u00e9 enregistr\u00e9 dans " + path + L" : " + why + L".",
                          MB_ICONWARNING);
            return false;
        }
    }
    if (!saveTextCrashSafe(path, quizDocumentText(saved), &why)) {
        studioMessage(s->window, L"Le quiz n'a pas \u00e9t\u00e9 enregistr\u00e9 dans " + path + L" : " + why + L".",
                      MB_ICONWARNING);
        return false;
    }
    removeRecoveryCopy(s);  // of the name it had: what it held is saved now
    s->doc = saved;
    s->path = path;
    s->doc.fileName = baseNameOf(narrow(path));
    s->modified = false;
    // Saved elsewhere, its file names were written anew: earlier steps named them from the old folder.
    if (moved) resetHistory(&s->history);
    markSaved(&s->history);
    updateUndoMenu(s);
    updateCaption(s);
    setStatus(s, L"Enregistr\u00e9 : " + path);
    if (moved) {
        fillQuestionForm(s);
        refreshProblems(s);
        refreshQuestionList(s);
        ++s->generation;
        SetTimer(s->window, kTimerFileCheck, 50, nullptr);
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
