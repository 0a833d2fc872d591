// A quiz source read, checked and made into its executable's resources by the
// portable code vexal-pack uses, for the web tests' native programs; problems
// go to stderr.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "file_io.h"
#include "quiz_resources.h"
#include "quiz_source.h"

inline bool resourcesOfSource(const std::string& sourcePath, QuizSource* source, std::vector<QuizResource>* resources) {
    std::vector<uint8_t> text;
    std::string why;
    if (!readWholeFile(sourcePath, kMaxQuizFileSize, &text, &why)) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return false;
    }
    std::vector<SourceMessage> errors, warnings, notes;
    if (!parseQuizSource(sourcePath, std::string(text.begin(), text.end()), source, &errors, &warnings) ||
        !makeQuizResources(*source, sourcePath, resources, &errors, &notes)) {
        for (const SourceMessage& m : errors) std::fprintf(stderr, "%s\n", formatSourceMessage(m).c_str());
        return false;
    }
    return true;
}
