// The quiz source: the UTF-8 text file a teacher writes (docs/quiz-source.md).
// `parseQuizSource` reads it into a QuizSource holding every text already in
// code page 1252, with the line each came from, and checks everything that needs
// no file: the limits of the package format, the fields each kind and reveal
// mode needs, and the shape of the file. The pictures and media it names are
// read and checked by quiz_resources.h. Portable.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "quizdata/quiz.h"
#include "quizdata/quiz_format.h"

// One error or warning about a source. `line` counts from 1; 0 means the file as
// a whole. `field` is the field as the source spells it ("réponse"), or its
// usual names when the source lacks it; empty when no field is concerned.
// `text` is English, as vexal-pack prints it; `french` says the same for the
// Studio (empty only in messages made outside these tools).
struct SourceMessage {
    std::string file;
    int line;
    std::string field;
    std::string text;
    std::string french;
};

// "capitales.quiz:12: réponse: ..." ("capitales.quiz: ..." without a line).
std::string formatSourceMessage(const SourceMessage& message);

// A value from one line of the source. For texts `value` is in code page 1252;
// for file names it stays UTF-8 as written.
struct SourceValue {
    std::string value;
    int line = 0;       // 0: the source does not give it
    std::string field;  // the field name as written on that line
    bool faulty = false;  // reported already: its value is not to be judged again
    bool given() const { return line > 0; }
};

struct SourceQuestion {
    int line = 0;  // where its block starts
    SourceValue prompt;
    SourceValue answers[2];
    int answerCount = 0;  // answers given: 0, 1 or 2
    SourceValue explanation;
    SourceValue code;
    SourceValue picture;        // file name, relative to the source's folder unless absolute
    SourceValue answerPicture;  // file name
    SourceValue media;          // file name
};

struct QuizSource {
    std::string fileName;  // as given to the parser; used in messages
    SourceValue title, author, explanation, answerLabel1, answerLabel2;
    QuizKind kind = QuizKind::Text;
    SourceValue kindLine;    // the `type` line as written, if any
    RevealMode revealMode = RevealMode::Nothing;
    SourceValue revealLine;  // the reveal line as written, if any
    bool hasBackground = false;
    uint8_t red = 90, green = 95, blue = 150;  // the player's own default colour
    int answersPerQuestion = 1;
    std::vector<SourceQuestion> questions;
};

// Parses and checks the source `text` (UTF-8; a leading byte order mark is
// skipped). Appends every error found, line by line and then those about the
// quiz as a whole, and every warning (what builds but is probably not meant). Returns true when there is no error; on
// false, `source` holds what could be read and must not be built.
bool parseQuizSource(const std::string& fileName, const std::string& text, QuizSource* source,
                     std::vector<SourceMessage>* errors, std::vector<SourceMessage>* warnings);
// False when the reader refuses `text` as a whole, before any line (UTF-16, or
// NUL bytes: a program, a picture): then nothing of it was read as text, and
// writing lines back into it would corrupt it.
bool readableAsSourceText(const std::string& text);

// Fills `quiz` (constructed, empty) from a source that parsed without error.
// The questions' explanations go in only under a reveal mode that stores them
// (explanation, explanation and picture, all at end).
void fillQuiz(const QuizSource& source, Quiz* quiz);

// How much of the player's room for the quiz's texts they take, in percent of
// the tighter of its two limits (32768 bytes compressed, 120000 before); over
// 100 when they do not fit, 0 when the texts cannot be packed at all.
int quizTextRoomPercent(const QuizSource& source);

// The fixed words the source uses, in French, for writing sources back out.
std::string kindWord(QuizKind kind);
// The kind `word` names, matched as a `type:` value is; false when it names none.
bool findKindWord(const std::string& word, QuizKind* kind);
const char* revealWord(RevealMode mode);
