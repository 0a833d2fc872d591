// Judging one answer field and applying the verdict to the question pane.
#include "questions/verdict_application_win.h"

#include "base/app_state_win.h"
#include "evaluation/answer_checker.h"
#include "evaluation/answer_numbering.h"
#include "images/image_loader_win.h"
#include "questions/pane_control_ids.h"
#include "questions/question_pane_win.h"
#include "questions/score_display_win.h"
#include "quizdata/quiz.h"
#include "quizdata/quiz_format.h"

static bool isRight(const char* verdict) { return lstrcmpA(verdict, kVerdictRight) == 0; }

// The recorded handle: a search by identifier costs a server call under Wine.
static void showExplanation(HWND pane, int index, int command) {
    HWND label = paneExplanationLabel(pane, index + 1);
    if (label) ShowWindow(label, command);
}

// Index of the question of field `fieldId` (0 for the first) and which of its
// answers the field holds (0 first, 1 second).
static void locateField(const Quiz* quiz, int fieldId, int* index, int* answer) {
    if (answersPerQuestionOf(quiz) == 2) {
        *index = (fieldId - 3999) / 2 - 1;
        *answer = fieldId % 2 == 0 ? 1 : 0;
    } else {
        *index = fieldId - 4001;
        *answer = 0;
    }
}

static const char* expectedAnswer(const Question* question, int answer) {
    return answer == 1 ? question->answer2 : question->answer1;
}

// The question is solved when every one of its fields' current texts matches
// its expected answer, whatever the other fields' labels still show.
static bool allAnswersMatch(const Quiz* quiz, HWND pane, const Question* question, int index) {
    int perQuestion = answersPerQuestionOf(quiz);
    int matching = 0;
    for (int k = 0; k < perQuestion; ++k) {
        char expected[kTextSize];
        lstrcpynA(expected, expectedAnswer(question, k), sizeof expected);
        upcaseAscii(expected);
        char typed[kTextSize] = "";
        GetWindowTextA(paneAnswerField(pane, 1 + index * perQuestion + k), typed, sizeof typed);
        normaliseAnswer(typed);
        if (lstrcmpA(expected, typed) == 0) ++matching;
    }
    return matching == perQuestion;
}

// Replaces the question's picture by its answer picture; a missing or
// undecodable answer picture leaves the box as it is.
static void revealAnswerPicture(HWND pane, int index) {
    HWND box = GetDlgItem(pane, kPictureBoxBase + 1 + index);
    if (!box) return;
    HBITMAP picture = loadImage(resourceModule, kAnswerPictureBase + 1 + index, "IMG", kPictureBox, kPictureBox);
    if (!picture) return;
    HANDLE previous = reinterpret_cast<HANDLE>(
        SendMessageA(box, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture)));
    if (previous && previous != picture) DeleteObject(previous);
    // A box that is no picture box (a media box) refuses the bitmap: it stays ours.
    if (SendMessageA(box, STM_GETIMAGE, IMAGE_BITMAP, 0) != reinterpret_cast<LRESULT>(picture)) DeleteObject(picture);
}

static void revealSolvedQuestion(const Quiz* quiz, HWND pane, int index) {
    switch (static_cast<RevealMode>(quiz->revealMode)) {
    case RevealMode::AnswerPicture:
        revealAnswerPicture(pane, index);
        break;
    case RevealMode::Explanation:
        showExplanation(pane, index, SW_SHOWNORMAL);
        break;
    case RevealMode::ExplanationAndPicture:
        showExplanation(pane, index, SW_SHOWNORMAL);
        revealAnswerPicture(pane, index);
        break;
    default:
        break;
    }
}

// RevealMode::AllAtEnd: every explanation appears once every verdict label is "BRAVO".
static void finalReveal(Quiz* quiz, HWND pane) {
    if (quiz->revealMode != static_cast<int32_t>(RevealMode::AllAtEnd) || quiz->allRevealed != 0) return;
    int labels = questionCountOf(quiz) * answersPerQuestionOf(quiz);
    for (int n = 1; n <= labels; ++n) {
        char verdict[260] = "";
        GetWindowTextA(paneVerdictLabel(pane, n), verdict, sizeof verdict);
        if (!isRight(verdict)) return;
    }
    quiz->allRevealed = 1;
    for (int i = 0; i < questionCountOf(quiz); ++i) showExplanation(pane, i, SW_SHOWNORMAL);
}

// Whether question `index` counts toward the score, reading the label of
// answer `answerNumber` as `ownVerdict` and the question's other labels as they are.
static bool questionFound(const Quiz* quiz, HWND pane, int index, int answerNumber, const char* ownVerdict) {
    const int perQuestion = answersPerQuestionOf(quiz);
    for (int a = index * perQuestion + 1; a <= (index + 1) * perQuestion; ++a) {
        char text[255] = "";
        if (a != answerNumber) GetWindowTextA(paneVerdictLabel(pane, a), text, sizeof text);
        if (!isRight(a == answerNumber ? ownVerdict : text)) return false;
    }
    return true;
}

void checkAnswer(Quiz* quiz, HWND pane, int fieldId) {
    // The pane's recorded handles: a search by identifier costs a server call under Wine.
    const int answerNumber = fieldId - kAnswerFieldBase;
    HWND verdictLabel = paneVerdictLabel(pane, answerNumber);
    char oldVerdict[255] = "";
    GetWindowTextA(verdictLabel, oldVerdict, sizeof oldVerdict);

    int index = 0, answer = 0;
    locateField(quiz, fieldId, &index, &answer);
    Question* question = questionAt(quiz, index + 1);
    if (!question) return;  // a quiz without questions has no fields to judge

    char typed[kTextSize] = "";
    GetWindowTextA(paneAnswerField(pane, answerNumber), typed, sizeof typed);
    const char* verdict = judgeAnswer(expectedAnswer(question, answer), typed);
    if (lstrcmpA(verdict, oldVerdict) == 0) return;
    // Only this question can change the count of found questions.
    const bool wasFound = questionFound(quiz, pane, index, answerNumber, oldVerdict);
    SetWindowTextA(verdictLabel, verdict);
    const bool nowFound = questionFound(quiz, pane, index, answerNumber, verdict);

    if (!isRight(verdict)) {
        // The solved flag and a revealed picture stay.
        showExplanation(pane, index, SW_HIDE);
        quiz->allRevealed = 0;
    } else if (allAnswersMatch(quiz, pane, question, index)) {
        question->solved = 1;
        revealSolvedQuestion(quiz, pane, index);
    }
    finalReveal(quiz, pane);
    refreshScoreAfterChange(quiz, pane, (nowFound ? 1 : 0) - (wasFound ? 1 : 0));
}
