// Writing a quiz's web forms to disk for vexal-pack and the Studio alike: the
// output is checked first so that nothing the author made is overwritten, then
// made (web_bundle.h) and written.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "quizdata/quiz_executable_win.h"
#include "wording.h"

struct QuizSource;

enum class WebForm { Folder, SingleFile, Scorm };

struct WebOutputReport {
    size_t bytes = 0;    // written in all
    int files = 0;       // written
    bool large = false;  // a one-file page past kWebSingleFileWarningSize
};

// Writes the form of a checked quiz (its resources made by makeQuizResources)
// at `path` (UTF-8). Refused, with nothing written: one of the quiz's own files;
// for the folder, a file, or a folder holding anything but a web folder made
// before (its index.html and quiz.js); for the one-file page and the SCORM
// package, a folder or a file that is not such a page or zip.
bool writeWebOutput(WebForm form, const std::string& path, const QuizSource& source, const std::string& sourcePath,
                    const std::vector<QuizResource>& resources, WebOutputReport* report, Wording* error);

// "web folder" ..., and in one line how to share the form.
Wording webFormName(WebForm form);
Wording howToShare(WebForm form);
