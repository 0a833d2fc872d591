// How many questions and answers per question the question pane holds, read
// the way the pane builds them: the package reader stores any byte as the
// number of answers and any count, and the pane makes 2 answers per question
// only when the quiz says 2 (else 1) and at most 96 questions. Judging, the
// score and the saved answers file count the same fields.
#pragma once

#include "quizdata/quiz.h"

inline int answersPerQuestionOf(const Quiz* quiz) { return quiz->answersPerQuestion == 2 ? 2 : 1; }

inline int questionCountOf(const Quiz* quiz) {
    int n = quiz->questionCount;
    return n < 0 ? 0 : (n > kMaxQuestions ? kMaxQuestions : n);
}
