// From the resources of a quiz executable back to a quiz source and its files,
// such that building that source gives the same resources byte for byte (for
// every executable vexal-pack made). Portable.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "quizdata/quiz_format.h"
#include "wording.h"

struct ExtractedFile {
    std::string name;  // a plain file name, no folder: "question01.jpg", "reponse01.png", "media01.wav"
    std::vector<uint8_t> bytes;
};

// Reads the packages with the build's package key and writes the source text
// (UTF-8, CR LF line ends) naming the files by their plain names. `origin`
// appears in the source's opening comment. Returns false with `error` when the
// resources hold no readable quiz package; `warnings` get what the source
// cannot carry over exactly (texts with line breaks or edge spaces, resources
// that belong to no question ...).
bool extractQuizSource(const std::vector<QuizResource>& resources, const std::string& origin, std::string* sourceText,
                       std::vector<ExtractedFile>* files, std::vector<Wording>* warnings, Wording* error);
