// A text the tools say in two languages: English for vexal-pack's command line
// and scripts, French for the Studio, whose authors read French. Both are UTF-8.
// Portable.
#pragma once

#include <string>

struct Wording {
    std::string en;
    std::string fr;
};

// Names, numbers and file names read the same in both.
inline Wording sameInBoth(const std::string& text) { return {text, text}; }

// A name in quotes: "name" in English, « name » in French.
inline Wording quoted(const std::string& name) { return {"\"" + name + "\"", "« " + name + " »"}; }

inline Wording operator+(Wording a, const Wording& b) {
    a.en += b.en;
    a.fr += b.fr;
    return a;
}
