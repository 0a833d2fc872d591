// From a checked quiz source to the resources of its executable: the Quiz, its
// two packages, and the pictures and media read from the files the source
// names, numbered as quizdata/quiz_format.h says. Portable.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "picture_preparation.h"
#include "quiz_source.h"
#include "quizdata/quiz_format.h"

class PreparedPictureCache;

// The type of the version resource as QuizResource spells a numbered type.
constexpr char kVersionResourceType[] = "#16";
class Quiz;

constexpr size_t kMaxQuizFileSize = 256u << 20;   // one picture or media file
constexpr size_t kMaxQuizFilesSize = 1024u << 20;  // all of them: a program must stay well under 2 GB to load

struct ResourceOptions {
    // Pictures larger than the player shows them are scaled down to that size
    // (picture_preparation.h); false keeps them as they are. Pictures in formats
    // the player cannot read are converted either way.
    bool preparePictures = true;
    // Only the files are read and checked, and no package is written: for a
    // source with errors, so that its file problems come out in the same pass.
    bool filesOnly = false;
    // Pictures prepared before (prepared_picture_cache.h), reused for files
    // unchanged since, and given those prepared now; null: every picture is
    // read and prepared. The resources are the same either way.
    PreparedPictureCache* pictureCache = nullptr;
};

// What was done to one picture, for the build's summary. `prepared.bytes` is
// left empty (they went into the resources).
struct PictureReport {
    int question = 0;  // from 1
    bool answer = false;
    SourceValue name;  // as written, with its line and field
    PreparedPicture prepared;
};

// Makes every resource of the quiz executable, resolving the file names
// against the folder of `sourcePath` and checking each file by its content.
// Every picture is decoded and prepared (picture_preparation.h), and every PNG
// that goes into the quiz is decoded as the player would (png_check.h). Every
// file is read and judged even after an error in another. Returns false
// when a file is missing, unreadable, of the wrong kind, a picture no decoder
// takes or a PNG the player cannot show, or a package cannot be written;
// `errors` then name the source line and field and `resources` is empty. `notes` get what was changed on the
// way (an ID3 tag put before an MP3 file).
// `warnings` (may be null) get what builds but will not show as meant: an
// answer picture of other proportions than its question picture, which the
// player clips to the question picture's box. `pictures` (may be null) get one
// report per picture, in the order of the questions.
bool makeQuizResources(const QuizSource& source, const std::string& sourcePath, std::vector<QuizResource>* resources,
                       std::vector<SourceMessage>* errors, std::vector<SourceMessage>* notes,
                       const ResourceOptions& options = ResourceOptions(), std::vector<SourceMessage>* warnings = nullptr,
                       std::vector<PictureReport>* pictures = nullptr);

// Exchanges the two 4-bit halves of every byte (its own inverse).
void swapNibbles(std::vector<uint8_t>* bytes);
