// The four kinds of quiz as the tools read, check and name them: one row per
// kind, with the words that spell it and what its questions show.
#pragma once

#include "quizdata/quiz.h"

struct KindRow {
    QuizKind kind;
    const char* names;    // spellings of `type:`, '|' between them; the first is the one written
    const char* english;  // vexal-pack's summary: "a picture quiz"
    const char* thing;    // what a question carries, in an English sentence ("sound quiz")
    const char* french;   // "un quiz d'images"
    const char* studio;   // the Studio's summary ("images", "sons")
    bool showsPrompt;     // the question text
    bool showsPicture;    // a question picture, and an answer picture when the reveal mode has one
    bool playsMedia;      // a sound or a film
    bool showsLabels;     // the answer labels, beside two answers
    bool showsExplanations;
};

// The row of `kind`; the text row for a value outside the enum.
const KindRow& kindRow(QuizKind kind);
// Every row, in the order of QuizKind.
const KindRow* kindRows(int* count);
