#include "support/answer_pane_fixture.h"

#include <cstring>

#include "base/app_state_win.h"
#include "questions/question_pane_win.h"
#include "questions/verdict_application_win.h"
#include "quizdata/quiz_executable_win.h"
#include "shell/header_pane_win.h"
#include "support/win_test_support.h"

std::vector<uint8_t> bmpFile(int width, int height, COLORREF colour) {
    int stride = (width * 3 + 3) & ~3;
    uint32_t pixels = static_cast<uint32_t>(stride * height);
    std::vector<uint8_t> out(14 + 40 + pixels, 0);
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&out[at], &v, 2); };
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&out[at], &v, 4); };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, static_cast<uint32_t>(out.size()));
    put32(10, 14 + 40);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    put16(26, 1);
    put16(28, 24);
    put32(34, pixels);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &out[54 + y * stride + x * 3];
            p[0] = GetBValue(colour);
            p[1] = GetGValue(colour);
            p[2] = GetRValue(colour);
        }
    return out;
}

std::vector<uint8_t> swapNibbles(std::vector<uint8_t> bytes) {
    for (uint8_t& b : bytes) b = static_cast<uint8_t>((b << 4) | (b >> 4));
    return bytes;
}

std::string makeTemporaryDirectory(const char* tag) {
    static int serial = 0;
    char base[MAX_PATH];
    GetTempPathA(sizeof base, base);
    for (;;) {
        std::string dir = std::string(base) + tag + "_" + std::to_string(GetCurrentProcessId()) + "_" +
                          std::to_string(++serial);
        if (CreateDirectoryA(dir.c_str(), nullptr)) return dir;
        if (GetLastError() != ERROR_ALREADY_EXISTS) return "";
    }
}

void removeDirectory(const std::string& directory) {
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((directory + "\\*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string path = directory + "\\" + found.cFileName;
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
                SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(path.c_str());
            } else if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
                RemoveDirectoryA(path.c_str());  // the link, never what it points to
            } else if (lstrcmpA(found.cFileName, ".") != 0 && lstrcmpA(found.cFileName, "..") != 0) {
                removeDirectory(path);
            }
        } while (FindNextFileA(h, &found));
        FindClose(h);
    }
    RemoveDirectoryA(directory.c_str());
}

bool AnswerPane::build(QuizKind kind, int answersPerQuestion, int revealMode,
                       const std::vector<PaneQuestion>& questions, const std::vector<int>& answerPictures,
                       std::string* error) {
    char previous[MAX_PATH];
    GetCurrentDirectoryA(sizeof previous, previous);
    previousDirectory_ = previous;
    workDirectory_ = makeTemporaryDirectory("vexal_pane");
    if (workDirectory_.empty() || !SetCurrentDirectoryA(workDirectory_.c_str())) {
        *error = "no working directory";
        return false;
    }

    // The pictures live in a data module of their own, as in a quiz executable.
    std::vector<QuizResource> resources;
    for (size_t i = 0; i < questions.size(); ++i)
        resources.push_back({"IMG", 401 + static_cast<int>(i), bmpFile(40, 30, RGB(200, 0, 0))});
    for (int q : answerPictures) resources.push_back({"IMG", 10400 + q, swapNibbles(bmpFile(50, 50, RGB(0, 0, 200)))});
    moduleFile_ = workDirectory_ + "\\pictures.exe";
    if (!writeQuizExecutable(VEXAL_PLAYER_EXE, moduleFile_.c_str(), resources, error)) return false;
    module_ = LoadLibraryExA(moduleFile_.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module_) {
        *error = "cannot load the picture module";
        return false;
    }
    previousModule_ = resourceModule;
    resourceModule = module_;

    quiz = new Quiz();
    quiz->kind = static_cast<int32_t>(kind);
    quiz->answersPerQuestion = answersPerQuestion;
    quiz->revealMode = revealMode;
    quiz->questionCount = static_cast<int32_t>(questions.size());
    for (size_t i = 0; i < questions.size(); ++i) {
        addQuestion(quiz, questions[i].answer1, questions[i].answer2, "");
        copyText(questionAt(quiz, static_cast<int>(i) + 1)->explanation, kTextSize, questions[i].explanation);
        copyText(quiz->codes[i], kTextSize, ("code " + std::to_string(i + 1)).c_str());
    }
    theQuiz = quiz;

    mainWindow = CreateWindowExA(0, "Static", "", WS_OVERLAPPEDWINDOW, 0, 0, 930, 600, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    headerPane = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1002), mainWindow, headerPaneProc, 0);
    quiz->headerPane = headerPane;

    // As start-up does: the pane judges every (restored) answer while it is built.
    questionPane = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1001), mainWindow,
                                      questionPaneProc, 0);
    if (!questionPane) {
        *error = "the question pane was not created";
        return false;
    }
    quiz->questionPane = questionPane;
    return true;
}

void AnswerPane::tear() {
    if (questionPane) DestroyWindow(questionPane);
    if (headerPane) DestroyWindow(headerPane);
    if (mainWindow) DestroyWindow(mainWindow);
    pumpMessages();
    questionPane = headerPane = mainWindow = nullptr;
    theQuiz = nullptr;
    delete quiz;
    quiz = nullptr;
    if (module_) {
        resourceModule = previousModule_;
        FreeLibrary(module_);
        module_ = nullptr;
    }
    if (!previousDirectory_.empty()) SetCurrentDirectoryA(previousDirectory_.c_str());
    if (!workDirectory_.empty()) removeDirectory(workDirectory_);
    workDirectory_.clear();
}

void AnswerPane::answer(int fieldId, const char* text) {
    SetDlgItemTextA(questionPane, fieldId, text);
    checkAnswer(quiz, questionPane, fieldId);
}

std::string AnswerPane::text(int id) const {
    char buffer[300] = "";
    GetDlgItemTextA(questionPane, id, buffer, sizeof buffer);
    return buffer;
}

std::string AnswerPane::headerText(int id) const {
    char buffer[300] = "";
    GetDlgItemTextA(headerPane, id, buffer, sizeof buffer);
    return buffer;
}

bool AnswerPane::shown(int id) const {
    HWND control = GetDlgItem(questionPane, id);
    return control && (GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE);
}

HBITMAP AnswerPane::picture(int id) const {
    return reinterpret_cast<HBITMAP>(SendDlgItemMessageA(questionPane, id, STM_GETIMAGE, IMAGE_BITMAP, 0));
}
