// vexal-pack: builds quiz executables from quiz sources, checks sources, and
// extracts the source of a quiz executable. The player travels inside this
// program as the RCDATA resource "PLAYER" and is copied out for every build.
//
//   vexal-pack build SOURCE [-o QUIZ.exe] [--keep-pictures]
//   vexal-pack check SOURCE
//   vexal-pack extract QUIZ.exe [-o FOLDER] [--force]
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "code_field_win.h"
#include "file_io.h"
#include "quiz_check.h"
#include "quiz_extract.h"
#include "quiz_resources.h"
#include "quiz_source.h"
#include "quizdata/quiz_executable_win.h"
#include "source_paths.h"

namespace {

constexpr size_t kMaxSourceSize = 4u << 20;
constexpr size_t kMaxExecutableSize = 512u << 20;

const char kUsage[] =
    "usage:\n"
    "  vexal-pack build SOURCE [-o QUIZ.exe] [--keep-pictures]\n"
    "                                               make the quiz executable (default: SOURCE with .exe);\n"
    "                                               pictures larger than the player shows them are\n"
    "                                               scaled down, unless --keep-pictures\n"
    "  vexal-pack check SOURCE                      check the source and its files, make nothing\n"
    "  vexal-pack extract QUIZ.exe [-o FOLDER] [--force]\n"
    "                                               write the quiz's source and files into FOLDER\n"
    "                                               (default: QUIZ); --force replaces files there\n"
    "The quiz source format is described in docs/quiz-source.md.\n";

std::string narrow(const wchar_t* wide, UINT codePage, bool* lossless) {
    BOOL usedDefault = FALSE;
    BOOL* flag = codePage == CP_UTF8 ? nullptr : &usedDefault;
    int n = WideCharToMultiByte(codePage, 0, wide, -1, nullptr, 0, nullptr, flag);
    std::string out(n > 0 ? static_cast<size_t>(n) : 1, '\0');
    if (n > 0) WideCharToMultiByte(codePage, 0, wide, -1, &out[0], n, nullptr, flag);
    out.resize(n > 0 ? static_cast<size_t>(n - 1) : 0);
    if (lossless) *lossless = n > 0 && !usedDefault;
    return out;
}

std::wstring widen(const std::string& utf8) {
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    std::wstring out(n > 0 ? static_cast<size_t>(n) : 1, L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &out[0], n);
    out.resize(n > 0 ? static_cast<size_t>(n - 1) : 0);
    return out;
}

// The resource and loader functions take ANSI names; a name the ANSI code page
// cannot spell is refused rather than mangled.
bool ansiPath(const std::string& utf8, std::string* ansi) {
    bool lossless = false;
    *ansi = narrow(widen(utf8).c_str(), CP_ACP, &lossless);
    if (!lossless) std::fprintf(stderr, "vexal-pack: the name \"%s\" cannot be used here; rename it\n", utf8.c_str());
    return lossless;
}

std::string fullPath(const std::string& utf8) {
    std::wstring wide = widen(utf8);
    wchar_t buffer[4096];
    DWORD n = GetFullPathNameW(wide.c_str(), 4096, buffer, nullptr);
    if (n == 0 || n >= 4096) return utf8;
    return narrow(buffer, CP_UTF8, nullptr);
}

bool fileExists(const std::string& utf8) { return GetFileAttributesW(widen(utf8).c_str()) != INVALID_FILE_ATTRIBUTES; }

bool isFolder(const std::string& utf8) {
    DWORD a = GetFileAttributesW(widen(utf8).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// `path` with its extension (after the last dot of its last component) replaced.
std::string replaceExtension(const std::string& path, const char* extension) {
    std::string base = baseNameOf(path);
    size_t dot = base.rfind('.');
    std::string stem = dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
    return folderOf(path) + stem + extension;
}

const char* kindName(QuizKind kind) {
    switch (kind) {
    case QuizKind::Image: return "picture";
    case QuizKind::Audio: return "audio";
    case QuizKind::Video: return "video";
    default: return "text";
    }
}

struct Arguments {
    std::string command;
    std::vector<std::string> inputs;
    std::string output;
    bool force = false;
    bool keepPictures = false;
    std::string problem;
};

Arguments parseArguments() {
    Arguments a;
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; argv && i < count; ++i) args.push_back(narrow(argv[i], CP_UTF8, nullptr));
    LocalFree(argv);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& s = args[i];
        if (s == "-o" || s == "--output") {
            if (i + 1 >= args.size()) a.problem = s + " needs a name after it";
            else if (!a.output.empty()) a.problem = "-o given twice";
            else a.output = args[++i];
        } else if (s == "--force") {
            a.force = true;
        } else if (s == "--keep-pictures") {
            a.keepPictures = true;
        } else if (s == "-h" || s == "--help" || s == "help") {
            a.command = "help";
        } else if (s.size() > 1 && s[0] == '-') {
            a.problem = "unknown option " + s;
        } else if (a.command.empty()) {
            a.command = s;
        } else {
            a.inputs.push_back(s);
        }
    }
    return a;
}

// Reads and checks a source and its files and makes its resources; prints
// every problem, all found in one pass.
bool prepareQuiz(const std::string& sourcePath, const ResourceOptions& options, QuizCheck* check) {
    std::vector<uint8_t> bytes;
    std::string why;
    if (!readWholeFile(sourcePath, kMaxSourceSize, &bytes, &why)) {
        std::fprintf(stderr, "vexal-pack: %s\n", why.c_str());
        return false;
    }
    QuizCheckOptions checking;
    checking.resources = options;
    checking.codeFieldWidth = codeFieldTextWidth();
    checking.codeTextWidth = codeTextWidth;
    checkQuiz(sourcePath, std::string(bytes.begin(), bytes.end()), checking, check);
    for (const QuizProblem& p : check->problems) std::fprintf(stderr, "%s\n", formatQuizProblem(p).c_str());
    return check->ok;
}

// Refuses outputs that would destroy what the user made: the source or one of
// its files, something that is not a program, or a source the player would
// overwrite with its saved answers (it saves them as NAME.txt beside NAME.exe).
bool outputIsSafe(const std::string& output, const std::string& sourcePath, const QuizSource& source) {
    std::string out = fullPath(output);
    std::vector<std::string> inputs = {sourcePath};
    for (const SourceQuestion& q : source.questions) {
        for (const SourceValue* f : {&q.picture, &q.answerPicture, &q.media}) {
            if (f->given()) inputs.push_back(resolveSourcePath(sourcePath, f->value));
        }
    }
    for (const std::string& in : inputs) {
        if (samePathSpelling(out, fullPath(in))) {
            std::fprintf(stderr, "vexal-pack: the output %s is one of the quiz's own files; choose another name\n",
                         output.c_str());
            return false;
        }
    }
    if (samePathSpelling(fullPath(replaceExtension(output, ".txt")), fullPath(sourcePath))) {
        std::fprintf(stderr,
                     "vexal-pack: the player saves its answers as %s, which is this quiz source; "
                     "name the output otherwise or rename the source (NAME.quiz)\n",
                     replaceExtension(output, ".txt").c_str());
        return false;
    }
    if (isFolder(output)) {
        std::fprintf(stderr, "vexal-pack: the output %s is a folder\n", output.c_str());
        return false;
    }
    if (fileExists(output)) {
        std::vector<uint8_t> head;
        std::string why;
        if (!readWholeFile(output, kMaxExecutableSize, &head, &why) || head.size() < 2 || head[0] != 'M' ||
            head[1] != 'Z') {
            std::fprintf(stderr, "vexal-pack: %s exists and is not a program; it is left alone\n", output.c_str());
            return false;
        }
    }
    return true;
}

// Copies the player carried in this program to a temporary file.
bool writePlayerCopy(std::string* path) {
    HRSRC found = FindResourceA(nullptr, "PLAYER", reinterpret_cast<LPCSTR>(RT_RCDATA));
    HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    DWORD size = found ? SizeofResource(nullptr, found) : 0;
    if (!bytes || size == 0) {
        std::fprintf(stderr, "vexal-pack: this program carries no player (a broken build)\n");
        return false;
    }
    char folder[MAX_PATH], name[MAX_PATH];
    if (!GetTempPathA(MAX_PATH, folder) || !GetTempFileNameA(folder, "vxp", 0, name)) {
        std::fprintf(stderr, "vexal-pack: no temporary file can be made\n");
        return false;
    }
    *path = name;
    std::string why;
    if (!writeWholeFile(name, bytes, size, &why)) {
        DeleteFileA(name);
        std::fprintf(stderr, "vexal-pack: %s\n", why.c_str());
        return false;
    }
    return true;
}

// One line per picture, what was done to it, then the totals.
void printPictureSummary(const std::vector<PictureReport>& pictures) {
    size_t before = 0, after = 0;
    for (const PictureReport& p : pictures) {
        std::printf("  question %d, %s %s: %s\n", p.question, p.answer ? "answer picture" : "picture",
                    p.name.value.c_str(), describePreparedPicture(p.prepared).c_str());
        before += p.prepared.originalBytes;
        after += p.prepared.preparedBytes;
    }
    if (!pictures.empty())
        std::printf("  pictures: %s -> %s\n", describeByteCount(before).c_str(), describeByteCount(after).c_str());
}

int buildCommand(const Arguments& a) {
    if (a.inputs.size() != 1) {
        std::fprintf(stderr, "vexal-pack: build takes one quiz source\n%s", kUsage);
        return 2;
    }
    const std::string& sourcePath = a.inputs[0];
    std::string output = a.output.empty() ? replaceExtension(sourcePath, ".exe") : a.output;
    ResourceOptions options;
    options.preparePictures = !a.keepPictures;
    QuizCheck check;
    const QuizSource& source = check.source;
    const std::vector<QuizResource>& resources = check.resources;
    if (!prepareQuiz(sourcePath, options, &check) || !outputIsSafe(output, sourcePath, source)) {
        std::fprintf(stderr, "vexal-pack: nothing was built\n");
        return 1;
    }
    std::string ansiOutput, player, why;
    if (!ansiPath(output, &ansiOutput) || !writePlayerCopy(&player)) return 1;
    bool ok = writeQuizExecutable(player.c_str(), ansiOutput.c_str(), resources, &why);
    DeleteFileA(player.c_str());
    if (!ok) {
        std::fprintf(stderr, "vexal-pack: %s\nvexal-pack: nothing was built\n", why.c_str());
        return 1;
    }
    std::printf("%s: %d question%s, %s quiz, reveal mode \"%s\", %d resources\n", output.c_str(),
                static_cast<int>(source.questions.size()), source.questions.size() == 1 ? "" : "s",
                kindName(source.kind), revealWord(source.revealMode), static_cast<int>(resources.size()));
    printPictureSummary(check.pictures);
    return 0;
}

int checkCommand(const Arguments& a) {
    if (a.inputs.size() != 1 || !a.output.empty()) {
        std::fprintf(stderr, "vexal-pack: check takes one quiz source and no -o\n%s", kUsage);
        return 2;
    }
    QuizCheck check;
    const QuizSource& source = check.source;
    if (!prepareQuiz(a.inputs[0], ResourceOptions(), &check)) return 1;
    std::printf("%s: fine: %d question%s, %s quiz, reveal mode \"%s\"\n", a.inputs[0].c_str(),
                static_cast<int>(source.questions.size()), source.questions.size() == 1 ? "" : "s",
                kindName(source.kind), revealWord(source.revealMode));
    return 0;
}

int extractCommand(const Arguments& a) {
    if (a.inputs.size() != 1) {
        std::fprintf(stderr, "vexal-pack: extract takes one quiz executable\n%s", kUsage);
        return 2;
    }
    const std::string& exe = a.inputs[0];
    std::string ansiExe, why;
    if (!ansiPath(exe, &ansiExe)) return 1;
    std::vector<QuizResource> resources;
    if (!fileExists(exe)) {
        std::fprintf(stderr, "vexal-pack: %s: no such file\n", exe.c_str());
        return 1;
    }
    if (!readQuizExecutable(ansiExe.c_str(), &resources, &why)) {
        std::fprintf(stderr, "vexal-pack: %s\n", why.c_str());
        return 1;
    }
    std::string text;
    std::vector<ExtractedFile> files;
    std::vector<std::string> warnings;
    std::string stem = baseNameOf(replaceExtension(exe, ""));
    if (!extractQuizSource(resources, baseNameOf(exe), &text, &files, &warnings, &why)) {
        std::fprintf(stderr, "vexal-pack: %s: %s\n", exe.c_str(), why.c_str());
        return 1;
    }
    for (const std::string& w : warnings) std::fprintf(stderr, "warning: %s\n", w.c_str());

    std::string folder = a.output.empty() ? replaceExtension(exe, "") : a.output;
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '\\';
    files.insert(files.begin(), ExtractedFile{stem + ".quiz", std::vector<uint8_t>(text.begin(), text.end())});
    if (!a.force) {
        for (const ExtractedFile& f : files) {
            if (fileExists(folder + f.name)) {
                std::fprintf(stderr, "vexal-pack: %s%s exists; nothing was written (--force replaces it)\n",
                             folder.c_str(), f.name.c_str());
                return 1;
            }
        }
    }
    if (!isFolder(folder) && !CreateDirectoryW(widen(folder).c_str(), nullptr)) {
        std::fprintf(stderr, "vexal-pack: cannot make the folder %s\n", folder.c_str());
        return 1;
    }
    for (const ExtractedFile& f : files) {
        if (!writeWholeFile(folder + f.name, f.bytes.data(), f.bytes.size(), &why)) {
            std::fprintf(stderr, "vexal-pack: %s\n", why.c_str());
            return 1;
        }
    }
    std::printf("%s%s: the source, with %d file%s beside it\n", folder.c_str(), files[0].name.c_str(),
                static_cast<int>(files.size() - 1), files.size() == 2 ? "" : "s");
    return 0;
}

}  // namespace

int main() {
    SetConsoleOutputCP(CP_UTF8);
    Arguments a = parseArguments();
    if (!a.problem.empty()) {
        std::fprintf(stderr, "vexal-pack: %s\n%s", a.problem.c_str(), kUsage);
        return 2;
    }
    if (a.command == "build") return buildCommand(a);
    if (a.command == "check") return checkCommand(a);
    if (a.command == "extract") return extractCommand(a);
    if (a.command == "help") {
        std::printf("%s", kUsage);
        return 0;
    }
    std::fprintf(stderr, "%s%s", a.command.empty() ? "" : ("vexal-pack: unknown command " + a.command + "\n").c_str(),
                 kUsage);
    return 2;
}
