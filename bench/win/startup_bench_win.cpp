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

#include "support/bench_support_win.h"
#include "images/image_loader_win.h"
#include "quizdata/package_key.h"
#include "quizdata/package_writer.h"
#include "quizdata/quiz.h"
#include "quizdata/quiz_executable_win.h"

namespace {

constexpr int kQuestions = 96;
constexpr DWORD kPatience = 60000;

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
        resources.push_back({"IMG", 400 + q, photoLikeJpeg(q)});
    }
    std::vector<uint8_t> quizPackage, codesPackage;
    if (!writeQuizPackage(&quiz, packageKey, &quizPackage, error)) return false;
    if (!writeCodesPackage(&quiz, packageKey, &codesPackage, error)) return false;
    resources.push_back({"PATCH", 104, quizPackage});
    resources.push_back({"PATCH", 105, codesPackage});
    return writeQuizExecutable(VEXAL_PLAYER_EXE, path.c_str(), resources, error);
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
            double ms = timePlayerStart(p.exe, base + "\\run", p.questions, kPatience);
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
