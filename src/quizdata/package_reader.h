// Reads the credit block, the quiz package and the codes package into a
// freshly constructed Quiz. Portable: it takes byte spans, not resources
// (package_resources_win.cpp fetches them from a module and shows the messages).
//
// Stored form of a package: the LZW stream of lzw_decoder.h with every byte from
// the second on XORed with the 21-byte package key.
#pragma once

#include <cstddef>
#include <cstdint>

class Quiz;

struct ByteSpan {
    const uint8_t* data;  // null or size 0: missing
    size_t size;
};

struct PackageInputs {
    ByteSpan credit;  // the 70-byte credit block
    ByteSpan quiz;    // "PATCH" 104
    ByteSpan codes;   // "PATCH" 105
};

// A message the player shows in a message box without owner, in order.
struct PackageMessage {
    const char* text;
    const char* title;  // "Vexal", or "information" for the LZW allocation failure
};

struct PackageReport {
    PackageMessage messages[4];
    int count;
};

// Fills `quiz` (constructed, empty) from the inputs; every problem is recorded in
// `report` and the quiz keeps what it holds then. `key` is kPackageKeyLength bytes.
// The inputs are never written: each package is unscrambled in a copy.
//
// Expanded data that breaks the format (a text without its "|" or longer than
// its field, a code without its CR or over 259 bytes, questionCount above 96,
// data ending before the last field) is treated like data that does not
// expand: the same message, and nothing of that package is kept. Each package
// is checked whole before any field of the Quiz is written.
void loadQuizPackage(Quiz* quiz, const PackageInputs& inputs, const char* key, PackageReport* report);

// The message of a missing or damaged quiz package, as a message box shows it.
PackageMessage missingPackageMessage();

// The built-in demonstration quiz (used when the quiz package is missing); the
// caller shows "Reponses non trouv\xE9es" first (loadQuizPackage records it).
void loadDemonstrationQuiz(Quiz* quiz);

// XORs bytes[i] with key[(i - 1) % 21] for i from 1 to count - 1, in place.
void unscramblePackage(uint8_t* bytes, int count, const char* key);

// Copies the text at `*position` of `data` (`size` bytes) up to the next "|"
// into `field` (`fieldSize` bytes, NUL-terminated) and leaves `*position` just
// after that "|". Returns false, with `field` empty and `*position` unchanged,
// when no "|" follows within fieldSize bytes (the text would not fit) or
// before the end of the data.
bool readBarText(const uint8_t* data, int size, int* position, char* field, int fieldSize);
