// Vexal Studio's main window: the quiz header as a form, the question list, the
// selected question's form, the live problems, and the commands (new, open,
// save, try, build). The window edits a QuizDocument (quiz_document.h); every
// edit goes through the document, and the lists are drawn from it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "quiz_document.h"

extern const wchar_t kStudioClass[];

// Commands (menu, accelerators, buttons).
enum StudioCommand {
    kCmdNewText = 100,  // + QuizKind
    kCmdNewImage,
    kCmdNewAudio,
    kCmdNewVideo,
    kCmdNew,  // Ctrl+N: the kind menu
    kCmdOpen,
    kCmdSave,
    kCmdSaveAs,
    kCmdTry,
    kCmdBuild,
    kCmdBuildWeb,
    kCmdQuit,
    kCmdAddQuestion,
    kCmdDuplicateQuestion,
    kCmdDeleteQuestion,
    kCmdMoveUp,
    kCmdMoveDown,
    kCmdUndo,
    kCmdRedo,
    kCmdImport,       // Questions > Importer…: a table or pictures, through the preview
    kCmdPaste,        // Ctrl+V in the question list: a copied table, through the preview
    kCmdExport,       // the questions as CSV
};

// Control identifiers, so that tests and the layout find the controls.
enum StudioControl {
    kIdTitle = 1001,
    kIdAuthor,
    kIdExplanation,
    kIdKind,    // combo box
    kIdReveal,  // combo box
    kIdColour,  // button opening the colour chooser
    kIdColourSwatch,
    kIdLabel1,
    kIdLabel2,
    kIdQuestionList = 1100,
    kIdAddQuestion,
    kIdDuplicateQuestion,
    kIdDeleteQuestion,
    kIdMoveUp,
    kIdMoveDown,
    kIdPrompt = 1200,
    kIdAnswer1,
    kIdAnswer2,
    kIdQuestionExplanation,
    kIdCode,
    kIdPicture,
    kIdAnswerPicture,
    kIdMedia,
    kIdBrowsePicture = 1220,
    kIdBrowseAnswerPicture,
    kIdBrowseMedia,
    kIdPlayMedia,
    kIdPreview = 1230,
    kIdProblems = 1300,
    // The import preview (its own dialog, "Importer des questions"; OK and Cancel as IDOK and IDCANCEL).
    kIdImportSource = 1500,  // what is imported
    kIdImportRows,           // the table's first rows
    kIdImportColumn,         // combo box: a column ...
    kIdImportField,          // combo box: ... and the field it gives
    kIdImportHeader,         // check box: the first row names the columns
    kIdImportAdd,            // radio buttons: added to the questions, or in their place
    kIdImportReplace,
    kIdImportProblems,       // the rows not taken, with their reasons
    kIdImportSummary,
    kIdTry = 1400,
    kIdBuild,
    kIdProgress,
    kIdStatus,
    kIdTextRoom,
};

// The system's file dialogs, replaceable so that window tests can answer them.
// Each returns false when the user cancels. `filter` is "quiz", "exe", "picture",
// "media", "csv", "import" (tables, pictures and media), or for the web forms
// "webfolder", "html" or "zip". chooseWebForm asks which web form to make: a
// WebForm value (web_output_win.h).
struct StudioDialogs {
    bool (*chooseOpenPath)(HWND owner, const char* filter, std::wstring* path);
    bool (*chooseSavePath)(HWND owner, const char* filter, const std::wstring& suggested, std::wstring* path);
    bool (*chooseWebForm)(HWND owner, int* form);
    // Several files at once; when null, chooseOpenPath chooses one.
    bool (*chooseOpenPaths)(HWND owner, const char* filter, std::vector<std::wstring>* paths);
};
extern StudioDialogs studioDialogs;

bool registerStudioClass(HINSTANCE instance);
// The main window, opening `path` when it is not empty (a source or a quiz executable).
HWND createStudioWindow(HINSTANCE instance, const std::wstring& path);
// The window's accelerator table (Ctrl+N, Ctrl+O, Ctrl+S, F5 ...), for the message loop.
HACCEL studioAccelerators();
// What the message loop does with a message before dispatching it: the
// accelerators, then the dialog keys (Tab, Shift+Tab, Alt+letter of a caption).
// True when it was taken.
bool studioTranslateMessage(HWND window, HACCEL keys, MSG* msg);

// What the window shows, for its tests to compare with the controls.
const QuizDocument* studioDocument(HWND window);
const std::wstring& studioPath(HWND window);
bool studioModified(HWND window);
int studioSelectedQuestion(HWND window);  // from 1; 0 when none
bool studioBusy(HWND window);             // a build is running
bool studioReading(HWND window);          // a large document typed in is being read again
// Checks of the files (a pause in typing, WM_TIMER 1) whose result came back, stale ones too.
unsigned studioFileChecksDone(HWND window);
// Where the unsaved edits of `source` are copied (empty: a quiz never saved).
std::wstring studioRecoveryCopyPath(const std::wstring& source);
