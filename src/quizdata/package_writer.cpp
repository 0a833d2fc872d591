// The quiz package, the codes package and the credit block as the player reads
// them (package_reader.cpp): the expanded bytes are built field by field, each
// checked against what the reader takes back, then compressed and scrambled.
#include "quizdata/package_writer.h"

#include <cstring>

#include "quizdata/credit_block.h"
#include "quizdata/lzw_decoder.h"
#include "quizdata/package_key.h"
#include "quizdata/quiz.h"

namespace {

// Collects the expanded bytes; the first problem found is kept in `error` and
// everything after it is skipped.
class DataBuilder {
public:
    explicit DataBuilder(std::string* error) : error_(error) {}
    bool ok() const { return ok_; }
    std::vector<uint8_t>& bytes() { return bytes_; }

    bool fail(const std::string& why) {
        if (ok_) *error_ = why;
        ok_ = false;
        return false;
    }
    void byte(long value, const std::string& what) {
        if (!ok_) return;
        if (value < 0 || value > 255) {
            fail(what + " is " + std::to_string(value) + ", which does not fit the byte the package stores");
            return;
        }
        bytes_.push_back(static_cast<uint8_t>(value));
    }
    void raw(const char* text, size_t length) { bytes_.insert(bytes_.end(), text, text + length); }
    // A text ended by "|"; `field` is a fixed buffer of `fieldSize` bytes.
    void barText(const char* field, size_t fieldSize, size_t maxLength, const std::string& what) {
        size_t length;
        if (!checkedLength(field, fieldSize, maxLength, what, &length)) return;
        if (std::memchr(field, '|', length)) {
            fail(what + " contains \"|\", which ends a text in the package");
            return;
        }
        raw(field, length);
        bytes_.push_back('|');
    }
    // A code text ended by CR LF.
    void lineText(const char* field, size_t fieldSize, const std::string& what) {
        size_t length;
        if (!checkedLength(field, fieldSize, kTextSize - 1, what, &length)) return;
        if (std::memchr(field, '\r', length) || std::memchr(field, '\n', length)) {
            fail(what + " contains a line break, which ends a code in the package");
            return;
        }
        raw(field, length);
        raw("\r\n", 2);
    }

private:
    bool checkedLength(const char* field, size_t fieldSize, size_t maxLength, const std::string& what,
                       size_t* length) {
        if (!ok_) return false;
        const void* end = std::memchr(field, '\0', fieldSize);
        size_t n = end ? static_cast<size_t>(static_cast<const char*>(end) - field) : fieldSize;
        if (n > maxLength) {
            return fail(what + " has " + std::to_string(n) + " bytes; the player reads at most " +
                        std::to_string(maxLength));
        }
        *length = n;
        return true;
    }

    std::string* error_;
    std::vector<uint8_t> bytes_;
    bool ok_ = true;
};

std::string questionName(int number, const char* field) {
    return "question " + std::to_string(number) + " " + field;
}

bool isEmpty(const char* text) { return text[0] == '\0'; }

// The question list must be what the reader rebuilds: exactly questionCount nodes.
bool checkQuestionList(const Quiz* quiz, DataBuilder* data) {
    if (quiz->questionCount < 0 || quiz->questionCount > kMaxQuestions) {
        return data->fail("the quiz has " + std::to_string(quiz->questionCount) +
                          " questions; the player reads 0 to " + std::to_string(kMaxQuestions));
    }
    int nodes = 0;
    for (const Question* q = quiz->questions; q && nodes <= kMaxQuestions; q = q->next) ++nodes;
    if (nodes != quiz->questionCount) {
        return data->fail("questionCount is " + std::to_string(quiz->questionCount) + " but the list holds " +
                          (nodes > kMaxQuestions ? std::string("more") : std::to_string(nodes)) +
                          " questions");
    }
    return true;
}

bool compressAndScramble(DataBuilder* data, const char* key, std::vector<uint8_t>* out, std::string* error,
                         PackageSize* measured) {
    if (!data->ok()) return false;
    if (!lzwCompress(data->bytes().data(), data->bytes().size(), out, error, measured)) return false;
    scramblePackage(out->data(), out->size(), key);
    return true;
}

}  // namespace

void scramblePackage(uint8_t* bytes, size_t count, const char* key) {
    for (size_t i = 1; i < count; ++i) bytes[i] ^= static_cast<uint8_t>(key[(i - 1) % kPackageKeyLength]);
}

bool writeQuizPackage(const Quiz* quiz, const char* key, std::vector<uint8_t>* out, std::string* error,
                      PackageSize* measured) {
    out->clear();
    if (measured) *measured = PackageSize();
    DataBuilder data(error);
    if (!checkQuestionList(quiz, &data)) return false;
    const int count = quiz->questionCount;
    const bool twoAnswers = quiz->answersPerQuestion == 2;
    const int mode = quiz->revealMode;
    const bool explanations = revealsExplanations(mode);

    data.byte(0, "byte 0");
    data.byte(static_cast<long>(quiz->kind) + 1, "kind + 1");
    data.byte(count, "questionCount");
    data.byte(quiz->answersPerQuestion, "answersPerQuestion");
    data.barText(quiz->title, sizeof quiz->title, kTextSize - 1, "title");
    data.barText(quiz->author, sizeof quiz->author, kTextSize - 1, "author");
    data.barText(quiz->explanation, sizeof quiz->explanation, kTextSize - 1, "explanation");
    data.barText(quiz->answerLabel1, sizeof quiz->answerLabel1, kTextSize - 1, "answerLabel1");
    data.barText(quiz->answerLabel2, sizeof quiz->answerLabel2, kTextSize - 1, "answerLabel2");
    int number = 1;
    for (const Question* q = quiz->questions; q; q = q->next, ++number) {
        data.barText(q->answer1, sizeof q->answer1, kTextSize - 1, questionName(number, "answer1"));
        if (twoAnswers) {
            data.barText(q->answer2, sizeof q->answer2, kTextSize - 1, questionName(number, "answer2"));
        } else if (!isEmpty(q->answer2)) {
            data.fail(questionName(number, "answer2") + " is set but the quiz has one answer per question");
        }
        data.barText(q->prompt, sizeof q->prompt, kTextSize - 1, questionName(number, "prompt"));
    }
    data.byte(mode, "revealMode");
    number = 1;
    for (const Question* q = quiz->questions; q; q = q->next, ++number) {
        if (explanations) {
            data.barText(q->explanation, sizeof q->explanation, kTextSize - 1, questionName(number, "explanation"));
            if (revealsAnswerPicture(mode)) data.barText(q->explanation, sizeof q->explanation, kTextSize - 1, questionName(number, "explanation"));
        } else if (!isEmpty(q->explanation)) {
            data.fail(questionName(number, "explanation") + " is set but reveal mode " + std::to_string(mode) +
                      " stores no explanations");
        }
    }
    data.byte(quiz->backgroundRed, "backgroundRed");
    data.byte(quiz->backgroundGreen, "backgroundGreen");
    data.byte(quiz->backgroundBlue, "backgroundBlue");
    return compressAndScramble(&data, key, out, error, measured);
}

bool writeCodesPackage(const Quiz* quiz, const char* key, std::vector<uint8_t>* out, std::string* error,
                       PackageSize* measured) {
    out->clear();
    if (measured) *measured = PackageSize();
    DataBuilder data(error);
    if (quiz->questionCount < 0 || quiz->questionCount > kMaxQuestions) {
        data.fail("the quiz has " + std::to_string(quiz->questionCount) + " questions; the player reads 0 to " +
                  std::to_string(kMaxQuestions));
        return false;
    }
    for (int j = 0; j < kMaxQuestions; ++j) {
        std::string what = "code " + std::to_string(j + 1);
        if (j < quiz->questionCount) {
            data.lineText(quiz->codes[j], sizeof quiz->codes[j], what);
        } else if (!isEmpty(quiz->codes[j])) {
            data.fail(what + " is set but the quiz has " + std::to_string(quiz->questionCount) + " questions");
        }
    }
    // The reader takes nothing from the codes of a quiz without questions, but
    // the package must still expand, and an empty stream cannot.
    if (data.ok() && quiz->questionCount == 0) data.raw("\r\n", 2);
    return compressAndScramble(&data, key, out, error, measured);
}

bool writeCreditBlock(const char* link, const char* caption, std::vector<uint8_t>* out, std::string* error) {
    out->clear();
    DataBuilder data(error);
    data.raw("1|", 2);
    data.barText(link, std::strlen(link) + 1, kCreditLinkMax, "credit link");
    data.barText(caption, std::strlen(caption) + 1, kCreditCaptionMax, "credit caption");
    if (!data.ok()) return false;
    if (!lzwCompress(data.bytes().data(), data.bytes().size(), out, error)) return false;
    if (out->size() > static_cast<size_t>(kCreditBlockSize)) {
        *error = "credit texts compress to " + std::to_string(out->size()) + " bytes; the block holds " +
                 std::to_string(kCreditBlockSize);
        out->clear();
        return false;
    }
    out->resize(kCreditBlockSize, 0);  // the decoder ignores what follows the end code
    return true;
}
