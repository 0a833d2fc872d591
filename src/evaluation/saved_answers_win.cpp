// Writing the saved answers file from the answer fields and mapping it for the
// reader while the question pane is built.
#include "evaluation/saved_answers_win.h"

#include <cstdio>
#include <string>

#include "evaluation/answer_numbering.h"
#include "questions/pane_control_ids.h"
#include "questions/question_pane_win.h"
#include "quizdata/quiz.h"

constexpr DWORD kWriteChunk = 1u << 20;

// The answers file of the running executable, relative to the current directory.
static void currentAnswersFileName(char* name) {
    char modulePath[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, modulePath, sizeof modulePath);
    modulePath[sizeof modulePath - 1] = '\0';
    answersFileName(modulePath, name);
}

static bool writeAll(HANDLE file, const char* data, size_t size) {
    while (size > 0) {
        DWORD chunk = size < kWriteChunk ? static_cast<DWORD>(size) : kWriteChunk;
        DWORD written = 0;
        if (!WriteFile(file, data, chunk, &written, nullptr) || written == 0) return false;
        data += written;
        size -= written;
    }
    return true;
}

static bool fileExists(const char* name) { return GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES; }

// Puts the finished temporary file in place of `name`. Both stay as they were
// on failure, except when the replaced file is already gone: then the
// temporary file is the only copy of the answers and is kept (false is
// returned with `keepTemporary` set).
static bool moveIntoPlace(const char* temporary, const char* name, bool* keepTemporary) {
    *keepTemporary = false;
    if (!fileExists(name))
        return MoveFileExA(temporary, name, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (ReplaceFileA(name, temporary, nullptr, REPLACEFILE_WRITE_THROUGH | REPLACEFILE_IGNORE_MERGE_ERRORS,
                     nullptr, nullptr))
        return true;
    if (GetLastError() != ERROR_UNABLE_TO_MOVE_REPLACEMENT) return false;
    if (MoveFileExA(temporary, name, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    *keepTemporary = !fileExists(name);
    return false;
}

// Writes `content` as the new file `name` without ever leaving a half-written
// or empty file in its place: the bytes go to "<name>.tmp" beside it, are
// flushed, and only then replace the file.
static bool replaceFileContent(const char* fileName, const std::string& content) {
    // Full paths: Wine's ReplaceFileA refuses a name without a directory.
    char name[MAX_PATH];
    DWORD length = GetFullPathNameA(fileName, sizeof name, name, nullptr);
    if (length == 0 || length >= sizeof name) return false;
    char temporary[MAX_PATH + 8];
    if (std::snprintf(temporary, sizeof temporary, "%s.tmp", name) >= static_cast<int>(sizeof temporary))
        return false;
    HANDLE file = CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = writeAll(file, content.data(), content.size()) && FlushFileBuffers(file);
    ok = CloseHandle(file) && ok;
    bool keepTemporary = false;
    if (ok) ok = moveIntoPlace(temporary, name, &keepTemporary);
    if (!ok && !keepTemporary) DeleteFileA(temporary);
    return ok;
}

void saveAnswers(Quiz* quiz) {
    // Without the pane there are no fields to read: saving then would replace
    // the answers with empty lines.
    HWND pane = quiz ? quiz->questionPane : nullptr;
    if (!pane || !IsWindow(pane)) return;
    char name[MAX_PATH] = "";
    currentAnswersFileName(name);
    if (!name[0]) return;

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
    replaceFileContent(name, content);  // a failed save is not reported; the old file stays
}

void openSavedAnswersFile(SavedAnswersFile* saved) {
    static const char kNothing[] = "";
    saved->file = nullptr;
    saved->mapping = nullptr;
    saved->view = nullptr;
    openSavedAnswers(&saved->reader, kNothing, 0);

    char name[MAX_PATH] = "";
    currentAnswersFileName(name);
    if (!name[0]) return;
    HANDLE file = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    LARGE_INTEGER size;
    // An empty file cannot be mapped; it reads as empty like a missing one.
    if (!GetFileSizeEx(file, &size) || size.QuadPart <= 0) {
        CloseHandle(file);
        return;
    }
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    const void* view = mapping ? MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0) : nullptr;
    if (!view) {
        if (mapping) CloseHandle(mapping);
        CloseHandle(file);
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
