// libFuzzer target: any bytes as a quiz source are read and checked without a crash, and a source that passes fills a Quiz whose packages can be written, and every message is said in both languages.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "quiz_resources.h"
#include "quiz_source.h"
#include "quizdata/package_key.h"
#include "quizdata/package_writer.h"
#include "quizdata/quiz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    QuizSource source;
    std::vector<SourceMessage> errors, warnings;
    if (parseQuizSource("fuzz.quiz", text, &source, &errors, &warnings)) {
        if (!errors.empty() || source.questions.empty() || source.questions.size() > kMaxQuestions) __builtin_trap();
        Quiz quiz;
        fillQuiz(source, &quiz);
        if (quiz.questionCount != static_cast<int>(source.questions.size())) __builtin_trap();
        // What the checks pass, the package writer must take.
        std::vector<uint8_t> package;
        std::string why;
        if (!writeQuizPackage(&quiz, packageKey, &package, &why) || !writeCodesPackage(&quiz, packageKey, &package, &why))
            __builtin_trap();
    } else if (errors.empty()) {
        __builtin_trap();  // a refusal always says why
    }
    for (const std::vector<SourceMessage>* list : {&errors, &warnings}) {
        for (const SourceMessage& m : *list) {
            formatSourceMessage(m);
            if (m.text.empty() || m.french.empty()) __builtin_trap();  // the Studio says it in French
        }
    }
    return 0;
}
