// The question pane under test: a Quiz made in the test, a parent window that
// forwards the wheel as the main window does, the header pane and the question
// pane created and recorded as start-up does, in a private current directory.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "quizdata/quiz.h"

// A fresh current directory for the test (saved answers land there); the old
// one comes back and the directory goes when this ends.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string previous_;
};

// The saved answers file of this test program in the current directory.
std::string savedAnswersName();
void writeSavedAnswers(const std::string& content);
std::string readSavedAnswers();  // empty when there is none

// Quizzes for the tests. Question q expects "REPONSE<q>" (and "SECOND<q>"),
// its prompt is "Question <q>" and its explanation "Explication <q>".
std::unique_ptr<Quiz> makeQuiz(QuizKind kind, int questions, int answers = 1, int revealMode = 0);

class PaneHarness {
public:
    // Builds both panes for `quiz` (which becomes theQuiz) with the question
    // pane's client area `clientWidth` x `clientHeight`.
    explicit PaneHarness(Quiz* quiz, int clientWidth = 900, int clientHeight = 500);
    ~PaneHarness();
    PaneHarness(const PaneHarness&) = delete;
    PaneHarness& operator=(const PaneHarness&) = delete;

    HWND pane() const { return pane_; }
    HWND header() const { return header_; }
    HWND parent() const { return parent_; }
    HWND item(int id) const { return GetDlgItem(pane_, id); }
    std::string text(int id) const;
    std::string text(HWND control) const;
    // A control's rectangle in the pane's client coordinates.
    RECT place(HWND control) const;
    RECT place(int id) const { return place(item(id)); }
    void setClientSize(int width, int height);
    SIZE clientSize() const;
    int scrollPos(int bar) const { return GetScrollPos(pane_, bar); }
    // Every child of the pane with identifier `id`, in creation order.
    std::vector<HWND> all(int id) const;

private:
    Quiz* quiz_;
    HWND parent_ = nullptr;
    HWND header_ = nullptr;
    HWND pane_ = nullptr;
};

// Formats a rectangle as "(left, top) width x height" for failure messages.
std::string describe(const RECT& r);
