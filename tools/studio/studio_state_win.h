// The state of one Studio window and the helpers its parts share. Private to
// tools/studio.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "picture_preparation.h"  // kPictureBox, the player's picture box
#include "prepared_picture_cache.h"
#include "file_io.h"
#include "quiz_document.h"
#include "studio_window_win.h"
#include "base/utf16_text_win.h"

// Posted by the worker threads to the window; lParam owns a result (see studio_work_win.h).
constexpr UINT kMsgCheckDone = WM_APP + 1;
constexpr UINT kMsgThumbnail = WM_APP + 2;
constexpr UINT kMsgBuildDone = WM_APP + 3;

constexpr int kThumbnailSize = 40;

// One line of the problems list.
struct StudioProblem {
    bool error;
    SourceMessage message;
};

struct StudioState {
    HWND window = nullptr;
    QuizDocument doc;
    std::wstring path;  // the source's file, empty for a new quiz not saved yet
    bool modified = false;
    bool filling = false;  // the form is being filled from the document: its changes are not edits
    int selected = 0;      // the question in the form, from 1; 0 none
    int dpi = 96;
    HFONT font = nullptr;
    HBRUSH swatch = nullptr;
    HIMAGELIST thumbnails = nullptr;
    HBITMAP preview = nullptr;
    // A thumbnail of each resolved picture path, made from the file as it was
    // at `stamp`: a file changed since is made again.
    struct Thumbnail {
        int index = -1;  // in the image list; -1: none (on its way, or unreadable)
        bool present = false;  // the file existed at `stamp`
        FileStamp stamp;
    };
    std::map<std::wstring, Thumbnail> thumbnailIndex;
    std::vector<StudioProblem> problems;         // as listed
    std::vector<StudioProblem> fileProblems;     // from the last check of the files
    unsigned generation = 0;                     // of the document: results for older ones are dropped
    unsigned fileChecksDone = 0;                 // results of file checks come back, stale ones too
    // What the checks and builds prepared, shared with their threads, which may outlive the window.
    std::shared_ptr<PreparedPictureCache> preparedPictures = std::make_shared<PreparedPictureCache>();
    bool building = false;
    std::vector<HWND> labels;  // static captions, laid out with their fields
    std::wstring cellText;     // the list's text of the cell it asked for last
    COLORREF customColours[16] = {};
    int tries = 0;  // "Essayer" so far: each try gets a program name of its own
};

StudioState* stateOf(HWND window);

std::wstring controlText(HWND control);
// A message box owned by the window, title "Vexal Studio".
int studioMessage(HWND window, const std::wstring& text, UINT flags);

// studio_form_win.cpp: between the document and the controls.
void fillHeaderForm(StudioState* s);
void fillQuestionForm(StudioState* s);
void onFieldEdited(StudioState* s, int id);
void onComboChanged(StudioState* s, int id);
void chooseColour(StudioState* s);
// Redraws the list; `onlySelected`: only the selected question's row can have changed.
void refreshQuestionList(StudioState* s, bool onlySelected = false);
void selectQuestion(StudioState* s, int question);
// Lists the problems again; true when they are those listed already (nothing redrawn).
bool refreshProblems(StudioState* s);
void onProblemActivated(StudioState* s, int index);
void onQuestionListNotify(StudioState* s, NMHDR* header, LRESULT* result);
void questionCommand(StudioState* s, int command);
// After every edit: problems, list, caption, checks. `onlySelectedRow`: the
// edit was in the selected question's form, so no other row's texts changed.
void documentChanged(StudioState* s, bool onlySelectedRow = false);
// The files the quiz names may have changed outside: checked, thumbnailed and previewed again.
void filesMayHaveChanged(StudioState* s);
void updateCaption(StudioState* s);
void browseForFile(StudioState* s, int browseId);
void takeDroppedFiles(StudioState* s, HDROP drop);
void playMedia(StudioState* s);

// studio_files_win.cpp: opening and saving.
bool confirmDiscard(StudioState* s);  // false: the user wants to keep the changes
void newDocument(StudioState* s, QuizKind kind);
bool openPath(StudioState* s, const std::wstring& path);
void openCommand(StudioState* s);
bool saveDocument(StudioState* s, bool askName);
bool saveTextCrashSafe(const std::wstring& path, const std::string& text, std::wstring* why);
// A file name as the source writes it: relative to the source's folder when inside it.
std::string sourceRelativeName(const StudioState* s, const std::wstring& file);
std::wstring resolvedFile(const StudioState* s, const std::string& written);
bool showNewMenu(StudioState* s);

// studio_work_win.cpp: checks, thumbnails and builds off the UI thread.
void startFileCheck(StudioState* s);
void onCheckDone(StudioState* s, LPARAM result);
// Thumbnails for the pictures that have none; with `lookAgain`, also for those
// whose file changed since theirs was made (a look at each file).
void startThumbnails(StudioState* s, bool lookAgain = false);
void onThumbnail(StudioState* s, LPARAM result);
void startBuild(StudioState* s, bool tryOut);
void onBuildDone(StudioState* s, LPARAM result);
// The picture at `path` fitted to a box of `box` pixels the way the player fits its pictures, or null.
// Pictures the player cannot read are shown as the build converts them, through `cache` when given.
HBITMAP loadPictureFile(const std::wstring& path, int box, PreparedPictureCache* cache = nullptr);
