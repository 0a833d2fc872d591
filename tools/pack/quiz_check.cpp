// One pass over a quiz source and its files (see quiz_check.h).
#include "quiz_check.h"

#include <algorithm>

#include "utf8_cp1252.h"

namespace {

void append(Severity severity, const std::vector<SourceMessage>& messages, std::vector<QuizProblem>* out) {
    for (const SourceMessage& m : messages) out->push_back({severity, m.file, m.line, m.field, m.text, m.french});
}

// The longest start of `code` the field shows whole.
std::string visiblePart(const std::string& code, const QuizCheckOptions& options) {
    size_t n = 0;
    while (n < code.size() && options.codeTextWidth(code.substr(0, n + 1)) <= options.codeFieldWidth) ++n;
    return code.substr(0, n);
}

void checkCodeWidths(const QuizSource& source, const QuizCheckOptions& options, std::vector<SourceMessage>* warnings) {
    if (!options.codeTextWidth || options.codeFieldWidth <= 0) return;
    // Questions beyond the last one a quiz can hold are refused once by the
    // reader; measuring each of their codes would take minutes for nothing.
    const size_t count = std::min(source.questions.size(), static_cast<size_t>(kMaxQuestions));
    for (size_t i = 0; i < count; ++i) {
        const SourceQuestion& q = source.questions[i];
        if (!q.code.given() || q.code.faulty || q.code.value.empty()) continue;
        const int width = options.codeTextWidth(q.code.value);
        if (width <= options.codeFieldWidth) continue;
        const std::string shown = visiblePart(q.code.value, options);
        const std::string field = std::to_string(options.codeFieldWidth), wide = std::to_string(width);
        const std::string visible = cp1252ToUtf8(shown), count = std::to_string(shown.size());
        const std::string all = std::to_string(q.code.value.size());
        warnings->push_back({source.fileName, q.code.line, q.code.field,
                             "the header's code field shows " + field + " pixels of text and this code is " + wide +
                                 " pixels wide at its font, so the player shows only \"" + visible + "\" (" +
                                 count + " of its " + all + " characters)",
                             "le champ du code, en haut du lecteur, montre " + field + " pixels de texte et ce code "
                                 "en fait " + wide + " dans sa police : le lecteur n'en montre que « " + visible +
                                 " » (" + count + " de ses " + all + " caractères)"});
    }
}

}  // namespace

std::string formatQuizProblem(const QuizProblem& p) {
    const char* kind = p.severity == Severity::Error ? "error: " : p.severity == Severity::Warning ? "warning: " : "note: ";
    return kind + formatSourceMessage({p.file, p.line, p.field, p.text, p.french});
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
