// The quiz source as a lossless, editable document (see quiz_document.h).
#include "quiz_document.h"

#include <algorithm>

namespace {

// Blank lines and comments neither carry a field nor end a question.
bool isContentLine(const DocLine& line) {
    std::string t = trimmedText(line.text);
    return !t.empty() && t[0] != '#';
}

bool isBlankLine(const DocLine& line) { return trimmedText(line.text).empty(); }

bool isHeaderField(DocField f) { return f <= DocField::Label2; }

}  // namespace

const char* docFieldName(DocField f) {
    switch (f) {
    case DocField::Title: return "titre";
    case DocField::Author: return "auteur";
    case DocField::Explanation: return "explication";
    case DocField::Kind: return "type";
    case DocField::Reveal: return "r\xC3\xA9v\xC3\xA9lation";
    case DocField::Background: return "fond";
    case DocField::Label1: return "libell\xC3\xA9 1";
    case DocField::Label2: return "libell\xC3\xA9 2";
    case DocField::Prompt: return "question";
    case DocField::Answer1:
    case DocField::Answer2: return "r\xC3\xA9ponse";
    case DocField::QuestionExplanation: return "explication";
    case DocField::Code: return "code";
    case DocField::Picture: return "image";
    case DocField::AnswerPicture: return "image r\xC3\xA9ponse";
    case DocField::Media: return "m\xC3\xA9" "dia";
    }
    return "";
}

namespace {

// An empty value of these fields means "not given": their line goes.
bool dropsWhenEmpty(DocField f) {
    switch (f) {
    case DocField::Author:
    case DocField::Explanation:
    case DocField::Background:
    case DocField::Label1:
    case DocField::Label2:
    case DocField::Answer2:
    case DocField::Code:
    case DocField::Picture:
    case DocField::AnswerPicture:
    case DocField::Media: return true;
    default: return false;
    }
}

const SourceValue* headerValue(const QuizSource& s, DocField f) {
    switch (f) {
    case DocField::Title: return &s.title;
    case DocField::Author: return &s.author;
    case DocField::Explanation: return &s.explanation;
    case DocField::Kind: return &s.kindLine;
    case DocField::Reveal: return &s.revealLine;
    case DocField::Label1: return &s.answerLabel1;
    case DocField::Label2: return &s.answerLabel2;
    default: return nullptr;
    }
}

const SourceValue* questionValue(const SourceQuestion& q, DocField f) {
    switch (f) {
    case DocField::Prompt: return &q.prompt;
    case DocField::Answer1: return &q.answers[0];
    case DocField::Answer2: return &q.answers[1];
    case DocField::QuestionExplanation: return &q.explanation;
    case DocField::Code: return &q.code;
    case DocField::Picture: return &q.picture;
    case DocField::AnswerPicture: return &q.answerPicture;
    case DocField::Media: return &q.media;
    default: return nullptr;
    }
}

// The reader keeps no line for the background colour: a header line is the
// colour's when the reader takes its field name, alone, as a colour.
bool namesBackground(const std::string& key) {
    QuizSource probe;
    std::vector<SourceMessage> errors, warnings;
    parseQuizSource("", key + ": 1 2 3\n", &probe, &errors, &warnings);
    return probe.hasBackground;
}

int findBackgroundLine(const QuizDocument& doc) {
    if (!doc.source.hasBackground) return 0;
    int end = doc.spans.empty() ? static_cast<int>(doc.lines.size()) : doc.spans[0].first - 1;
    for (int i = 1; i <= end; ++i) {
        const std::string t = trimmedText(doc.lines[i - 1].text);
        size_t colon = t.find(':');
        if (t.empty() || t[0] == '#' || colon == std::string::npos) continue;
        if (namesBackground(trimmedText(t.substr(0, colon)))) return i;
    }
    return 0;
}

// Inserts `texts` as lines before index `at` (0-based), giving a last line
// that had no end one first.
void insertLines(QuizDocument* doc, size_t at, const std::vector<std::string>& texts) {
    if (at > 0 && at == doc->lines.size() && doc->lines.back().ending.empty()) doc->lines.back().ending = doc->newLine;
    std::vector<DocLine> added;
    for (const std::string& t : texts) added.push_back({t, doc->newLine});
    doc->lines.insert(doc->lines.begin() + static_cast<long>(at), added.begin(), added.end());
}

// The text of a field line: the field name as written (or `name`) and `value`.
std::string rewrittenLine(const std::string& old, const std::string& value) {
    size_t colon = old.find(':');
    size_t valueAt = colon + 1;
    while (valueAt < old.size() && (old[valueAt] == ' ' || old[valueAt] == '\t')) ++valueAt;
    std::string prefix = old.substr(0, valueAt);
    if (value.empty()) return old.substr(0, colon + 1);
    if (valueAt == colon + 1) prefix += ' ';
    return prefix + value;
}

std::string newFieldLine(DocField f, const std::string& value) {
    return std::string(docFieldName(f)) + ":" + (value.empty() ? "" : " " + value);
}

// Where a missing header field goes: after the header's last field, else after
// the comments that open the file.
size_t headerInsertionPoint(const QuizDocument& doc) {
    int last = doc.backgroundLine;
    for (DocField f : {DocField::Title, DocField::Author, DocField::Explanation, DocField::Kind, DocField::Reveal,
                       DocField::Label1, DocField::Label2}) {
        last = std::max(last, headerValue(doc.source, f)->line);
    }
    if (last > 0) return static_cast<size_t>(last);
    size_t at = 0;
    while (at < doc.lines.size() && !isBlankLine(doc.lines[at]) && !isContentLine(doc.lines[at])) ++at;
    return at;
}

std::vector<DocLine> linesOf(const QuizDocument& doc, const QuestionSpan& span) {
    return std::vector<DocLine>(doc.lines.begin() + span.first - 1, doc.lines.begin() + span.last);
}

// Line ends inside copied lines follow the copy's new place: a last line
// without one gets the document's.
void giveEndings(QuizDocument* doc, std::vector<DocLine>* lines) {
    for (DocLine& l : *lines) {
        if (l.ending.empty()) l.ending = doc->newLine;
    }
}

}  // namespace

void refreshQuizDocument(QuizDocument* doc) {
    doc->errors.clear();
    doc->warnings.clear();
    parseQuizSource(doc->fileName, quizDocumentText(*doc), &doc->source, &doc->errors, &doc->warnings);
    doc->spans.clear();
    const int lineCount = static_cast<int>(doc->lines.size());
    const size_t count = doc->source.questions.size();
    for (size_t i = 0; i < count; ++i) {
        QuestionSpan span;
        span.first = doc->source.questions[i].line;
        int end = i + 1 < count ? doc->source.questions[i + 1].line - 1 : lineCount;
        span.last = span.first;
        for (int l = span.first; l <= end; ++l) {
            if (isContentLine(doc->lines[l - 1])) span.last = l;
        }
        doc->spans.push_back(span);
    }
    doc->backgroundLine = findBackgroundLine(*doc);
}

void loadQuizDocument(const std::string& fileName, const std::string& bytes, QuizDocument* doc) {
    *doc = QuizDocument();
    doc->fileName = fileName;
    doc->readAsText = readableAsSourceText(bytes);
    size_t at = 0;
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        doc->bom = bytes.substr(0, 3);
        at = 3;
    }
    bool endingSeen = false;
    while (at < bytes.size()) {
        // CR LF, LF and a lone CR (old Mac editors) all end a line, and each stays as it was.
        size_t end = bytes.find_first_of("\r\n", at);
        DocLine line;
        if (end == std::string::npos) {
            line.text = bytes.substr(at);
            at = bytes.size();
        } else {
            line.text = bytes.substr(at, end - at);
            line.ending = bytes.compare(end, 2, "\r\n") == 0 ? "\r\n" : bytes.substr(end, 1);
            at = end + line.ending.size();
        }
        if (!endingSeen && !line.ending.empty()) {
            doc->newLine = line.ending;
            endingSeen = true;
        }
        doc->lines.push_back(line);
    }
    refreshQuizDocument(doc);
}

void newQuizDocument(const std::string& fileName, QuizKind kind, QuizDocument* doc) {
    std::string text = "titre: Nouveau quiz\r\ntype: " + std::string(kindWord(kind)) + "\r\n";
    loadQuizDocument(fileName, text, doc);
    int added;
    addQuestion(doc, &added);
}

std::string quizDocumentText(const QuizDocument& doc) {
    std::string out = doc.bom;
    for (const DocLine& l : doc.lines) out += l.text + l.ending;
    return out;
}

int questionCount(const QuizDocument& doc) { return static_cast<int>(doc.source.questions.size()); }

int fieldLine(const QuizDocument& doc, int question, DocField field) {
    if (question == 0) {
        if (field == DocField::Background) return doc.backgroundLine;
        const SourceValue* v = headerValue(doc.source, field);
        return v ? v->line : 0;
    }
    if (question < 0 || question > questionCount(doc)) return 0;
    const SourceValue* v = questionValue(doc.source.questions[static_cast<size_t>(question - 1)], field);
    return v ? v->line : 0;
}

std::string fieldValue(const QuizDocument& doc, int question, DocField field) {
    int line = fieldLine(doc, question, field);
    if (line <= 0) return std::string();
    const std::string& text = doc.lines[static_cast<size_t>(line - 1)].text;
    size_t colon = text.find(':');
    return colon == std::string::npos ? std::string() : trimmedText(text.substr(colon + 1));
}

namespace {

// setFieldValue, leaving the reading for later when `deferred` is given and
// only the field's own line changes.
bool editField(QuizDocument* doc, int question, DocField field, const std::string& utf8, bool* deferred) {
    if (deferred) *deferred = false;
    if (!doc->readAsText) return false;
    if (question < 0 || question > questionCount(*doc)) return false;
    if (isHeaderField(field) != (question == 0)) return false;
    if (utf8.find_first_of("\r\n") != std::string::npos) return false;
    const std::string value = trimmedText(utf8);
    const int line = fieldLine(*doc, question, field);
    if (line > 0) {
        if (value.empty() && dropsWhenEmpty(field)) {
            doc->lines.erase(doc->lines.begin() + line - 1);
        } else {
            DocLine& l = doc->lines[static_cast<size_t>(line - 1)];
            l.text = rewrittenLine(l.text, value);
            // The kind, the reveal and the colour change what other lines mean: read at once.
            if (deferred && field != DocField::Kind && field != DocField::Reveal && field != DocField::Background) {
                *deferred = true;
                return true;
            }
        }
    } else {
        if (value.empty() && dropsWhenEmpty(field)) return true;
        size_t at;
        if (question == 0) {
            at = headerInsertionPoint(*doc);
        } else if (field == DocField::Answer2 && fieldLine(*doc, question, DocField::Answer1) > 0) {
            at = static_cast<size_t>(fieldLine(*doc, question, DocField::Answer1));
        } else {
            at = static_cast<size_t>(doc->spans[static_cast<size_t>(question - 1)].last);
        }
        insertLines(doc, at, {newFieldLine(field, value)});
    }
    refreshQuizDocument(doc);
    return true;
}

}  // namespace

bool setFieldValue(QuizDocument* doc, int question, DocField field, const std::string& utf8) {
    return editField(doc, question, field, utf8, nullptr);
}

bool setFieldValueDeferred(QuizDocument* doc, int question, DocField field, const std::string& utf8, bool* deferred) {
    return editField(doc, question, field, utf8, deferred);
}

bool adoptQuizReading(QuizDocument* doc, QuizDocument* reading) {
    if (reading->bom != doc->bom || reading->lines.size() != doc->lines.size()) return false;
    for (size_t i = 0; i < doc->lines.size(); ++i) {
        if (reading->lines[i].text != doc->lines[i].text || reading->lines[i].ending != doc->lines[i].ending) return false;
    }
    doc->source = std::move(reading->source);
    doc->errors = std::move(reading->errors);
    doc->warnings = std::move(reading->warnings);
    doc->backgroundLine = reading->backgroundLine;
    doc->spans = std::move(reading->spans);
    return true;
}

bool setQuizKind(QuizDocument* doc, QuizKind kind) {
    if (!setFieldValue(doc, 0, DocField::Kind, kindWord(kind))) return false;
    auto used = [kind](DocField f) {
        switch (f) {
        case DocField::Prompt: return kind == QuizKind::Text;
        case DocField::Picture:
        case DocField::AnswerPicture: return kind == QuizKind::Image;
        case DocField::Media: return kind == QuizKind::Audio || kind == QuizKind::Video;
        default: return true;
        }
    };
    std::vector<int> dropped;
    for (int q = 1; q <= questionCount(*doc); ++q) {
        std::vector<int> empty;
        int given = 0;
        for (int f = static_cast<int>(DocField::Prompt); f <= static_cast<int>(DocField::Media); ++f) {
            const DocField field = static_cast<DocField>(f);
            const int line = fieldLine(*doc, q, field);
            if (line <= 0) continue;
            ++given;
            if (!used(field) && fieldValue(*doc, q, field).empty()) empty.push_back(line);
        }
        if (static_cast<int>(empty.size()) == given && !empty.empty()) empty.pop_back();
        dropped.insert(dropped.end(), empty.begin(), empty.end());
    }
    if (dropped.empty()) return true;
    std::sort(dropped.rbegin(), dropped.rend());
    for (int line : dropped) doc->lines.erase(doc->lines.begin() + line - 1);
    refreshQuizDocument(doc);
    return true;
}

int addSecondAnswerLines(QuizDocument* doc) {
    std::vector<int> after;  // the first answers' lines, last first
    for (int q = questionCount(*doc); q >= 1; --q) {
        const int first = fieldLine(*doc, q, DocField::Answer1);
        if (first > 0 && fieldLine(*doc, q, DocField::Answer2) == 0) after.push_back(first);
    }
    for (int line : after) insertLines(doc, static_cast<size_t>(line), {newFieldLine(DocField::Answer2, "")});
    if (!after.empty()) refreshQuizDocument(doc);
    return static_cast<int>(after.size());
}

bool fieldAtLine(const QuizDocument& doc, int line, int* question, DocField* field) {
    if (line <= 0) return false;
    for (int f = static_cast<int>(DocField::Title); f <= static_cast<int>(DocField::Label2); ++f) {
        if (fieldLine(doc, 0, static_cast<DocField>(f)) == line) {
            *question = 0;
            *field = static_cast<DocField>(f);
            return true;
        }
    }
    int q = questionAtLine(doc, line);
    if (q == 0) return false;
    for (int f = static_cast<int>(DocField::Prompt); f <= static_cast<int>(DocField::Media); ++f) {
        if (fieldLine(doc, q, static_cast<DocField>(f)) == line) {
            *question = q;
            *field = static_cast<DocField>(f);
            return true;
        }
    }
    return false;
}

int questionAtLine(const QuizDocument& doc, int line) {
    // The spans follow one another: the last one starting at or before the line holds it.
    auto after = std::upper_bound(doc.spans.begin(), doc.spans.end(), line,
                                  [](int l, const QuestionSpan& span) { return l < span.first; });
    if (after == doc.spans.begin() || line > static_cast<int>(doc.lines.size())) return 0;
    return static_cast<int>(after - doc.spans.begin());
}

bool addQuestion(QuizDocument* doc, int* added) {
    if (!doc->readAsText) return false;
    if (questionCount(*doc) >= kMaxQuestions) return false;
    const QuizSource& s = doc->source;
    std::vector<std::string> texts;
    if (!doc->lines.empty() && !isBlankLine(doc->lines.back())) texts.push_back("");
    switch (s.kind) {
    case QuizKind::Image: texts.push_back(newFieldLine(DocField::Picture, "")); break;
    case QuizKind::Audio:
    case QuizKind::Video: texts.push_back(newFieldLine(DocField::Media, "")); break;
    default: texts.push_back(newFieldLine(DocField::Prompt, "")); break;
    }
    texts.push_back(newFieldLine(DocField::Answer1, ""));
    if (s.answersPerQuestion == 2) texts.push_back(newFieldLine(DocField::Answer2, ""));
    if (revealsExplanations(s.revealMode)) {
        texts.push_back(newFieldLine(DocField::QuestionExplanation, ""));
    }
    insertLines(doc, doc->lines.size(), texts);
    refreshQuizDocument(doc);
    *added = questionCount(*doc);
    return true;
}

bool duplicateQuestion(QuizDocument* doc, int n) {
    if (!doc->readAsText) return false;
    if (n < 1 || n > questionCount(*doc) || questionCount(*doc) >= kMaxQuestions) return false;
    const QuestionSpan span = doc->spans[static_cast<size_t>(n - 1)];
    std::vector<DocLine> copy = linesOf(*doc, span);
    giveEndings(doc, &copy);
    copy.insert(copy.begin(), DocLine{"", doc->newLine});
    if (doc->lines[static_cast<size_t>(span.last - 1)].ending.empty()) {
        doc->lines[static_cast<size_t>(span.last - 1)].ending = doc->newLine;
        copy.back().ending.clear();  // the file still ends without a line end
    }
    doc->lines.insert(doc->lines.begin() + span.last, copy.begin(), copy.end());
    refreshQuizDocument(doc);
    return true;
}

bool deleteQuestion(QuizDocument* doc, int n) {
    if (!doc->readAsText) return false;
    if (n < 1 || n > questionCount(*doc)) return false;
    const QuestionSpan span = doc->spans[static_cast<size_t>(n - 1)];
    const bool wasLast = n == questionCount(*doc);
    doc->lines.erase(doc->lines.begin() + span.first - 1, doc->lines.begin() + span.last);
    // One of the blank lines that separated it goes with it.
    size_t at = static_cast<size_t>(span.first - 1);
    if (at > 0 && isBlankLine(doc->lines[at - 1]) &&
        (at == doc->lines.size() ? wasLast : isBlankLine(doc->lines[at]))) {
        doc->lines.erase(doc->lines.begin() + static_cast<long>(at - 1));
    }
    refreshQuizDocument(doc);
    return true;
}

bool moveQuestion(QuizDocument* doc, int n, int delta) {
    if (!doc->readAsText) return false;
    if ((delta != -1 && delta != 1) || n < 1 || n > questionCount(*doc)) return false;
    const int other = n + delta;
    if (other < 1 || other > questionCount(*doc)) return false;
    const QuestionSpan a = doc->spans[static_cast<size_t>(std::min(n, other) - 1)];
    const QuestionSpan b = doc->spans[static_cast<size_t>(std::max(n, other) - 1)];
    std::vector<DocLine> first = linesOf(*doc, a), second = linesOf(*doc, b);
    std::vector<DocLine> between(doc->lines.begin() + a.last, doc->lines.begin() + b.first - 1);
    // Without a blank line between them the first could no longer start a question of its own.
    bool blankBetween = false;
    for (const DocLine& l : between) blankBetween = blankBetween || isBlankLine(l);
    if (!blankBetween) between.push_back({"", doc->newLine});
    // The line ends stay where they were: the last line of the file keeps having none.
    const std::string lastEnding = doc->lines[static_cast<size_t>(b.last - 1)].ending;
    giveEndings(doc, &first);
    giveEndings(doc, &second);
    first.back().ending = lastEnding;
    std::vector<DocLine> swapped = second;
    swapped.insert(swapped.end(), between.begin(), between.end());
    swapped.insert(swapped.end(), first.begin(), first.end());
    doc->lines.erase(doc->lines.begin() + a.first - 1, doc->lines.begin() + b.last);
    doc->lines.insert(doc->lines.begin() + a.first - 1, swapped.begin(), swapped.end());
    refreshQuizDocument(doc);
    return true;
}

namespace {

DocState stateOf(const QuizDocument& doc, unsigned id, const std::string& label) {
    return {doc.bom, doc.lines, doc.newLine, id, label};
}

bool sameText(const DocState& state, const QuizDocument& doc) {
    if (state.bom != doc.bom || state.lines.size() != doc.lines.size()) return false;
    for (size_t i = 0; i < state.lines.size(); ++i) {
        if (state.lines[i].text != doc.lines[i].text || state.lines[i].ending != doc.lines[i].ending) return false;
    }
    return true;
}

// The index of the last step of `steps` that changes `doc`, or -1.
long lastChangingStep(const std::vector<DocState>& steps, const QuizDocument& doc) {
    for (long i = static_cast<long>(steps.size()) - 1; i >= 0; --i) {
        if (!sameText(steps[static_cast<size_t>(i)], doc)) return i;
    }
    return -1;
}

// Moves the document to the last changing state of `from`, keeping where it
// was in `to` under the same label.
bool stepTo(std::vector<DocState>* from, std::vector<DocState>* to, unsigned* current, QuizDocument* doc) {
    const long at = lastChangingStep(*from, *doc);
    if (at < 0) {
        from->clear();
        return false;
    }
    DocState target = std::move((*from)[static_cast<size_t>(at)]);
    from->resize(static_cast<size_t>(at));
    to->push_back(stateOf(*doc, *current, target.label));
    doc->bom = std::move(target.bom);
    doc->lines = std::move(target.lines);
    doc->newLine = std::move(target.newLine);
    *current = target.id;
    refreshQuizDocument(doc);
    return true;
}

}  // namespace

void recordEdit(EditHistory* history, const QuizDocument& doc, const std::string& label, int group) {
    history->redo.clear();
    const bool joins = group != 0 && group == history->group && !history->undo.empty();
    if (!joins) {
        history->undo.push_back(stateOf(doc, history->current, label));
        if (history->undo.size() > kMaxUndoSteps) history->undo.erase(history->undo.begin());
    }
    history->group = group;
    history->current = history->next++;
}

void breakEditGroup(EditHistory* history) { history->group = 0; }

bool undoEdit(EditHistory* history, QuizDocument* doc) {
    history->group = 0;
    return stepTo(&history->undo, &history->redo, &history->current, doc);
}

bool redoEdit(EditHistory* history, QuizDocument* doc) {
    history->group = 0;
    return stepTo(&history->redo, &history->undo, &history->current, doc);
}

bool canUndo(const EditHistory& history, const QuizDocument& doc) { return lastChangingStep(history.undo, doc) >= 0; }
bool canRedo(const EditHistory& history, const QuizDocument& doc) { return lastChangingStep(history.redo, doc) >= 0; }

std::string undoLabel(const EditHistory& history, const QuizDocument& doc) {
    const long at = lastChangingStep(history.undo, doc);
    return at < 0 ? std::string() : history.undo[static_cast<size_t>(at)].label;
}

std::string redoLabel(const EditHistory& history, const QuizDocument& doc) {
    const long at = lastChangingStep(history.redo, doc);
    return at < 0 ? std::string() : history.redo[static_cast<size_t>(at)].label;
}

void markSaved(EditHistory* history) {
    history->saved = history->current;
    history->group = 0;
}

void resetHistory(EditHistory* history) { *history = EditHistory(); }

bool modifiedSinceSaved(const EditHistory& history) { return history.current != history.saved; }

std::string trimmedText(const std::string& s) {
    size_t begin = 0, end = s.size();
    while (begin < end && (s[begin] == ' ' || s[begin] == '\t')) ++begin;
    while (end > begin && (s[end - 1] == ' ' || s[end - 1] == '\t')) --end;
    return s.substr(begin, end - begin);
}
