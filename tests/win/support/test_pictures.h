// Small pictures made in code, and a module that carries them as resources the
// way a quiz executable does ("IMG" for GIF, RT_RCDATA for PNG).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "quizdata/quiz_executable_win.h"

// A width x height picture of one colour (R, G, B).
std::vector<uint8_t> solidPng(int width, int height, uint8_t red, uint8_t green, uint8_t blue);
std::vector<uint8_t> solidGif(int width, int height, uint8_t red, uint8_t green, uint8_t blue);

// A copy of this test program with `resources` added, loaded as a data file.
class PictureModule {
public:
    explicit PictureModule(const std::vector<QuizResource>& resources);
    ~PictureModule();
    PictureModule(const PictureModule&) = delete;
    PictureModule& operator=(const PictureModule&) = delete;
    HMODULE module() const { return module_; }
    const std::string& error() const { return error_; }

private:
    std::string path_;
    std::string error_;
    HMODULE module_ = nullptr;
};
