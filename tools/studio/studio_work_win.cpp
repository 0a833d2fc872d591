// Work that can take long, off the window's thread: checking the files a quiz
// names, making the list's thumbnails, building the quiz executable. Each job
// gets a copy of what it needs and hands its result back through
// postToWindow; a result for an older state of the document is dropped.
#include <windows.h>

#include <shellapi.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <utility>

#include "code_field_win.h"
#include "file_formats.h"
#include "file_io.h"
#include "images/image_loader_win.h"
#include "images/png_bitmap_win.h"
#include "memory_budget.h"
#include "picture_decoding.h"
#include "picture_header.h"
#include "picture_preparation.h"
#include "quiz_check.h"
#include "quiz_kinds.h"
#include "quiz_resources.h"
#include "quizdata/quiz_executable_win.h"
#include "base/scoped_win.h"
#include "source_paths.h"
#include "studio_state_win.h"
#include "web_output_win.h"
#include "window_tasks_win.h"

namespace {

constexpr size_t kMaxPictureFileSize = 256u << 20;

struct CheckResult {
    unsigned generation;
    std::vector<StudioProblem> problems;
};

struct ThumbnailResult {
    std::wstring path;
    int size;             // of the square, as asked
    ScopedBitmap bitmap;  // a `size` square, or null when the picture cannot be shown
};

struct BuildResult {
    unsigned generation = 0;
    bool tryOut = false;
    bool ok = false;
    std::vector<StudioProblem> fileProblems;  // what the files' checks found on the way
    std::wstring output;
    std::wstring message;  // the summary, or why nothing was built
    std::wstring status;   // the status line's words
};

struct ReadingResult {
    unsigned generation;
    QuizDocument doc;
};

void onReadingDone(StudioState* s, ReadingResult& result);
void onCheckDone(StudioState* s, const CheckResult& result);
void onThumbnail(StudioState* s, ThumbnailResult& result);
void onBuildDone(StudioState* s, const BuildResult& result);

// Hands `result` to `handler` on the window's thread, if the window is still there then.
template <typename Result, typename Handler>
void postResult(HWND window, std::unique_ptr<Result> result, Handler handler) {
    std::shared_ptr<Result> shared(std::move(result));
    postToWindow(window, [window, shared, handler] {
        if (StudioState* s = stateOf(window)) handler(s, *shared);
    });
}

std::string sourcePathOf(const StudioState* s) {
    if (!s->path.empty()) return narrow(s->path);
    wchar_t folder[MAX_PATH];
    DWORD n = GetCurrentDirectoryW(MAX_PATH, folder);
    return narrow(std::wstring(folder, n < MAX_PATH ? n : 0) + L"\\" + widen(s->doc.fileName));
}

// The source and its files checked as `vexal-pack build` checks them, with
// its defaults (pictures prepared), so that the Studio builds the same bytes;
// pictures whose files have not changed since are taken as `cache` has them.
void checkAsPack(const std::string& sourcePath, const std::string& text, PreparedPictureCache* cache,
                 QuizCheck* check) {
    // The field is measured once: a window made on each check's new thread costs tens of milliseconds.
    static std::atomic<int> fieldWidth(0);
    if (fieldWidth == 0) fieldWidth = codeFieldTextWidth();
    QuizCheckOptions options;
    options.resources.pictureCache = cache;
    options.codeFieldWidth = fieldWidth;
    options.codeTextWidth = codeTextWidth;
    checkQuiz(sourcePath, text, options, check);
}

// What the check found beyond the text's own errors and warnings, which the
// document lists itself; notes are for the build's summary.
std::vector<StudioProblem> fileProblemsOf(const QuizCheck& check, const std::string& sourcePath, const std::string& text) {
    QuizSource parsed;
    std::vector<SourceMessage> own, warnings;
    parseQuizSource(sourcePath, text, &parsed, &own, &warnings);
    own.insert(own.end(), warnings.begin(), warnings.end());
    std::vector<StudioProblem> out;
    for (const QuizProblem& p : check.problems) {
        if (p.severity == Severity::Note) continue;
        bool listed = false;
        for (size_t i = 0; i < own.size() && !listed; ++i) {
            listed = own[i].line == p.line && own[i].field == p.field && own[i].text == p.text;
            if (listed) own.erase(own.begin() + static_cast<std::ptrdiff_t>(i));
        }
        if (!listed) {
            out.push_back({p.severity == Severity::Error, {baseNameOf(p.file), p.line, p.field, p.text, p.french}});
        }
    }
    return out;
}

void checkFiles(HWND window, unsigned generation, std::string text, std::string sourcePath,
                std::shared_ptr<PreparedPictureCache> cache) {
    std::unique_ptr<CheckResult> result(new CheckResult{generation, {}});
    QuizCheck check;
    checkAsPack(sourcePath, text, cache.get(), &check);
    result->problems = fileProblemsOf(check, sourcePath, text);
    postResult(window, std::move(result), onCheckDone);
}

// A picture as the player's list would show it, on a square of the list's colour.
HBITMAP thumbnailOf(HBITMAP fitted, int size, COLORREF background) {
    if (!fitted) return nullptr;
    ScopedBitmap owned(fitted);
    ScopedBitmap small(fitBitmap(owned.release(), size, size));
    if (!small) return nullptr;
    BITMAP info;
    GetObjectW(small.get(), sizeof info, &info);
    ScopedScreenDC screen;
    ScopedMemoryDC from(screen.get()), to(screen.get());
    ScopedBitmap square(CreateCompatibleBitmap(screen.get(), size, size));
    ScopedBrush fill(CreateSolidBrush(background));
    if (!square || !from || !to || !fill) return nullptr;
    {
        ScopedSelectObject a(from.get(), small.get());
        ScopedSelectObject b(to.get(), square.get());
        RECT all = {0, 0, size, size};
        FillRect(to.get(), &all, fill.get());
        BitBlt(to.get(), (size - info.bmWidth) / 2, (size - info.bmHeight) / 2, info.bmWidth, info.bmHeight,
               from.get(), 0, 0, SRCCOPY);
    }
    return square.release();
}

// RGBA pixels as a screen bitmap.
HBITMAP bitmapOf(const PicturePixels& pixels) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = pixels.width;
    info.bmiHeader.biHeight = -pixels.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    ScopedScreenDC screen;
    HBITMAP bitmap = CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) return nullptr;
    uint8_t* to = static_cast<uint8_t*>(bits);
    for (size_t i = 0; i < pixels.rgba.size(); i += 4) {
        to[i] = pixels.rgba[i + 2];
        to[i + 1] = pixels.rgba[i + 1];
        to[i + 2] = pixels.rgba[i];
        to[i + 3] = 0;
    }
    GdiFlush();
    return bitmap;
}

// A thumbnail's picture: a JPEG decoded at the smallest scale its decoder can
// give that still covers the size the player shows it at, fitted as the player
// fits; other pictures, and photographs held sideways, as the quiz shows them.
HBITMAP thumbnailPicture(const std::wstring& path, PreparedPictureCache* cache) {
    std::vector<uint8_t> bytes;
    std::string why;
    PictureHeader header;
    if (!readWholeFile(narrow(path), kMaxPictureFileSize, &bytes, &why) ||
        pictureFormat(bytes.data(), bytes.size()) != PictureFormat::Jpeg ||
        jpegOrientation(bytes.data(), bytes.size()) != 1 ||
        readPictureHeader(bytes.data(), bytes.size(), kMaxPicturePixels, &header) != HeaderStatus::Ok) {
        return loadPictureFile(path, kPictureBox, cache);
    }
    const PictureSize shown = fitPictureSize(static_cast<int>(header.width), static_cast<int>(header.height),
                                             kPictureBox, kPictureBox);
    PicturePixels pixels;
    if (decodePicturePixelsAtLeast(bytes.data(), bytes.size(), shown.width, shown.height, &pixels) != DecodeStatus::Ok)
        return nullptr;
    return fitBitmap(bitmapOf(pixels), kPictureBox, kPictureBox);
}

std::wstring kilobytes(size_t bytes) { return std::to_wstring((bytes + 1023) / 1024) + L" Ko"; }

std::wstring formatInWords(PictureFormat format, const std::string& name) {
    std::string word = format != PictureFormat::Unknown ? pictureExtension(format) : name;
    for (char& c : word) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return widen(word);
}

std::wstring pictureInWords(PictureFormat format, const std::string& name, PictureSize size, size_t bytes) {
    std::wstring out = formatInWords(format, name);
    if (size.width > 0) out += L" " + std::to_wstring(size.width) + L" x " + std::to_wstring(size.height);
    return out + L", " + kilobytes(bytes);
}

// One line for each picture: what it was and what the quiz got, then the totals.
std::wstring pictureLines(const std::vector<PictureReport>& pictures) {
    std::wstring out;
    size_t before = 0, after = 0;
    for (const PictureReport& r : pictures) {
        const PreparedPicture& p = r.prepared;
        out += L"  question " + std::to_wstring(r.question) + (r.answer ? L", image r\u00e9ponse : " : L" : ") +
               pictureInWords(p.originalFormat, p.originalFormatName, p.originalSize, p.originalBytes);
        const std::wstring now = pictureInWords(p.format, "", p.size, p.preparedBytes);
        switch (p.action) {
        case PictureAction::Kept: out += L", reprise telle quelle"; break;
        case PictureAction::Scaled: out += L", r\u00e9duite en " + now; break;
        case PictureAction::Converted: out += L", convertie en " + now; break;
        }
        out += L"\n";
        before += p.originalBytes;
        after += p.preparedBytes;
    }
    if (!pictures.empty()) out += L"  images : " + kilobytes(before) + L" \u2192 " + kilobytes(after) + L"\n";
    return out;
}

// One line for each sound or film: they go into the quiz as they are.
std::wstring mediaLines(const std::vector<QuizResource>& resources) {
    std::wstring out;
    for (const QuizResource& r : resources) {
        if (r.number < kQuestionPictureBase || r.number > kLastPlainNumber) continue;
        if (pictureFormat(r.bytes.data(), r.bytes.size()) != PictureFormat::Unknown) continue;
        MediaFormat media = mediaFormat(r.bytes.data(), r.bytes.size());
        out += L"  question " + std::to_wstring(r.number - kQuestionPictureBase) + L" : " + formatInWords(PictureFormat::Unknown, mediaExtension(media)) +
               L", " + kilobytes(r.bytes.size()) + L"\n";
    }
    return out;
}

// The player carried in this program (RCDATA "PLAYER"), copied to a temporary file.
bool writePlayerCopy(std::wstring* path, std::wstring* why) {
    HRSRC found = FindResourceW(nullptr, L"PLAYER", reinterpret_cast<LPCWSTR>(RT_RCDATA));
    HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    DWORD size = found ? SizeofResource(nullptr, found) : 0;
    wchar_t folder[MAX_PATH], name[MAX_PATH];
    if (!bytes || !size) {
        *why = L"ce programme ne contient pas le lecteur de quiz";
        return false;
    }
    if (!GetTempPathW(MAX_PATH, folder) || !GetTempFileNameW(folder, L"vxs", 0, name)) {
        *why = L"aucun fichier temporaire ne peut \u00eatre cr\u00e9\u00e9";
        return false;
    }
    *path = name;
    Wording error;
    if (!writeWholeFile(narrow(name), bytes, size, &error)) {
        DeleteFileW(name);
        *why = widen(error.fr);
        return false;
    }
    return true;
}

// Outputs that would destroy what the author made are refused, as vexal-pack refuses them.
bool outputIsSafe(const std::wstring& output, const std::string& sourcePath, const QuizSource& source,
                  std::wstring* why) {
    // Compared as Windows will open them: "quiz.exe." is written as "quiz.exe".
    const std::string out = fullPathOf(narrow(output));
    std::vector<std::string> inputs = {sourcePath};
    for (const SourceQuestion& q : source.questions) {
        for (const SourceValue* f : {&q.picture, &q.answerPicture, &q.media}) {
            if (f->given()) inputs.push_back(resolveSourcePath(sourcePath, f->value));
        }
    }
    for (const std::string& in : inputs) {
        if (samePathSpelling(out, fullPathOf(in))) {
            *why = L"le fichier " + output + L" est l'un des fichiers du quiz ; choisissez un autre nom";
            return false;
        }
    }
    const size_t dot = out.rfind('.'), slash = out.find_last_of("\\/");
    const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? out.substr(0, dot) : out;
    if (samePathSpelling(stem + ".txt", fullPathOf(sourcePath))) {
        *why = L"le lecteur enregistre ses r\u00e9ponses sous " + widen(stem) + L".txt, qui est la source du quiz";
        return false;
    }
    DWORD attributes = GetFileAttributesW(output.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        std::vector<uint8_t> head;
        Wording error;
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) || !readFileStart(out, 2, &head, &error) || head.size() < 2 ||
            head[0] != 'M' || head[1] != 'Z') {
            *why = output + L" existe et n'est pas un programme ; il n'a pas \u00e9t\u00e9 touch\u00e9";
            return false;
        }
        // Windows refuses to replace a read-only file; Wine replaces it anyway.
        if (attributes & FILE_ATTRIBUTE_READONLY) {
            *why = output + L" est en lecture seule, il n'a donc pas \u00e9t\u00e9 remplac\u00e9 ; "
                            L"\u00f4tez-lui l'attribut Lecture seule (Propri\u00e9t\u00e9s) ou choisissez un autre nom";
            return false;
        }
    }
    return true;
}

void buildQuiz(HWND window, unsigned generation, std::string text, std::string sourcePath, std::wstring output,
               bool tryOut, std::shared_ptr<PreparedPictureCache> cache) {
    std::unique_ptr<BuildResult> result(new BuildResult);
    result->generation = generation;
    result->tryOut = tryOut;
    result->output = output;
    QuizCheck check;
    checkAsPack(sourcePath, text, cache.get(), &check);
    result->fileProblems = fileProblemsOf(check, sourcePath, text);
    const QuizSource& source = check.source;
    std::wstring why, player;
    std::string error;
    bool ok = check.ok;
    if (!ok) {
        why = L"le quiz a des erreurs (voir la liste des probl\u00e8mes)";
    } else if (!tryOut && !outputIsSafe(output, sourcePath, source, &why)) {
        ok = false;
    } else if (!writePlayerCopy(&player, &why)) {
        ok = false;
    } else {
        // The writer takes UTF-8 paths, as every shared function does.
        ok = writeQuizExecutable(narrow(player).c_str(), narrow(output).c_str(), check.resources, &error);
        DeleteFileW(player.c_str());
        // The writer's details are for developers (vexal-pack says them); the
        // teacher gets the causes that are theirs to mend.
        if (!ok) {
            why = L"le programme n'a pas pu \u00eatre \u00e9crit dans " + output +
                  L" ; v\u00e9rifiez que ce dossier accepte l'\u00e9criture, qu'il reste de la place sur le disque "
                  L"et que ce quiz n'est pas ouvert en ce moment";
        }
    }
    result->ok = ok;
    result->status = ok       ? L"Quiz cr\u00e9\u00e9 : " + output
                     : tryOut ? L"L'essai n'a pas pu commencer"
                              : L"Le quiz n'a pas \u00e9t\u00e9 cr\u00e9\u00e9";
    if (!ok) {
        result->message = (tryOut ? L"L'essai n'a pas pu commencer : " : L"Le quiz n'a pas \u00e9t\u00e9 cr\u00e9\u00e9 : ") +
                          why + L".";
    } else {
        WIN32_FILE_ATTRIBUTE_DATA data = {};
        GetFileAttributesExW(output.c_str(), GetFileExInfoStandard, &data);
        const size_t questions = source.questions.size();
        result->message = L"Quiz cr\u00e9\u00e9 : " + output + L"\n\n" + std::to_wstring(questions) +
                          (questions == 1 ? L" question" : L" questions") + L", quiz " + widen(kindRow(source.kind).studio) +
                          L", r\u00e9v\u00e9lation \u00ab " + widen(revealWord(source.revealMode)) + L" \u00bb, " +
                          kilobytes(data.nFileSizeLow) + L"\n";
        std::wstring pictures = pictureLines(check.pictures), media = mediaLines(check.resources);
        if (!pictures.empty()) result->message += L"\nImages :\n" + pictures;
        if (!media.empty()) result->message += L"\nSons et films repris tels quels :\n" + media;
        for (const QuizProblem& p : check.problems) {
            if (p.severity != Severity::Note) continue;
            result->message += L"\nNote, ligne " + std::to_wstring(p.line) + L" : " + widen(p.french);
        }
    }
    postResult(window, std::move(result), onBuildDone);
}

// Makes the web form `form` of the quiz at `output`; the summary says how to share it.
void buildWeb(HWND window, unsigned generation, std::string text, std::string sourcePath, std::wstring output,
              WebForm form, std::shared_ptr<PreparedPictureCache> cache) {
    std::unique_ptr<BuildResult> result(new BuildResult);
    result->generation = generation;
    result->output = output;
    QuizCheck check;
    checkAsPack(sourcePath, text, cache.get(), &check);
    result->fileProblems = fileProblemsOf(check, sourcePath, text);
    WebOutputReport report;
    Wording error;
    if (!check.ok) {
        error.fr = "le quiz a des erreurs (voir la liste des probl\xC3\xA8mes)";
    } else {
        result->ok = writeWebOutput(form, narrow(output), check.source, sourcePath, check.resources, &report, &error);
    }
    const std::wstring name = widen(webFormName(form).fr);
    result->status = result->ok ? L"Page web cr\u00e9\u00e9e : " + output : L"La page web n'a pas \u00e9t\u00e9 cr\u00e9\u00e9e";
    if (!result->ok) {
        result->message = L"La page web n'a pas \u00e9t\u00e9 cr\u00e9\u00e9e : " + widen(error.fr) + L".";
    } else {
        result->message = L"Page web cr\u00e9\u00e9e : " + output + L"\n\n" + name + L", " +
                          std::to_wstring(report.files) + (report.files == 1 ? L" fichier, " : L" fichiers, ") +
                          kilobytes(report.bytes) + L"\n\nPour la partager : " + widen(howToShare(form).fr) + L".";
        if (report.large) {
            result->message += L"\n\nAttention : ce fichier d\u00e9passe 10 Mo ; les messageries et les plateformes "
                               L"peuvent le refuser. Le dossier web ou le paquet SCORM gardent images et sons \u00e0 part.";
        }
    }
    postResult(window, std::move(result), onBuildDone);
}

// Where "Essayer" puts its quiz: a folder of this Studio's own in the
// temporary folder, and a new name each time, so that a player still open on
// the last try keeps its file.
// Earlier tries whose player has ended go, with their answers; a program
// still running cannot be deleted and stays.
void removeEndedTries(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + L"\\*-essai*.exe").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        std::wstring exe = folder + L"\\" + found.cFileName;
        if (DeleteFileW(exe.c_str())) DeleteFileW((exe.substr(0, exe.size() - 3) + L"txt").c_str());
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

std::wstring tryOutPath(StudioState* s) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring folder = std::wstring(temp) + L"vexal-studio-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    removeEndedTries(folder);
    std::string stem = s->doc.fileName;
    if (stem.rfind('.') != std::string::npos) stem.resize(stem.rfind('.'));
    return folder + L"\\" + widen(stem.empty() ? "quiz" : stem) + L"-essai" + std::to_wstring(++s->tries) + L".exe";
}

bool startPlayer(const std::wstring& exe, std::wstring* why) {
    std::wstring folder = exe.substr(0, exe.find_last_of(L'\\'));
    std::wstring command = L"\"" + exe + L"\"";
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(exe.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi)) {
        *why = L"le lecteur n'a pas pu \u00eatre lanc\u00e9 (erreur " + std::to_wstring(GetLastError()) + L")";
        return false;
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
}

void setBusy(StudioState* s, bool busy) {
    s->building = busy;
    HWND progress = GetDlgItem(s->window, kIdProgress);
    ShowWindow(progress, busy ? SW_SHOW : SW_HIDE);
    SendMessageW(progress, PBM_SETMARQUEE, busy ? TRUE : FALSE, 30);
    EnableWindow(GetDlgItem(s->window, kIdTry), !busy);
    EnableWindow(GetDlgItem(s->window, kIdBuild), !busy);
}

}  // namespace

namespace {

// Bytes the player reads (JPEG, GIF, PNG) fitted as the player fits them, or null.
HBITMAP playerBitmap(const std::vector<uint8_t>& bytes, int box) {
    switch (pictureFormat(bytes.data(), bytes.size())) {
    case PictureFormat::Jpeg:
    case PictureFormat::Gif: return fitBitmap(loadPicture(bytes.data(), bytes.size()), box, box);
    case PictureFormat::Png: {
        // The player's own decoder, as for its PNG resources, without its message boxes.
        PngDecoder decoder;
        resetPngDecoder(&decoder);
        HBITMAP bitmap = nullptr;
        if (loadPngFromMemory(&decoder, bytes.data(), bytes.size()) && decodePng(&decoder)) {
            bitmap = createPngBitmap(&decoder);
        }
        releasePngDecoder(&decoder);
        return fitBitmap(bitmap, box, box);
    }
    default: return nullptr;
    }
}

}  // namespace

HBITMAP loadPictureFile(const std::wstring& path, int box, PreparedPictureCache* cache) {
    if (path.empty()) return nullptr;
    const std::string name = narrow(path);
    FileStamp stamp;
    const bool stamped = fileStamp(name, &stamp);  // before reading, as the cache wants
    std::vector<uint8_t> bytes;
    std::string why;
    if (!readWholeFile(name, kMaxPictureFileSize, &bytes, &why)) return nullptr;
    // The player's loader allocates for whatever the header claims: no
    // decoder sees a picture whose header is damaged or claims too much.
    PictureHeader header;
    if (readPictureHeader(bytes.data(), bytes.size(), kMaxPicturePixels, &header) != HeaderStatus::Ok) return nullptr;
    const bool turned = jpegOrientation(bytes.data(), bytes.size()) != 1;
    if (pictureFormat(bytes.data(), bytes.size()) != PictureFormat::Unknown && !turned) {
        MemoryBudget::Reservation memory(&pictureMemoryBudget(), pictureDecodingBytes(header.width, header.height));
        return playerBitmap(bytes, box);
    }
    // A picture the player cannot read (BMP, TIFF ...) is converted by the
    // build, and a photograph held sideways turned: what shows is what the
    // build makes of it.
    // The cache is only read: what goes in has passed every check of the build.
    PreparedPicture prepared;
    if (!(cache && stamped && cache->find(name, stamp, kPictureBox, &prepared)) &&
        !preparePicture(bytes.data(), bytes.size(), kPictureBox, &prepared, &why)) {
        return nullptr;
    }
    return playerBitmap(prepared.bytes, box);
}

void startFileCheck(StudioState* s) {
    keepRecoveryCopy(s);  // the check decodes the quiz's pictures
    s->checks.run([window = s->window, generation = s->generation, text = quizDocumentText(s->doc),
                   source = sourcePathOf(s), cache = s->preparedPictures] {
        checkFiles(window, generation, text, source, cache);
    });
}

void startReading(StudioState* s) {
    s->readings.run([window = s->window, generation = s->generation, name = s->doc.fileName,
                     text = quizDocumentText(s->doc)] {
        std::unique_ptr<ReadingResult> result(new ReadingResult{generation, {}});
        loadQuizDocument(name, text, &result->doc);
        postResult(window, std::move(result), onReadingDone);
    });
}

void catchUpReading(StudioState* s) {
    if (!s->unread) return;
    refreshQuizDocument(&s->doc);
    s->unread = false;
    refreshProblems(s);
    refreshQuestionList(s);
}

namespace {

void onReadingDone(StudioState* s, ReadingResult& result) {
    if (result.generation != s->generation || !s->unread || !adoptQuizReading(&s->doc, &result.doc)) return;
    s->unread = false;
    const bool same = refreshProblems(s);
    refreshQuestionList(s, same);
}

void onCheckDone(StudioState* s, const CheckResult& result) {
    ++s->fileChecksDone;
    if (result.generation != s->generation) return;
    s->fileProblems = result.problems;
    refreshProblems(s);
}

}  // namespace

void startThumbnails(StudioState* s, bool lookAgain) {
    if (s->doc.source.kind != QuizKind::Image) return;
    std::vector<std::wstring> wanted;
    for (int q = 1; q <= questionCount(s->doc); ++q) {
        std::wstring path = resolvedFile(s, fieldValue(s->doc, q, DocField::Picture));
        if (path.empty()) continue;
        auto known = s->thumbnailIndex.find(path);
        if (known != s->thumbnailIndex.end() && !lookAgain) continue;  // made, or on its way
        FileStamp stamp;
        const bool present = fileStamp(narrow(path), &stamp);
        if (known != s->thumbnailIndex.end() && known->second.present == present &&
            (!present || known->second.stamp == stamp)) {
            continue;  // made, or on its way, from the file as it is
        }
        StudioState::Thumbnail& t = s->thumbnailIndex[path];
        t.present = present;
        t.stamp = stamp;
        if (std::find(wanted.begin(), wanted.end(), path) == wanted.end()) wanted.push_back(path);
    }
    if (!wanted.empty()) keepRecoveryCopy(s);
    // One thread a core (the pool's), the pictures' memory bounded by pictureMemoryBudget().
    for (const std::wstring& path : wanted) {
        s->thumbnailWorkers.post([window = s->window, path, cache = s->preparedPictures, size = s->thumbnailSize,
                                  background = GetSysColor(COLOR_WINDOW)] {
            HBITMAP picture = thumbnailPicture(path, cache.get());
            std::unique_ptr<ThumbnailResult> result(
                new ThumbnailResult{path, size, ScopedBitmap(thumbnailOf(picture, size, background))});
            postResult(window, std::move(result), onThumbnail);
        });
    }
}

void remakeThumbnails(StudioState* s) {
    s->thumbnailSize = MulDiv(kThumbnailSize, s->dpi, 96);
    HIMAGELIST old = s->thumbnails;
    s->thumbnails = ImageList_Create(s->thumbnailSize, s->thumbnailSize, ILC_COLOR32, 8, 8);
    s->thumbnailIndex.clear();
    HWND list = GetDlgItem(s->window, kIdQuestionList);
    if (s->doc.source.kind == QuizKind::Image || !old) {
        SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(s->thumbnails));
    }
    if (old) ImageList_Destroy(old);
    startThumbnails(s);
    InvalidateRect(list, nullptr, TRUE);
}

namespace {

void onThumbnail(StudioState* s, ThumbnailResult& result) {
    if (result.size != s->thumbnailSize) return;  // made for a DPI left since
    StudioState::Thumbnail& t = s->thumbnailIndex[result.path];
    HBITMAP bitmap = result.bitmap.get();
    if (!bitmap) {
        t.index = -1;  // a picture that became unreadable shows none
    } else if (t.index >= 0 && ImageList_Replace(s->thumbnails, t.index, bitmap, nullptr)) {
        // the same place in the list, made from the file as it is now
    } else {
        t.index = ImageList_Add(s->thumbnails, bitmap, nullptr);
    }
    InvalidateRect(GetDlgItem(s->window, kIdQuestionList), nullptr, FALSE);
}


// Whether a build may start: none is running and the list shows no error (a message says so).
bool readyToBuild(StudioState* s) {
    if (s->building) return false;
    catchUpReading(s);
    // The files are checked again by the build itself: what it finds is listed when it ends.
    if (!s->doc.errors.empty()) {
        studioMessage(s->window,
                      L"Le quiz a des erreurs : corrigez celles de la liste des probl\u00e8mes avant de le cr\u00e9er.",
                      MB_ICONWARNING);
        return false;
    }
    return true;
}

// Runs `job(window, generation, text, sourcePath, cache)` off the window's
// thread on a copy of the document, the status line saying `status`.
template <typename Job>
void runBuild(StudioState* s, const std::wstring& output, const wchar_t* status, Job job) {
    setBusy(s, true);
    s->buildOutput = output;
    SetDlgItemTextW(s->window, kIdStatus, status);
    const bool started = s->builds.run([job, window = s->window, generation = s->generation,
                                        text = quizDocumentText(s->doc), source = sourcePathOf(s),
                                        cache = s->preparedPictures] { job(window, generation, text, source, cache); });
    if (!started) {
        setBusy(s, false);
        SetDlgItemTextW(s->window, kIdStatus, L"");
    }
}

}  // namespace

void startBuild(StudioState* s, bool tryOut) {
    if (!readyToBuild(s)) return;
    std::wstring output;
    if (tryOut) {
        output = tryOutPath(s);
    } else {
        std::wstring suggested = s->path.empty() ? L"quiz.exe" : s->path.substr(0, s->path.rfind(L'.')) + L".exe";
        if (!studioDialogs.chooseSavePath(s->window, "exe", suggested, &output)) return;
    }
    runBuild(s, output, tryOut ? L"Pr\u00e9paration de l'essai\u2026" : L"Cr\u00e9ation du quiz\u2026",
             [output, tryOut](HWND window, unsigned generation, const std::string& text, const std::string& source,
                              std::shared_ptr<PreparedPictureCache> cache) {
                 buildQuiz(window, generation, text, source, output, tryOut, cache);
             });
}

void startWebBuild(StudioState* s) {
    if (!readyToBuild(s)) return;
    int chosen = 0;
    if (!studioDialogs.chooseWebForm(s->window, &chosen)) return;
    const WebForm form = static_cast<WebForm>(chosen);
    const std::wstring stem = s->path.empty() ? L"quiz" : s->path.substr(0, s->path.rfind(L'.'));
    const char* filter = form == WebForm::Folder ? "webfolder" : form == WebForm::SingleFile ? "html" : "zip";
    const std::wstring suggested = stem + (form == WebForm::Folder ? L"-web" : form == WebForm::SingleFile ? L".html"
                                                                                                          : L"-scorm.zip");
    std::wstring output;
    if (!studioDialogs.chooseSavePath(s->window, filter, suggested, &output)) return;
    runBuild(s, output, L"Cr\u00e9ation de la page web\u2026",
             [output, form](HWND window, unsigned generation, const std::string& text, const std::string& source,
                            std::shared_ptr<PreparedPictureCache> cache) {
                 buildWeb(window, generation, text, source, output, form, cache);
             });
}

bool stopWork(StudioState* s, DWORD patience) {
    const bool read = s->readings.stop(patience);
    const bool checked = s->checks.stop(patience);
    const bool thumbnailed = s->thumbnailWorkers.stop(patience);
    return s->builds.stop(patience) && checked && read && thumbnailed;
}

namespace {

void onBuildDone(StudioState* s, const BuildResult& done) {
    const BuildResult* result = &done;
    setBusy(s, false);
    if (result->generation == s->generation) {
        s->fileProblems = result->fileProblems;
        refreshProblems(s);
    }
    if (result->ok && result->tryOut) {
        std::wstring why;
        if (startPlayer(result->output, &why)) {
            SetDlgItemTextW(s->window, kIdStatus, (L"Essai : " + result->output).c_str());
        } else {
            studioMessage(s->window, L"L'essai n'a pas pu commencer : " + why + L".", MB_ICONWARNING);
        }
        return;
    }
    SetDlgItemTextW(s->window, kIdStatus, result->status.c_str());
    studioMessage(s->window, result->message, result->ok ? MB_ICONINFORMATION : MB_ICONWARNING);
}

}  // namespace
