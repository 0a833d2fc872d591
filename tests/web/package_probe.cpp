// Prints what the native build reads from the packages of a quiz source and of
// damaged copies of them, for the web engine's test to compare with what the
// engine reads. For each case it writes CASE.quiz.bin and CASE.codes.bin into
// OUTDIR (a missing package: no file) and prints one JSON line:
//   {"case", "messages": [[text, title]], "numbers": [kind, revealMode,
//    answersPerQuestion, questionCount, 0xRRGGBB], "texts": [title, author,
//    explanation, answerLabel1, answerLabel2, creditLink, creditCaption],
//    "questions": [[prompt, explanation]], "codes": [code for 0..count found],
//    "judged": [[question, field, typed, verdict]]}
// every text as the hex of its UTF-16 units. Usage: package_probe SOURCE OUTDIR
#include <cstdio>
#include <string>
#include <vector>

#include "evaluation/answer_checker.h"
#include "evaluation/answer_numbering.h"
#include "evaluation/typed_text.h"
#include "file_io.h"
#include "quizdata/credit_block.h"
#include "quizdata/package_key.h"
#include "quizdata/package_reader.h"
#include "quizdata/quiz.h"
#include "source_resources.h"

namespace {

std::string hexUnits(const std::string& cp1252) {
    std::string out = "\"";
    char digits[5];
    for (char c : cp1252) {
        std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(unitOfCp1252Byte(static_cast<uint8_t>(c))));
        out += digits;
    }
    return out + "\"";
}

std::string join(const std::vector<std::string>& items) {
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i];
    return out + "]";
}

bool writeIfGiven(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string error;
    if (bytes.empty()) return true;
    if (writeWholeFile(path, bytes.data(), bytes.size(), &error)) return true;
    std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
    return false;
}

// The typed texts each answer field is judged on: the answer, a near miss, another text.
std::vector<std::string> typedTries(const std::string& answer) {
    std::string near = answer;
    if (!near.empty()) near.erase(near.size() / 2, 1);
    return {answer, near, "x" + answer + "yz", "zzz"};
}

bool probe(const std::string& name, const std::vector<uint8_t>& quizBytes, const std::vector<uint8_t>& codesBytes,
           const std::string& outDir) {
    if (!writeIfGiven(outDir + "/" + name + ".quiz.bin", quizBytes)) return false;
    if (!writeIfGiven(outDir + "/" + name + ".codes.bin", codesBytes)) return false;
    Quiz quiz;
    PackageReport report{};
    PackageInputs inputs{ByteSpan{creditBlock, kCreditBlockSize}, ByteSpan{quizBytes.data(), quizBytes.size()},
                         ByteSpan{codesBytes.data(), codesBytes.size()}};
    loadQuizPackage(&quiz, inputs, packageKey, &report);

    std::vector<std::string> messages, texts, questions, codes, judged;
    for (int i = 0; i < report.count; ++i) {
        messages.push_back(join({hexUnits(report.messages[i].text), hexUnits(report.messages[i].title)}));
    }
    for (const char* text : {quiz.title, quiz.author, quiz.explanation, quiz.answerLabel1, quiz.answerLabel2,
                             quiz.creditLink, quiz.creditCaption}) {
        texts.push_back(hexUnits(text));
    }
    const int count = questionCountOf(&quiz);
    codes.push_back(hexUnits(""));
    for (int n = 1; n <= count; ++n) {
        const Question* q = questionAt(&quiz, n);
        questions.push_back(join({hexUnits(q->prompt), hexUnits(q->explanation)}));
        codes.push_back(hexUnits(quiz.codes[n - 1]));
        for (int field = 1; field <= answersPerQuestionOf(&quiz); ++field) {
            const char* answer = field == 2 ? q->answer2 : q->answer1;
            for (const std::string& typed : typedTries(answer)) {
                judged.push_back(join({std::to_string(n), std::to_string(field), hexUnits(typed),
                                       hexUnits(judgeAnswer(answer, typed.c_str()))}));
            }
        }
    }
    const int colour = quiz.backgroundRed << 16 | quiz.backgroundGreen << 8 | quiz.backgroundBlue;
    std::printf("{\"case\":\"%s\",\"messages\":%s,\"numbers\":[%d,%d,%d,%d,%d],\"texts\":%s,\"questions\":%s,"
                "\"codes\":%s,\"judged\":%s}\n",
                name.c_str(), join(messages).c_str(), quiz.kind, quiz.revealMode, answersPerQuestionOf(&quiz), count,
                colour, join(texts).c_str(), join(questions).c_str(), join(codes).c_str(), join(judged).c_str());
    return true;
}

const std::vector<uint8_t>* packageNumbered(const std::vector<QuizResource>& resources, int number) {
    for (const QuizResource& r : resources) {
        if (r.typeName == "PATCH" && r.number == number) return &r.bytes;
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: package_probe SOURCE OUTDIR\n");
        return 2;
    }
    const std::string sourcePath = argv[1], outDir = argv[2];
    QuizSource source;
    std::vector<QuizResource> resources;
    if (!resourcesOfSource(sourcePath, &source, &resources)) return 1;
    const std::vector<uint8_t>* quizPackage = packageNumbered(resources, 104);
    const std::vector<uint8_t>* codesPackage = packageNumbered(resources, 105);
    if (!quizPackage || !codesPackage) {
        std::fprintf(stderr, "%s: no packages were made\n", sourcePath.c_str());
        return 1;
    }
    const std::vector<uint8_t>& quizBytes = *quizPackage;
    const std::vector<uint8_t>& codesBytes = *codesPackage;
    std::vector<uint8_t> flipped = quizBytes;
    flipped[flipped.size() / 2] ^= 0x5A;
    std::vector<uint8_t> trash(quizBytes.size(), 0xFF);
    const std::vector<uint8_t> quizCut(quizBytes.begin(), quizBytes.begin() + quizBytes.size() / 2);
    const std::vector<uint8_t> codesCut(codesBytes.begin(), codesBytes.begin() + codesBytes.size() / 2);
    const std::vector<uint8_t> none;
    const struct {
        const char* name;
        const std::vector<uint8_t>& quiz;
        const std::vector<uint8_t>& codes;
    } cases[] = {
        {"whole", quizBytes, codesBytes},
        {"quiz-cut", quizCut, codesBytes},
        {"quiz-flipped", flipped, codesBytes},
        {"quiz-trash", trash, codesBytes},
        {"quiz-missing", none, codesBytes},
        {"codes-cut", quizBytes, codesCut},
        {"codes-missing", quizBytes, none},
    };
    for (const auto& c : cases) {
        if (!probe(c.name, c.quiz, c.codes, outDir)) return 1;
    }
    return 0;
}
