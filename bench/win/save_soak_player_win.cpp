// The player's saving, in a loop, for bench/save_soak.py to kill again and
// again: twelve answer fields in a pane as the question pane holds them, saved
// by saveAnswers into the current directory's answers file, version after
// version. It starts as the player does, from the answers file, and goes on
// from the version found there; each version's bytes follow from its number
// (line n: "v<k> n<n> " and (7k + 13n) mod 40 x's), so the script can tell a
// whole saved version from anything else.
//
//   save_soak_player_win           saves until it is killed
//   save_soak_player_win COUNT     saves COUNT versions and ends
// Exit codes: 0 done, 3 the file at start is not a whole version, 4 a save failed.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "questions/saved_answers_win.h"
#include "quizdata/quiz.h"

namespace {

constexpr int kFields = 12;

std::string answerText(long version, int n) {
    char head[48];
    std::snprintf(head, sizeof head, "v%ld n%d ", version, n);
    return std::string(head) + std::string(static_cast<size_t>((7 * version + 13 * n) % 40), 'x');
}

// The version the answers file holds, 0 for none; -1 when it holds anything
// but a whole version (the reader restores at most 259 characters a line,
// more than any line here).
long versionAtStart() {
    SavedAnswersFile saved;
    openSavedAnswersFile(&saved);
    if (saved.unread) return -1;
    long version = 0;
    bool whole = true;
    for (int n = 1; n <= kFields; ++n) {
        char text[kSavedTextAnswerLimit + 1];
        nextSavedAnswer(&saved.reader, text, kSavedTextAnswerLimit);
        if (n == 1 && text[0] == '\0' && saved.reader.length == 0) break;  // no file yet
        if (n == 1) version = std::strtol(text + 1, nullptr, 10);
        whole = whole && text[0] == 'v' && version > 0 && answerText(version, n) == text;
    }
    closeSavedAnswersFile(&saved);
    return whole ? version : -1;
}

}  // namespace

int main(int argc, char** argv) {
    long count = argc > 1 ? std::strtol(argv[1], nullptr, 10) : -1;
    long version = versionAtStart();
    if (version < 0) return 3;

    Quiz quiz;
    quiz.questionCount = kFields;
    quiz.answersPerQuestion = 1;
    quiz.questionPane = CreateWindowExA(0, "Static", "", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                                        nullptr, nullptr);
    HWND fields[kFields + 1] = {};
    for (int n = 1; n <= kFields; ++n)
        fields[n] = CreateWindowExA(0, "Edit", "", WS_CHILD | ES_AUTOHSCROLL, 0, 0, 50, 20, quiz.questionPane,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(4000 + n)), nullptr, nullptr);
    for (long saved = 0; count < 0 || saved < count; ++saved) {
        ++version;
        for (int n = 1; n <= kFields; ++n) SetWindowTextA(fields[n], answerText(version, n).c_str());
        if (saveAnswers(&quiz) != SaveOutcome::Saved) return 4;
    }
    DestroyWindow(quiz.questionPane);
    return 0;
}
