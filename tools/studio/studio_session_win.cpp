// The end of the Windows session (logoff, restart, an update's restart) with
// work not saved: the end is held with a reason the user reads, a recovery copy
// of the source goes beside it, a build cut short leaves no half-made file,
// and the next opening of the source offers the copy back.
#include <windows.h>

#include <shlobj.h>

#include <functional>

#include "file_io.h"
#include "source_paths.h"
#include "studio_state_win.h"

namespace {

// Where a quiz never saved keeps its copy: the user's own application data.
std::wstring unsavedRecoveryPath() {
    wchar_t folder[MAX_PATH];
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, folder))) return L"";
    std::wstring ours = std::wstring(folder) + L"\\Vexal Studio";
    CreateDirectoryW(ours.c_str(), nullptr);
    return ours + L"\\nouveau.quiz.recuperation";
}

const wchar_t* blockReason(const StudioState* s) {
    return s->building ? L"Un quiz est en train d'\u00eatre cr\u00e9\u00e9."
                       : L"Le quiz a des modifications non enregistr\u00e9es.";
}

bool writeRecoveryCopy(StudioState* s) {
    const std::wstring path = recoveryPathOf(s->path);
    if (path.empty() || !s->doc.readAsText) return false;
    const std::string text = quizDocumentText(s->doc);
    const size_t stamp = std::hash<std::string>()(text) ^ std::hash<std::wstring>()(path);
    if (stamp == s->recoveryWritten) return true;
    Wording why;
    if (!writeWholeFile(narrow(path), text.data(), text.size(), &why)) return false;
    s->recoveryWritten = stamp;
    return true;
}

// A build cut short: its temporary files go (the finished quiz, if any, stays).
void removePartialBuild(StudioState* s) {
    if (s->buildOutput.empty()) return;
    DeleteFileW((s->buildOutput + L".part").c_str());
}

}  // namespace

std::wstring recoveryPathOf(const std::wstring& source) {
    return source.empty() ? unsavedRecoveryPath() : source + L".recuperation";
}

void removeRecoveryCopy(StudioState* s) {
    const std::wstring path = recoveryPathOf(s->path);
    if (!path.empty()) DeleteFileW(path.c_str());
    s->recoveryWritten = 0;
}

void keepRecoveryCopy(StudioState* s) {
    if (s->modified) writeRecoveryCopy(s);
}

bool onQueryEndSession(StudioState* s) {
    if (!s->modified && !s->building) {
        ShutdownBlockReasonDestroy(s->window);
        return true;
    }
    ShutdownBlockReasonCreate(s->window, blockReason(s));
    // Written now too: a session forced to end may not say so again.
    if (s->modified) writeRecoveryCopy(s);
    return false;
}

void onEndSession(StudioState* s, bool ending) {
    if (!ending) {
        ShutdownBlockReasonDestroy(s->window);
        return;
    }
    if (s->modified) writeRecoveryCopy(s);
    if (s->building) {
        // A few seconds for the build to end by itself, then what it left half made goes.
        s->builds.stop(2000);
        removePartialBuild(s);
    }
}

bool offerRecoveryCopy(StudioState* s, const std::wstring& path, std::string* text) {
    const std::wstring copy = recoveryPathOf(path);
    std::vector<uint8_t> bytes;
    Wording why;
    if (copy.empty() || GetFileAttributesW(copy.c_str()) == INVALID_FILE_ATTRIBUTES ||
        !readWholeFile(narrow(copy), 4u << 20, &bytes, &why)) {
        return false;
    }
    std::string saved(bytes.begin(), bytes.end());
    if (saved == *text) {
        DeleteFileW(copy.c_str());
        return false;
    }
    const std::wstring name = path.empty() ? L"le nouveau quiz" : path;
    const int answer = studioMessage(
        s->window,
        L"Une copie de " + name + L" a \u00e9t\u00e9 gard\u00e9e avec des modifications qui n'avaient pas \u00e9t\u00e9 "
        L"enregistr\u00e9es (la session Windows ou le Studio s'est ferm\u00e9 sans les enregistrer).\n\n"
        L"Reprendre cette copie ?\n\n"
        L"Oui : la copie s'ouvre, \u00e0 enregistrer. Non : la copie est supprim\u00e9e.",
        MB_YESNO | MB_ICONQUESTION);
    if (answer != IDYES) {
        DeleteFileW(copy.c_str());
        return false;
    }
    *text = saved;
    return true;
}
