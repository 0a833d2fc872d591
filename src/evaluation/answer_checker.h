// Judges one typed answer against one expected answer with graded French
// verdicts. Pure text logic on code page 1252 bytes; no allocation.
#pragma once

// The verdict texts, exactly as the verdict labels show them (code page 1252).
extern const char* const kVerdictUnanswered;  // "?"
extern const char* const kVerdictRight;       // "BRAVO"
extern const char* const kVerdictWrong;       // "FAUX"
extern const char* const kVerdictAnagram;     // "Anagramme"
extern const char* const kVerdictOneOff;      // "Quasiment"
extern const char* const kVerdictTwoOff;      // "Presque"
extern const char* const kVerdictTooShort;    // "Trop court"
extern const char* const kVerdictNotFar;      // "Pas loin"
extern const char* const kVerdictTooLong;     // "Trop long"
extern const char* const kVerdictAlike;       // "y a de l'id\xE9e"

// One of the verdicts above; neither argument is changed. Texts longer than 259
// characters are judged on their first 259.
const char* judgeAnswer(const char* expected, const char* typed);

// Trims spaces (32 only) at both ends and upper-cases, in place.
void normaliseAnswer(char* text);
// Upper-cases a-z and the lower-case letters of code page 1252, in place.
void upcaseAscii(char* text);
// Levenshtein distance, expected answer first.
int editDistance(const char* expected, const char* typed);
// 2 or -2 when the longer text contains the shorter (sign -1 when the typed text
// is the shorter), 0 when not.
int containmentTest(const char* expected, const char* typed);
