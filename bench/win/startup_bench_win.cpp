// Start-up time of the player, from CreateProcess to its first shown main
// window: a 96-question image quiz (96 JPEG question pictures) against the
// same program carrying an empty image quiz. Each quiz runs in its own fresh
// current directory (no saved answers); the median of the runs is reported.
//
//   startup_bench_win [runs]   default 9 runs each, after one warm-up run each
//   startup_bench_win --smoke  one run each (the test suite's smoke run)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include "stb_image_write.h"

#include "images/image_loader_win.h"
#include "quizdata/package_key.h"
#include "quizdata/package_writer.h"
#include "quizdata/quiz.h"
#include "quizdata/quiz_executable_win.h"

namespace {

constexpr int kQuestions = 96;
constexpr DWORD kPatience = 60000;

void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// A 320 x 240 photograph-like JPEG (smooth gradients and some grain), different per question.
std::vector<uint8_t> questionPicture(int q) {
    const int w = 320, h = 240;
    std::vector<uint8_t> rgb(w * h * 3);
    uint32_t seed = 2654435761u * static_cast<uint32_t>(q);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            int grain = static_cast<int>(seed >> 28) - 8;
            uint8_t* p = &rgb[(y * w + x) * 3];
            p[0] = static_cast<uint8_t>(std::clamp((x * 255 / w + q * 17) % 256 + grain, 0, 255));
            p[1] = static_cast<uint8_t>(std::clamp((y * 255 / h + q * 29) % 256 + grain, 0, 255));
            p[2] = static_cast<uint8_t>(std::clamp(((x + y) * 128 / (w + h) + q * 7) % 256 + grain, 0, 255));
        }
    std::vector<uint8_t> jpeg;
    stbi_write_jpg_to_func(appendBytes, &jpeg, w, h, 3, rgb.data(), 85);
    return jpeg;
}

bool writeQuizProgram(int questions, const std::string& path, std::string* error) {
    Quiz quiz;
    copyText(quiz.title, kTextSize, "Banc d'essai");
    quiz.kind = static_cast<int32_t>(QuizKind::Image);
    quiz.questionCount = questions;
    quiz.answersPerQuestion = 1;
    quiz.revealMode = static_cast<int32_t>(RevealMode::AnswerPicture);
    std::vector<QuizResource> resources;
    for (int q = 1; q <= questions; ++q) {
        addQuestion(&quiz, ("REPONSE" + std::to_string(q)).c_str(), "", "");
        copyText(quiz.codes[q - 1], kTextSize, "CODE");
        resources.push_back({"IMG", 400 + q, questionPicture(q)});
    }
    std::vector<uint8_t> quizPackage, codesPackage;
    if (!writeQuizPackage(&quiz, packageKey, &quizPackage, error)) return false;
    if (!writeCodesPackage(&quiz, packageKey, &codesPackage, error)) return false;
    resources.push_back({"PATCH", 104, quizPackage});
    resources.push_back({"PATCH", 105, codesPackage});
    return writeQuizExecutable(VEXAL_PLAYER_EXE, path.c_str(), resources, error);
}

struct Search {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK findShownMainWindow(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    char cls[16] = "";
    GetClassNameA(window, cls, sizeof cls);
    if (pid == search->processId && lstrcmpA(cls, "Vexal") == 0 && IsWindowVisible(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

double nowMs() {
    static LARGE_INTEGER frequency = [] { LARGE_INTEGER f; QueryPerformanceFrequency(&f); return f; }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

BOOL CALLBACK findQuestionPane(HWND window, LPARAM param) {
    char cls[16] = "";
    GetClassNameA(window, cls, sizeof cls);
    if (lstrcmpA(cls, "#32770") == 0 && (GetWindowLongA(window, GWL_STYLE) & WS_VSCROLL)) {
        *reinterpret_cast<HWND*>(param) = window;
        return FALSE;
    }
    return TRUE;
}

// Whether question `q`'s picture box holds a bitmap (the figures mean nothing
// if the pictures were not decoded).
bool pictureShown(HWND mainWindow, int q) {
    HWND pane = nullptr;
    EnumChildWindows(mainWindow, findQuestionPane, reinterpret_cast<LPARAM>(&pane));
    return pane && SendDlgItemMessageA(pane, 9900 + q, STM_GETIMAGE, IMAGE_BITMAP, 0) != 0;
}

// Milliseconds from CreateProcess to the main window's first showing, or -1.
double timeOneStart(const std::string& exe, const std::string& directory, int questions) {
    CreateDirectoryA(directory.c_str(), nullptr);
    std::string answers = directory + "\\" + exe.substr(exe.find_last_of('\\') + 1);
    answers.replace(answers.size() - 3, 3, "txt");
    DeleteFileA(answers.c_str());  // every run starts without saved answers

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::string commandLine = "\"" + exe + "\"";
    double start = nowMs();
    if (!CreateProcessA(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, directory.c_str(),
                        &startup, &process)) {
        std::fprintf(stderr, "CreateProcess %s: error %lu\n", exe.c_str(), GetLastError());
        return -1;
    }
    Search search{process.dwProcessId, nullptr};
    double shown = -1;
    while (nowMs() - start < kPatience) {
        EnumWindows(findShownMainWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found) {
            shown = nowMs() - start;
            break;
        }
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) {
            DWORD code = 0;
            GetExitCodeProcess(process.hProcess, &code);
            std::fprintf(stderr, "%s ended before showing its window, exit code 0x%lx\n", exe.c_str(), code);
            break;
        }
        Sleep(1);
    }
    if (search.found && questions > 0 && !(pictureShown(search.found, 1) && pictureShown(search.found, questions))) {
        std::fprintf(stderr, "%s shows no pictures\n", exe.c_str());
        shown = -1;
    }
    if (search.found) PostMessageA(search.found, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.hProcess, kPatience) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
        shown = -1;
    }
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return shown;
}

// The pictures alone: loading and fitting every question picture of `exe` in
// this process, as the pane does, without any window.
double timeDecoding(const std::string& exe, int questions) {
    HMODULE module = LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return -1;
    double start = nowMs();
    for (int q = 1; q <= questions; ++q) {
        HBITMAP picture = loadImage(module, 400 + q, "IMG", 260, 260);
        if (!picture) {
            FreeLibrary(module);
            return -1;
        }
        DeleteObject(picture);
    }
    double ms = nowMs() - start;
    FreeLibrary(module);
    return ms;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool smoke = argc > 1 && std::string(argv[1]) == "--smoke";
    int runs = smoke ? 1 : (argc > 1 ? std::max(1, std::atoi(argv[1])) : 9);

    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::string base = std::string(temp) + "vexal_startup_bench_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(base.c_str(), nullptr);
    struct Program {
        const char* name;
        int questions;
        std::string exe;
        std::vector<double> times;
    } programs[] = {{"empty image quiz", 0, base + "\\empty.exe", {}},
                    {"96-question image quiz", kQuestions, base + "\\images96.exe", {}}};
    for (Program& p : programs) {
        std::string error;
        if (!writeQuizProgram(p.questions, p.exe, &error)) {
            std::fprintf(stderr, "cannot write %s: %s\n", p.exe.c_str(), error.c_str());
            return 1;
        }
    }

    // Alternate the two so that a drift of the machine touches both alike.
    for (int run = smoke ? 0 : -1; run < runs; ++run) {
        for (Program& p : programs) {
            double ms = timeOneStart(p.exe, base + "\\run", p.questions);
            if (ms < 0) {
                std::fprintf(stderr, "%s did not show its window\n", p.name);
                return 1;
            }
            if (run >= 0) p.times.push_back(ms);
        }
    }

    std::vector<double> decoding;
    for (int run = 0; run < runs; ++run) {
        double ms = timeDecoding(programs[1].exe, kQuestions);
        if (ms < 0) {
            std::fprintf(stderr, "the pictures of %s do not load\n", programs[1].name);
            return 1;
        }
        decoding.push_back(ms);
    }

    double empty = median(programs[0].times), full = median(programs[1].times);
    std::printf("start-up to the first shown window, median of %d runs (Wine):\n", runs);
    for (const Program& p : programs) {
        auto minmax = std::minmax_element(p.times.begin(), p.times.end());
        std::printf("  %-24s %8.1f ms   (min %.1f, max %.1f)\n", p.name, median(p.times), *minmax.first,
                    *minmax.second);
    }
    std::printf("  ratio 96 questions / empty  %.2f\n", full / empty);
    std::printf("  cost of the 96 questions    %.1f ms (%.2f ms per question)\n", full - empty,
                (full - empty) / kQuestions);
    double pictures = median(decoding);
    std::printf("  decoding the 96 pictures    %.1f ms in-process\n", pictures);
    std::printf("  cost of the questions / decoding their pictures  %.2f\n", (full - empty) / pictures);

    for (Program& p : programs) DeleteFileA(p.exe.c_str());
    DeleteFileA((base + "\\run\\empty.txt").c_str());
    DeleteFileA((base + "\\run\\images96.txt").c_str());
    RemoveDirectoryA((base + "\\run").c_str());
    RemoveDirectoryA(base.c_str());
    return 0;
}
