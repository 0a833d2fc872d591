// The resources of a quiz executable, made from its source.
#include "quiz_resources.h"

#include <algorithm>

#include "file_formats.h"
#include "file_io.h"
#include "png_check.h"
#include "quizdata/package_key.h"
#include "quizdata/package_writer.h"
#include "quizdata/quiz.h"
#include "source_paths.h"

namespace {

constexpr int kPictureBase = 400;
constexpr int kAnswerPictureBase = 10400;

class ResourceMaker {
public:
    ResourceMaker(const QuizSource& source, const std::string& sourcePath, std::vector<QuizResource>* out,
                  std::vector<SourceMessage>* errors, std::vector<SourceMessage>* notes)
        : source_(source), sourcePath_(sourcePath), out_(out), errors_(errors), notes_(notes) {}

    bool make();

private:
    void error(const SourceValue& at, const std::string& text) {
        errors_->push_back({source_.fileName, at.line, at.field, text});
        failed_ = true;
    }
    bool load(const SourceValue& name, std::vector<uint8_t>* bytes);
    void addPicture(const SourceValue& name, int number, bool answer);
    void addMedia(const SourceValue& name, int number);

    const QuizSource& source_;
    const std::string& sourcePath_;
    std::vector<QuizResource>* out_;
    std::vector<SourceMessage>* errors_;
    std::vector<SourceMessage>* notes_;
    bool failed_ = false;
    size_t total_ = 0;  // bytes of the files read so far
};

bool ResourceMaker::load(const SourceValue& name, std::vector<uint8_t>* bytes) {
    std::string path = resolveSourcePath(sourcePath_, name.value);
    std::string why;
    size_t room = kMaxQuizFilesSize - std::min(total_, kMaxQuizFilesSize);
    if (!readWholeFile(path, std::min(kMaxQuizFileSize, room), bytes, &why)) {
        if (room < kMaxQuizFileSize) why += " (the quiz's files may add up to " + std::to_string(kMaxQuizFilesSize >> 20) + " MB)";
        error(name, why);
        return false;
    }
    total_ += bytes->size();
    return true;
}

void ResourceMaker::addPicture(const SourceValue& name, int number, bool answer) {
    std::vector<uint8_t> bytes;
    if (!load(name, &bytes)) return;
    PictureFormat format = pictureFormat(bytes.data(), bytes.size());
    if (format == PictureFormat::Unknown) {
        error(name, "\"" + name.value + "\" is not a JPEG, GIF or PNG picture (judged by its content)");
        return;
    }
    if (format == PictureFormat::Png) {
        std::string why;
        if (!checkPngPicture(bytes.data(), bytes.size(), &why)) {
            error(name, "\"" + name.value + "\" is a PNG picture the player cannot show: " + why);
            return;
        }
        out_->push_back({"", number, std::move(bytes)});
        return;
    }
    if (answer) swapNibbles(&bytes);
    out_->push_back({"IMG", number, std::move(bytes)});
}

void ResourceMaker::addMedia(const SourceValue& name, int number) {
    std::vector<uint8_t> bytes;
    if (!load(name, &bytes)) return;
    if (mediaFormat(bytes.data(), bytes.size()) == MediaFormat::Unknown) {
        error(name, "\"" + name.value + "\" is not an MP3, WAV, AVI, WMV or MPEG file (judged by its content)");
        return;
    }
    if (addId3TagIfNeeded(&bytes)) {
        notes_->push_back({source_.fileName, name.line, name.field,
                           "a small ID3 tag was put before \"" + name.value + "\" so that the player knows it as MP3"});
    }
    out_->push_back({"IMG", number, std::move(bytes)});
}

bool ResourceMaker::make() {
    Quiz quiz;
    fillQuiz(source_, &quiz);
    std::vector<uint8_t> package, codes;
    std::string why;
    if (!writeQuizPackage(&quiz, packageKey, &package, &why)) {
        error(SourceValue(), "the quiz package cannot be written: " + why);
    } else if (!writeCodesPackage(&quiz, packageKey, &codes, &why)) {
        error(SourceValue(), "the codes package cannot be written: " + why);
    } else {
        out_->push_back({"PATCH", 104, std::move(package)});
        out_->push_back({"PATCH", 105, std::move(codes)});
    }
    int n = 0;
    for (const SourceQuestion& q : source_.questions) {
        ++n;
        if (q.picture.given()) addPicture(q.picture, kPictureBase + n, false);
        if (q.answerPicture.given()) addPicture(q.answerPicture, kAnswerPictureBase + n, true);
        if (q.media.given()) addMedia(q.media, kPictureBase + n);
    }
    if (failed_) out_->clear();
    return !failed_;
}

}  // namespace

void swapNibbles(std::vector<uint8_t>* bytes) {
    for (uint8_t& b : *bytes) b = static_cast<uint8_t>((b << 4) | (b >> 4));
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
    const int mode = quiz->revealMode;
    const bool explained = mode == 2 || mode == 3 || mode == 4;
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

bool makeQuizResources(const QuizSource& source, const std::string& sourcePath, std::vector<QuizResource>* resources,
                       std::vector<SourceMessage>* errors, std::vector<SourceMessage>* notes) {
    resources->clear();
    ResourceMaker maker(source, sourcePath, resources, errors, notes);
    return maker.make();
}
