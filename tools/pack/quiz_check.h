// Checking a quiz source in one pass, for vexal-pack and the Studio alike: the
// text (quiz_source.h), every file it names (quiz_resources.h) even when the
// text has errors, and what the player would show otherwise than meant. The
// result is one plain list of problems. Portable; the one measurement that
// needs the system's fonts comes in as a function (code_field_win.h).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "quiz_resources.h"
#include "quiz_source.h"

enum class Severity {
    Error,    // nothing is built while there is one
    Warning,  // builds, but probably not as meant
    Note,     // what was changed on the way (an ID3 tag put before an MP3 file)
};

struct QuizProblem {
    Severity severity;
    std::string file;
    int line;           // from 1; 0 for the file as a whole
    std::string field;  // as the source spells it; empty when no field is concerned
    std::string text;    // English
    std::string french;  // the same, for the Studio
};

// "error: capitales.quiz:12: réponse: ..." ("warning: ", "note: ").
std::string formatQuizProblem(const QuizProblem& problem);

struct QuizCheckOptions {
    ResourceOptions resources;
    // The width in pixels, at the header's font, of a code (code page 1252), and
    // the width the header's code field shows; codes wider than that are
    // clipped by the player and warned of. Unset: codes are not measured.
    std::function<int(const std::string& cp1252)> codeTextWidth;
    int codeFieldWidth = 0;
};

struct QuizCheck {
    QuizSource source;
    std::vector<QuizResource> resources;  // what the executable gets; empty unless `ok`
    std::vector<PictureReport> pictures;  // what was done to each picture read
    std::vector<QuizProblem> problems;    // the errors, then the warnings, then the notes
    bool ok = false;                      // no error
};

// Checks the source `text` (UTF-8) read from `sourcePath`, whose folder its
// file names are taken from; fills `out` (replaced).
void checkQuiz(const std::string& sourcePath, const std::string& text, const QuizCheckOptions& options,
               QuizCheck* out);
