// The identifiers by which every part of the player finds the controls of the
// two panes. q is a question number (1 for the first question), a the running
// number of an answer: (q - 1) * answersPerQuestion + k.
#pragma once

// Question pane.
constexpr int kNumberLabelBase = 2000;    // 2000 in every row of a text quiz, 2000 + q in the picture kinds
constexpr int kQuestionLabelId = 3000;    // every question text of a text quiz
constexpr int kAnswerFieldBase = 4000;    // + a
constexpr int kVerdictLabelBase = 5000;   // + a
constexpr int kVerdictOffset = kVerdictLabelBase - kAnswerFieldBase;  // a field's verdict label
constexpr int kPlayButtonBase = 6000;     // + q, media kinds
constexpr int kStopButtonBase = 7000;     // + q, media kinds
constexpr int kExplanationBase = 8000;    // + q, picture kinds with explanations
constexpr int kPictureBoxBase = 9900;     // + q: the picture box, or the media box of the media kinds
constexpr int kColumnLabelId = 156;       // both answer labels of every row with two answers

// Header pane.
constexpr int kCodeFieldId = 30;
constexpr int kScoreLabelId = 32;
constexpr int kHideBoxId = 33;            // "Cacher", image kind only
