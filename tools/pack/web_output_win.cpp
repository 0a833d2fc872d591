// The web forms checked, made and written through Win32.
#include "web_output_win.h"

#include <windows.h>

#include "file_io.h"
#include "picture_preparation.h"
#include "quiz_source.h"
#include "source_paths.h"
#include "base/utf16_text_win.h"
#include "web_bundle.h"

namespace {

std::string fullPathOf(const std::string& utf8) {
    wchar_t buffer[4096];
    const DWORD n = GetFullPathNameW(widen(utf8).c_str(), 4096, buffer, nullptr);
    return n == 0 || n >= 4096 ? utf8 : narrow(buffer);
}

bool namesAQuizFile(const std::string& path, const QuizSource& source, const std::string& sourcePath) {
    const std::string out = fullPathOf(path);
    std::vector<std::string> inputs = {sourcePath};
    for (const SourceQuestion& q : source.questions) {
        for (const SourceValue* f : {&q.picture, &q.answerPicture, &q.media}) {
            if (f->given()) inputs.push_back(resolveSourcePath(sourcePath, f->value));
        }
    }
    for (const std::string& in : inputs) {
        if (samePathSpelling(out, fullPathOf(in))) return true;
    }
    return false;
}

// Whether the folder is empty or holds a web folder made before.
bool folderMayTakeABundle(const std::string& folder) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(widen(folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return true;
    bool empty = true, page = false, quiz = false;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        empty = false;
        page = page || lstrcmpiW(name.c_str(), L"index.html") == 0;
        quiz = quiz || lstrcmpiW(name.c_str(), L"quiz.js") == 0;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return empty || (page && quiz);
}

// Whether the file at `path` (it exists) starts with `head`, in any letter case.
bool startsWith(const std::string& path, const std::string& head) {
    HANDLE f = CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    std::string got(head.size(), '\0');
    DWORD read = 0;
    const bool ok = ReadFile(f, &got[0], static_cast<DWORD>(got.size()), &read, nullptr) && read == got.size();
    CloseHandle(f);
    return ok && lstrcmpiA(got.c_str(), head.c_str()) == 0;
}

Wording refusal(const std::string& path, const Wording& why) {
    return quoted(path) + Wording{" ", " "} + why;
}

bool outputMayBeWritten(WebForm form, const std::string& path, const QuizSource& source, const std::string& sourcePath,
                        Wording* error) {
    if (namesAQuizFile(path, source, sourcePath)) {
        *error = refusal(path, {"is one of the quiz's own files; choose another name",
                                "est l'un des fichiers du quiz ; choisissez un autre nom"});
        return false;
    }
    const DWORD attributes = GetFileAttributesW(widen(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (form == WebForm::Folder) {
        if (!folder) {
            *error = refusal(path, {"is a file, not a folder; it is left alone",
                                    "est un fichier, pas un dossier ; il n'a pas été touché"});
            return false;
        }
        if (!folderMayTakeABundle(path)) {
            *error = refusal(path, {"holds other files; choose an empty or new folder",
                                    "contient d'autres fichiers ; choisissez un dossier vide ou nouveau"});
            return false;
        }
        return true;
    }
    const bool page = form == WebForm::SingleFile;
    if (folder || !startsWith(path, page ? "<!DOCTYPE html" : std::string("PK\x03\x04", 4))) {
        *error = refusal(path, page ? Wording{"exists and is not a web page; it is left alone",
                                              "existe et n'est pas une page web ; il n'a pas été touché"}
                                    : Wording{"exists and is not a zip; it is left alone",
                                              "existe et n'est pas un zip ; il n'a pas été touché"});
        return false;
    }
    return true;
}

}  // namespace

bool writeWebOutput(WebForm form, const std::string& path, const QuizSource& source, const std::string& sourcePath,
                    const std::vector<QuizResource>& resources, WebOutputReport* report, Wording* error) {
    *report = WebOutputReport();
    if (!outputMayBeWritten(form, path, source, sourcePath, error)) return false;
    const std::vector<WebFile>& page = webPageFiles();
    switch (form) {
    case WebForm::Folder: {
        std::vector<WebFile> files;
        if (!makeWebFolder(source, resources, page, &files, error) || !writeWebFolder(path, files, error)) return false;
        for (const WebFile& f : files) report->bytes += f.bytes.size();
        report->files = static_cast<int>(files.size());
        return true;
    }
    case WebForm::SingleFile: {
        std::string html;
        if (!makeWebSingleFile(source, resources, page, &html, error) ||
            !writeWholeFile(path, html.data(), html.size(), error)) {
            return false;
        }
        report->bytes = html.size();
        report->files = 1;
        report->large = html.size() > kWebSingleFileWarningSize;
        return true;
    }
    case WebForm::Scorm: {
        std::vector<uint8_t> zip;
        if (!makeScormPackage(source, resources, page, &zip, error) ||
            !writeWholeFile(path, zip.data(), zip.size(), error)) {
            return false;
        }
        report->bytes = zip.size();
        report->files = 1;
        return true;
    }
    }
    return false;
}

Wording webFormName(WebForm form) {
    switch (form) {
    case WebForm::Folder: return {"web folder", "dossier web"};
    case WebForm::SingleFile: return {"one-file web page", "page web en un fichier"};
    default: return {"SCORM package", "paquet SCORM"};
    }
}

Wording howToShare(WebForm form) {
    switch (form) {
    case WebForm::Folder:
        return {"put the folder on a web host or the school's server and share its link, not an attachment; "
                "index.html also opens from a USB key",
                "déposez le dossier sur un hébergement web ou le serveur de l'établissement et donnez son lien, "
                "pas une pièce jointe ; index.html s'ouvre aussi depuis une clé USB"};
    case WebForm::SingleFile:
        return {"send the file or put it in the class's online space; any browser opens it, even offline",
                "envoyez le fichier ou déposez-le dans l'espace en ligne de la classe ; tout navigateur l'ouvre, "
                "même hors ligne"};
    default:
        return {"import the zip as a SCORM activity in Moodle or the school workspace (ENT); pupils' scores "
                "come back there",
                "importez le zip comme activité SCORM dans Moodle ou l'ENT ; le score des élèves y remonte"};
    }
}
