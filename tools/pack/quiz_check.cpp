// One pass over a quiz source and its files (see quiz_check.h).
#include "quiz_check.h"

#include "utf8_cp1252.h"

namespace {

void append(Severity severity, const std::vector<SourceMessage>& messages, std::vector<QuizProblem>* out) {
    for (const SourceMessage& m : messages) out->push_back({severity, m.file, m.line, m.field, m.text});
}

// The longest start of `code` the field shows whole.
std::string visiblePart(const std::string& code, const QuizCheckOptions& options) {
    size_t n = 0;
    while (n < code.size() && options.codeTextWidth(code.substr(0, n + 1)) <= options.codeFieldWidth) ++n;
    return code.substr(0, n);
}

void checkCodeWidths(const QuizSource& source, const QuizCheckOptions& options, std::vector<SourceMessage>* warnings) {
    if (!options.codeTextWidth || options.codeFieldWidth <= 0) return;
    for (const SourceQuestion& q : source.questions) {
        if (!q.code.given() || q.code.faulty || q.code.value.empty()) continue;
        const int width = options.codeTextWidth(q.code.value);
        if (width <= options.codeFieldWidth) continue;
        const std::string shown = visiblePart(q.code.value, options);
        warnings->push_back({source.fileName, q.code.line, q.code.field,
                             "the header's code field shows " + std::to_string(options.codeFieldWidth) +
                                 " pixels of text and this code is " + std::to_string(width) +
                                 " pixels wide at its font, so the player shows only \"" + cp1252ToUtf8(shown) +
                                 "\" (" + std::to_string(shown.size()) + " of its " +
                                 std::to_string(q.code.value.size()) + " characters)"});
    }
}

}  // namespace

std::string formatQuizProblem(const QuizProblem& p) {
    const char* kind = p.severity == Severity::Error ? "error: " : p.severity == Severity::Warning ? "warning: " : "note: ";
    return kind + formatSourceMessage({p.file, p.line, p.field, p.text});
}

void checkQuiz(const std::string& sourcePath, const std::string& text, const QuizCheckOptions& options,
               QuizCheck* out) {
    *out = QuizCheck();
    std::vector<SourceMessage> errors, warnings, notes;
    const bool parsed = parseQuizSource(sourcePath, text, &out->source, &errors, &warnings);
    // With errors in the text the files are still read and judged, so that one
    // pass shows every problem; no package is made then.
    ResourceOptions resources = options.resources;
    resources.filesOnly = !parsed;
    const bool made =
        makeQuizResources(out->source, sourcePath, &out->resources, &errors, &notes, resources, &warnings, &out->pictures);
    checkCodeWidths(out->source, options, &warnings);
    out->ok = parsed && made;
    if (!out->ok) out->resources.clear();
    append(Severity::Error, errors, &out->problems);
    append(Severity::Warning, warnings, &out->problems);
    append(Severity::Note, notes, &out->problems);
}
