// Quiz executables: a copy of the player with the quiz's resources added
// (BeginUpdateResource / UpdateResource / EndUpdateResource) and its PE
// checksum set again, and the reading of those resources back out of an
// executable. Paths are UTF-8, whatever the ANSI code page.
#pragma once

#include <string>
#include <vector>

#include "quizdata/quiz_format.h"

// Copies `playerPath` to `outputPath`, adds the resources and sets the
// checksum of the result. A resource update or the final move that fails is
// tried again a few times. On failure no output file is left and `error` says why.
bool writeQuizExecutable(const char* playerPath, const char* outputPath,
                         const std::vector<QuizResource>& resources, std::string* error);

// Every "PATCH", "IMG" and RT_RCDATA resource of the executable at `path`.
bool readQuizExecutable(const char* path, std::vector<QuizResource>* resources, std::string* error);
