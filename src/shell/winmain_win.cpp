// Program entry: builds the quiz and its windows, runs the message loop and
// tears everything down in a fixed order. The command line is ignored;
// everything the player needs is in its resources. The main window opens in the
// show state the launcher asks for (a shortcut set to minimised or maximised).
#include <windows.h>
#include <objbase.h>

#include "base/app_state_win.h"
#include "questions/media_player_win.h"
#include "questions/question_pane_win.h"
#include "quizdata/package_resources_win.h"
#include "quizdata/quiz.h"
#include "shell/code_page_check_win.h"
#include "shell/header_pane_win.h"
#include "shell/main_window_win.h"
#include "shell/single_instance_win.h"

constexpr int kQuestionPaneTemplate = 1001;
constexpr int kHeaderPaneTemplate = 1002;

static HWND createMainWindow(HINSTANCE instance) {
    return CreateWindowExA(0, kMainWindowClass, theQuiz->title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                           CW_USEDEFAULT, kMainWindowWidth, kMainWindowHeight, nullptr, nullptr,
                           instance, nullptr);
}

// The whole desktop rectangle, not the work area; a desktop smaller than the
// window gives a negative corner, which is kept.
static void centreOnDesktop(HWND window) {
    RECT d, m;
    GetWindowRect(GetDesktopWindow(), &d);
    GetWindowRect(window, &m);
    int x = d.left + ((d.right - d.left) - (m.right - m.left)) / 2;
    int y = d.top + ((d.bottom - d.top) - (m.bottom - m.top)) / 2;
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

static HWND createPane(HINSTANCE instance, int templateId, HWND parent, DLGPROC procedure) {
    return CreateDialogParamA(instance, MAKEINTRESOURCEA(templateId), parent, procedure, 0);
}

// Only the question pane gets the dialog keyboard handling (Tab among its fields).
static WPARAM runMessageLoop(HWND questionPane) {
    MSG msg;
    ZeroMemory(&msg, sizeof msg);
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (IsDialogMessageA(questionPane, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return msg.wParam;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showState) {
    resourceModule = GetModuleHandleA(nullptr);
    if (!playerResourcesIntact(resourceModule)) return 0;
    InstanceClaim claim;
    claimAnswersFile(&claim);
    if (!claim.first && bringFirstPlayerForward(claim)) {
        releaseClaim(&claim);
        return 0;
    }
    if (!registerMainWindowClass(instance)) {
        MessageBoxA(nullptr, "Erreur dans la cr\xE9" "ation de la fen\xEAtre principale", "Vexal",
                    MB_ICONINFORMATION | MB_TASKMODAL);
        return 0;
    }
    // For every kind: the link label's ShellExecuteA may hand the work to
    // shell extensions, which need COM on the calling thread.
    const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
    warnOfCodePage(GetACP());
    captionBrush = CreateSolidBrush(0x00C8D0D4);
    theQuiz = new Quiz();
    loadQuizPackageFromModule(theQuiz, GetModuleHandleA(nullptr));
    initMediaHost(theQuiz);

    HWND mainWindow = createMainWindow(instance);
    centreOnDesktop(mainWindow);
    recordMainWindow(&claim, mainWindow);

    // The header pane first: building the question pane judges the restored
    // answers, which writes the score into the header pane.
    HWND headerPane = createPane(instance, kHeaderPaneTemplate, mainWindow, headerPaneProc);
    ShowWindow(headerPane, SW_SHOWNORMAL);
    theQuiz->headerPane = headerPane;
    HWND questionPane = createPane(instance, kQuestionPaneTemplate, mainWindow, questionPaneProc);
    theQuiz->questionPane = questionPane;

    layOutMainWindow(mainWindow);
    // The launcher's STARTUPINFO decides, as Windows makes the first
    // ShowWindow of a process do anyway; Wine needs to be given it.
    ShowWindow(mainWindow, showState);
    ShowWindow(questionPane, SW_SHOWNORMAL);
    SendMessageA(questionPane, WM_VSCROLL, SB_TOP, 0);

    WPARAM exitCode = runMessageLoop(questionPane);

    // The question pane is already gone (closing destroyed it).
    EndDialog(questionPane, 0);
    DestroyWindow(headerPane);
    theQuiz->headerPane = nullptr;
    shutdownMediaHost(theQuiz, mainWindow);
    DeleteObject(captionBrush);
    captionBrush = nullptr;
    delete theQuiz;
    theQuiz = nullptr;
    if (com) CoUninitialize();
    releaseClaim(&claim);
    return static_cast<int>(exitCode);
}
