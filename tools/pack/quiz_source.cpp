// Reading and checking quiz sources.
#include "quiz_source.h"

#include <cstdio>
#include <cstring>

#include "source_paths.h"
#include "utf8_cp1252.h"

namespace {

enum class Field {
    Title, Author, Explanation, Kind, Reveal, Background, Label1, Label2,  // header (Explanation: both)
    Prompt, Answer, Answer1, Answer2, Code, Picture, AnswerPicture, Media,  // questions
};

struct FieldName {
    Field field;
    const char* names;  // normalised spellings, space-separated
};

// Spellings after normaliseWord: lower case, accents dropped, no spaces, dashes,
// underscores, apostrophes or dots.
const FieldName kFieldNames[] = {
    {Field::Title, "titre title"},
    {Field::Author, "auteur autrice auteure author"},
    {Field::Explanation, "explication explications explanation"},
    {Field::Kind, "type kind genre"},
    {Field::Reveal, "revelation reveler reveal"},
    {Field::Background, "fond couleur couleurdefond couleurfond background backgroundcolour backgroundcolor colour color"},
    {Field::Label1, "libelle1 etiquette1 label1"},
    {Field::Label2, "libelle2 etiquette2 label2"},
    {Field::Prompt, "question"},
    {Field::Answer, "reponse answer"},
    {Field::Answer1, "reponse1 answer1"},
    {Field::Answer2, "reponse2 answer2"},
    {Field::Code, "code"},
    {Field::Picture, "image picture photo"},
    {Field::AnswerPicture, "imagereponse imagedereponse answerpicture answerimage"},
    {Field::Media, "media son sound audio video film"},
};

struct ValueName {
    int value;
    const char* names;
};

const ValueName kKindNames[] = {
    {static_cast<int>(QuizKind::Text), "texte textes text texts"},
    {static_cast<int>(QuizKind::Image), "image images picture pictures photo photos"},
    {static_cast<int>(QuizKind::Audio), "audio son sons sound sounds"},
    {static_cast<int>(QuizKind::Video), "video videos film films"},
};

const ValueName kRevealNames[] = {
    {static_cast<int>(RevealMode::Nothing), "0 rien aucun aucune nothing none"},
    {static_cast<int>(RevealMode::AnswerPicture), "1 image imagereponse imagedereponse picture answerpicture"},
    {static_cast<int>(RevealMode::Explanation), "2 explication explanation"},
    {static_cast<int>(RevealMode::ExplanationAndPicture),
     "3 explicationetimage explicationimage explicationetimagereponse explanationandpicture explanationpicture "
     "explanationandanswerpicture explanationandimage"},
    {static_cast<int>(RevealMode::AllAtEnd),
     "4 fin alafin toutalafin explicationsalafin atend attheend allatend allattheend explanationsatend"},
};

bool isHeaderField(Field f) {
    return f == Field::Title || f == Field::Author || f == Field::Kind || f == Field::Reveal ||
           f == Field::Background || f == Field::Label1 || f == Field::Label2;
}

// Lower case without accents or separators, for matching words of either
// language however they are typed ("Image-réponse" and "image reponse" alike).
std::string normaliseWord(const std::string& utf8) {
    std::string bytes;
    Utf8Problem problem;
    if (!utf8ToCp1252(utf8.data(), utf8.size(), &bytes, &problem)) return std::string();
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
        if (c >= 0xC0 && c <= 0xDE && c != 0xD7) c = static_cast<unsigned char>(c + 0x20);
        if (c >= 0xE0 && c <= 0xE5) c = 'a';
        else if (c == 0xE7) c = 'c';
        else if (c >= 0xE8 && c <= 0xEB) c = 'e';
        else if (c >= 0xEC && c <= 0xEF) c = 'i';
        else if (c == 0xF1) c = 'n';
        else if (c >= 0xF2 && c <= 0xF6) c = 'o';
        else if (c >= 0xF9 && c <= 0xFC) c = 'u';
        else if (c == 0xFD || c == 0xFF) c = 'y';
        if (c == 0x9C || c == 0x8C) {
            out += "oe";
        } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            out.push_back(static_cast<char>(c));
        } else if (c == ' ' || c == '\t' || c == '-' || c == '_' || c == '.' || c == '\'' || c == 0x92 ||
                   c == '+' || c == '&' || c == ',' || c == '/' || c == '(' || c == ')' || c == 0xA0) {
            // separators do not count
        } else {
            return std::string();  // not a word of ours
        }
    }
    return out;
}

bool listHas(const char* names, const std::string& word) {
    if (word.empty()) return false;
    for (const char* p = names; *p;) {
        const char* end = std::strchr(p, ' ');
        size_t length = end ? static_cast<size_t>(end - p) : std::strlen(p);
        if (length == word.size() && std::memcmp(p, word.data(), length) == 0) return true;
        p += length;
        while (*p == ' ') ++p;
    }
    return false;
}

bool findField(const std::string& key, Field* field) {
    std::string word = normaliseWord(key);
    for (const FieldName& f : kFieldNames) {
        if (listHas(f.names, word)) {
            *field = f.field;
            return true;
        }
    }
    return false;
}

template <size_t N>
bool findValue(const ValueName (&table)[N], const std::string& text, int* value) {
    std::string word = normaliseWord(text);
    for (const ValueName& v : table) {
        if (listHas(v.names, word)) {
            *value = v.value;
            return true;
        }
    }
    return false;
}

std::string trim(const std::string& s) {
    size_t begin = 0, end = s.size();
    while (begin < end && (s[begin] == ' ' || s[begin] == '\t')) ++begin;
    while (end > begin && (s[end - 1] == ' ' || s[end - 1] == '\t')) --end;
    return s.substr(begin, end - begin);
}

std::string lineNumber(int line) { return std::to_string(line); }

class SourceParser {
public:
    SourceParser(QuizSource* source, std::vector<SourceMessage>* errors, std::vector<SourceMessage>* warnings)
        : source_(source), errors_(errors), warnings_(warnings) {}

    void parse(const std::string& text);
    void checkWhole();
    bool failed() const { return errorCount_ > 0; }

private:
    void error(int line, const std::string& field, const std::string& text) {
        errors_->push_back({source_->fileName, line, field, text});
        ++errorCount_;
    }
    void warning(int line, const std::string& field, const std::string& text) {
        warnings_->push_back({source_->fileName, line, field, text});
    }
    void parseLine(int line, const std::string& raw);
    void takeField(int line, const std::string& key, Field field, const std::string& value);
    bool claim(int line, const std::string& key, SourceValue* into);
    void takeText(int line, const std::string& key, const std::string& value, bool isCode, SourceValue* into);
    void takeFileName(int line, const std::string& key, const std::string& value, SourceValue* into);
    void takeAnswer(int line, const std::string& key, int slot, const std::string& value);
    void takeBackground(int line, const std::string& key, const std::string& value);
    SourceQuestion* startQuestion(int line);
    void checkQuestion(int number, const SourceQuestion& q);

    QuizSource* source_;
    std::vector<SourceMessage>* errors_;
    std::vector<SourceMessage>* warnings_;
    int errorCount_ = 0;
    bool inHeader_ = true;
    bool blankSeen_ = false;
    bool tooManyReported_ = false;
};

void SourceParser::parse(const std::string& text) {
    size_t at = 0;
    if (text.size() >= 2 && ((text[0] == '\xFF' && text[1] == '\xFE') || (text[0] == '\xFE' && text[1] == '\xFF'))) {
        error(0, "", "the file is saved as UTF-16; save it as UTF-8 (\"Save as\", encoding UTF-8)");
        return;
    }
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) at = 3;
    int line = 1;
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string raw = text.substr(at, end - at);
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        if (!(end == text.size() && raw.empty())) parseLine(line, raw);
        at = end + 1;
        ++line;
    }
}

void SourceParser::parseLine(int line, const std::string& raw) {
    size_t bad;
    if (!isUtf8(raw.data(), raw.size(), &bad)) {
        error(line, "", "this line is not UTF-8 text (byte " + std::to_string(bad + 1) +
                            "); save the file with the encoding UTF-8");
        blankSeen_ = false;
        return;
    }
    std::string content = trim(raw);
    if (content.empty()) {
        blankSeen_ = true;
        return;
    }
    if (content[0] == '#') return;  // a comment neither starts nor ends a question
    size_t colon = content.find(':');
    if (colon == std::string::npos) {
        error(line, "", "expected a line \"field: value\" (or a comment starting with #), found \"" + content + "\"");
        blankSeen_ = false;
        return;
    }
    std::string key = trim(content.substr(0, colon));
    std::string value = trim(content.substr(colon + 1));
    Field field;
    if (key.empty()) {
        error(line, "", "a field name is missing before the ':'");
    } else if (!findField(key, &field)) {
        error(line, key, "unknown field; see docs/quiz-source.md for the field names");
    } else {
        takeField(line, key, field, value);
    }
    blankSeen_ = false;
}

SourceQuestion* SourceParser::startQuestion(int line) {
    inHeader_ = false;
    source_->questions.emplace_back();
    source_->questions.back().line = line;
    if (source_->questions.size() > static_cast<size_t>(kMaxQuestions) && !tooManyReported_) {
        error(line, "question", "question " + std::to_string(source_->questions.size()) + ": a quiz has at most " +
                                    std::to_string(kMaxQuestions) + " questions");
        tooManyReported_ = true;
    }
    return &source_->questions.back();
}

void SourceParser::takeField(int line, const std::string& key, Field field, const std::string& value) {
    if (isHeaderField(field) && !inHeader_) {
        error(line, key, "belongs to the header, before the first question");
        return;
    }
    SourceQuestion* q = nullptr;
    if (!isHeaderField(field) && !(field == Field::Explanation && inHeader_)) {
        // A question starts with the first question field, after a blank line, or
        // with a second "question" line.
        q = source_->questions.empty() ? nullptr : &source_->questions.back();
        if (inHeader_ || blankSeen_ || (field == Field::Prompt && q->prompt.given())) q = startQuestion(line);
    }
    switch (field) {
    case Field::Title: takeText(line, key, value, false, &source_->title); break;
    case Field::Author: takeText(line, key, value, false, &source_->author); break;
    case Field::Label1: takeText(line, key, value, false, &source_->answerLabel1); break;
    case Field::Label2: takeText(line, key, value, false, &source_->answerLabel2); break;
    case Field::Kind: {
        if (!claim(line, key, &source_->kindLine)) break;
        source_->kindLine.value = value;
        int kind;
        if (findValue(kKindNames, value, &kind)) {
            source_->kind = static_cast<QuizKind>(kind);
        } else {
            error(line, key, "unknown kind \"" + value + "\"; write texte (text), image, audio or vid\xC3\xA9o (video)");
        }
        break;
    }
    case Field::Reveal: {
        if (!claim(line, key, &source_->revealLine)) break;
        source_->revealLine.value = value;
        int mode;
        if (findValue(kRevealNames, value, &mode)) {
            source_->revealMode = static_cast<RevealMode>(mode);
        } else {
            error(line, key,
                  "unknown reveal mode \"" + value +
                      "\"; write rien (nothing), image (answer picture), explication (explanation), "
                      "explication et image (explanation and picture) or \xC3\xA0 la fin (all at end)");
        }
        break;
    }
    case Field::Background: takeBackground(line, key, value); break;
    case Field::Explanation:
        takeText(line, key, value, false, q ? &q->explanation : &source_->explanation);
        break;
    case Field::Prompt: takeText(line, key, value, false, &q->prompt); break;
    case Field::Answer: takeAnswer(line, key, -1, value); break;
    case Field::Answer1: takeAnswer(line, key, 0, value); break;
    case Field::Answer2: takeAnswer(line, key, 1, value); break;
    case Field::Code: takeText(line, key, value, true, &q->code); break;
    case Field::Picture: takeFileName(line, key, value, &q->picture); break;
    case Field::AnswerPicture: takeFileName(line, key, value, &q->answerPicture); break;
    case Field::Media: takeFileName(line, key, value, &q->media); break;
    }
}

bool SourceParser::claim(int line, const std::string& key, SourceValue* into) {
    if (into->given()) {
        error(line, key, "given twice (first on line " + lineNumber(into->line) +
                             "); leave a blank line between two questions");
        return false;
    }
    into->line = line;
    into->field = key;
    return true;
}

void SourceParser::takeText(int line, const std::string& key, const std::string& value, bool isCode,
                            SourceValue* into) {
    if (!claim(line, key, into)) return;
    Utf8Problem problem;
    if (!utf8ToCp1252(value.data(), value.size(), &into->value, &problem)) {
        into->faulty = true;
        if (problem.status == Utf8Status::NotInCp1252) {
            error(line, key, "the character " + describeCodePoint(problem.badChar) +
                                 " cannot be written in code page 1252, which the player uses");
        } else if (problem.badChar == '\r' || problem.badChar == '\n') {
            error(line, key, std::string("contains a line break (") + (problem.badChar == '\r' ? "CR" : "LF") +
                                 ")" + (isCode ? ", which would end the code early" : ""));
        } else {
            error(line, key, "contains the control character " + describeCodePoint(problem.badChar));
        }
        return;
    }
    if (!isCode && into->value.find('|') != std::string::npos) {
        error(line, key, "contains '|', which the quiz format keeps for separating texts");
    }
    if (into->value.size() >= static_cast<size_t>(kTextSize)) {
        error(line, key, "is " + std::to_string(into->value.size()) + " bytes long in code page 1252; at most " +
                             std::to_string(kTextSize - 1) + " fit");
    }
}

void SourceParser::takeFileName(int line, const std::string& key, const std::string& value, SourceValue* into) {
    if (!claim(line, key, into)) return;
    into->value = value;
    for (unsigned char c : value) {
        if (c < 0x20 && c != '\t') {
            error(line, key, "the file name contains the control character " + describeCodePoint(c));
            into->faulty = true;
            return;
        }
    }
    if (value.empty()) {
        error(line, key, "no file name given");
    } else if (classifyPath(value) == PathKind::DriveRelative) {
        into->faulty = true;
        error(line, key, "\"" + value + "\" depends on the current folder of drive " + value.substr(0, 2) +
                             "; write " + value.substr(0, 2) + "\\... or a path relative to the quiz source");
    }
}

void SourceParser::takeAnswer(int line, const std::string& key, int slot, const std::string& value) {
    SourceQuestion* q = &source_->questions.back();
    if (slot < 0) {
        if (q->answers[0].given() && q->answers[1].given()) {
            error(line, key, "a third answer; a question has one or two");
            return;
        }
        slot = q->answers[0].given() ? 1 : 0;
    }
    takeText(line, key, value, false, &q->answers[slot]);
    q->answerCount = (q->answers[0].given() ? 1 : 0) + (q->answers[1].given() ? 1 : 0);
}

void SourceParser::takeBackground(int line, const std::string& key, const std::string& value) {
    if (source_->hasBackground) {
        error(line, key, "given twice");
        return;
    }
    int rgb[3] = {0, 0, 0};
    bool ok = true;
    if (!value.empty() && value[0] == '#') {
        ok = value.size() == 7 && value.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        for (int i = 0; ok && i < 3; ++i) rgb[i] = static_cast<int>(std::stoul(value.substr(1 + 2 * i, 2), nullptr, 16));
    } else {
        // Three numbers 0..255, separated by spaces, commas or semicolons.
        int count = 0;
        size_t i = 0;
        while (ok && i < value.size()) {
            size_t start = i;
            while (i < value.size() && value[i] >= '0' && value[i] <= '9') ++i;
            if (i == start || i - start > 3 || count == 3) {
                ok = false;
                break;
            }
            rgb[count] = std::stoi(value.substr(start, i - start));
            ok = rgb[count++] <= 255;
            while (i < value.size() && (value[i] == ' ' || value[i] == '\t' || value[i] == ',' || value[i] == ';')) ++i;
        }
        ok = ok && count == 3;
    }
    if (!ok) {
        error(line, key, "\"" + value + "\" is not a colour; write it as #RRGGBB (#5A5F96) or as red green blue (90 95 150)");
        return;
    }
    source_->hasBackground = true;
    source_->red = static_cast<uint8_t>(rgb[0]);
    source_->green = static_cast<uint8_t>(rgb[1]);
    source_->blue = static_cast<uint8_t>(rgb[2]);
}

void SourceParser::checkQuestion(int number, const SourceQuestion& q) {
    const std::string which = "question " + std::to_string(number);
    const QuizKind kind = source_->kind;
    const int mode = static_cast<int>(source_->revealMode);
    if (q.answers[1].given() && !q.answers[0].given()) {
        error(q.answers[1].line, q.answers[1].field, "a second answer without a first one");
    } else if (q.answerCount == 0) {
        error(q.line, "r\xC3\xA9ponse (answer)", which + " has no answer");
    } else if (q.answerCount < source_->answersPerQuestion) {
        const SourceValue& a = q.answers[0].given() ? q.answers[0] : q.answers[1];
        error(a.line, a.field, which + " has one answer where others have two; give every question the same number");
    }
    for (const SourceValue& a : q.answers) {
        if (!a.given() || a.faulty) continue;
        if (a.value.empty()) error(a.line, a.field, "an empty answer can never be found");
        // Over kTextSize - 1 bytes is reported already.
        if (kind != QuizKind::Text && a.value.size() > kMediaAnswerMaxLength &&
            a.value.size() < static_cast<size_t>(kTextSize)) {
            error(a.line, a.field,
                  "is " + std::to_string(a.value.size()) + " characters long; the answer fields of a " +
                      (kind == QuizKind::Image ? "picture" : kind == QuizKind::Audio ? "sound" : "film") +
                      " quiz take at most " + std::to_string(kMediaAnswerMaxLength) + ", so it could never be found");
        }
    }
    if (kind == QuizKind::Text && (!q.prompt.given() || (q.prompt.value.empty() && !q.prompt.faulty))) {
        error(q.prompt.given() ? q.prompt.line : q.line, "question", which + " has no question text");
    }
    if (kind == QuizKind::Text) {
        for (const SourceValue* p : {&q.picture, &q.answerPicture}) {
            if (p->given()) error(p->line, p->field, "a picture in a text quiz; write \"type: image\" in the header for a picture quiz");
        }
    } else if (kind == QuizKind::Image) {
        if (!q.picture.given()) error(q.line, "image (picture)", which + " has no picture");
    } else {
        if (q.picture.given()) {
            error(q.picture.line, q.picture.field,
                  "a question picture in an audio or video quiz: the question carries its sound or film "
                  "(\"m\xC3\xA9" "dia: file\") in the place of a picture");
        }
        if (q.answerPicture.given()) {
            error(q.answerPicture.line, q.answerPicture.field, "answer pictures show only in an image quiz");
        }
    }
    if (q.media.given() && (kind == QuizKind::Text || kind == QuizKind::Image)) {
        error(q.media.line, q.media.field,
              "a sound or film in a " + std::string(kind == QuizKind::Text ? "text" : "picture") +
                  " quiz; write \"type: audio\" or \"type: vid\xC3\xA9o\" in the header");
    }
    if ((kind == QuizKind::Audio || kind == QuizKind::Video) && !q.media.given()) {
        error(q.line, "m\xC3\xA9" "dia (media)", which + " has no sound or film");
    }
    if ((mode == 2 || mode == 3 || mode == 4) && !q.explanation.given()) {
        error(q.line, "explication (explanation)",
              which + " has no explanation, which the reveal mode \"" + revealWord(source_->revealMode) +
                  "\" shows (an empty line \"explication:\" gives none on purpose)");
    }
}

void SourceParser::checkWhole() {
    QuizSource* s = source_;
    if (!s->title.given()) error(0, "titre (title)", "the quiz has no title; add a line \"titre: ...\"");
    if (s->questions.empty()) {
        error(0, "question", "the quiz has no question; a question starts with a line such as \"question: ...\"");
        return;
    }
    s->answersPerQuestion = 1;
    for (const SourceQuestion& q : s->questions) {
        if (q.answerCount == 2) s->answersPerQuestion = 2;
    }
    int count = static_cast<int>(s->questions.size());
    for (int i = 0; i < count && i < kMaxQuestions; ++i) checkQuestion(i + 1, s->questions[i]);

    const int mode = static_cast<int>(s->revealMode);
    if (mode == 0 || mode == 1) {
        for (const SourceQuestion& q : s->questions) {
            if (q.explanation.given() && !q.explanation.value.empty()) {
                warning(q.explanation.line, q.explanation.field,
                        std::string("left out of the quiz: the reveal mode \"") + revealWord(s->revealMode) +
                            "\" shows no explanations");
                break;
            }
        }
    }
    if (s->kind == QuizKind::Image && mode != 1 && mode != 3) {
        for (const SourceQuestion& q : s->questions) {
            if (q.answerPicture.given()) {
                warning(q.answerPicture.line, q.answerPicture.field,
                        std::string("never shown: the reveal mode \"") + revealWord(s->revealMode) +
                            "\" shows no answer pictures");
                break;
            }
        }
    }
}

}  // namespace

std::string formatSourceMessage(const SourceMessage& m) {
    std::string out = m.file;
    if (m.line > 0) out += ":" + std::to_string(m.line);
    out += ": ";
    if (!m.field.empty()) out += m.field + ": ";
    return out + m.text;
}

bool parseQuizSource(const std::string& fileName, const std::string& text, QuizSource* source,
                     std::vector<SourceMessage>* errors, std::vector<SourceMessage>* warnings) {
    *source = QuizSource();
    source->fileName = fileName;
    SourceParser parser(source, errors, warnings);
    parser.parse(text);
    parser.checkWhole();
    return !parser.failed();
}

const char* kindWord(QuizKind kind) {
    switch (kind) {
    case QuizKind::Image: return "image";
    case QuizKind::Audio: return "audio";
    case QuizKind::Video: return "vid\xC3\xA9o";
    default: return "texte";
    }
}

const char* revealWord(RevealMode mode) {
    switch (mode) {
    case RevealMode::AnswerPicture: return "image";
    case RevealMode::Explanation: return "explication";
    case RevealMode::ExplanationAndPicture: return "explication et image";
    case RevealMode::AllAtEnd: return "\xC3\xA0 la fin";
    default: return "rien";
    }
}
