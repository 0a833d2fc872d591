// Judges one typed answer against one expected answer with graded French
// verdicts. Pure text logic on code page 1252 bytes; no allocation. Every
// function reads at most 259 bytes of each text (a 260-byte field's worth), so
// an unterminated 259-byte buffer is safe. The stack holds at most two 260-byte
// copies and a 10 KB table of character masks.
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

// One of the verdicts above (compare by pointer or by text); neither argument is
// changed. Texts longer than 259 characters are judged on their first 259; the
// typed text is cut before it is trimmed.
const char* judgeAnswer(const char* expected, const char* typed);

// Trims spaces (32 only) at both ends and upper-cases, in place.
void normaliseAnswer(char* text);
// Upper-cases a-z and the lower-case letters of code page 1252, in place:
// 0xE0-0xFE except 0xF7 (division sign) move down 0x20, and 0x9A 0x9C 0x9E 0xFF
// become 0x8A 0x8C 0x8E 0x9F (s caron, oe, z caron, y diaeresis). Sharp s
// (0xDF) and every other byte stay.
void upcaseAscii(char* text);
// Levenshtein distance (cost 1 for each insertion, deletion and substitution of
// a byte), expected answer first.
int editDistance(const char* expected, const char* typed);
// 2 or -2 when the longer text contains the shorter (sign -1 when the typed text
// is the shorter), 0 when not; 1 or -1 when the shorter is empty. The scan never
// steps back after a failed run, so some pieces (AAB in AAAB) are not found.
int containmentTest(const char* expected, const char* typed);
