// The player's start-up with prepared pictures against the same quiz built with
// its original pictures (vexal-pack --keep-pictures), and the pictures the
// player shows from each, for bench/picture_preparation.sh to compare.
//
//   picture_preparation_bench_win startup PREPARED.exe ORIGINAL.exe QUESTIONS [RUNS]
//       median time from CreateProcess to the first shown main window, both
//       alternately, after one warm-up run each; prints both and their ratio
//   picture_preparation_bench_win shown QUIZ.exe NUMBER OUT.bmp
//       the bitmap the player makes of picture NUMBER (fitted to its 260 x 260
//       box), written as a 24-bit BMP
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/bench_support_win.h"
#include "images/image_loader_win.h"

namespace {

constexpr DWORD kPatience = 120000;

int startup(const std::string& prepared, const std::string& original, int questions, int runs) {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::string directory = std::string(temp) + "vexal_picture_bench_" + std::to_string(GetCurrentProcessId());
    std::vector<double> times[2];
    const std::string exes[2] = {prepared, original};
    for (int run = -1; run < runs; ++run) {
        for (int i = 0; i < 2; ++i) {
            double ms = timePlayerStart(exes[i], directory, questions, kPatience);
            if (ms < 0) {
                std::fprintf(stderr, "%s did not show its window and pictures\n", exes[i].c_str());
                return 1;
            }
            if (run >= 0) times[i].push_back(ms);
        }
    }
    RemoveDirectoryA(directory.c_str());
    double a = median(times[0]), b = median(times[1]);
    std::printf("start-up, median of %d runs: prepared %.0f ms, original pictures %.0f ms\n", runs, a, b);
    std::printf("ratio start-up prepared / original: %.3f\n", a / b);
    return 0;
}

int shown(const std::string& exe, int number, const std::string& out) {
    HMODULE module = LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return 1;
    HBITMAP bitmap = loadImage(module, number, "IMG", 260, 260);
    FreeLibrary(module);
    BITMAP info;
    if (!bitmap || !GetObjectA(bitmap, sizeof info, &info)) return 1;
    const int w = info.bmWidth, h = info.bmHeight, stride = (w * 3 + 3) / 4 * 4;
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = h;  // bottom-up, as a BMP file keeps it
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    std::vector<char> pixels(static_cast<size_t>(stride) * h);
    HDC screen = GetDC(nullptr);
    int got = GetDIBits(screen, bitmap, 0, h, pixels.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    DeleteObject(bitmap);
    if (got != h) return 1;
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof bi.bmiHeader;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    bi.bmiHeader.biSizeImage = static_cast<DWORD>(pixels.size());
    FILE* f = std::fopen(out.c_str(), "wb");
    if (!f) return 1;
    std::fwrite(&file, sizeof file, 1, f);
    std::fwrite(&bi.bmiHeader, sizeof bi.bmiHeader, 1, f);
    std::fwrite(pixels.data(), 1, pixels.size(), f);
    std::fclose(f);
    std::printf("%dx%d\n", w, h);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string command = argc > 1 ? argv[1] : "";
    if (command == "startup" && argc >= 5)
        return startup(argv[2], argv[3], std::atoi(argv[4]), argc > 5 ? std::max(1, std::atoi(argv[5])) : 5);
    if (command == "shown" && argc == 5) return shown(argv[2], std::atoi(argv[3]), argv[4]);
    std::fprintf(stderr, "usage: picture_preparation_bench_win startup PREPARED.exe ORIGINAL.exe QUESTIONS [RUNS]\n"
                         "       picture_preparation_bench_win shown QUIZ.exe NUMBER OUT.bmp\n");
    return 2;
}
