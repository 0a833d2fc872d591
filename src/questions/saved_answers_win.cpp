// Writing the saved answers file from the answer fields and mapping it for the
// reader while the question pane is built. The file's path goes through the
// wide functions: a folder named outside the ANSI code page must still work.
#include "questions/saved_answers_win.h"

#include <string>

#include "base/message_box_win.h"
#include "base/transient_retry_win.h"
#include "evaluation/answer_numbering.h"
#include "questions/pane_control_ids.h"
#include "questions/question_pane_win.h"
#include "quizdata/quiz.h"

namespace {

constexpr DWORD kWriteChunk = 1u << 20;
constexpr DWORD kPathSize = 1024;

// The answers file of the running executable, without a directory.
bool currentAnswersFileName(wchar_t* name) {
    wchar_t modulePath[kPathSize];
    DWORD length = GetModuleFileNameW(nullptr, modulePath, kPathSize);
    if (length == 0 || length >= kPathSize) return false;
    answersFileName(modulePath, name);
    return true;
}

// Its full path in the current directory.
bool currentAnswersFilePath(wchar_t* path) {
    wchar_t name[260];
    if (!currentAnswersFileName(name)) return false;
    DWORD length = GetFullPathNameW(name, kPathSize, path, nullptr);
    return length > 0 && length < kPathSize;
}

// True also when the name cannot be looked at: only "not found" means absent.
bool mayExist(const wchar_t* path) {
    if (GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES) return true;
    DWORD error = GetLastError();
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

bool isFile(const wchar_t* path) {
    DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool isFolder(const wchar_t* path) {
    DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool writeAll(HANDLE file, const char* data, size_t size) {
    while (size > 0) {
        DWORD chunk = size < kWriteChunk ? static_cast<DWORD>(size) : kWriteChunk;
        DWORD written = 0;
        if (!WriteFile(file, data, chunk, &written, nullptr) || written == 0) return false;
        data += written;
        size -= written;
    }
    return true;
}

// The whole of `content` in a new file `temporary`, flushed to the disk. A
// stale one left by an interrupted save is simply overwritten.
bool writeTemporary(const wchar_t* temporary, const std::string& content) {
    HANDLE file = INVALID_HANDLE_VALUE;
    if (!withRetries([&] {
            file = CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
            return file != INVALID_HANDLE_VALUE;
        }))
        return false;
    bool ok = writeAll(file, content.data(), content.size()) && FlushFileBuffers(file);
    return CloseHandle(file) && ok;
}

// One rename that overwrites: at every moment `path` is the earlier file or
// the new one. (ReplaceFile is not one step everywhere: Wine's moves the old
// file aside and deletes it before the new one is in.)
bool replaceFileContent(const wchar_t* path, const std::string& content) {
    // A read-only file is not to be replaced (Windows refuses it, Wine does
    // not), and nothing renames over a folder.
    DWORD attributes = GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        return false;
    std::wstring temporary = std::wstring(path) + L".tmp";
    if (!writeTemporary(temporary.c_str(), content)) {
        DeleteFileW(temporary.c_str());  // incomplete: never a copy worth keeping
        return false;
    }
    if (withRetries([&] {
            return MoveFileExW(temporary.c_str(), path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        }))
        return true;
    // With no earlier file in its place the temporary is the only copy of these answers: it stays.
    if (isFile(path)) DeleteFileW(temporary.c_str());
    return false;
}

std::string answersContent(const Quiz* quiz, HWND pane) {
    std::string content;
    int fields = answersPerQuestionOf(quiz) * questionCountOf(quiz);
    for (int n = 1; n <= fields; ++n) {
        char text[260] = "";
        HWND field = GetDlgItem(pane, kAnswerFieldBase + n);
        if (field) {
            GetWindowTextA(field, text, sizeof text);
        } else {
            lstrcpynA(text, paneKeptAnswer(pane, n), sizeof text);  // never built: kept as it was
        }
        appendSavedAnswer(&content, text);
    }
    return content;
}

// What the user reads when `outcome` is a failure.
std::wstring failureText(SaveOutcome outcome) {
    wchar_t name[260] = L"";
    currentAnswersFileName(name);
    std::wstring text = L"Les r\u00E9ponses n'ont pas pu \u00EAtre enregistr\u00E9es dans ";
    text += name;
    if (outcome == SaveOutcome::FolderInPlace) {
        text += L" : un dossier porte ce nom \u00E0 sa place, et elles ne peuvent pas y \u00EAtre enregistr\u00E9es.";
    } else if (outcome == SaveOutcome::KeptUnread) {
        text += L" : ce fichier n'a pas pu \u00EAtre lu au d\u00E9marrage, et il n'est pas remplac\u00E9 "
                L"pour garder les r\u00E9ponses qu'il contient.";
    } else {
        text += L".\n\nLe fichier ou son dossier est peut-\u00EAtre en lecture seule, ou le disque plein.";
    }
    return text;
}

bool failed(SaveOutcome outcome) { return outcome != SaveOutcome::Saved && outcome != SaveOutcome::NoPane; }

}  // namespace

SaveOutcome saveAnswers(Quiz* quiz) {
    // Without the pane there are no fields to read: saving then would replace
    // the answers with empty lines.
    HWND pane = quiz ? quiz->questionPane : nullptr;
    if (!pane || !IsWindow(pane)) return SaveOutcome::NoPane;
    wchar_t path[kPathSize];
    if (!currentAnswersFilePath(path)) return SaveOutcome::Failed;
    if (isFolder(path)) return SaveOutcome::FolderInPlace;
    // Its answers were never restored into the fields; empty fields would replace them.
    if (paneAnswersUnread(pane) && mayExist(path)) return SaveOutcome::KeptUnread;
    return replaceFileContent(path, answersContent(quiz, pane)) ? SaveOutcome::Saved : SaveOutcome::Failed;
}

void saveAnswersOrWarn(Quiz* quiz) {
    SaveOutcome outcome = saveAnswers(quiz);
    if (failed(outcome))
        askNow(failureText(outcome).c_str(), L"Vexal", MB_OK | MB_ICONWARNING);
}

bool saveAnswersBeforeClosing(Quiz* quiz) {
    SaveOutcome outcome = saveAnswers(quiz);
    if (!failed(outcome)) return true;
    std::wstring text = failureText(outcome) +
                        L"\n\nFermer quand m\u00EAme ? Les r\u00E9ponses qui n'ont pas \u00E9t\u00E9 enregistr\u00E9es "
                        L"seront perdues.";
    return askNow(text.c_str(), L"Vexal", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

void openSavedAnswersFile(SavedAnswersFile* saved) {
    static const char kNothing[] = "";
    saved->file = nullptr;
    saved->mapping = nullptr;
    saved->view = nullptr;
    saved->unread = false;
    openSavedAnswers(&saved->reader, kNothing, 0);

    wchar_t path[kPathSize];
    if (!currentAnswersFilePath(path)) {
        saved->unread = true;
        return;
    }
    // Others may hold the file in any way; only "not found" means no answers.
    HANDLE file = INVALID_HANDLE_VALUE;
    if (!withRetries([&] {
            file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            return file != INVALID_HANDLE_VALUE;
        })) {
        DWORD error = GetLastError();
        saved->unread = error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND && !isFolder(path);
        return;
    }
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size)) {
        CloseHandle(file);
        saved->unread = true;
        return;
    }
    // An empty file cannot be mapped; it holds no answers.
    if (size.QuadPart <= 0) {
        CloseHandle(file);
        return;
    }
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    const void* view = mapping ? MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0) : nullptr;
    if (!view) {
        if (mapping) CloseHandle(mapping);
        CloseHandle(file);
        saved->unread = true;
        return;
    }
    saved->file = file;
    saved->mapping = mapping;
    saved->view = static_cast<const char*>(view);
    openSavedAnswers(&saved->reader, saved->view, static_cast<size_t>(size.QuadPart));
}

void closeSavedAnswersFile(SavedAnswersFile* saved) {
    if (saved->view) UnmapViewOfFile(saved->view);
    if (saved->mapping) CloseHandle(saved->mapping);
    if (saved->file) CloseHandle(saved->file);
    saved->view = nullptr;
    saved->mapping = nullptr;
    saved->file = nullptr;
    static const char kNothing[] = "";
    openSavedAnswers(&saved->reader, kNothing, 0);
}

bool answersFilePath(wchar_t* path, DWORD size) {
    wchar_t full[kPathSize];
    if (!currentAnswersFilePath(full) || lstrlenW(full) >= static_cast<int>(size)) return false;
    lstrcpyW(path, full);
    return true;
}
