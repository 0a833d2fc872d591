// What the Windows benchmarks share: a clock, medians, generated photographs,
// and timing a player's start until its window (and pictures) show.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// Milliseconds on the performance counter.
double nowMs();

// The median of `values` (0 for none).
double median(std::vector<double> values);

// A photograph-like JPEG (smooth gradients and some grain), different for each `q`.
std::vector<uint8_t> photoLikeJpeg(int q, int width = 320, int height = 240);

// Writes `size` bytes to `path` whole; false on any failure.
bool writeWholeFile(const std::string& path, const void* data, size_t size);

// Milliseconds from CreateProcess of `exe` (in `directory`, without saved
// answers) to its main window's first showing, with the pictures of questions
// 1 and `questions` in their boxes when `questions` > 0; -1 when it does not
// show within `patience` ms. The player is closed and its answers file deleted.
double timePlayerStart(const std::string& exe, const std::string& directory, int questions, DWORD patience);
