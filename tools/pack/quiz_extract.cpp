// Quiz executables' resources back to a source.
#include "quiz_extract.h"

#include <cstdio>
#include <cstring>

#include "file_formats.h"
#include "quiz_resources.h"
#include "quiz_source.h"
#include "quizdata/package_key.h"
#include "quizdata/package_reader.h"
#include "quizdata/package_writer.h"
#include "quizdata/quiz.h"
#include "utf8_cp1252.h"

namespace {


const QuizResource* findResource(const std::vector<QuizResource>& resources, const char* type, int number) {
    for (const QuizResource& r : resources) {
        if (r.typeName == type && r.number == number) return &r;
    }
    return nullptr;
}

std::string twoDigits(int n) {
    char out[8];
    std::snprintf(out, sizeof out, "%02d", n);
    return out;
}

class SourceWriter {
public:
    SourceWriter(std::string* text, std::vector<Wording>* warnings) : text_(text), warnings_(warnings) {}

    void comment(const std::string& utf8) { *text_ += "# " + utf8 + "\r\n"; }
    void blank() { *text_ += "\r\n"; }
    void word(const char* key, const std::string& utf8) { *text_ += std::string(key) + ": " + utf8 + "\r\n"; }

    // A code page 1252 text; what a source line cannot hold is reported.
    // `where` is a question's number, or 0 for the header.
    void text(const char* key, const char* cp1252, int where) {
        const Wording at = where ? sameInBoth("question " + std::to_string(where)) : Wording{"header", "en-tête"};
        std::string value = cp1252ToUtf8(cp1252);
        for (char& c : value) {
            if (c == '\r' || c == '\n') {
                c = ' ';
                warn(at + Wording{": a line break in " + std::string(key) + " became a space",
                                  " : un saut de ligne dans " + std::string(key) + " est devenu une espace"});
            }
        }
        if (!value.empty() && (value.front() == ' ' || value.front() == '\t' || value.back() == ' ' ||
                               value.back() == '\t')) {
            warn(at + Wording{": the spaces around " + std::string(key) + " \"" + value + "\" are dropped",
                              " : les espaces autour de " + std::string(key) + " « " + value + " » sont ôtées"});
        }
        word(key, value);
    }

    void warn(const Wording& text) { warnings_->push_back(text); }

private:
    std::string* text_;
    std::vector<Wording>* warnings_;
};

void markUsed(const std::vector<QuizResource>& resources, const QuizResource* r, std::vector<bool>* used) {
    (*used)[static_cast<size_t>(r - resources.data())] = true;
}

// The picture or media of question n, then its answer picture: a source line
// and a file each. IMG comes before a PNG of the same number, as in the player.
void extractQuestionFiles(const std::vector<QuizResource>& resources, QuizKind kind, int n, std::vector<bool>* used,
                          SourceWriter* out, std::vector<ExtractedFile>* files) {
    const std::string where = "question " + std::to_string(n);
    if (!findResource(resources, "IMG", kQuestionPictureBase + n) && !findResource(resources, "", kQuestionPictureBase + n)) {
        const bool image = kind == QuizKind::Image;
        out->warn({where + " has no " + (image ? "picture" : "sound or film") +
                       "; name one before building the source again",
                   "la " + where + " n'a " + (image ? "pas d'image" : "ni son ni film") +
                       " ; donnez-lui en un avant de créer le quiz à nouveau"});
    }
    for (int answer = 0; answer < 2; ++answer) {
        const int number = (answer ? kAnswerPictureBase : kQuestionPictureBase) + n;
        const QuizResource* img = findResource(resources, "IMG", number);
        const QuizResource* png = findResource(resources, "", number);
        const QuizResource* r = img ? img : png;
        if (!r) continue;
        markUsed(resources, r, used);
        if (img && png) {
            markUsed(resources, png, used);
            out->warn({where + ": the PNG picture under the same number as its IMG resource is never shown; left out",
                       where + " : le programme garde une seconde image de cette question, que le lecteur ne montre "
                               "jamais ; laissée de côté"});
        }
        if (answer && kind != QuizKind::Image) {
            out->warn({where + ": an answer picture in an audio or video quiz is left out",
                       where + " : une image réponse dans un quiz audio ou vidéo est laissée de côté"});
            continue;
        }
        ExtractedFile file;
        file.bytes = r->bytes;
        if (answer && r == img) swapNibbles(&file.bytes);
        const char* extension;
        if (kind == QuizKind::Image) {
            PictureFormat format = pictureFormat(file.bytes.data(), file.bytes.size());
            extension = pictureExtension(format);
            if (format == PictureFormat::Unknown || (format == PictureFormat::Png) != (r == png)) {
                out->warn({where + ": its " + (answer ? "answer " : "") + "picture is no picture vexal-pack takes",
                           where + " : son image" + (answer ? " réponse" : "") +
                               " n'est pas une image que vexal-pack accepte"});
            }
        } else {
            MediaFormat format = mediaFormat(file.bytes.data(), file.bytes.size());
            extension = mediaExtension(format);
            if (format == MediaFormat::Unknown || r == png) {
                out->warn({where + ": its media is no file vexal-pack takes",
                           where + " : son média n'est pas un fichier que vexal-pack accepte"});
            }
        }
        file.name = std::string(answer ? "reponse" : (kind == QuizKind::Image ? "question" : "media")) + twoDigits(n) +
                    "." + extension;
        out->word(answer ? "image r\xC3\xA9ponse" : (kind == QuizKind::Image ? "image" : "m\xC3\xA9" "dia"), file.name);
        files->push_back(std::move(file));
    }
}

bool readQuiz(const std::vector<QuizResource>& resources, Quiz* quiz, std::vector<Wording>* warnings,
              Wording* error) {
    const QuizResource* package = findResource(resources, "PATCH", kQuizPackageNumber);
    const QuizResource* codes = findResource(resources, "PATCH", kCodesPackageNumber);
    if (!package || package->bytes.empty()) {
        *error = {"no quiz package (resource PATCH 104): this is not a quiz executable",
                  "ce programme n'est pas un quiz : il ne contient aucune question"};
        return false;
    }
    // The credit block is the player's own; any valid one lets the reader go on.
    std::vector<uint8_t> credit;
    std::string why;
    if (!writeCreditBlock("x", "x", &credit, &why)) {
        *error = sameInBoth(why);
        return false;
    }
    PackageInputs inputs = {{credit.data(), credit.size()},
                            {package->bytes.data(), package->bytes.size()},
                            {codes ? codes->bytes.data() : nullptr, codes ? codes->bytes.size() : 0}};
    PackageReport report = {};
    loadQuizPackage(quiz, inputs, packageKey, &report);
    for (int i = 0; i < report.count; ++i) {
        if (std::strstr(report.messages[i].text, "codes")) {
            warnings->push_back({"the codes package cannot be read; the codes are left empty",
                                 "le paquet des codes est illisible ; les codes restent vides"});
        } else {
            *error = {"the quiz package cannot be read (was it made by a build with another package key?)",
                      "le paquet du quiz est illisible (a-t-il été créé avec une autre clé de paquet ?)"};
            return false;
        }
    }
    return true;
}

}  // namespace

bool extractQuizSource(const std::vector<QuizResource>& resources, const std::string& origin, std::string* sourceText,
                       std::vector<ExtractedFile>* files, std::vector<Wording>* warnings, Wording* error) {
    sourceText->clear();
    files->clear();
    Quiz quiz;
    if (!readQuiz(resources, &quiz, warnings, error)) return false;
    if (quiz.kind < 0 || quiz.kind > 3) {
        *error = {"the quiz package holds the unknown kind " + std::to_string(quiz.kind),
                  "le paquet du quiz porte le type inconnu " + std::to_string(quiz.kind)};
        return false;
    }
    const QuizKind kind = static_cast<QuizKind>(quiz.kind);
    int mode = quiz.revealMode;
    SourceWriter out(sourceText, warnings);
    if (mode < 0 || mode > 4) {
        out.warn({"the reveal mode " + std::to_string(mode) + " reveals nothing; written as \"rien\"",
                  "la révélation " + std::to_string(mode) + " ne révèle rien ; écrite « rien »"});
        mode = 0;
    }
    const int answers = quiz.answersPerQuestion == 2 ? 2 : 1;
    if (quiz.answersPerQuestion != answers) {
        const std::string count = std::to_string(quiz.answersPerQuestion);
        out.warn({count + " answers per question are read as 1", count + " réponses par question sont lues comme 1"});
    }

    out.comment("Extracted from " + origin + " by vexal-pack.");
    out.text("titre", quiz.title, 0);
    out.text("auteur", quiz.author, 0);
    out.text("explication", quiz.explanation, 0);
    out.word("type", kindWord(kind));
    out.word("r\xC3\xA9v\xC3\xA9lation", revealWord(static_cast<RevealMode>(mode)));
    out.word("fond", std::to_string(quiz.backgroundRed) + " " + std::to_string(quiz.backgroundGreen) + " " +
                         std::to_string(quiz.backgroundBlue));
    if (quiz.answerLabel1[0]) out.text("libell\xC3\xA9 1", quiz.answerLabel1, 0);
    if (quiz.answerLabel2[0]) out.text("libell\xC3\xA9 2", quiz.answerLabel2, 0);

    const bool showsExplanations = revealsExplanations(mode);
    std::vector<bool> used(resources.size(), false);
    for (int number : {kQuizPackageNumber, kCodesPackageNumber}) {
        if (const QuizResource* r = findResource(resources, "PATCH", number)) markUsed(resources, r, &used);
    }

    int n = 0;
    for (Question* q = quiz.questions; q && n < quiz.questionCount; q = q->next) {
        ++n;
        const int where = n;
        out.blank();
        if (kind == QuizKind::Text || q->prompt[0]) out.text("question", q->prompt, where);
        if (kind != QuizKind::Text) extractQuestionFiles(resources, kind, n, &used, &out, files);
        out.text("r\xC3\xA9ponse", q->answer1, where);
        if (answers == 2) out.text("r\xC3\xA9ponse", q->answer2, where);
        if (showsExplanations) out.text("explication", q->explanation, where);
        if (n <= kMaxQuestions && quiz.codes[n - 1][0]) out.text("code", quiz.codes[n - 1], where);
    }
    for (size_t i = 0; i < resources.size(); ++i) {
        // The version resource is made again from the title and the source's name.
        if (!used[i] && resources[i].typeName != kVersionResourceType) {
            const QuizResource& r = resources[i];
            const std::string named = (r.typeName.empty() ? std::string("RCDATA") : r.typeName) + " " +
                                      std::to_string(r.number);
            out.warn({"resource " + named + " belongs to no question; left out",
                      r.typeName == "IMG" || r.typeName.empty()
                          ? "une image du programme n'appartient à aucune question ; laissée de côté"
                          : "un élément du programme n'appartient à aucune question ; laissé de côté"});
        }
    }
    return true;
}
