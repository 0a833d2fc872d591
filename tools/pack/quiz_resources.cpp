// The resources of a quiz executable, made from its source.
#include "quiz_resources.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "file_formats.h"
#include "file_io.h"
#include "images/picture_fit.h"
#include "picture_preparation.h"
#include "png_check.h"
#include "prepared_picture_cache.h"
#include "quizdata/package_key.h"
#include "quizdata/package_writer.h"
#include "quizdata/quiz.h"
#include "source_paths.h"
#include "utf8_cp1252.h"
#include "version_resource.h"

#ifndef VEXAL_VERSION_NUMBERS
#define VEXAL_VERSION_NUMBERS 0, 0, 0, 0
#endif

namespace {


// Each name carries its article, because it is placed straight after " is " or " est " in a
// message.
Wording mediaName(MediaFormat format) {
    switch (format) {
    case MediaFormat::Mp3: return {"an MP3 sound", "un son MP3"};
    case MediaFormat::Wav: return {"a WAV sound", "un son WAV"};
    case MediaFormat::Avi: return {"an AVI film", "un film AVI"};
    case MediaFormat::Wmv: return {"a WMV film or WMA sound", "un film WMV ou un son WMA"};
    case MediaFormat::Mpeg: return {"an MPEG film", "un film MPEG"};
    default: return {"a media file", "un fichier média"};
    }
}

// Text, judged by the first bytes: no NUL, nothing below a space but tabs and
// line ends.
bool looksLikeText(const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return false;
    // At most 512 bytes are looked at, so a large file costs no more than a small one. Bytes from
    // 0x80 up pass, which lets accented text in UTF-8 or code page 1252 count as text, while the
    // zero bytes of plain Latin text in UTF-16 rule it out.
    const size_t n = std::min<size_t>(bytes.size(), 512);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t c = bytes[i];
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
    }
    return true;
}

// Pictures prepared at once, at most, and read ahead of their turn: each holds
// its file and its decoded pixels (48 MB for 4000 x 3000) while it is prepared.
constexpr unsigned kPreparingThreads = 4;
// Batches are counted in files of any sort, media included: 20 files make batches of 8, 8 and 4.
// It bounds how many files are held in memory at a time.
constexpr size_t kPreparingBatch = 8;

// One file of the quiz on its way to a resource.
struct PictureItem {
    // An item starts empty. The cache sets `loaded`, `ok` and `cached` together; reading sets
    // `loaded` alone, and preparation then sets either `ok` or `why`. Media never get `ok`, so it
    // must not be used to judge them.
    int question;  // from 1
    // Points into the source's questions, which must stay in place while the items exist.
    const SourceValue* name;
    int number;  // its resource number
    enum Kind { Picture, AnswerPicture, Media } kind;
    // Also true for a picture from the cache, whose `bytes` stay empty because its file was not
    // read.
    bool loaded = false;
    std::vector<uint8_t> bytes = {};
    bool ok = false;  // pictures: prepared
    PreparedPicture prepared = {};
    Wording why = {};  // why not
    bool stamped = false;  // `stamp` taken, before the file was read
    FileStamp stamp = {};
    bool cached = false;  // `prepared` came from the cache
};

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
    void error(const SourceValue& at, const Wording& text) {
        errors_->push_back({source_.fileName, at.line, at.field, text.en, text.fr});
        failed_ = true;
    }
    bool load(const SourceValue& name, std::vector<uint8_t>* bytes, Wording* why);
    bool reuse(PictureItem* item);
    int box() const { return options_.preparePictures ? kPictureBox : 0; }
    PictureSize addPicture(PictureItem* item);
    void addMedia(const SourceValue& name, int number, std::vector<uint8_t> bytes);
    void warnOfClipping(const SourceValue& name, PictureSize question, PictureSize answer);
    void warnOfTransparency(const SourceValue& name);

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

bool ResourceMaker::load(const SourceValue& name, std::vector<uint8_t>* bytes, Wording* why) {
    std::string path = resolveSourcePath(sourcePath_, name.value);
    // What is left of the quiz's total allowance. The sizes are unsigned, and the inner minimum
    // keeps the subtraction from wrapping round to a huge number once the total has reached the
    // limit.
    size_t room = kMaxQuizFilesSize - std::min(total_, kMaxQuizFilesSize);
    if (!readWholeFile(path, std::min(kMaxQuizFileSize, room), bytes, why)) {
        const std::string most = std::to_string(kMaxQuizFilesSize >> 20);
        // The hint about the total is added only when the total was the tighter limit; otherwise
        // the file's own limit applied and the reader's message is enough.
        if (room < kMaxQuizFileSize) {
            *why = *why + Wording{" (the quiz's files may add up to " + most + " MB)",
                                  " (les fichiers du quiz font " + most + " Mo au plus ensemble)"};
        }
        return false;
    }
    total_ += bytes->size();
    return true;
}

// A picture prepared before from the same file, unchanged since: taken from
// the cache, and the file not read.
bool ResourceMaker::reuse(PictureItem* item) {
    PreparedPictureCache* cache = options_.pictureCache;
    if (!cache || item->kind == PictureItem::Media) return false;
    const std::string path = resolveSourcePath(sourcePath_, item->name->value);
    // Taken before any reading. If the file changes while it is being read, the cache keeps the
    // older stamp, which then differs from the file's new one.
    if (!fileStamp(path, &item->stamp)) return false;
    item->stamped = true;
    const size_t room = kMaxQuizFilesSize - std::min(total_, kMaxQuizFilesSize);
    // A file over the limits is refused here without a message; load() then tries it and gives the
    // reason.
    if (item->stamp.size > std::min(kMaxQuizFileSize, room) || !cache->find(path, item->stamp, box(), &item->prepared))
        return false;
    // A cached picture counts towards the total like one that was read, so whether a quiz fits
    // does not depend on what the cache holds.
    total_ += item->stamp.size;
    item->ok = item->cached = true;
    return true;
}

// Judges and prepares one picture file read into `item->bytes`; touches nothing
// else, so that several run at once. On failure `item->why` is the whole message.
void preparePictureFile(PictureItem* item, bool preparePictures) {
    const Wording named = quoted(item->name->value);
    const Wording judged = {" (judged by its content)", " (à en juger par son contenu)"};
    const Wording unshowable = {" is a PNG picture the player cannot show: ",
                                " est une image PNG que le lecteur ne peut pas montrer : "};
    const std::vector<uint8_t>& bytes = item->bytes;
    Wording why;
    const MediaFormat media = mediaFormat(bytes.data(), bytes.size());
    if (media != MediaFormat::Unknown) {
        item->why = named + Wording{" is ", " est "} + mediaName(media) +
                    Wording{", not a picture", ", pas une image"} + judged;
        return;
    }
    if (looksLikeText(bytes)) {
        item->why = named + Wording{" is a text file, not a picture", " est un fichier texte, pas une image"} + judged;
        return;
    }
    // The player's decoder has the more telling word on a PNG it refuses.
    if (pictureFormat(bytes.data(), bytes.size()) == PictureFormat::Png &&
        !checkPngPicture(bytes.data(), bytes.size(), &why)) {
        item->why = named + unshowable + why;
        return;
    }
    const int box = preparePictures ? kPictureBox : 0;
    if (!preparePicture(bytes.data(), bytes.size(), box, &item->prepared, &why)) {
        item->why = named + sameInBoth(" ") + why;
        return;
    }
    const std::vector<uint8_t>& made = item->prepared.bytes;
    if (item->prepared.format == PictureFormat::Png && !checkPngPicture(made.data(), made.size(), &why)) {
        item->why = named + unshowable + why;
        return;
    }
    item->ok = true;
}

// Prepares the pictures of items [first, last) that were read, a few at once.
void prepareAll(std::vector<PictureItem>* items, size_t first, size_t last, bool preparePictures) {
    size_t wanted = 0;
    for (size_t i = first; i < last; ++i) {
        const PictureItem& item = (*items)[i];
        // Counts what the threads will really do: items that were read, are not ready yet and are
        // not media. The workers repeat this test, and the two must agree.
        if (item.loaded && !item.ok && item.kind != PictureItem::Media) ++wanted;
    }
    if (wanted == 0) return;  // all taken from the cache: no threads to start
    // Never more threads than pictures: 3 pictures on 8 processors give 3 workers, 8 pictures on 2
    // processors give 2. hardware_concurrency() may return 0 when it does not know, and the outer
    // maximum makes that 1.
    const unsigned workers = static_cast<unsigned>(
        std::min<size_t>(wanted, std::max(1u, std::min(kPreparingThreads, std::thread::hardware_concurrency()))));
    std::atomic<size_t> next(first);
    auto work = [&] {
        // Taking a number from the shared counter and raising it is one step, so each index goes
        // to one worker and no two write to the same item. A worker that finishes early simply
        // takes the next.
        for (size_t i = next++; i < last; i = next++) {
            PictureItem& item = (*items)[i];
            if (item.loaded && !item.ok && item.kind != PictureItem::Media) preparePictureFile(&item, preparePictures);
        }
    };
    std::vector<std::thread> threads;
    // Starts at 1 because the calling thread does a share itself: 4 workers mean 3 new threads.
    for (unsigned t = 1; t < workers; ++t) threads.emplace_back(work);
    work();
    // All threads must be done before this returns: they use its local variables by reference, and
    // the caller reads the items straight afterwards.
    for (std::thread& t : threads) t.join();
}

// The size the player shows the picture at, {0, 0} when it failed.
PictureSize ResourceMaker::addPicture(PictureItem* item) {
    if (!item->ok) {
        error(*item->name, item->why);
        return {0, 0};
    }
    const bool answer = item->kind == PictureItem::AnswerPicture;
    PictureReport report;
    report.question = item->question;
    report.answer = answer;
    report.name = *item->name;
    report.prepared = std::move(item->prepared);
    std::vector<uint8_t> bytes;
    bytes.swap(report.prepared.bytes);
    const PictureFormat format = report.prepared.format;
    // Not known when the original was kept without decoding it.
    const PictureSize original = report.prepared.originalSize;
    const PictureSize shown = original.width > 0 ? fitPictureSize(original.width, original.height, kPictureBox,
                                                                  kPictureBox)
                                                 : PictureSize{0, 0};
    if (format == PictureFormat::Png && report.prepared.transparent) warnOfTransparency(*item->name);
    if (pictures_) pictures_->push_back(std::move(report));
    if (format == PictureFormat::Png) {
        out_->push_back({"", item->number, std::move(bytes)});
    } else {
        if (answer) swapNibbles(&bytes);
        out_->push_back({"IMG", item->number, std::move(bytes)});
    }
    return shown;
}

// The player draws a PNG's pixels without their transparency (as it always
// has: the colour stored under a transparent pixel shows, black in most
// files), so the author is told rather than the picture changed behind them.
void ResourceMaker::warnOfTransparency(const SourceValue& name) {
    if (!warnings_) return;
    warnings_->push_back({source_.fileName, name.line, name.field,
                          "\"" + name.value + "\" has transparent parts, which the player shows in the colour stored "
                              "under them (black, mostly), not in the quiz's colour: give the picture an opaque "
                              "background",
                          "« " + name.value + " » a des parties transparentes, que le lecteur montre dans la couleur "
                              "enregistrée dessous (noire le plus souvent), pas dans celle du quiz : donnez à "
                              "l'image un fond opaque"});
}

// The player shows an answer picture in the box made for the question picture
// (SS_CENTERIMAGE, the question picture's size), so what sticks out is cut off.
void ResourceMaker::warnOfClipping(const SourceValue& name, PictureSize question, PictureSize answer) {
    if (!warnings_) return;
    // A negative difference means the answer is smaller that way and nothing is cut. For a
    // question at 400x300 and an answer at 300x400, `wide` is -100 and `high` is 100, so only the
    // height is mentioned.
    const int wide = answer.width - question.width, high = answer.height - question.height;
    if (wide <= 0 && high <= 0) return;
    std::string cut, coupe;
    if (wide > 0) {
        cut = std::to_string(wide) + " pixels of its width";
        coupe = std::to_string(wide) + " pixels de sa largeur";
    }
    if (high > 0) {
        cut += (cut.empty() ? "" : " and ") + std::to_string(high) + " pixels of its height";
        coupe += (coupe.empty() ? "" : " et ") + std::to_string(high) + " pixels de sa hauteur";
    }
    const std::string shown = std::to_string(answer.width) + "x" + std::to_string(answer.height);
    const std::string box = std::to_string(question.width) + "x" + std::to_string(question.height);
    warnings_->push_back({source_.fileName, name.line, name.field,
                          "the player shows this answer picture at " + shown + " in the " + box +
                              " box of its question picture, which cuts off " + cut +
                              "; give both pictures the same proportions",
                          "le lecteur montre cette image réponse en " + shown + " dans le cadre " + box +
                              " de l'image de la question, ce qui coupe " + coupe +
                              " ; donnez aux deux images les mêmes proportions"});
}

void ResourceMaker::addMedia(const SourceValue& name, int number, std::vector<uint8_t> bytes) {
    // Refused by content, not by the file's extension. The branches below only choose the wording,
    // from the most telling to the plain "is not".
    if (mediaFormat(bytes.data(), bytes.size()) == MediaFormat::Unknown) {
        const PictureFormat picture = pictureFormat(bytes.data(), bytes.size());
        const Wording is = picture != PictureFormat::Unknown ? Wording{" is a picture, not", " est une image, pas"}
                           : looksLikeText(bytes) ? Wording{" is a text file, not", " est un fichier texte, pas"}
                                                  : Wording{" is not", " n'est pas"};
        error(name, quoted(name.value) + is +
                        Wording{" an MP3, WAV, AVI, WMV or MPEG file (judged by its content)",
                                " un fichier MP3, WAV, AVI, WMV ou MPEG (à en juger par son contenu)"});
        return;
    }
    // May change the bytes, so the resource can differ from the file on disk; the note tells the
    // user.
    if (addId3TagIfNeeded(&bytes)) {
        notes_->push_back({source_.fileName, name.line, name.field,
                           "a small ID3 tag was put before \"" + name.value + "\" so that the player knows it as MP3",
                           "une petite étiquette ID3 a été mise devant « " + name.value +
                               " » pour que le lecteur le reconnaisse comme MP3"});
    }
    // Media share the type and numbers of question pictures; it is the quiz's kind that tells
    // extraction which of the two it has found.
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
        error(SourceValue(), {"the quiz package cannot be written: " + why,
                              "le paquet du quiz ne peut pas être écrit : " + why});
    } else if (!writeCodesPackage(&quiz, packageKey, &codes, &why)) {
        error(SourceValue(), {"the codes package cannot be written: " + why,
                              "le paquet des codes ne peut pas être écrit : " + why});
    } else {
        out_->push_back({"PATCH", kQuizPackageNumber, std::move(package)});
        out_->push_back({"PATCH", kCodesPackageNumber, std::move(codes)});
        // The quiz names itself in Explorer's Properties, in place of the player.
        VersionStrings version;
        version.fileDescription = version.productName = cp1252ToUtf8(source_.title.value);
        version.companyName = cp1252ToUtf8(source_.author.value);
        version.originalFilename = baseNameOf(sourcePath_);
        // The tools' own version, which made it (set by the build).
        const uint16_t tools[4] = {VEXAL_VERSION_NUMBERS};
        std::copy(tools, tools + 4, version.version);
        out_->push_back({kVersionResourceType, 1, versionResource(version)});
    }
    const bool answerPicturesShown = source_.kind == QuizKind::Image && revealsAnswerPicture(source_.revealMode);
    // Every file in the questions' order; the pictures of a batch are read in
    // turn, prepared at once, then added in turn, so the resources and messages
    // keep that order and only a batch of pictures is held at a time.
    std::vector<PictureItem> items;
    int n = 0;
    for (const SourceQuestion& q : source_.questions) {
        if (++n > kMaxQuestions) break;  // reported by the source reader
        if (usable(q.picture)) items.push_back({n, &q.picture, kQuestionPictureBase + n, PictureItem::Picture});
        if (usable(q.answerPicture))
            items.push_back({n, &q.answerPicture, kAnswerPictureBase + n, PictureItem::AnswerPicture});
        if (usable(q.media)) items.push_back({n, &q.media, kQuestionPictureBase + n, PictureItem::Media});
    }
    std::vector<PictureSize> questionShown(n + 1, PictureSize{0, 0}), answerShown(n + 1, PictureSize{0, 0});
    for (size_t first = 0; first < items.size(); first += kPreparingBatch) {
        const size_t last = std::min(items.size(), first + kPreparingBatch);
        for (size_t i = first; i < last; ++i)
            items[i].loaded = reuse(&items[i]) || load(*items[i].name, &items[i].bytes, &items[i].why);
        prepareAll(&items, first, last, options_.preparePictures);
        for (size_t i = first; i < last && options_.pictureCache; ++i) {
            const PictureItem& item = items[i];
            if (item.ok && !item.cached && item.stamped)
                options_.pictureCache->store(resolveSourcePath(sourcePath_, item.name->value), item.stamp, box(), item.prepared);
        }
        for (size_t i = first; i < last; ++i) {
            PictureItem& item = items[i];
            if (!item.loaded) error(*item.name, item.why);
            else if (item.kind == PictureItem::Media) addMedia(*item.name, item.number, std::move(item.bytes));
            else (item.kind == PictureItem::Picture ? questionShown : answerShown)[item.question] = addPicture(&item);
            item = PictureItem{item.question, item.name, item.number, item.kind};  // its memory back
        }
    }
    n = 0;
    for (const SourceQuestion& q : source_.questions) {
        if (++n > kMaxQuestions) break;
        if (answerPicturesShown && questionShown[n].width > 0 && answerShown[n].width > 0)
            warnOfClipping(q.answerPicture, questionShown[n], answerShown[n]);
    }
    if (failed_) out_->clear();
    return !failed_;
}

}  // namespace

void swapNibbles(std::vector<uint8_t>* bytes) {
    // Its own inverse: 0xD8 becomes 0x8D and then 0xD8 again, so building and extracting share it.
    // The cast drops the bits that the left shift pushes above the byte.
    for (uint8_t& b : *bytes) b = static_cast<uint8_t>((b << 4) | (b >> 4));
}

bool makeQuizResources(const QuizSource& source, const std::string& sourcePath, std::vector<QuizResource>* resources,
                       std::vector<SourceMessage>* errors, std::vector<SourceMessage>* notes,
                       const ResourceOptions& options, std::vector<SourceMessage>* warnings,
                       std::vector<PictureReport>* pictures) {
    // Only the resources are emptied; messages and picture reports are added to what the caller's
    // lists already hold.
    resources->clear();
    ResourceMaker maker(source, sourcePath, options, resources, errors, notes, warnings, pictures);
    return maker.make();
}
