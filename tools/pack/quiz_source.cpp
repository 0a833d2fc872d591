// Reading and checking quiz sources.
#include "quiz_source.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "quiz_kinds.h"
#include "quizdata/lzw_decoder.h"
#include "quizdata/package_key.h"
#include "quizdata/package_writer.h"
#include "source_paths.h"
#include "utf8_cp1252.h"

namespace {

enum class Field {
    Title, Author, Explanation, Kind, Reveal, Background, Label1, Label2,  // header (Explanation: both)
    Prompt, Answer, Answer1, Answer2, Code, Picture, AnswerPicture, Media,  // questions
};

struct FieldName {
    Field field;
    const char* names;  // spellings as the docs write them, '|' between them; the first is the usual one
};

// Matched after normaliseWord: case, accents, spaces, dashes, underscores,
// apostrophes and dots do not count.
const FieldName kFieldNames[] = {
    {Field::Title, "titre|title"},
    {Field::Author, "auteur|autrice|auteure|author"},
    {Field::Explanation, "explication|explications|explanation"},
    {Field::Kind, "type|kind|genre"},
    {Field::Reveal, "r\xC3\xA9v\xC3\xA9lation|r\xC3\xA9v\xC3\xA9ler|reveal"},
    {Field::Background, "fond|couleur|couleur de fond|couleur fond|background|background colour|background color|"
                        "colour|color"},
    {Field::Label1, "libell\xC3\xA9 1|\xC3\xA9tiquette 1|label 1"},
    {Field::Label2, "libell\xC3\xA9 2|\xC3\xA9tiquette 2|label 2"},
    {Field::Prompt, "question"},
    {Field::Answer, "r\xC3\xA9ponse|answer"},
    {Field::Answer1, "r\xC3\xA9ponse 1|answer 1"},
    {Field::Answer2, "r\xC3\xA9ponse 2|answer 2"},
    {Field::Code, "code"},
    {Field::Picture, "image|picture|photo"},
    {Field::AnswerPicture, "image r\xC3\xA9ponse|image de r\xC3\xA9ponse|answer picture|answer image"},
    {Field::Media, "m\xC3\xA9" "dia|son|sound|audio|vid\xC3\xA9o|video|film"},
};

struct ValueName {
    int value;
    const char* names;  // as kFieldNames
};

// Singular words only: a plural ("images", "explications à la fin") is read as
// its singular (singularWords), for every value alike.
const ValueName kRevealNames[] = {
    {static_cast<int>(RevealMode::Nothing), "0|rien|aucun|aucune|nothing|none"},
    {static_cast<int>(RevealMode::AnswerPicture), "1|image|image r\xC3\xA9ponse|image de r\xC3\xA9ponse|picture|answer picture"},
    {static_cast<int>(RevealMode::Explanation), "2|explication|explanation"},
    {static_cast<int>(RevealMode::ExplanationAndPicture),
     "3|explication et image|explication image|explication et image r\xC3\xA9ponse|explanation and picture|"
     "explanation picture|explanation and answer picture|explanation and image"},
    {static_cast<int>(RevealMode::AllAtEnd),
     "4|fin|\xC3\xA0 la fin|tout \xC3\xA0 la fin|explication \xC3\xA0 la fin|at end|at the end|all at end|"
     "all at the end|explanation at end|explanation at the end"},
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

// Calls `each` with every spelling of a '|'-separated list; stops when it returns true.
template <class Each>
bool forEachSpelling(const char* names, Each each) {
    for (const char* p = names; *p;) {
        const char* end = std::strchr(p, '|');
        size_t length = end ? static_cast<size_t>(end - p) : std::strlen(p);
        if (each(std::string(p, length))) return true;
        p += length;
        if (*p == '|') ++p;
    }
    return false;
}

bool listHas(const char* names, const std::string& word) {
    if (word.empty()) return false;
    return forEachSpelling(names, [&](const std::string& spelling) { return normaliseWord(spelling) == word; });
}

// Every word with a final s dropped ("explications à la fin" → "explication à
// la fin"): the value lists hold singulars only.
std::string singularWords(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool endOfWord = i + 1 == text.size() || std::strchr(" \t-_'+&,/()", text[i + 1]) != nullptr;
        const bool wordLongEnough = i >= 2 && std::strchr(" \t-_'+&,/()", text[i - 1]) == nullptr &&
                                    std::strchr(" \t-_'+&,/()", text[i - 2]) == nullptr;
        if ((c == 's' || c == 'S') && endOfWord && wordLongEnough) continue;
        out.push_back(c);
    }
    return out;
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

// Edits (a letter added, dropped, changed, or two neighbours swapped) from a to b.
size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t best = std::min(d[i - 1][j] + 1, d[i][j - 1] + 1);
            best = std::min(best, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1));
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) best = std::min(best, d[i - 2][j - 2] + 1);
            d[i][j] = best;
        }
    return d[a.size()][b.size()];
}

// The known field nearest to an unknown name, when it is near enough to be a
// slip of the keyboard: at most 2 edits, and fewer than a third of the word.
bool nearestField(const std::string& key, Field* field, std::string* spelling) {
    const std::string word = normaliseWord(key);
    if (word.size() < 3 || word.size() > 40) return false;  // no field name is longer; and the table stays small
    size_t best = 3;
    for (const FieldName& f : kFieldNames) {
        forEachSpelling(f.names, [&](const std::string& name) {
            size_t d = editDistance(word, normaliseWord(name));
            if (d < best && d * 3 < word.size() + 1) {
                best = d;
                *field = f.field;
                *spelling = name;
            }
            return false;
        });
    }
    return best < 3;
}

// The row of `rows` one of whose spellings is `text`, or its singular; null when none is.
template <class Row>
const Row* findValue(const Row* rows, int count, const std::string& text) {
    for (const std::string& word : {normaliseWord(text), normaliseWord(singularWords(text))}) {
        for (int i = 0; i < count; ++i) {
            if (listHas(rows[i].names, word)) return &rows[i];
        }
    }
    return nullptr;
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

    // False when the file is no text to read at all (reported).
    bool parse(const std::string& text);
    void checkWhole();
    void checkPackages();
    bool failed() const { return errorCount_ > 0; }

private:
    void error(int line, const std::string& field, const std::string& text, const std::string& french) {
        ++errorCount_;
        if (!muted_) errors_->push_back({source_->fileName, line, field, text, french});
    }
    void warning(int line, const std::string& field, const std::string& text, const std::string& french) {
        warnings_->push_back({source_->fileName, line, field, text, french});
    }
    void parseLine(int line, const std::string& raw);
    void takeField(int line, const std::string& key, Field field, const std::string& value);
    bool claim(int line, const std::string& key, SourceValue* into);
    void takeText(int line, const std::string& key, const std::string& value, bool isCode, SourceValue* into);
    void reportCharacters(int line, const std::string& key, bool isCode, const std::vector<Utf8Problem>& problems);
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
    bool someHaveOneAnswer_ = false;  // while others have two
    // While a misspelt field's value is taken as the field it is nearest to:
    // what that gives rise to follows from the one error already reported.
    bool muted_ = false;
    std::vector<int> notUtf8Lines_;
    size_t firstBadByte_ = 0;
    void reportNotUtf8();
};

bool startsAsUtf16(const std::string& text) {
    return text.size() >= 2 && ((text[0] == '\xFF' && text[1] == '\xFE') || (text[0] == '\xFE' && text[1] == '\xFF'));
}

bool SourceParser::parse(const std::string& text) {
    size_t at = 0;
    if (startsAsUtf16(text)) {
        error(0, "", "the file is saved as UTF-16; save it as UTF-8 (\"Save as\", encoding UTF-8)",
              "le fichier est enregistré en UTF-16 ; enregistrez-le en UTF-8 (« Enregistrer sous », codage UTF-8)");
        return false;
    }
    // No text file holds a NUL byte: its lines would be bytes of a program or a
    // picture, each reported, control characters and all.
    if (text.find('\0') != std::string::npos) {
        const bool program = text.compare(0, 2, "MZ") == 0;
        error(0, "",
              program ? "is a program, not a quiz source; \"vexal-pack extract\" writes the source of a quiz "
                        "executable back out"
                      : "is not a text file (it holds NUL bytes); a quiz source is a text file saved as UTF-8",
              program ? "est un programme, pas une source de quiz ; ouvrez un quiz créé sous son nom en .exe "
                        "pour en retrouver la source"
                      : "n'est pas un fichier texte (il contient des octets nuls) ; une source de quiz est un "
                        "fichier texte enregistré en UTF-8");
        return false;
    }
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) at = 3;
    int line = 1;
    while (at <= text.size()) {
        // CR LF, LF and a lone CR (old Mac editors) all end a line.
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos) end = text.size();
        const std::string raw = text.substr(at, end - at);
        if (!(end == text.size() && raw.empty())) parseLine(line, raw);
        at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        ++line;
    }
    reportNotUtf8();
    return true;
}

// One error for the file's encoding, at its first line that is not UTF-8.
void SourceParser::reportNotUtf8() {
    if (notUtf8Lines_.empty()) return;
    std::string others, autres;
    const size_t shown = std::min<size_t>(notUtf8Lines_.size(), 11);
    for (size_t i = 1; i < shown; ++i) others += (i > 1 ? ", " : "") + std::to_string(notUtf8Lines_[i]);
    autres = others;
    if (notUtf8Lines_.size() > shown) {
        const std::string more = std::to_string(notUtf8Lines_.size() - shown);
        others += " and " + more + " more";
        autres += " et " + more + " autres";
    }
    const std::string byte = std::to_string(firstBadByte_ + 1);
    const bool two = notUtf8Lines_.size() == 2;
    error(notUtf8Lines_[0], "",
          "this line is not UTF-8 text (byte " + byte + ")" +
              (others.empty() ? "" : ", nor " + std::string(two ? "is line " : "are lines ") + others) +
              "; the file seems saved in another encoding (such as Windows' \"ANSI\"): save it with the encoding "
              "UTF-8. Meanwhile its lines are read as code page 1252",
          "cette ligne n'est pas du texte UTF-8 (octet " + byte + ")" +
              (autres.empty() ? "" : std::string(two ? ", la ligne " : ", les lignes ") + autres + " non plus") +
              " ; le fichier semble enregistré dans un autre codage (comme « ANSI » de Windows) : enregistrez-le en "
              "UTF-8. En attendant, ses lignes sont lues en page de code 1252");
}

void SourceParser::parseLine(int line, const std::string& raw) {
    size_t bad;
    std::string decoded;
    if (!isUtf8(raw.data(), raw.size(), &bad)) {
        // Most often a file saved as "ANSI": read on as code page 1252, so that
        // what depends on this line is not reported as missing as well.
        if (notUtf8Lines_.empty()) firstBadByte_ = bad;
        notUtf8Lines_.push_back(line);
        decoded = cp1252ToUtf8(raw);
    }
    std::string content = trim(decoded.empty() ? raw : decoded);
    if (content.empty()) {
        blankSeen_ = true;
        return;
    }
    if (content[0] == '#') return;  // a comment neither starts nor ends a question
    size_t colon = content.find(':');
    if (colon == std::string::npos) {
        error(line, "", "expected a line \"field: value\" (or a comment starting with #), found \"" + content + "\"",
              "une ligne « champ: valeur » (ou un commentaire commençant par #) était attendue, et non « " + content +
                  " »");
        blankSeen_ = false;
        return;
    }
    std::string key = trim(content.substr(0, colon));
    std::string value = trim(content.substr(colon + 1));
    Field field = Field::Title;
    if (key.empty()) {
        error(line, "", "a field name is missing before the ':'", "il manque un nom de champ avant le « : »");
    } else if (!findField(key, &field)) {
        std::string nearest;
        if (nearestField(key, &field, &nearest)) {
            error(line, key, "unknown field; did you mean \"" + nearest + "\"?",
                  "champ inconnu ; vouliez-vous dire « " + nearest + " » ?");
            muted_ = true;
            takeField(line, key, field, value);
            muted_ = false;
        } else {
            error(line, key, "unknown field; see docs/quiz-source.md for the field names",
                  "champ inconnu ; les noms des champs sont dans docs/quiz-source.md");
        }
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
        const std::string n = std::to_string(source_->questions.size()), most = std::to_string(kMaxQuestions);
        error(line, "question", "question " + n + ": a quiz has at most " + most + " questions",
              "question " + n + " : un quiz a au plus " + most + " questions");
        tooManyReported_ = true;
    }
    return &source_->questions.back();
}

void SourceParser::takeField(int line, const std::string& key, Field field, const std::string& value) {
    if (isHeaderField(field) && !inHeader_) {
        error(line, key, "belongs to the header, before the first question",
              "fait partie de l'en-tête, avant la première question");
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
    case Field::Title:
        takeText(line, key, value, false, &source_->title);
        // The player's caption and the quiz's name everywhere: a blank one is as bad as none.
        if (source_->title.line == line && value.empty()) {
            error(line, key, "the title is empty; write the quiz's name after \"titre:\"",
                  "le titre est vide ; écrivez le nom du quiz après « titre: »");
        }
        break;
    case Field::Author: takeText(line, key, value, false, &source_->author); break;
    case Field::Label1: takeText(line, key, value, false, &source_->answerLabel1); break;
    case Field::Label2: takeText(line, key, value, false, &source_->answerLabel2); break;
    case Field::Kind: {
        if (!claim(line, key, &source_->kindLine)) break;
        source_->kindLine.value = value;
        int kinds;
        const KindRow* rows = kindRows(&kinds);
        if (const KindRow* row = findValue(rows, kinds, value)) {
            source_->kind = row->kind;
        } else {
            source_->kindLine.faulty = true;
            error(line, key, "unknown kind \"" + value + "\"; write texte (text), image, audio or vid\xC3\xA9o (video)",
                  "type inconnu « " + value + " » ; écrivez texte, image, audio ou vidéo");
        }
        break;
    }
    case Field::Reveal: {
        if (!claim(line, key, &source_->revealLine)) break;
        source_->revealLine.value = value;
        const int modes = static_cast<int>(sizeof kRevealNames / sizeof kRevealNames[0]);
        if (const ValueName* row = findValue(kRevealNames, modes, value)) {
            source_->revealMode = static_cast<RevealMode>(row->value);
        } else {
            source_->revealLine.faulty = true;
            error(line, key,
                  "unknown reveal mode \"" + value +
                      "\"; write rien (nothing), image (answer picture), explication (explanation), "
                      "explication et image (explanation and picture) or \xC3\xA0 la fin (all at end)",
                  "révélation inconnue « " + value +
                      " » ; écrivez rien, image, explication, explication et image ou à la fin");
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
        const std::string first = lineNumber(into->line);
        error(line, key, "given twice (first on line " + first + "); leave a blank line between two questions",
              "donné deux fois (d'abord à la ligne " + first + ") ; laissez une ligne vide entre deux questions");
        return false;
    }
    into->line = line;
    into->field = key;
    return true;
}

void SourceParser::takeText(int line, const std::string& key, const std::string& value, bool isCode,
                            SourceValue* into) {
    if (!claim(line, key, into)) return;
    Utf8Problem first;
    if (!utf8ToCp1252(value.data(), value.size(), &into->value, &first)) {
        into->faulty = true;
        reportCharacters(line, key, isCode, allCp1252Problems(value.data(), value.size()));
        return;
    }
    if (!isCode && into->value.find('|') != std::string::npos) {
        error(line, key, "contains '|', which the quiz format keeps for separating texts",
              "contient « | », que le format du quiz réserve à la séparation des textes");
    }
    if (into->value.size() >= static_cast<size_t>(kTextSize)) {
        const std::string size = std::to_string(into->value.size()), most = std::to_string(kTextSize - 1);
        error(line, key, "is " + size + " bytes long in code page 1252; at most " + most + " fit",
              "fait " + size + " octets en page de code 1252 ; " + most + " au plus y tiennent");
    }
}

// Every character of a text the player cannot show, in one message of each kind.
void SourceParser::reportCharacters(int line, const std::string& key, bool isCode,
                                    const std::vector<Utf8Problem>& problems) {
    std::vector<uint32_t> notInCodePage, controls;
    bool lineBreak[2] = {false, false};  // CR, LF
    for (const Utf8Problem& p : problems) {
        if (p.badChar == '\r' || p.badChar == '\n') {
            lineBreak[p.badChar == '\n'] = true;
            continue;
        }
        std::vector<uint32_t>& list = p.status == Utf8Status::NotInCp1252 ? notInCodePage : controls;
        if (std::find(list.begin(), list.end(), p.badChar) == list.end()) list.push_back(p.badChar);
    }
    auto described = [](const std::vector<uint32_t>& list, const char* and_) {
        std::string out;
        for (size_t i = 0; i < list.size(); ++i)
            out += (i == 0 ? "" : i + 1 == list.size() ? and_ : ", ") + describeCodePoint(list[i]);
        return out;
    };
    if (!notInCodePage.empty()) {
        const bool one = notInCodePage.size() == 1;
        error(line, key,
              std::string(one ? "the character " : "the characters ") + described(notInCodePage, " and ") +
                  " cannot be written in code page 1252, which the player uses",
              std::string(one ? "le caractère " : "les caractères ") + described(notInCodePage, " et ") +
                  (one ? " ne peut" : " ne peuvent") + " pas s'écrire dans la page de code 1252 du lecteur");
    }
    if (lineBreak[0] || lineBreak[1]) {
        const std::string which = lineBreak[0] && lineBreak[1] ? "CR, LF" : lineBreak[0] ? "CR" : "LF";
        error(line, key, "contains a line break (" + which + ")" + (isCode ? ", which would end the code early" : ""),
              "contient un saut de ligne (" + which + ")" + (isCode ? ", qui terminerait le code trop tôt" : ""));
    }
    if (!controls.empty()) {
        const bool one = controls.size() == 1;
        error(line, key,
              std::string(one ? "contains the control character " : "contains the control characters ") +
                  described(controls, " and "),
              std::string(one ? "contient le caractère de contrôle " : "contient les caractères de contrôle ") +
                  described(controls, " et "));
    }
}

void SourceParser::takeFileName(int line, const std::string& key, const std::string& value, SourceValue* into) {
    if (!claim(line, key, into)) return;
    into->value = value;
    for (unsigned char c : value) {
        if (c < 0x20 && c != '\t') {
            error(line, key, "the file name contains the control character " + describeCodePoint(c),
                  "le nom de fichier contient le caractère de contrôle " + describeCodePoint(c));
            into->faulty = true;
            return;
        }
    }
    if (value.empty()) {
        error(line, key, "no file name given", "aucun nom de fichier n'est donné");
    } else if (classifyPath(value) == PathKind::DriveRelative) {
        into->faulty = true;
        const std::string drive = value.substr(0, 2);
        error(line, key,
              "\"" + value + "\" depends on the current folder of drive " + drive + "; write " + drive +
                  "\\... or a path relative to the quiz source",
              "« " + value + " » dépend du dossier courant du lecteur " + drive + " ; écrivez " + drive +
                  "\\... ou un chemin relatif à la source du quiz");
    }
}

void SourceParser::takeAnswer(int line, const std::string& key, int slot, const std::string& value) {
    SourceQuestion* q = &source_->questions.back();
    if (slot < 0) {
        if (q->answers[0].given() && q->answers[1].given()) {
            error(line, key, "a third answer; a question has one or two",
                  "une troisième réponse ; une question en a une ou deux");
            return;
        }
        slot = q->answers[0].given() ? 1 : 0;
    }
    takeText(line, key, value, false, &q->answers[slot]);
    q->answerCount = (q->answers[0].given() ? 1 : 0) + (q->answers[1].given() ? 1 : 0);
}

void SourceParser::takeBackground(int line, const std::string& key, const std::string& value) {
    if (source_->hasBackground) {
        error(line, key, "given twice", "donné deux fois");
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
        error(line, key,
              "\"" + value + "\" is not a colour; write it as #RRGGBB (#5A5F96) or as red green blue (90 95 150)",
              "« " + value + " » n'est pas une couleur ; écrivez-la #RRVVBB (#5A5F96) ou rouge vert bleu (90 95 150)");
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
    // After an unknown kind or reveal mode, what depends on it is not judged.
    const bool kindKnown = !source_->kindLine.faulty, revealKnown = !source_->revealLine.faulty;
    if (q.answers[1].given() && !q.answers[0].given()) {
        error(q.answers[1].line, q.answers[1].field, "a second answer without a first one",
              "une deuxième réponse sans la première");
    } else if (q.answerCount == 0) {
        error(q.line, "r\xC3\xA9ponse (answer)", which + " has no answer", "la " + which + " n'a pas de réponse");
    } else if (q.answerCount < source_->answersPerQuestion) {
        const SourceValue& a = q.answers[0].given() ? q.answers[0] : q.answers[1];
        error(a.line, a.field, which + " has one answer where others have two; give every question the same number",
              "la " + which + " a une réponse là où d'autres en ont deux ; donnez-en autant à chaque question");
    } else if (q.answerCount == 2 && someHaveOneAnswer_ && q.answers[1].given()) {
        // The rule said where the second answer was written too, not only on the questions it puts wrong.
        error(q.answers[1].line, q.answers[1].field,
              which + " has two answers where others have one: either every question has two answers or none has",
              "la " + which + " a deux réponses et d'autres une seule : toutes les questions ont deux réponses, "
                              "ou aucune");
    }
    for (const SourceValue& a : q.answers) {
        if (!a.given() || a.faulty) continue;
        if (a.value.empty()) {
            error(a.line, a.field, "an empty answer can never be found", "une réponse vide ne peut jamais être trouvée");
        }
        // Over kTextSize - 1 bytes is reported already.
        if (kindKnown && kind != QuizKind::Text && a.value.size() > static_cast<size_t>(kPictureAnswerLimit) &&
            a.value.size() < static_cast<size_t>(kTextSize)) {
            const std::string size = std::to_string(a.value.size()), most = std::to_string(kPictureAnswerLimit);
            error(a.line, a.field,
                  "is " + size + " characters long; the answer fields of a " + kindRow(kind).thing +
                      " quiz take at most " + most + ", so it could never be found",
                  "fait " + size + " caractères ; les champs de réponse d'un quiz " + kindRow(kind).french +
                      " en prennent " + most + " au plus : elle ne pourrait jamais être trouvée");
        }
    }
    if (!kindKnown) return;
    if (kind == QuizKind::Text && (!q.prompt.given() || (q.prompt.value.empty() && !q.prompt.faulty))) {
        error(q.prompt.given() ? q.prompt.line : q.line, "question", which + " has no question text",
              "la " + which + " n'a pas de texte");
    }
    if (kind == QuizKind::Text) {
        for (const SourceValue* p : {&q.picture, &q.answerPicture}) {
            if (p->given()) {
                error(p->line, p->field,
                      "a picture in a text quiz; write \"type: image\" in the header for a picture quiz",
                      "une image dans un quiz de texte ; choisissez le type image pour un quiz d'images");
            }
        }
    } else if (kind == QuizKind::Image) {
        if (!q.picture.given()) error(q.line, "image (picture)", which + " has no picture", "la " + which + " n'a pas d'image");
    } else {
        if (q.picture.given()) {
            error(q.picture.line, q.picture.field,
                  "a question picture in an audio or video quiz: the question carries its sound or film "
                  "(\"m\xC3\xA9" "dia: file\") in the place of a picture",
                  "une image de question dans un quiz audio ou vidéo : la question porte son son ou son film "
                  "(le champ média) à la place d'une image");
        }
        if (q.answerPicture.given()) {
            error(q.answerPicture.line, q.answerPicture.field, "answer pictures show only in an image quiz",
                  "les images réponses ne s'affichent que dans un quiz d'images");
        }
    }
    if (q.media.given() && !kindRow(kind).playsMedia) {
        error(q.media.line, q.media.field,
              "a sound or film in a " + std::string(kindRow(kind).thing) +
                  " quiz; write \"type: audio\" or \"type: vid\xC3\xA9o\" in the header",
              "un son ou un film dans un quiz " + std::string(kindRow(kind).french) +
                  " ; choisissez le type audio ou vidéo");
    }
    if (kindRow(kind).playsMedia && !q.media.given()) {
        error(q.line, "m\xC3\xA9" "dia (media)", which + " has no sound or film",
              "la " + which + " n'a ni son ni film");
    }
    // A text quiz has no place for explanations (checkWhole warns of that).
    if (revealKnown && kindRow(kind).showsExplanations && revealsExplanations(mode) && !q.explanation.given()) {
        const std::string reveal = revealWord(source_->revealMode);
        error(q.line, "explication (explanation)",
              which + " has no explanation, which the reveal mode \"" + reveal +
                  "\" shows (an empty line \"explication:\" gives none on purpose)",
              "la " + which + " n'a pas d'explication, que la révélation « " + reveal +
                  " » montre (une ligne « explication: » vide n'en donne aucune, exprès)");
    }
}

void SourceParser::checkWhole() {
    QuizSource* s = source_;
    if (!s->title.given()) {
        error(0, "titre (title)", "the quiz has no title; add a line \"titre: ...\"", "le quiz n'a pas de titre");
    }
    if (s->questions.empty()) {
        error(0, "question", "the quiz has no question; a question starts with a line such as \"question: ...\"",
              "le quiz n'a aucune question");
        return;
    }
    s->answersPerQuestion = 1;
    for (const SourceQuestion& q : s->questions) {
        if (q.answerCount == 2) s->answersPerQuestion = 2;
    }
    for (const SourceQuestion& q : s->questions) {
        if (q.answerCount == 1 && s->answersPerQuestion == 2) someHaveOneAnswer_ = true;
    }
    int count = static_cast<int>(s->questions.size());
    for (int i = 0; i < count && i < kMaxQuestions; ++i) checkQuestion(i + 1, s->questions[i]);

    const int mode = static_cast<int>(s->revealMode);
    const bool kindKnown = !s->kindLine.faulty, revealKnown = !s->revealLine.faulty;
    if (kindKnown && revealKnown && !kindRow(s->kind).showsExplanations && revealsExplanations(mode)) {
        const SourceQuestion* explained = nullptr;
        for (const SourceQuestion& q : s->questions) {
            if (q.explanation.given() && !q.explanation.value.empty()) {
                explained = &q;
                break;
            }
        }
        const std::string first = explained ? lineNumber(explained->explanation.line) : "";
        warning(s->revealLine.line, s->revealLine.field,
                std::string("a text quiz shows no explanations, whatever the reveal mode: the player shows them only "
                            "under the pictures, sounds and films of the other kinds") +
                    (explained ? " (the first is on line " + first + ")" : ""),
                std::string("un quiz de texte ne montre aucune explication, quelle que soit la révélation : le lecteur "
                            "ne les montre que sous les images, sons et films des autres types") +
                    (explained ? " (la première est à la ligne " + first + ")" : ""));
    }
    for (const SourceValue* label : {&s->answerLabel1, &s->answerLabel2}) {
        if (!kindKnown || !label->given() || label->value.empty()) continue;
        if (s->kind == QuizKind::Text) {
            warning(label->line, label->field,
                    "a text quiz shows no answer labels: they stand beside the answer fields of picture, sound and "
                    "film quizzes with two answers per question",
                    "un quiz de texte ne montre pas de libellés : ils accompagnent les champs de réponse des quiz "
                    "d'images, de sons et de films à deux réponses par question");
        } else if (s->answersPerQuestion == 1) {
            warning(label->line, label->field,
                    "never shown: answer labels stand beside the two answer fields of a question, and these "
                    "questions have one",
                    "jamais montré : les libellés accompagnent les deux champs de réponse d'une question, et ces "
                    "questions n'en ont qu'un");
        }
        break;
    }
    if (!revealsExplanations(mode)) {
        for (const SourceQuestion& q : s->questions) {
            if (q.explanation.given() && !q.explanation.value.empty()) {
                const std::string reveal = revealWord(s->revealMode);
                warning(q.explanation.line, q.explanation.field,
                        "left out of the quiz: the reveal mode \"" + reveal + "\" shows no explanations",
                        "laissée hors du quiz : la révélation « " + reveal + " » ne montre pas d'explications");
                break;
            }
        }
    }
    if (s->kind == QuizKind::Image && !revealsAnswerPicture(mode)) {
        for (const SourceQuestion& q : s->questions) {
            if (q.answerPicture.given()) {
                const std::string reveal = revealWord(s->revealMode);
                warning(q.answerPicture.line, q.answerPicture.field,
                        "never shown: the reveal mode \"" + reveal + "\" shows no answer pictures",
                        "jamais montrée : la révélation « " + reveal + " » ne montre pas d'images réponses");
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

// The texts go into the player compressed, within the limits of its reader:
// what the writer would refuse is said here, on the quiz as a whole, with how
// much to take out. The number of characters is estimated from the ratio the
// compression reached on this very quiz.
void SourceParser::checkPackages() {
    Quiz quiz;
    fillQuiz(*source_, &quiz);
    std::vector<uint8_t> bytes;
    std::string why;
    PackageSize size;
    const bool texts = writeQuizPackage(&quiz, packageKey, &bytes, &why, &size);
    if (texts) writeCodesPackage(&quiz, packageKey, &bytes, &why, &size);
    if (!bytes.empty()) return;
    const std::string whose = texts ? "the codes" : "the quiz's texts", whoseFr = texts ? "les codes" : "les textes du quiz";
    const std::string what = texts ? "codes" : "questions, answers, explanations";
    const std::string whatFr = texts ? "codes" : "questions, réponses, explications";
    size_t over = 0, characters = 0, took = 0, most = 0;
    if (size.data > static_cast<size_t>(kLzwMaxOutput)) {
        took = size.data, most = kLzwMaxOutput, over = took - most, characters = over;
    } else if (size.stream > static_cast<size_t>(kLzwMaxInput)) {
        took = size.stream, most = kLzwMaxInput, over = took - most;
        characters = (over * size.data + size.stream - 1) / size.stream;
    } else {
        error(0, "", whose + " cannot be written: " + why, whoseFr + " ne peuvent pas être écrits : " + why);
        return;
    }
    const std::string t = std::to_string(took), m = std::to_string(most), o = std::to_string(over);
    const std::string c = std::to_string(characters);
    const bool compressed = took == size.stream;
    error(0, "",
          whose + " take " + t + " bytes" + (compressed ? " once compressed" : "") + ", " + o +
              " more than the " + m + " the player reads: shorten or remove about " + c + " characters (" + what + ")",
          whoseFr + " font " + t + " octets" + (compressed ? " une fois compressés" : "") + ", " + o +
              " de plus que les " + m + " que lit le lecteur : raccourcissez ou ôtez environ " + c +
              " caractères (" + whatFr + ")");
}

int quizTextRoomPercent(const QuizSource& source) {
    Quiz quiz;
    fillQuiz(source, &quiz);
    std::vector<uint8_t> bytes;
    std::string why;
    PackageSize size;
    writeQuizPackage(&quiz, packageKey, &bytes, &why, &size);
    const size_t data = (size.data * 100 + kLzwMaxOutput - 1) / kLzwMaxOutput;
    const size_t stream = (size.stream * 100 + kLzwMaxInput - 1) / kLzwMaxInput;
    return static_cast<int>(std::max(data, stream));
}

bool readableAsSourceText(const std::string& text) {
    return !startsAsUtf16(text) && text.find('\0') == std::string::npos;
}

bool parseQuizSource(const std::string& fileName, const std::string& text, QuizSource* source,
                     std::vector<SourceMessage>* errors, std::vector<SourceMessage>* warnings) {
    *source = QuizSource();
    source->fileName = fileName;
    SourceParser parser(source, errors, warnings);
    // A file that is no text has nothing more worth saying.
    if (parser.parse(text)) parser.checkWhole();
    if (!parser.failed()) parser.checkPackages();
    return !parser.failed();
}

bool findKindWord(const std::string& word, QuizKind* kind) {
    int count;
    const KindRow* rows = kindRows(&count);
    const KindRow* row = findValue(rows, count, trim(word));
    if (row) *kind = row->kind;
    return row != nullptr;
}

std::string kindWord(QuizKind kind) {
    const char* names = kindRow(kind).names;
    return std::string(names, static_cast<size_t>(std::strchr(names, '|') - names));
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

void fillQuiz(const QuizSource& source, Quiz* quiz) {
    quiz->kind = static_cast<int32_t>(source.kind);
    quiz->questionCount = static_cast<int32_t>(source.questions.size());
    quiz->answersPerQuestion = source.answersPerQuestion;
    quiz->revealMode = static_cast<int32_t>(source.revealMode);
    copyText(quiz->title, kTextSize, source.title.value.c_str());
    copyText(quiz->author, kTextSize, source.author.value.c_str());
    copyText(quiz->explanation, kTextSize, source.explanation.value.c_str());
    copyText(quiz->answerLabel1, kTextSize, source.answerLabel1.value.c_str());
    copyText(quiz->answerLabel2, kTextSize, source.answerLabel2.value.c_str());
    // The other modes store no explanation: those written are left out (the
    // source reader warns of them).
    const bool explained = revealsExplanations(quiz->revealMode);
    int n = 0;
    for (const SourceQuestion& q : source.questions) {
        const char* second = source.answersPerQuestion == 2 ? q.answers[1].value.c_str() : "";
        addQuestion(quiz, q.answers[0].value.c_str(), second, q.prompt.value.c_str());
        if (explained) copyText(quiz->lastQuestion->explanation, kTextSize, q.explanation.value.c_str());
        if (n < kMaxQuestions) copyText(quiz->codes[n], kTextSize, q.code.value.c_str());
        ++n;
    }
    setBackgroundColour(quiz, source.red, source.green, source.blue);
}
