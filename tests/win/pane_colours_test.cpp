// Colours of the question pane: its background, labels on the quiz colour, verdict fills, question texts.
#include <gtest/gtest.h>
#include <windows.h>

#include "support/pane_fixture.h"

namespace {

// A null or dead handle gives CLR_INVALID, which equals no RGB colour because its top byte is set.
// Comparisons then fail with a clear value instead of reading an unset structure.
COLORREF brushColour(HBRUSH brush) {
    LOGBRUSH lb = {};
    if (!brush || GetObjectA(brush, sizeof lb, &lb) != sizeof lb) return CLR_INVALID;
    return lb.lbColor;
}

// What the pane answers to WM_CTLCOLORSTATIC for `control`, and how it left the DC.
struct Painted {
    HBRUSH brush;
    COLORREF text;
    COLORREF back;
    int mode;
};

// Sends the message a static control sends before it draws, with a memory DC in place of a screen
// one. The answer can be examined without anything being painted, and the brush handle is still
// usable after the DC is deleted.
Painted paint(HWND pane, HWND control) {
    HDC dc = CreateCompatibleDC(nullptr);
    SetTextColor(dc, 0x00123456);  // markers: left alone unless the pane sets them
    SetBkColor(dc, 0x00654321);
    // OPAQUE is set explicitly so that TRANSPARENT afterwards can only come from the pane.
    SetBkMode(dc, OPAQUE);
    Painted p;
    p.brush = reinterpret_cast<HBRUSH>(
        SendMessageA(pane, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
    p.text = GetTextColor(dc);
    p.back = GetBkColor(dc);
    p.mode = GetBkMode(dc);
    DeleteDC(dc);
    return p;
}

// The rows sit on both sides of the limit. Red 69 with green 69 still gives white text, while 70
// in either one alone gives black, so the channels are not added up. Blue has no say: 255 beside
// 69 and 69 stays white.
TEST(PaneColours, LabelsOnTheQuizColourAreBlackOrWhiteByRedAndGreen) {
    const struct {
        BYTE red, green, blue;
        COLORREF want;
    } colours[] = {
        {51, 102, 255, 0x00000000}, {0, 0, 128, 0x00FFFFFF},  {69, 69, 255, 0x00FFFFFF},
        {70, 0, 0, 0x00000000},     {0, 70, 0, 0x00000000},    {90, 95, 150, 0x00000000},
    };
    for (const auto& c : colours) {
        ScratchDirectory scratch;
        // Reveal mode 3 is used because the explanation labels 8001 and 8004 are among the
        // controls examined.
        auto quiz = makeQuiz(QuizKind::Image, 4, 2, 3);
        setBackgroundColour(quiz.get(), c.red, c.green, c.blue);
        // Declared after the quiz, the harness is destroyed before it, so the pane does not
        // outlive the data and brushes it uses.
        PaneHarness h(quiz.get(), 1000);
        const HWND labels[] = {h.item(2001), h.item(2004), h.all(156).at(0), h.item(8001), h.item(8004)};
        for (HWND label : labels) {
            ASSERT_NE(label, nullptr);
            Painted p = paint(h.pane(), label);
            EXPECT_EQ(p.brush, quiz->backgroundBrush) << "control " << GetDlgCtrlID(label);
            EXPECT_EQ(p.text, c.want) << "R " << int(c.red) << " G " << int(c.green) << " B " << int(c.blue)
                                      << ", control " << GetDlgCtrlID(label);
            EXPECT_EQ(p.mode, TRANSPARENT);
        }
        // The dialog background must be the very brush the labels get, otherwise they would stand
        // out as rectangles on the pane.
        HBRUSH dialog = reinterpret_cast<HBRUSH>(SendMessageA(h.pane(), WM_CTLCOLORDLG, 0, 0));
        EXPECT_EQ(dialog, quiz->backgroundBrush);
        EXPECT_EQ(brushColour(dialog), RGB(c.red, c.green, c.blue));
    }
}

TEST(PaneColours, VerdictLabelsAreFilledByTheirVerdict) {
    ScratchDirectory scratch;
    auto quiz = makeQuiz(QuizKind::Text, 2);
    PaneHarness h(quiz.get());
    // Colours are in COLORREF order, 0x00BBGGRR: 0x000064FF is red 255, green 100, blue 0, and
    // 0x0026CBFF is red 255, green 203, blue 38.
    const struct {
        const char* verdict;
        HBRUSH brush;       // null: the pane's own green brush
        COLORREF colour;
    } verdicts[] = {
        {"BRAVO", nullptr, 0x0000FF00},
        {"FAUX", quiz->wrongBrush, 0x000000FF},
        {"Anagramme", quiz->anagramBrush, 0x000064FF},
        {"Quasiment", quiz->nearBrush, 0x0026CBFF},
        {"Presque", quiz->nearBrush, 0x0026CBFF},
        {"Pas loin", quiz->nearBrush, 0x0026CBFF},
        {"Trop court", quiz->nearBrush, 0x0026CBFF},
        {"Trop long", quiz->nearBrush, 0x0026CBFF},
        {"y a de l'id\xE9" "e", quiz->nearBrush, 0x0026CBFF},
    };
    // One label serves for all verdicts, which works because the fill follows the text the label
    // has when the message arrives.
    HWND label = h.item(5002);
    for (const auto& v : verdicts) {
        SetWindowTextA(label, v.verdict);
        Painted p = paint(h.pane(), label);
        // The quiz has no handle for the green brush, so for BRAVO only the colour can be
        // compared.
        if (v.brush) EXPECT_EQ(p.brush, v.brush) << v.verdict;
        EXPECT_EQ(brushColour(p.brush), v.colour) << v.verdict;
        EXPECT_EQ(p.back, v.colour) << v.verdict << ": the text is drawn on the label's fill";
        EXPECT_EQ(p.text, 0x00123456u) << v.verdict << ": the text colour is left alone";
    }
    // "?" keeps the system's colours: none of the pane's brushes.
    SetWindowTextA(label, "?");
    Painted p = paint(h.pane(), label);
    const HBRUSH ours[] = {quiz->backgroundBrush, quiz->wrongBrush, quiz->anagramBrush, quiz->nearBrush,
                           quiz->questionBrush};
    for (HBRUSH b : ours) EXPECT_NE(p.brush, b);
    // The green brush cannot be listed above, so it is ruled out by its colour.
    EXPECT_NE(brushColour(p.brush), 0x0000FF00u);
}

TEST(PaneColours, QuestionTextsArePaleYellowAndOtherControlsDefault) {
    ScratchDirectory scratch;
    auto quiz = makeQuiz(QuizKind::Text, 2);
    PaneHarness h(quiz.get());
    Painted question = paint(h.pane(), h.all(3000).at(1));
    EXPECT_EQ(question.brush, quiz->questionBrush);
    // Red 255, green 255, blue 192; the background colour matches the brush so that the letters do
    // not sit on boxes of another shade.
    EXPECT_EQ(question.back, 0x00C0FFFFu);
    EXPECT_EQ(question.text, 0x00123456u);

    // A static the rules do not name (as a picture box) gets no brush of the pane.
    HWND other = CreateWindowExA(0, "Static", "", WS_CHILD, 0, 0, 10, 10, h.pane(),
                                 reinterpret_cast<HMENU>(9901), GetModuleHandleA(nullptr), nullptr);
    Painted p = paint(h.pane(), other);
    EXPECT_NE(p.brush, quiz->backgroundBrush);
    EXPECT_NE(p.brush, quiz->questionBrush);
    // paint() starts with OPAQUE, so this shows that the pane did not treat the control as one of
    // its labels.
    EXPECT_NE(p.mode, TRANSPARENT);
    DestroyWindow(other);
}

// WM_CLOSE leaves the pane able to paint; its brush goes only with the window.
TEST(PaneColours, TheGreenBrushLastsUntilThePaneIsDestroyed) {
    ScratchDirectory scratch;
    auto quiz = makeQuiz(QuizKind::Text, 1);
    PaneHarness h(quiz.get());
    SetWindowTextA(h.item(5001), "BRAVO");
    SendMessageA(h.pane(), WM_CLOSE, 0, 0);
    // The green brush is requested after WM_CLOSE, so the pane and its label must both still exist
    // here.
    Painted p = paint(h.pane(), h.item(5001));
    EXPECT_EQ(GetObjectType(p.brush), static_cast<DWORD>(OBJ_BRUSH));
    EXPECT_EQ(brushColour(p.brush), 0x0000FF00u);
    DestroyWindow(h.pane());
    // GetObjectType gives 0 for a handle that is no longer a GDI object. The handle was kept from
    // before the destruction, so 0 means the brush was deleted with the window.
    EXPECT_EQ(GetObjectType(p.brush), 0u);
}

}  // namespace
