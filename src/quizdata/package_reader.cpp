// The credit block, the quiz package and the codes package into the Quiz.
//
// Each package is expanded into an area of its own, checked whole by a dry
// walk over its fields, and only then walked again to fill the Quiz, so a
// damaged package leaves the Quiz as a package that does not expand would.
#include "quizdata/package_reader.h"

#include <cstring>
#include <memory>
#include <new>

#include "quizdata/lzw_decoder.h"
#include "quizdata/package_key.h"
#include "quizdata/quiz.h"

#define READ_CHECK(condition)          \
    do {                               \
        if (!(condition)) return false; \
    } while (0)

namespace {

const char kTitle[] = "Vexal";
const char kCreditFailed[] = "Erreur dans le d\xE9" "cryptage";
const char kQuizMissing[] = "Reponses non trouv\xE9" "es";
const char kQuizFailed[] = "Erreur dans le d\xE9" "cryptage des reponses";
const char kCodesFailed[] = "Erreur dans le d\xE9" "cryptage des codes";
const char kNoMemory[] = "Impossible d'allouer la memoire";
const char kNoMemoryTitle[] = "information";

void addMessage(PackageReport* report, const char* text, const char* title = kTitle) {
    const int room = static_cast<int>(sizeof report->messages / sizeof report->messages[0]);
    if (report->count < room) report->messages[report->count++] = PackageMessage{text, title};
}

// One package's expanded bytes; the area is released with the object.
class ExpandedPackage {
public:
    // Expands `stored`, first unscrambling a copy of it when `key` is given.
    int expand(ByteSpan stored, const char* key, PackageReport* report) {
        size_ = 0;
        if (stored.data && stored.size > static_cast<size_t>(kLzwMaxInput)) {
            return kLzwBadStream;  // refused before anything is copied
        }
        const int count = stored.data ? static_cast<int>(stored.size) : 0;
        area_.reset(new (std::nothrow) uint8_t[kLzwMaxOutput]);
        if (!area_) {
            addMessage(report, kNoMemory, kNoMemoryTitle);
            return kLzwNoMemory;
        }
        const uint8_t* input = stored.data;
        std::unique_ptr<uint8_t[]> copy;
        if (key && count > 0) {
            copy.reset(new (std::nothrow) uint8_t[count]);
            if (!copy) return kLzwNoMemory;
            std::memcpy(copy.get(), stored.data, count);
            unscramblePackage(copy.get(), count, key);
            input = copy.get();
        }
        return lzwExpand(input, count, area_.get(), kLzwMaxOutput, &size_);
    }
    const uint8_t* data() const { return area_.get(); }
    int size() const { return size_; }

private:
    std::unique_ptr<uint8_t[]> area_;
    int size_ = 0;
};

struct Cursor {
    const uint8_t* data;
    int size;
    int position;
};

bool takeByte(Cursor* c, uint8_t* value) {
    READ_CHECK(c->position < c->size);
    *value = c->data[c->position++];
    return true;
}

bool takeText(Cursor* c, char* field, int fieldSize) {
    return readBarText(c->data, c->size, &c->position, field, fieldSize);
}

// The credit texts from position 2. With `quiz` null the fields are only checked.
bool takeCredit(const ExpandedPackage& block, Quiz* quiz) {
    Cursor c{block.data(), block.size(), 2};
    char link[sizeof quiz->creditLink];
    char caption[sizeof quiz->creditCaption];
    READ_CHECK(takeText(&c, link, sizeof link));
    READ_CHECK(takeText(&c, caption, sizeof caption));
    if (quiz) {
        std::memcpy(quiz->creditLink, link, sizeof link);
        std::memcpy(quiz->creditCaption, caption, sizeof caption);
    }
    return true;
}

// The quiz package's fields in their order. With `quiz` null the walk only
// checks that every field is there and fits.
bool takeQuizData(const ExpandedPackage& package, Quiz* quiz) {
    Cursor c{package.data(), package.size(), 1};  // byte 0 is not read
    char scratch[kTextSize];
    uint8_t kindByte, count, answers;
    READ_CHECK(takeByte(&c, &kindByte));
    READ_CHECK(takeByte(&c, &count));
    READ_CHECK(takeByte(&c, &answers));
    READ_CHECK(count <= kMaxQuestions);
    if (quiz) {
        quiz->kind = static_cast<int32_t>(kindByte) - 1;
        quiz->questionCount = count;
        quiz->answersPerQuestion = answers;
    }
    char* header[] = {scratch, scratch, scratch, scratch, scratch};
    if (quiz) {
        char* fields[] = {quiz->title, quiz->author, quiz->explanation, quiz->answerLabel1, quiz->answerLabel2};
        std::memcpy(header, fields, sizeof header);
    }
    for (char* field : header) READ_CHECK(takeText(&c, field, kTextSize));

    for (int q = 0; q < count; ++q) {
        char answer1[kTextSize], answer2[kTextSize] = "", prompt[kTextSize];
        READ_CHECK(takeText(&c, answer1, kTextSize));
        if (answers == 2) READ_CHECK(takeText(&c, answer2, kTextSize));
        READ_CHECK(takeText(&c, prompt, kTextSize));
        if (quiz) addQuestion(quiz, answer1, answer2, prompt);
    }

    uint8_t mode;
    READ_CHECK(takeByte(&c, &mode));
    if (quiz) quiz->revealMode = mode;
    const int textsPerQuestion = !revealsExplanations(mode) ? 0 : revealsAnswerPicture(mode) ? 2 : 1;
    for (int j = 1; j <= count; ++j) {
        for (int t = 0; t < textsPerQuestion; ++t) {
            // The second text of reveal mode 3 is read and not kept.
            char* field = quiz && t == 0 ? questionAt(quiz, j)->explanation : scratch;
            READ_CHECK(takeText(&c, field, kTextSize));
        }
    }

    uint8_t red, green, blue;
    READ_CHECK(takeByte(&c, &red));
    READ_CHECK(takeByte(&c, &green));
    READ_CHECK(takeByte(&c, &blue));
    if (quiz) setBackgroundColour(quiz, red, green, blue);
    return true;
}

// `count` codes, each ended by CR and one more byte (the LF).
bool takeCodes(const ExpandedPackage& package, int count, Quiz* quiz) {
    const uint8_t* data = package.data();
    const int size = package.size();
    int position = 0;
    for (int j = 0; j < count; ++j) {
        READ_CHECK(position < size);
        int window = size - position < kTextSize ? size - position : kTextSize;
        const void* cr = std::memchr(data + position, '\r', window);
        READ_CHECK(cr != nullptr);
        int length = static_cast<int>(static_cast<const uint8_t*>(cr) - (data + position));
        if (quiz) {
            std::memcpy(quiz->codes[j], data + position, length);
            quiz->codes[j][length] = '\0';
        }
        position += length + 2;
    }
    return true;
}

}  // namespace

PackageMessage missingPackageMessage() { return PackageMessage{kQuizMissing, kTitle}; }


void unscramblePackage(uint8_t* bytes, int count, const char* key) {
    for (int i = 1; i < count; ++i) bytes[i] ^= static_cast<uint8_t>(key[(i - 1) % kPackageKeyLength]);
}

bool readBarText(const uint8_t* data, int size, int* position, char* field, int fieldSize) {
    if (fieldSize <= 0) return false;
    field[0] = '\0';
    int start = *position;
    if (start < 0 || start >= size) return false;
    int window = size - start < fieldSize ? size - start : fieldSize;
    const void* bar = std::memchr(data + start, '|', window);
    if (!bar) return false;
    int length = static_cast<int>(static_cast<const uint8_t*>(bar) - (data + start));
    std::memcpy(field, data + start, length);
    field[length] = '\0';
    *position = start + length + 1;
    return true;
}

void loadDemonstrationQuiz(Quiz* quiz) {
    copyText(quiz->title, sizeof quiz->title, "Nom du vexal");
    copyText(quiz->author, sizeof quiz->author, "Createur vexal");
    copyText(quiz->explanation, sizeof quiz->explanation, "Explications du vexal");
    copyText(quiz->answerLabel1, sizeof quiz->answerLabel1, "TEST");
    copyText(quiz->answerLabel2, sizeof quiz->answerLabel2, "TEST");
    quiz->revealMode = static_cast<int32_t>(RevealMode::ExplanationAndPicture);
    quiz->answersPerQuestion = 1;
    quiz->questionCount = 7;
    quiz->kind = static_cast<int32_t>(QuizKind::Image);
    setBackgroundColour(quiz, 51, 102, 255);
    addQuestion(quiz, "TEST", "TEST", "emplacement");
    addQuestion(quiz, "TEST", "TEST", "emplacement");
}

void loadQuizPackage(Quiz* quiz, const PackageInputs& inputs, const char* key, PackageReport* report) {
    report->count = 0;
    {
        ExpandedPackage credit;
        if (credit.expand(inputs.credit, nullptr, report) != kLzwOk || !takeCredit(credit, nullptr)) {
            addMessage(report, kCreditFailed);
            quiz->questionCount = 0;
            return;
        }
        takeCredit(credit, quiz);
    }

    if (!inputs.quiz.data || inputs.quiz.size == 0) {
        addMessage(report, kQuizMissing);
        loadDemonstrationQuiz(quiz);
        return;  // the codes package is not read
    }
    {
        ExpandedPackage package;
        if (package.expand(inputs.quiz, key, report) != kLzwOk || !takeQuizData(package, nullptr)) {
            addMessage(report, kQuizFailed);
            quiz->questionCount = 0;
            return;
        }
        takeQuizData(package, quiz);
    }
    {
        ExpandedPackage codes;
        if (codes.expand(inputs.codes, key, report) != kLzwOk || !takeCodes(codes, quiz->questionCount, nullptr)) {
            addMessage(report, kCodesFailed);
            return;
        }
        takeCodes(codes, quiz->questionCount, quiz);
    }
}
