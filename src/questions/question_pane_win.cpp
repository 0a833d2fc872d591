// The question pane's dialog procedure and the building of every question's
// controls at WM_INITDIALOG: one line per question for a text quiz, three
// questions side by side per row for the image, audio and video kinds.
#include "questions/question_pane_win.h"

#include "base/app_state_win.h"
#include "images/image_loader_win.h"
#include "questions/answer_entry_win.h"
#include "questions/media_player_win.h"
#include "questions/pane_control_ids.h"
#include "questions/pane_handlers_win.h"
#include "questions/saved_answers_win.h"
#include "questions/verdict_application_win.h"
#include "quizdata/quiz.h"
#include "quizdata/quiz_format.h"

namespace {

constexpr int kColumnWidth = kPictureBox;  // a picture column holds one picture box

HMODULE pictureModule() { return resourceModule ? resourceModule : GetModuleHandleA(nullptr); }

HWND createControl(HWND pane, const char* className, const char* text, DWORD style, int x, int y,
                   int width, int height, int id) {
    return CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height, pane,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr),
                           nullptr);
}

void setFont(HWND control, HGDIOBJ font, BOOL redraw) {
    if (control) SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
}

void setGuiFont(HWND control) { setFont(control, GetStockObject(DEFAULT_GUI_FONT), TRUE); }

HWND createNumberLabel(HWND pane, int id, int q, int x, int y, int width) {
    char text[16];
    wsprintfA(text, "%d.", q);
    return createControl(pane, "Static", text, SS_RIGHT, x, y, width, 17, id);
}

// Every field shares the Edit procedure it replaces; the last value stored is it.
void installAnswerProc(HWND field) {
    if (!field) return;
    LONG_PTR old = SetWindowLongPtrA(field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(answerEditProc));
    if (old) previousEditProc = reinterpret_cast<WNDPROC>(old);
}

// `restoreLimit`: picture quizzes limit their fields to 40 characters; a text
// quiz's take any length and get their whole saved line back.
HWND createAnswerField(HWND pane, SavedAnswersFile* saved, int restoreLimit, int id, int x, int y, int width,
                       HFONT font) {
    char text[kSavedTextAnswerLimit + 1];
    nextSavedAnswer(&saved->reader, text, restoreLimit);
    HWND field = createControl(pane, "Edit", text, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_CENTER, x, y,
                               width, 20, id);
    setFont(field, font, FALSE);
    return field;
}

HWND createVerdictLabel(HWND pane, int id, int x, int y, int width) {
    return createControl(pane, "Static", "?", WS_BORDER | SS_CENTER | SS_CENTERIMAGE, x, y, width, 20, id);
}

HFONT createQuestionFont() {
    LOGFONTA lf;
    ZeroMemory(&lf, sizeof lf);
    lf.lfHeight = 15;
    lf.lfWeight = FW_THIN;
    return CreateFontIndirectA(&lf);
}

// A question the list does not hold (an empty list) shows empty texts.
const Question* questionOrEmpty(const Quiz* quiz, int q) {
    static const Question empty = {};
    const Question* question = questionAt(quiz, q);
    return question ? question : &empty;
}

// Text kind: number, question text, answer field and verdict on one line per
// question. With two answers per question the line holds two field-and-verdict
// pairs (identifiers by the two-answer scheme the judging, score and saved
// answers use), each 170 pixels wide, in the place of the one field and its
// verdict plus the 60 extra pixels of content width.
void buildTextRows(Quiz* quiz, HWND pane, SavedAnswersFile* saved) {
    const int answers = paneAnswersPerQuestion(quiz);
    const int count = paneQuestionCount(quiz);
    int y = 5;
    for (int q = 1; q <= count; ++q) {
        const Question* question = questionOrEmpty(quiz, q);
        createNumberLabel(pane, kNumberLabelBase, q, 26, y + 2, 19);
        HWND prompt = createControl(pane, "Static", question->prompt, WS_BORDER | SS_CENTER | SS_CENTERIMAGE, 50,
                                    y, 550, 20, kQuestionLabelId);
        setFont(prompt, quiz->questionFont, FALSE);
        if (answers == 1) {
            HWND field = createAnswerField(pane, saved, kSavedTextAnswerLimit, kAnswerFieldBase + q, 610, y, 170,
                                          quiz->questionFont);
            recordAnswerControls(pane, q, field, createVerdictLabel(pane, kVerdictLabelBase + q, 790, y, 100));
            checkAnswer(quiz, pane, kAnswerFieldBase + q);
            installAnswerProc(field);
        } else {
            for (int k = 1; k <= 2; ++k) {
                const int a = (q - 1) * 2 + k;
                const int x = 610 + 170 * (k - 1);
                HWND field = createAnswerField(pane, saved, kSavedTextAnswerLimit, kAnswerFieldBase + a, x, y, 111,
                                              quiz->questionFont);
                HWND verdict = createVerdictLabel(pane, kVerdictLabelBase + a, x + 110, y, 60);
                setGuiFont(verdict);
                recordAnswerControls(pane, a, field, verdict);
                checkAnswer(quiz, pane, kAnswerFieldBase + a);
                installAnswerProc(field);
            }
        }
        y += 25;
        quiz->contentWidth = 880;
        quiz->contentHeight = y;
    }
}

// The three pictures of a row, loaded when its first column is built.
struct RowPictures {
    HBITMAP bitmap[3];
    SIZE size[3];
};

void releaseRowPictures(RowPictures* row) {
    for (HBITMAP& bitmap : row->bitmap) {
        if (bitmap) DeleteObject(bitmap);
        bitmap = nullptr;
    }
}

// Loads pictures q, q + 1 and q + 2; a missing one counts as 260 wide and 0 high.
int loadRowPictures(int q, RowPictures* row) {
    releaseRowPictures(row);
    int height = 0;
    for (int i = 0; i < 3; ++i) {
        row->bitmap[i] = loadImage(pictureModule(), kQuestionPictureBase + q + i, "IMG", kPictureBox, kPictureBox);
        BITMAP info;
        if (row->bitmap[i] && GetObjectA(row->bitmap[i], sizeof info, &info) == sizeof info) {
            row->size[i] = {info.bmWidth, info.bmHeight};
        } else {
            row->size[i] = {kColumnWidth, 0};
        }
        if (row->size[i].cy > height) height = row->size[i].cy;
    }
    return height;
}

// Hands the column's picture to its box, unless judging the restored answers
// already put the answer picture there; the box then keeps that one.
void placePicture(HWND box, HBITMAP* bitmap) {
    if (!*bitmap) return;
    if (box && !SendMessageA(box, STM_GETIMAGE, IMAGE_BITMAP, 0)) {
        SendMessageA(box, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(*bitmap));
    } else {
        DeleteObject(*bitmap);
    }
    *bitmap = nullptr;
}

// Where a picture-kind question's answers start, below its row top and right of
// its column's left edge, and how wide they are.
struct AnswerBlock {
    int below;
    int right;
    int width;
};

AnswerBlock answerBlockOf(int kind, int rowHeight) {
    if (kind == static_cast<int>(QuizKind::Image)) return {rowHeight + 10, 0, 260};
    if (kind == static_cast<int>(QuizKind::Audio)) return {0, 20, 240};
    return {210, 20, 240};
}

// Hidden until the question is solved (or all are, by the reveal mode).
void createExplanationLabel(HWND pane, int q, const Question* question, int x, int y) {
    HWND label = createControl(pane, "Static", "", SS_CENTER, x, y, 260, 65, kExplanationBase + q);
    if (!label) return;
    recordExplanationLabel(pane, q, label);
    setGuiFont(label);
    SetWindowTextA(label, question->explanation);
    ShowWindow(label, SW_HIDE);
}

// A picture-kind question's answer fields, each with its verdict: one under the
// other with one answer, side by side on two lines with two.
void buildPictureAnswers(Quiz* quiz, HWND pane, SavedAnswersFile* saved, int q, int x, int y, int width) {
    const int answers = paneAnswersPerQuestion(quiz);
    for (int k = 1; k <= answers; ++k) {
        const int a = (q - 1) * answers + k;
        const int id = kAnswerFieldBase + a;
        HWND field, verdict;
        if (answers == 1) {
            field = createAnswerField(pane, saved, kSavedAnswerLimit, id, x, y, width, quiz->questionFont);
            verdict = createVerdictLabel(pane, kVerdictLabelBase + a, x, y + 19, width);
        } else {
            const int fieldY = y + 19 * (k - 1);
            field = createAnswerField(pane, saved, kSavedAnswerLimit, id, x, fieldY, width - 59, quiz->questionFont);
            verdict = createVerdictLabel(pane, kVerdictLabelBase + a, x + width - 60, fieldY, 60);
            setGuiFont(verdict);
        }
        recordAnswerControls(pane, a, field, verdict);
        if (field) SendMessageA(field, EM_LIMITTEXT, kPictureAnswerLimit, 0);
        installAnswerProc(field);
        checkAnswer(quiz, pane, id);
    }
}

// Picture kinds: three questions to a row, each in a 260-pixel column. Returns
// false when a media player could not be made; the remaining questions then get
// no controls.
bool buildPictureRows(Quiz* quiz, HWND pane, SavedAnswersFile* saved) {
    const int answers = paneAnswersPerQuestion(quiz);
    const int count = paneQuestionCount(quiz);
    const bool explained = makesRoomForExplanations(quiz->revealMode);
    const int rowStep = explained ? 140 : 60;
    const int firstColumn = answers == 2 ? 106 : 46;
    RowPictures pictures = {};
    int rowTop = 5;
    for (int q = 1; q <= count; ++q) {
        const Question* question = questionOrEmpty(quiz, q);
        const int column = (q + 2) % 3;
        const int row = (q - 1) / 3;  // below kMaxRows: count is at most 96
        const int x = firstColumn + 290 * column;
        if (quiz->kind == static_cast<int>(QuizKind::Image) && column == 0) {
            quiz->rowHeights[row] = loadRowPictures(q, &pictures);
        }
        const AnswerBlock block = answerBlockOf(quiz->kind, quiz->rowHeights[row]);
        const int ansX = x + block.right;
        const int ansY = rowTop + block.below;

        HWND box = nullptr;
        if (quiz->kind == static_cast<int>(QuizKind::Image)) {
            const SIZE size = pictures.size[column];
            box = createControl(pane, "Static", "", WS_BORDER | SS_BITMAP | SS_CENTERIMAGE,
                                x + (kColumnWidth - size.cx) / 2, rowTop + (quiz->rowHeights[row] - size.cy) / 2,
                                size.cx, size.cy, kPictureBoxBase + q);
        } else if (!setUpMediaQuestion(quiz, pane, q, x, rowTop)) {
            releaseRowPictures(&pictures);
            return false;
        }
        if (answers == 2 && column == 0) {
            setGuiFont(createControl(pane, "Static", quiz->answerLabel1, 0, 4, ansY + 2, 95, 20, kColumnLabelId));
            setGuiFont(createControl(pane, "Static", quiz->answerLabel2, 0, 3, ansY + 22, 95, 20, kColumnLabelId));
        }
        createNumberLabel(pane, kNumberLabelBase + q, q, x - 28, ansY + 2, 27);
        if (explained) createExplanationLabel(pane, q, question, x, ansY + 46);
        buildPictureAnswers(quiz, pane, saved, q, ansX, ansY, block.width);
        if (quiz->kind == static_cast<int>(QuizKind::Image)) {
            placePicture(box, &pictures.bitmap[column]);
        } else {
            createMediaButtons(pane, q, x, ansY);
        }
        if (column == 2) rowTop = ansY + rowStep;
        if (column == 0) {
            quiz->contentWidth = 890;
            quiz->contentHeight = ansY + rowStep;
        }
    }
    releaseRowPictures(&pictures);
    return true;
}

// After an early end, the rest of the saved answers stay in the pane so that a
// save does not overwrite them with empty lines.
void keepUnbuiltAnswers(const Quiz* quiz, HWND pane, SavedAnswersFile* saved) {
    const int fields = paneQuestionCount(quiz) * paneAnswersPerQuestion(quiz);
    for (int a = 1; a <= fields; ++a) {
        if (paneAnswerField(pane, a)) continue;
        char text[kSavedTextAnswerLimit + 1];
        nextSavedAnswer(&saved->reader, text, kSavedTextAnswerLimit);
        keepUnbuiltAnswer(pane, a, text);
    }
}

BOOL onInitDialog(Quiz* quiz, HWND pane) {
    createPaneState(pane);
    quiz->contentWidth = 0;
    quiz->contentHeight = 0;
    if (playsMedia(quiz->kind)) loadMediaIcons(pictureModule());
    SavedAnswersFile saved;
    openSavedAnswersFile(&saved);
    if (saved.unread) markAnswersUnread(pane);
    if (!quiz->questionFont) quiz->questionFont = createQuestionFont();

    bool complete = true;
    if (quiz->kind == static_cast<int>(QuizKind::Text)) {
        buildTextRows(quiz, pane, &saved);
    } else if (quiz->kind == static_cast<int>(QuizKind::Image) || playsMedia(quiz->kind)) {
        complete = buildPictureRows(quiz, pane, &saved);
    }
    if (complete) {
        quiz->contentWidth += paneAnswersPerQuestion(quiz) == 2 ? 80 : 20;
    } else {
        keepUnbuiltAnswers(quiz, pane, &saved);
    }
    closeSavedAnswersFile(&saved);
    // After a failed media player the next resize sets the ranges.
    if (complete) updateScrollRanges(quiz, pane);
    finishPaneState(pane);
    return TRUE;
}

// The pictures belong to the pane once placed; the Static controls do not free them.
void releasePictures(const Quiz* quiz, HWND pane) {
    for (int q = 1; q <= paneQuestionCount(quiz); ++q) {
        HWND box = GetDlgItem(pane, kPictureBoxBase + q);
        if (!box || !(GetWindowLongA(box, GWL_STYLE) & SS_BITMAP)) continue;
        HGDIOBJ old = reinterpret_cast<HGDIOBJ>(SendMessageA(box, STM_SETIMAGE, IMAGE_BITMAP, 0));
        if (old) DeleteObject(old);
    }
}

void onDestroy(Quiz* quiz, HWND pane) {
    if (playsMedia(quiz->kind)) closeMediaPane(quiz);
    releasePictures(quiz, pane);
    forgetWheelRemainder(pane);
    deletePaneState(pane);
}

BOOL onCommand(Quiz* quiz, HWND pane, WPARAM wParam) {
    if (playsMedia(quiz->kind)) handleMediaCommand(quiz, pane, wParam);
    return FALSE;
}

// Handled here, so the dialog manager does not pass the notch on to the main
// window, which would post the same request a second time.
BOOL onMouseWheel(HWND pane, WPARAM wParam) {
    postWheelRequest(pane, wParam);
    SetWindowLongPtrA(pane, DWLP_MSGRESULT, 0);
    return TRUE;
}

}  // namespace

INT_PTR CALLBACK questionPaneProc(HWND pane, UINT message, WPARAM wParam, LPARAM lParam) {
    Quiz* quiz = theQuiz;
    if (!quiz) return FALSE;
    switch (message) {
    case WM_INITDIALOG:
        return onInitDialog(quiz, pane);
    case WM_SIZE:
        reapplyScrollRanges(quiz, pane);
        return FALSE;
    case WM_VSCROLL:
        scrollPane(pane, SB_VERT, LOWORD(wParam));
        return FALSE;
    case WM_HSCROLL:
        scrollPane(pane, SB_HORZ, LOWORD(wParam));
        return FALSE;
    case WM_MOUSEWHEEL:
        return onMouseWheel(pane, wParam);
    case WM_CTLCOLORSTATIC:
        return reinterpret_cast<INT_PTR>(
            staticControlColours(quiz, pane, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)));
    case WM_CTLCOLORDLG:
        return reinterpret_cast<INT_PTR>(quiz->backgroundBrush);
    case WM_COMMAND:
        return onCommand(quiz, pane, wParam);
    case WM_CLOSE:
        // The brush stays until WM_DESTROY: the labels may still be painted.
        if (playsMedia(quiz->kind)) closeMediaPane(quiz);
        return FALSE;
    case WM_DESTROY:
        onDestroy(quiz, pane);
        return FALSE;
    }
    return FALSE;
}
