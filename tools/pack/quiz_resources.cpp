// The resources of a quiz executable, made from its source.
#include "quiz_resources.h"

#include <algorithm>

#include "file_formats.h"
#include "file_io.h"
#include "images/picture_fit.h"
#include "picture_preparation.h"
#include "png_check.h"
#include "quizdata/package_key.h"
#include "quizdata/package_writer.h"
#include "quizdata/quiz.h"
#include "source_paths.h"

namespace {

constexpr int kPictureBase = 400;
constexpr int kAnswerPictureBase = 10400;

const char* mediaName(MediaFormat format) {
    switch (format) {
    case MediaFormat::Mp3: return "an MP3 sound";
    case MediaFormat::Wav: return "a WAV sound";
    case MediaFormat::Avi: return "an AVI film";
    case MediaFormat::Wmv: return "a WMV film or WMA sound";
    case MediaFormat::Mpeg: return "an MPEG film";
    default: return "a media file";
    }
}

// Text, judged by the first bytes: no NUL, nothing below a space but tabs and
// line ends.
bool looksLikeText(const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return false;
    const size_t n = std::min<size_t>(bytes.size(), 512);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t c = bytes[i];
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
    }
    return true;
}

// A file name worth reading: given, and not refused by the source reader.
bool usable(const SourceValue& name) { return name.given() && !name.faulty && !name.value.empty(); }

class ResourceMaker {
public:
    ResourceMaker(const QuizSource& source, const std::string& sourcePath, const ResourceOptions& options,
                  std::vector<QuizResource>* out, std::vector<SourceMessage>* errors, std::vector<SourceMessage>* notes,
                  std::vector<SourceMessage>* warnings, std::vector<PictureReport>* pictures)
        : source_(source), sourcePath_(sourcePath), options_(options), out_(out), errors_(errors), notes_(notes),
          warnings_(warnings), pictures_(pictures) {}

    bool make();

private:
    void error(const SourceValue& at, const std::string& text) {
        errors_->push_back({source_.fileName, at.line, at.field, text});
        failed_ = true;
    }
    bool load(const SourceValue& name, std::vector<uint8_t>* bytes);
    // The size the player shows the picture at, {0, 0} when it failed.
    PictureSize addPicture(int question, const SourceValue& name, int number, bool answer);
    void addMedia(const SourceValue& name, int number);
    void warnOfClipping(const SourceValue& name, PictureSize question, PictureSize answer);

    const QuizSource& source_;
    const std::string& sourcePath_;
    const ResourceOptions& options_;
    std::vector<QuizResource>* out_;
    std::vector<SourceMessage>* errors_;
    std::vector<SourceMessage>* notes_;
    std::vector<SourceMessage>* warnings_;
    std::vector<PictureReport>* pictures_;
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

PictureSize ResourceMaker::addPicture(int question, const SourceValue& name, int number, bool answer) {
    std::vector<uint8_t> bytes;
    if (!load(name, &bytes)) return {0, 0};
    PictureReport report;
    report.question = question;
    report.answer = answer;
    report.name = name;
    std::string why;
    const MediaFormat media = mediaFormat(bytes.data(), bytes.size());
    if (media != MediaFormat::Unknown) {
        error(name, "\"" + name.value + "\" is " + mediaName(media) + ", not a picture (judged by its content)");
        return {0, 0};
    }
    if (looksLikeText(bytes)) {
        error(name, "\"" + name.value + "\" is a text file, not a picture (judged by its content)");
        return {0, 0};
    }
    // The player's decoder has the more telling word on a PNG it refuses.
    if (pictureFormat(bytes.data(), bytes.size()) == PictureFormat::Png &&
        !checkPngPicture(bytes.data(), bytes.size(), &why)) {
        error(name, "\"" + name.value + "\" is a PNG picture the player cannot show: " + why);
        return {0, 0};
    }
    const int box = options_.preparePictures ? kPlayerPictureBox : 0;
    if (!preparePicture(bytes.data(), bytes.size(), box, &report.prepared, &why)) {
        error(name, "\"" + name.value + "\" " + why);
        return {0, 0};
    }
    bytes.swap(report.prepared.bytes);
    const PictureFormat format = report.prepared.format;
    // Not known when the original was kept without decoding it.
    const PictureSize original = report.prepared.originalSize;
    const PictureSize shown = original.width > 0 ? fitPictureSize(original.width, original.height, kPlayerPictureBox,
                                                                  kPlayerPictureBox)
                                                 : PictureSize{0, 0};
    if (format == PictureFormat::Png && !checkPngPicture(bytes.data(), bytes.size(), &why)) {
        error(name, "\"" + name.value + "\" is a PNG picture the player cannot show: " + why);
        return {0, 0};
    }
    if (pictures_) pictures_->push_back(std::move(report));
    if (format == PictureFormat::Png) {
        out_->push_back({"", number, std::move(bytes)});
    } else {
        if (answer) swapNibbles(&bytes);
        out_->push_back({"IMG", number, std::move(bytes)});
    }
    return shown;
}

// The player shows an answer picture in the box made for the question picture
// (SS_CENTERIMAGE, the question picture's size), so what sticks out is cut off.
void ResourceMaker::warnOfClipping(const SourceValue& name, PictureSize question, PictureSize answer) {
    if (!warnings_) return;
    const int wide = answer.width - question.width, high = answer.height - question.height;
    if (wide <= 0 && high <= 0) return;
    std::string cut;
    if (wide > 0) cut = std::to_string(wide) + " pixels of its width";
    if (high > 0) cut += (cut.empty() ? "" : " and ") + std::to_string(high) + " pixels of its height";
    warnings_->push_back(
        {source_.fileName, name.line, name.field,
         "the player shows this answer picture at " + std::to_string(answer.width) + "x" +
             std::to_string(answer.height) + " in the " + std::to_string(question.width) + "x" +
             std::to_string(question.height) + " box of its question picture, which cuts off " + cut +
             "; give both pictures the same proportions"});
}

void ResourceMaker::addMedia(const SourceValue& name, int number) {
    std::vector<uint8_t> bytes;
    if (!load(name, &bytes)) return;
    if (mediaFormat(bytes.data(), bytes.size()) == MediaFormat::Unknown) {
        const PictureFormat picture = pictureFormat(bytes.data(), bytes.size());
        std::string what = picture != PictureFormat::Unknown ? std::string(" (a picture)")
                           : looksLikeText(bytes)            ? " (a text file)"
                                                             : "";
        error(name, "\"" + name.value + "\" is not an MP3, WAV, AVI, WMV or MPEG file" + what + " (judged by its content)");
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
    std::vector<uint8_t> package, codes;
    std::string why;
    if (!options_.filesOnly) fillQuiz(source_, &quiz);
    if (options_.filesOnly) {
        // no packages: the source has errors of its own
    } else if (!writeQuizPackage(&quiz, packageKey, &package, &why)) {
        error(SourceValue(), "the quiz package cannot be written: " + why);
    } else if (!writeCodesPackage(&quiz, packageKey, &codes, &why)) {
        error(SourceValue(), "the codes package cannot be written: " + why);
    } else {
        out_->push_back({"PATCH", 104, std::move(package)});
        out_->push_back({"PATCH", 105, std::move(codes)});
    }
    const bool answerPicturesShown = source_.kind == QuizKind::Image &&
                                     (source_.revealMode == RevealMode::AnswerPicture ||
                                      source_.revealMode == RevealMode::ExplanationAndPicture);
    int n = 0;
    for (const SourceQuestion& q : source_.questions) {
        if (++n > kMaxQuestions) break;  // reported by the source reader
        PictureSize question = {0, 0}, answer = {0, 0};
        if (usable(q.picture)) question = addPicture(n, q.picture, kPictureBase + n, false);
        if (usable(q.answerPicture)) answer = addPicture(n, q.answerPicture, kAnswerPictureBase + n, true);
        if (usable(q.media)) addMedia(q.media, kPictureBase + n);
        if (answerPicturesShown && question.width > 0 && answer.width > 0) warnOfClipping(q.answerPicture, question, answer);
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
                       std::vector<SourceMessage>* errors, std::vector<SourceMessage>* notes,
                       const ResourceOptions& options, std::vector<SourceMessage>* warnings,
                       std::vector<PictureReport>* pictures) {
    resources->clear();
    ResourceMaker maker(source, sourcePath, options, resources, errors, notes, warnings, pictures);
    return maker.make();
}
