// The quiz read from a module's "PATCH" 104 and 105 resources, and the message boxes that report problems.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "quizdata/package_key.h"
#include "quizdata/package_resources_win.h"
#include "quizdata/package_writer.h"
#include "quizdata/quiz.h"
#include "support/win_test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A copy of the player carrying the given "PATCH" resources, loaded as data.
class PatchedModule {
public:
    // The copy is made under a temporary name, patched, then loaded. A failure on the way is
    // recorded and leaves module_ null, because a fatal gtest assertion cannot be used in a
    // constructor. Each test therefore asserts module() before loading a quiz from it.
    explicit PatchedModule(const std::vector<std::pair<int, Bytes>>& patches) {
        char dir[MAX_PATH];
        GetTempPathA(sizeof dir, dir);
        // Passing 0 makes Windows pick a unique name and create an empty file under it, so the
        // CopyFileA below has to be allowed to overwrite.
        GetTempFileNameA(dir, "vxp", 0, path_);
        if (!CopyFileA(VEXAL_PLAYER_EXE, path_, FALSE)) {
            ADD_FAILURE() << "cannot copy " << VEXAL_PLAYER_EXE << ": " << GetLastError();
            return;
        }
        // Patching comes before loading: Windows cannot rewrite the resources of a file that is
        // mapped as a module.
        if (!patches.empty() && !addPatches(patches)) return;
        module_ = LoadLibraryExA(path_, nullptr, LOAD_LIBRARY_AS_DATAFILE);
        EXPECT_NE(module_, nullptr) << GetLastError();
    }
    ~PatchedModule() {
        // The module is released first, since a file that is still mapped cannot be deleted.
        if (module_) FreeLibrary(module_);
        DeleteFileA(path_);
    }
    HMODULE module() const { return module_; }

    bool addPatches(const std::vector<std::pair<int, Bytes>>& patches) {
        // FALSE keeps the resources the player already has and adds the new ones beside them.
        HANDLE update = BeginUpdateResourceA(path_, FALSE);
        if (!update) {
            ADD_FAILURE() << "BeginUpdateResourceA: " << GetLastError();
            return false;
        }
        bool ok = true;
        for (const auto& p : patches) {
            // Once one update fails, the short circuit skips the remaining ones and ok stays
            // false.
            ok = ok && UpdateResourceA(update, "PATCH", MAKEINTRESOURCEA(p.first),
                                       MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                                       const_cast<uint8_t*>(p.second.data()), static_cast<DWORD>(p.second.size()));
        }
        // The second argument is the discard flag, so a failed update throws the changes away. The
        // call stands first in the condition because it must run in both cases to close the update
        // handle.
        if (!EndUpdateResourceA(update, !ok) || !ok) {
            ADD_FAILURE() << "adding the resources: " << GetLastError();
            return false;
        }
        return true;
    }
    // Returns a copy of the bytes, as the locked resource memory belongs to the module and goes
    // with it. A missing resource gives an empty vector.
    Bytes resource(int number) const {
        HRSRC r = FindResourceA(module_, MAKEINTRESOURCEA(number), "PATCH");
        if (!r) return {};
        const uint8_t* p = static_cast<const uint8_t*>(LockResource(LoadResource(module_, r)));
        return Bytes(p, p + SizeofResource(module_, r));
    }

private:
    char path_[MAX_PATH] = "";
    HMODULE module_ = nullptr;
};

// Fills the fields that expectFullQuiz later compares, so the two functions must be changed
// together.
void fillQuiz(Quiz* quiz) {
    quiz->kind = static_cast<int32_t>(QuizKind::Image);
    quiz->answersPerQuestion = 2;
    quiz->revealMode = 2;
    quiz->questionCount = 2;
    copyText(quiz->title, kTextSize, "Oiseaux d'\xE9t\xE9");
    copyText(quiz->author, kTextSize, "Zo\xE9");
    addQuestion(quiz, "Mesange", "Parus", "bleue");
    // The explanation goes to whichever question was added last, so this line has to stay between
    // the two addQuestion calls to belong to question 1.
    copyText(quiz->lastQuestion->explanation, kTextSize, "Petite.");
    addQuestion(quiz, "Pie", "Pica", "noire et blanche");
    // Codes are indexed from 0, while questionAt counts questions from 1.
    copyText(quiz->codes[0], kTextSize, "premier");
    copyText(quiz->codes[1], kTextSize, "second");
    // Three different channel values make a swapped red and blue visible: a COLORREF is
    // 0x00BBGGRR, so 1, 2, 3 must read back as 0x00030201.
    setBackgroundColour(quiz, 1, 2, 3);
}

struct Packages {
    Bytes quiz, codes;
};

// Both packages are written from the same quiz with the same key. EXPECT is used because ASSERT
// needs a function returning void.
Packages writePackages() {
    Quiz source;
    fillQuiz(&source);
    Packages p;
    std::string error;
    EXPECT_TRUE(writeQuizPackage(&source, packageKey, &p.quiz, &error)) << error;
    EXPECT_TRUE(writeCodesPackage(&source, packageKey, &p.codes, &error)) << error;
    return p;
}

// Flattens each recorded box to "title: text", so one vector comparison checks the wording, the
// order and the number of boxes.
std::vector<std::string> shown(MessageBoxWatcher* watcher) {
    std::vector<std::string> out;
    for (const auto& s : watcher->seen()) out.push_back(s.title + ": " + s.text);
    return out;
}

void expectFullQuiz(const Quiz& q) {
    EXPECT_STREQ(q.title, "Oiseaux d'\xE9t\xE9");
    EXPECT_STREQ(q.author, "Zo\xE9");
    // The literal pins the number stored for QuizKind::Image, which fillQuiz writes through the
    // enum.
    EXPECT_EQ(q.kind, 1);
    EXPECT_EQ(q.questionCount, 2);
    EXPECT_EQ(q.answersPerQuestion, 2);
    EXPECT_EQ(q.revealMode, 2);
    // A null question 2 would crash the comparisons below. The assertion leaves only this helper;
    // the calling test goes on.
    ASSERT_NE(questionAt(&q, 2), nullptr);
    EXPECT_STREQ(questionAt(&q, 1)->explanation, "Petite.");
    EXPECT_STREQ(questionAt(&q, 2)->answer2, "Pica");
    EXPECT_STREQ(questionAt(&q, 2)->prompt, "noire et blanche");
    EXPECT_EQ(q.backgroundColor, 0x00030201u);
    LOGBRUSH lb{};
    // GetObjectA fails on a handle that is not a live GDI object, so this proves that loading left
    // a usable brush and not just a colour number.
    ASSERT_EQ(GetObjectA(q.backgroundBrush, sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(lb.lbColor, 0x00030201u);
    // fillQuiz sets neither credit text; the demonstration quiz is expected to carry the same
    // link.
    EXPECT_STREQ(q.creditLink, "https://vexal.test");
    EXPECT_STREQ(q.creditCaption, "Vexal - lecteur de quiz");
}

TEST(PackageResources, BothPackagesGiveTheQuizWithoutMessages) {
    Packages p = writePackages();
    PatchedModule module({{104, p.quiz}, {105, p.codes}});
    ASSERT_NE(module.module(), nullptr);
    // The watcher is in place before the load because the boxes it should record appear during
    // that call.
    MessageBoxWatcher watcher;
    Quiz quiz;
    loadQuizPackageFromModule(&quiz, module.module());
    expectFullQuiz(quiz);
    EXPECT_STREQ(quiz.codes[0], "premier");
    EXPECT_STREQ(quiz.codes[1], "second");
    EXPECT_TRUE(shown(&watcher).empty());
    EXPECT_EQ(module.resource(104), p.quiz);  // read through a copy
    EXPECT_EQ(module.resource(105), p.codes);
}

TEST(PackageResources, MissingCodesPackageIsReportedOnce) {
    Packages p = writePackages();
    PatchedModule module({{104, p.quiz}});
    ASSERT_NE(module.module(), nullptr);
    MessageBoxWatcher watcher;
    Quiz quiz;
    loadQuizPackageFromModule(&quiz, module.module());
    // The literal is split after \xE9 because the next letter, c, is a hexadecimal digit and would
    // otherwise be read as part of the escape.
    EXPECT_EQ(shown(&watcher), std::vector<std::string>{"Vexal: Erreur dans le d\xE9" "cryptage des codes"});
    // Losing the codes must not cost the quiz itself: title, questions and brush are still
    // complete, and only the codes stay empty.
    expectFullQuiz(quiz);
    EXPECT_STREQ(quiz.codes[0], "");
}

TEST(PackageResources, ModuleWithoutPackagesGivesTheDemonstrationQuiz) {
    // With an empty list the constructor skips patching, so this is a plain copy of the player.
    PatchedModule module({});
    ASSERT_NE(module.module(), nullptr);
    MessageBoxWatcher watcher;
    Quiz quiz;
    loadQuizPackageFromModule(&quiz, module.module());
    EXPECT_EQ(shown(&watcher), std::vector<std::string>{"Vexal: Reponses non trouv\xE9" "es"});
    EXPECT_STREQ(quiz.title, "Nom du vexal");
    EXPECT_EQ(quiz.questionCount, 7);
    // The count and the chain of questions must agree: the seventh question is also the last one.
    EXPECT_EQ(questionAt(&quiz, 7), quiz.lastQuestion);
    LOGBRUSH lb{};
    ASSERT_EQ(GetObjectA(quiz.backgroundBrush, sizeof lb, &lb), static_cast<int>(sizeof lb));
    // Read as 0x00BBGGRR this is red 51, green 102, blue 255.
    EXPECT_EQ(lb.lbColor, 0x00FF6633u);
    EXPECT_STREQ(quiz.creditLink, "https://vexal.test");
}

TEST(PackageResources, DamagedQuizPackageLeavesNoQuestions) {
    Packages p = writePackages();
    Bytes damaged = p.quiz;
    // One byte is inverted and the second half cut off, so the package is both altered and too
    // short. The codes package stays intact, yet only the quiz error is expected.
    damaged[1] ^= 0xFF;
    damaged.resize(damaged.size() / 2);
    PatchedModule module({{104, damaged}, {105, p.codes}});
    ASSERT_NE(module.module(), nullptr);
    MessageBoxWatcher watcher;
    Quiz quiz;
    loadQuizPackageFromModule(&quiz, module.module());
    EXPECT_EQ(shown(&watcher), std::vector<std::string>{"Vexal: Erreur dans le d\xE9" "cryptage des reponses"});
    EXPECT_EQ(quiz.questionCount, 0);
    EXPECT_EQ(quiz.questions, nullptr);
    // The lower-case n tells this title from the demonstration quiz's "Nom du vexal": a damaged
    // package does not fall back to that quiz.
    EXPECT_STREQ(quiz.title, "nom du vexal");
}

}  // namespace
