// vexal-pack: builds quiz executables from quiz sources, checks sources, and
// extracts the source of a quiz executable. The player travels inside this
// program as the RCDATA resource "PLAYER" and is copied out for every build.
//
//   vexal-pack build SOURCE [-o QUIZ.exe] [--keep-pictures]
//                    [--web FOLDER] [--web-single FILE.html] [--scorm FILE.zip]
//   vexal-pack check SOURCE
//   vexal-pack extract QUIZ.exe [-o FOLDER] [--force]
//   vexal-pack import TABLE [-o QUIZ.quiz] [--kind KIND] [--force]
// Started without a console (a quiz source dropped on it in Explorer) it
// builds that source and shows what it has to say in a message box.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "code_field_win.h"
#include "file_io.h"
#include "question_table.h"
#include "quiz_check.h"
#include "quiz_extract.h"
#include "quiz_kinds.h"
#include "quiz_resources.h"
#include "quiz_source.h"
#include "quizdata/quiz_executable_win.h"
#include "source_paths.h"
#include "base/utf16_text_win.h"
#include "web_bundle.h"
#include "web_output_win.h"

namespace {

constexpr size_t kMaxSourceSize = 4u << 20;

const char kUsage[] =
    "usage:\n"
    "  vexal-pack build SOURCE [-o QUIZ.exe] [--keep-pictures]\n"
    "                                               make the quiz executable (default: SOURCE with .exe);\n"
    "                                               pictures larger than the player shows them are\n"
    "                                               scaled down, unless --keep-pictures\n"
    "        [--web FOLDER] [--web-single FILE.html] [--scorm FILE.zip]\n"
    "                                               make the quiz as a web page instead (also the\n"
    "                                               executable when -o is given): a folder for a web\n"
    "                                               host, one HTML file, or a SCORM 1.2 package for\n"
    "                                               Moodle and school workspaces (docs/web.md)\n"
    "  vexal-pack check SOURCE                      check the source and its files, make nothing\n"
    "  vexal-pack extract QUIZ.exe [-o FOLDER] [--force]\n"
    "                                               write the quiz's source and files into FOLDER\n"
    "                                               (default: QUIZ); --force replaces files there\n"
    "  vexal-pack import TABLE [-o QUIZ.quiz] [--kind KIND] [--force]\n"
    "                                               make a quiz source of a table's rows (CSV,\n"
    "                                               tab-separated text or .xlsx; default: TABLE with\n"
    "                                               .quiz); KIND texte, image, audio or vid\xC3\xA9o;\n"
    "                                               --force replaces QUIZ.quiz\n"
    "The quiz source format is described in docs/quiz-source.md.\n";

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

// Set by tools/vexal-pack.sh: the program runs under Wine for a Unix command line.
bool runForUnix() { return GetEnvironmentVariableW(L"VEXAL_PACK_UNIX", nullptr, 0) > 0; }

// The separator `path` is written with, so that names made from it read alike;
// for a bare name the one of the system the user types on.
char separatorOf(const std::string& path) {
    bool slash = path.find('/') != std::string::npos, backslash = path.find('\\') != std::string::npos;
    if (slash != backslash) return slash ? '/' : '\\';
    return runForUnix() ? '/' : '\\';
}

struct Arguments {
    std::string command;
    std::vector<std::string> inputs;
    std::string output;
    bool force = false;
    bool keepPictures = false;
    std::vector<std::pair<WebForm, std::string>> webOutputs;
    std::string kind;  // of an imported quiz
    std::string problem;
};

Arguments parseArguments() {
    Arguments a;
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; argv && i < count; ++i) args.push_back(narrow(argv[i]));
    LocalFree(argv);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& s = args[i];
        if (s == "-o" || s == "--output") {
            if (i + 1 >= args.size()) a.problem = s + " needs a name after it";
            else if (!a.output.empty()) a.problem = "-o given twice";
            else a.output = args[++i];
        } else if (s == "--kind") {
            if (i + 1 >= args.size()) a.problem = s + " needs a kind after it";
            else a.kind = args[++i];
        } else if (s == "--force") {
            a.force = true;
        } else if (s == "--keep-pictures") {
            a.keepPictures = true;
        } else if (s == "--web" || s == "--web-single" || s == "--scorm") {
            const WebForm form = s == "--web" ? WebForm::Folder : s == "--scorm" ? WebForm::Scorm : WebForm::SingleFile;
            bool twice = false;
            for (const auto& given : a.webOutputs) twice = twice || given.first == form;
            if (i + 1 >= args.size()) a.problem = s + " needs a name after it";
            else if (twice) a.problem = s + " given twice";
            else a.webOutputs.push_back({form, args[++i]});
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

bool hasCodes(const QuizSource& source) {
    for (const SourceQuestion& q : source.questions) {
        if (q.code.given() && !q.code.value.empty()) return true;
    }
    return false;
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
    if (checking.codeFieldWidth <= 0 && hasCodes(check->source)) {
        std::fprintf(stderr, "note: %s: the codes were not measured against the header's code field: no window "
                             "can be made here (under Wine: no X display)\n",
                     check->source.fileName.c_str());
    }
    return check->ok;
}

// Refuses outputs that would destroy what the user made: the source or one of
// its files, something that is not a program, or a source the player would
// overwrite with its saved answers (it saves them as NAME.txt beside NAME.exe).
bool outputIsSafe(const std::string& output, const std::string& sourcePath, const QuizSource& source) {
    // Compared as Windows will open them: "quiz.exe." is written as "quiz.exe".
    const std::string out = fullPathOf(output);
    std::vector<std::string> inputs = {sourcePath};
    for (const SourceQuestion& q : source.questions) {
        for (const SourceValue* f : {&q.picture, &q.answerPicture, &q.media}) {
            if (f->given()) inputs.push_back(resolveSourcePath(sourcePath, f->value));
        }
    }
    for (const std::string& in : inputs) {
        if (samePathSpelling(out, fullPathOf(in))) {
            std::fprintf(stderr, "vexal-pack: the output %s is one of the quiz's own files; choose another name\n",
                         output.c_str());
            return false;
        }
    }
    if (samePathSpelling(replaceExtension(out, ".txt"), fullPathOf(sourcePath))) {
        std::fprintf(stderr,
                     "vexal-pack: the player saves its answers as %s, which is this quiz source; "
                     "name the output otherwise or rename the source (NAME.quiz)\n",
                     replaceExtension(out, ".txt").c_str());
        return false;
    }
    if (isFolder(output)) {
        std::fprintf(stderr, "vexal-pack: the output %s is a folder\n", output.c_str());
        return false;
    }
    if (fileExists(output)) {
        std::vector<uint8_t> head;
        Wording why;
        if (!readFileStart(output, 2, &head, &why) || head.size() < 2 || head[0] != 'M' || head[1] != 'Z') {
            std::fprintf(stderr, "vexal-pack: %s exists and is not a program; it is left alone\n", output.c_str());
            return false;
        }
        // Windows refuses to replace a read-only file; Wine replaces it anyway.
        if (GetFileAttributesW(widen(output).c_str()) & FILE_ATTRIBUTE_READONLY) {
            std::fprintf(stderr,
                         "vexal-pack: %s is read-only, so it is not replaced; clear its read-only attribute "
                         "(Properties) or choose another name\n",
                         output.c_str());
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
    wchar_t folder[MAX_PATH + 1], name[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, folder);
    if (n == 0 || n > MAX_PATH || !GetTempFileNameW(folder, L"vxp", 0, name)) {
        std::fprintf(stderr, "vexal-pack: no temporary file can be made\n");
        return false;
    }
    *path = narrow(name);
    std::string why;
    if (!writeWholeFile(*path, bytes, size, &why)) {
        DeleteFileW(name);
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

// Writes each web form asked for; prints one line for each and how to share it.
bool buildWebOutputs(const Arguments& a, const QuizCheck& check, const std::string& sourcePath) {
    bool ok = true;
    for (const auto& [form, path] : a.webOutputs) {
        WebOutputReport report;
        Wording error;
        if (!writeWebOutput(form, path, check.source, sourcePath, check.resources, &report, &error)) {
            std::fprintf(stderr, "vexal-pack: %s: %s\n", webFormName(form).en.c_str(), error.en.c_str());
            ok = false;
            continue;
        }
        std::printf("%s: %s, %d file%s, %s\n  to share: %s\n", path.c_str(), webFormName(form).en.c_str(),
                    report.files, report.files == 1 ? "" : "s", describeByteCount(report.bytes).c_str(),
                    howToShare(form).en.c_str());
        if (report.large) {
            std::fprintf(stderr, "warning: %s is %s: mail services and platforms may refuse a file that large; "
                                 "--web or --scorm keep the pictures and media as files\n",
                         path.c_str(), describeByteCount(report.bytes).c_str());
        }
    }
    return ok;
}

int buildCommand(const Arguments& a) {
    if (a.inputs.size() != 1) {
        std::fprintf(stderr, "vexal-pack: build takes one quiz source\n%s", kUsage);
        return 2;
    }
    const std::string& sourcePath = a.inputs[0];
    // With web forms asked for, the executable is made only when named.
    const bool executable = a.webOutputs.empty() || !a.output.empty();
    std::string output = a.output.empty() ? replaceExtension(sourcePath, ".exe") : a.output;
    ResourceOptions options;
    options.preparePictures = !a.keepPictures;
    QuizCheck check;
    const QuizSource& source = check.source;
    const std::vector<QuizResource>& resources = check.resources;
    if (!prepareQuiz(sourcePath, options, &check) || (executable && !outputIsSafe(output, sourcePath, source))) {
        std::fprintf(stderr, "vexal-pack: nothing was built\n");
        return 1;
    }
    if (executable) {
        std::string player, why;
        if (!writePlayerCopy(&player)) return 1;
        bool ok = writeQuizExecutable(player.c_str(), output.c_str(), resources, &why);
        DeleteFileW(widen(player).c_str());
        if (!ok) {
            std::fprintf(stderr, "vexal-pack: %s\nvexal-pack: nothing was built\n", why.c_str());
            return 1;
        }
        std::printf("%s: %d question%s, %s quiz, reveal mode \"%s\", %d resources\n", output.c_str(),
                    static_cast<int>(source.questions.size()), source.questions.size() == 1 ? "" : "s",
                    kindRow(source.kind).english, revealWord(source.revealMode), static_cast<int>(resources.size()));
    }
    printPictureSummary(check.pictures);
    return buildWebOutputs(a, check, sourcePath) ? 0 : 1;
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
                kindRow(source.kind).english, revealWord(source.revealMode));
    return 0;
}

int extractCommand(const Arguments& a) {
    if (a.inputs.size() != 1) {
        std::fprintf(stderr, "vexal-pack: extract takes one quiz executable\n%s", kUsage);
        return 2;
    }
    const std::string& exe = a.inputs[0];
    std::string why;
    std::vector<QuizResource> resources;
    if (!fileExists(exe)) {
        std::fprintf(stderr, "vexal-pack: %s: no such file\n", exe.c_str());
        return 1;
    }
    if (!readQuizExecutable(exe.c_str(), &resources, &why)) {
        std::fprintf(stderr, "vexal-pack: %s\n", why.c_str());
        return 1;
    }
    std::string text;
    std::vector<ExtractedFile> files;
    std::vector<Wording> warnings;
    Wording failure;
    std::string stem = baseNameOf(replaceExtension(exe, ""));
    if (!extractQuizSource(resources, baseNameOf(exe), &text, &files, &warnings, &failure)) {
        std::fprintf(stderr, "vexal-pack: %s: %s\n", exe.c_str(), failure.en.c_str());
        return 1;
    }
    for (const Wording& w : warnings) std::fprintf(stderr, "warning: %s\n", w.en.c_str());

    std::string folder = a.output.empty() ? replaceExtension(exe, "") : a.output;
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += separatorOf(folder);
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

int importCommand(const Arguments& a) {
    if (a.inputs.size() != 1) {
        std::fprintf(stderr, "vexal-pack: import takes one table\n%s", kUsage);
        return 2;
    }
    const std::string& tablePath = a.inputs[0];
    QuizKind kind = QuizKind::Text;
    if (!a.kind.empty() && !findKindWord(a.kind, &kind)) {
        std::fprintf(stderr, "vexal-pack: unknown kind \"%s\"; write texte, image, audio or vid\xC3\xA9o\n",
                     a.kind.c_str());
        return 2;
    }
    const std::string output = a.output.empty() ? replaceExtension(tablePath, ".quiz") : a.output;
    if (!a.force && fileExists(output)) {
        std::fprintf(stderr, "vexal-pack: %s exists; nothing was written (--force replaces it)\n", output.c_str());
        return 1;
    }
    std::vector<uint8_t> bytes;
    std::string why;
    if (!readWholeFile(tablePath, kMaxTableFileSize, &bytes, &why)) {
        std::fprintf(stderr, "vexal-pack: %s\n", why.c_str());
        return 1;
    }
    Table table;
    const TableStatus status =
        readTable(reinterpret_cast<const char*>(bytes.data()), bytes.size(), kMaxImportedTableRows, &table);
    if (status != TableStatus::Ok) {
        std::fprintf(stderr, "vexal-pack: %s %s\n", tablePath.c_str(), tableStatusWording(status).en.c_str());
        return 1;
    }
    QuizDocument doc;
    newQuizDocument(output, kind, &doc);
    setFieldValue(&doc, 0, DocField::Title, baseNameOf(replaceExtension(tablePath, "")));
    const ImportFolders folders{folderOf(fullPathOf(tablePath)), folderOf(fullPathOf(output))};
    ImportResult result;
    importTable(&doc, table, guessTableColumns(table, kind), folders, fileExists, ImportMode::Replace, &result);
    for (const ImportProblem& p : result.problems) {
        const std::string rows = std::to_string(p.firstRow) +
                                 (p.lastRow != p.firstRow ? " to " + std::to_string(p.lastRow) : std::string());
        std::fprintf(stderr, "%s: row%s %s: %s\n", tablePath.c_str(), p.lastRow != p.firstRow ? "s" : "",
                     rows.c_str(), p.why.en.c_str());
    }
    if (result.taken == 0) {
        std::fprintf(stderr, "vexal-pack: no row of %s makes a question; nothing was written\n", tablePath.c_str());
        return 1;
    }
    const std::string text = quizDocumentText(doc);
    if (!writeWholeFile(output, text.data(), text.size(), &why)) {
        std::fprintf(stderr, "vexal-pack: %s\n", why.c_str());
        return 1;
    }
    std::printf("%s: %d question%s, %s quiz, from %s%s\n", output.c_str(), result.taken, result.taken == 1 ? "" : "s",
                kindRow(kind).english, tablePath.c_str(), result.problems.empty() ? "" : " (rows listed above not taken)");
    return 0;
}

int runCommand(const Arguments& a) {
    if (!a.problem.empty()) {
        std::fprintf(stderr, "vexal-pack: %s\n%s", a.problem.c_str(), kUsage);
        return 2;
    }
    if (!a.webOutputs.empty() && a.command != "build") {
        std::fprintf(stderr, "vexal-pack: --web, --web-single and --scorm go with build\n%s", kUsage);
        return 2;
    }
    if (a.command == "build") return buildCommand(a);
    if (a.command == "check") return checkCommand(a);
    if (a.command == "extract") return extractCommand(a);
    if (a.command == "import") return importCommand(a);
    if (a.command == "help") {
        std::printf("%s", kUsage);
        return 0;
    }
    std::fprintf(stderr, "%s%s", a.command.empty() ? "" : ("vexal-pack: unknown command " + a.command + "\n").c_str(),
                 kUsage);
    return 2;
}

// Started from Explorer (a file dropped on the program, a double click) a
// console program gets a console made for it alone, or none at all: what it
// prints would vanish with it. Output sent to a file or a pipe is read by
// whoever sent it there. Wine gives a program started from a Unix terminal a
// console of its own too, so tools/vexal-pack.sh says it is a command line.
bool startedWithoutConsole() {
    if (runForUnix()) return false;
    DWORD output = GetFileType(GetStdHandle(STD_OUTPUT_HANDLE));
    if (output == FILE_TYPE_DISK || output == FILE_TYPE_PIPE) return false;
    DWORD processes[2];
    return GetConsoleProcessList(processes, 2) <= 1;
}

// What a message box shows of the output: its first lines, and how many more there are.
std::wstring boxText(const std::string& output) {
    constexpr int kMaxLines = 30;
    std::string shown;
    int lines = 0, more = 0;
    size_t at = 0;
    while (at < output.size()) {
        size_t end = output.find('\n', at);
        if (end == std::string::npos) end = output.size();
        if (lines < kMaxLines) shown.append(output, at, end - at).append("\n");
        else ++more;
        ++lines;
        at = end + 1;
    }
    if (more > 0) shown += "... and " + std::to_string(more) + " more line" + (more == 1 ? "" : "s") + "\n";
    return widen(shown);
}

// `argument` quoted so that CommandLineToArgvW gives it back: backslashes are
// doubled only before a quote.
std::wstring quoted(const std::wstring& argument) {
    std::wstring out = L"\"";
    size_t slashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        out.append(c == L'"' ? 2 * slashes + 1 : slashes, L'\\');
        slashes = 0;
        out += c;
    }
    out.append(2 * slashes, L'\\');
    return out + L"\"";
}

// Runs this program again on `arguments` with its output going to a temporary
// file: a program without a console has standard streams the C library cannot
// reopen. Returns the exit code, or -1 when it could not be run.
int runCaught(const std::vector<std::string>& arguments, std::string* output) {
    wchar_t self[4096], folder[MAX_PATH + 1], name[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, folder);
    DWORD selfLength = GetModuleFileNameW(nullptr, self, 4096);
    if (n == 0 || n > MAX_PATH || selfLength == 0 || selfLength >= 4096 || !GetTempFileNameW(folder, L"vxo", 0, name)) {
        *output = "vexal-pack: no temporary file can be made\n";
        return -1;
    }
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE file = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    std::wstring command = quoted(self);
    for (const std::string& a : arguments) command += L" " + quoted(widen(a));
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = INVALID_HANDLE_VALUE;
    si.hStdOutput = file;
    si.hStdError = file;
    PROCESS_INFORMATION pi = {};
    DWORD status = static_cast<DWORD>(-1);
    if (file != INVALID_HANDLE_VALUE &&
        CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi)) {
        WaitForSingleObject(pi.hProcess, INFINITE);
        GetExitCodeProcess(pi.hProcess, &status);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    // Read through this handle: a console host started for the child may still
    // hold its inherited copy, which a new opening would have to share with.
    if (file != INVALID_HANDLE_VALUE) {
        LARGE_INTEGER start = {};
        char buffer[4096];
        DWORD got = 0;
        SetFilePointerEx(file, start, nullptr, FILE_BEGIN);
        while (output->size() < (1u << 20) && ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) {
            output->append(buffer, got);
        }
        CloseHandle(file);
    }
    DeleteFileW(name);
    if (status == static_cast<DWORD>(-1) && output->empty()) *output = "vexal-pack: it could not be started\n";
    return static_cast<int>(status);
}

// The command run with its output caught and shown in a message box. A lone
// argument that is no command is a dropped quiz source: it is built into
// NAME.exe beside it.
int runInMessageBox(const Arguments& a) {
    FreeConsole();  // the console window made for this program would only flash up empty
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 1; argv && i < count; ++i) arguments.push_back(narrow(argv[i]));
    LocalFree(argv);
    bool known = a.command == "build" || a.command == "check" || a.command == "extract" || a.command == "import" ||
                 a.command == "help";
    if (arguments.size() == 1 && a.problem.empty() && !known) arguments.insert(arguments.begin(), "build");
    std::string output;
    int status = 2;
    if (arguments.empty()) {
        output = "Drop a quiz source (NAME.quiz) on vexal-pack.exe to build NAME.exe beside it.\n\n" + std::string(kUsage);
    } else {
        status = runCaught(arguments, &output);
        if (output.empty()) output = status == 0 ? "Done.\n" : "It failed, and said nothing more.\n";
    }
    MessageBoxW(nullptr, boxText(output).c_str(), L"vexal-pack",
                MB_OK | MB_SETFOREGROUND | (status == 0 ? MB_ICONINFORMATION : MB_ICONERROR));
    return status;
}

}  // namespace

int main() {
    Arguments a = parseArguments();
    if (startedWithoutConsole()) return runInMessageBox(a);
    SetConsoleOutputCP(CP_UTF8);
    return runCommand(a);
}
