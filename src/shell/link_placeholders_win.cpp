// TEMPORARY while the subsystems are built side by side: weak stand-ins so that
// every branch links before the others have landed. Each real definition
// overrides its stand-in; this file is deleted once all of them exist.
#include <windows.h>

#include "evaluation/answer_checker.h"
#include "evaluation/saved_answers_win.h"
#include "evaluation/score_display_win.h"
#include "evaluation/verdict_application_win.h"
#include "images/image_loader_win.h"
#include "questions/answer_entry_win.h"
#include "questions/media_player_win.h"
#include "questions/picture_hiding_win.h"
#include "questions/question_pane_win.h"
#include "quizdata/package_reader.h"
#include "quizdata/package_resources_win.h"
#include "quizdata/package_writer.h"
#include "quizdata/quiz_executable_win.h"
#include "shell/app_state_win.h"
#include "shell/header_pane_win.h"

#define WEAK __attribute__((weak))

WEAK Quiz* theQuiz = nullptr;
WEAK WNDPROC previousEditProc = nullptr;
WEAK int pendingScrollPos = 0;
WEAK HMODULE resourceModule = nullptr;
WEAK HBRUSH captionBrush = nullptr;

WEAK INT_PTR CALLBACK headerPaneProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
WEAK INT_PTR CALLBACK questionPaneProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
WEAK void updateScrollRanges(Quiz*, HWND) {}
WEAK void reapplyScrollRanges(Quiz*, HWND) {}
WEAK LRESULT CALLBACK answerEditProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return CallWindowProcA(previousEditProc, w, m, wp, lp);
}
WEAK void propagateAnswer(HWND) {}
WEAK void checkAnswer(Quiz*, HWND, int) {}
WEAK int refreshScore(Quiz*, HWND) { return 0; }
WEAK void saveAnswers(Quiz*) {}
WEAK void openSavedAnswersFile(SavedAnswersFile* s) { ZeroMemory(s, sizeof *s); }
WEAK void closeSavedAnswersFile(SavedAnswersFile*) {}
WEAK int relayoutRows(Quiz*) { return 0; }
WEAK void shiftQuestionControls(Quiz*, int, int, HWND, int, int, int) {}
WEAK HBITMAP loadImage(HMODULE, int, const char*, int, int) { return nullptr; }
WEAK HBITMAP loadPicture(const void*, size_t) { return nullptr; }
WEAK HBITMAP fitBitmap(HBITMAP b, int, int) { return b; }
WEAK void initMediaHost(Quiz*) {}
WEAK void shutdownMediaHost(Quiz*, HWND) {}
WEAK void loadMediaIcons(HMODULE) {}
WEAK bool setUpMediaQuestion(Quiz*, HWND, int, int, int) { return false; }
WEAK void createMediaButtons(HWND, int, int, int) {}
WEAK bool handleMediaCommand(Quiz*, HWND, WPARAM) { return false; }
WEAK void closeMediaPane(Quiz*) {}
WEAK void loadQuizPackageFromModule(Quiz*, HMODULE) {}

// Portable pieces (the Windows build links every object, so these are overridden too).
WEAK const char* judgeAnswer(const char*, const char*) { return "?"; }
WEAK void normaliseAnswer(char*) {}
WEAK void upcaseAscii(char*) {}
WEAK void answersFileName(const char*, char* out) { out[0] = 0; }
WEAK void openSavedAnswers(SavedAnswersReader* r, const char* d, size_t n) { r->data = d; r->length = n; r->position = n; }
WEAK void nextSavedAnswer(SavedAnswersReader*, char* out) { out[0] = 0; }
WEAK void appendSavedAnswer(std::string*, const char*) {}
WEAK void loadQuizPackage(Quiz*, const PackageInputs&, const char*, PackageReport* r) { r->count = 0; }
WEAK void loadDemonstrationQuiz(Quiz*) {}
WEAK bool writeQuizPackage(const Quiz*, const char*, std::vector<uint8_t>*, std::string* e) { *e = "not built"; return false; }
WEAK bool writeCodesPackage(const Quiz*, const char*, std::vector<uint8_t>*, std::string* e) { *e = "not built"; return false; }
WEAK bool writeCreditBlock(const char*, const char*, std::vector<uint8_t>*, std::string* e) { *e = "not built"; return false; }
WEAK bool writeQuizExecutable(const char*, const char*, const std::vector<QuizResource>&, std::string* e) { *e = "not built"; return false; }
