// Colours of the question pane's labels: labels on the quiz colour in black or
// white, verdict labels filled by their verdict, question texts on pale yellow.
#include "questions/pane_handlers_win.h"

#include "quizdata/quiz.h"

namespace {

constexpr COLORREF kBlack = 0x00000000;
constexpr COLORREF kWhite = 0x00FFFFFF;

enum class Fill { Default, Bravo, Wrong, Anagram, Near };

// Verdict texts with a fill of their own; every other verdict but "?" is a near miss.
struct VerdictFill {
    const char* text;
    Fill fill;
};
const VerdictFill kVerdictFills[] = {
    {"?", Fill::Default},
    {"Anagramme", Fill::Anagram},
    {"BRAVO", Fill::Bravo},
    {"FAUX", Fill::Wrong},
};

Fill fillOfVerdict(const char* text) {
    for (const VerdictFill& v : kVerdictFills) {
        if (lstrcmpA(text, v.text) == 0) return v.fill;
    }
    return Fill::Near;
}

HBRUSH brushOf(const Quiz* quiz, HWND pane, Fill fill) {
    switch (fill) {
    case Fill::Bravo: return paneBravoBrush(pane);
    case Fill::Wrong: return quiz->wrongBrush;
    case Fill::Anagram: return quiz->anagramBrush;
    case Fill::Near: return quiz->nearBrush;
    case Fill::Default: break;
    }
    return nullptr;
}

// The label's text is drawn on its own fill, so no box of another colour shows.
HBRUSH fillWith(HDC dc, HBRUSH brush) {
    LOGBRUSH lb;
    if (brush && GetObjectA(brush, sizeof lb, &lb) == sizeof lb) SetBkColor(dc, lb.lbColor);
    return brush;
}

bool inRange(int id, int first, int last) { return id >= first && id <= last; }

}  // namespace

HBRUSH staticControlColours(const Quiz* quiz, HWND pane, HDC dc, HWND control) {
    const int id = GetWindowLongA(control, GWL_ID);
    const int answers = paneAnswersPerQuestion(quiz) * paneQuestionCount(quiz);
    if (inRange(id, 2000, 2240 + answers) || id == 156 || inRange(id, 8001, 8000 + answers)) {
        SetBkMode(dc, TRANSPARENT);
        const bool light = quiz->backgroundRed > 69 || quiz->backgroundGreen > 69;
        SetTextColor(dc, light ? kBlack : kWhite);
        return quiz->backgroundBrush;
    }
    if (inRange(id, 5001, 5000 + answers)) {
        char text[260] = "";
        GetWindowTextA(control, text, sizeof text);
        return fillWith(dc, brushOf(quiz, pane, fillOfVerdict(text)));
    }
    if (id == 3000) return fillWith(dc, quiz->questionBrush);
    return nullptr;
}
