// The state of one Studio window and the helpers its parts share. Private to
// tools/studio.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "picture_preparation.h"  // kPictureBox, the player's picture box
#include "prepared_picture_cache.h"
#include "file_io.h"
#include "latest_job_worker_win.h"
#include "worker_pool_win.h"
#include "quiz_document.h"
#include "studio_window_win.h"
#include "base/utf16_text_win.h"

constexpr int kThumbnailSize = 40;  // at 96 DPI

// The window's timers: each starts its work once typing pauses.
constexpr UINT_PTR kTimerFileCheck = 1;
constexpr UINT_PTR kTimerReading = 2;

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
    EditHistory history;      // undo and redo of the document
    DWORD lastTyping = 0;     // GetTickCount of the last keystroke taken: typing after a pause is a new step
    bool filling = false;  // the form is being filled from the document: its changes are not edits
    int typingIn = 0;      // the field whose edit is being taken: never re-filled meanwhile
    HWND focus = nullptr;  // the control that had the keyboard when the window last lost it
    int selected = 0;      // the question in the form, from 1; 0 none
    int dpi = 96;
    HFONT font = nullptr;
    HBRUSH swatch = nullptr;
    HIMAGELIST thumbnails = nullptr;  // of thumbnailSize squares
    int thumbnailSize = kThumbnailSize;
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
    std::wstring buildOutput;  // of the build running or last run
    // Off the window's thread, each keeping only its latest job; stopped and waited for in WM_DESTROY.
    LatestJobWorker checks;
    LatestJobWorker builds;
    LatestJobWorker readings;  // of a large document, typed in
    WorkerPool thumbnailWorkers{std::thread::hardware_concurrency()};  // every picture's thumbnail wanted
    bool unread = false;       // the document's lines changed since its last reading
    size_t recoveryWritten = 0;  // a stamp of the recovery copy last written, 0 for none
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
// `readLater`: the document was not read again (setFieldValueDeferred); its
// reading is done off the window's thread and its problems listed when it is in.
void documentChanged(StudioState* s, bool onlySelectedRow = false, bool readLater = false);
// The files the quiz names may have changed outside: checked, thumbnailed and previewed again.
void filesMayHaveChanged(StudioState* s);
void updateCaption(StudioState* s);
// The keyboard to `control`, now when the window is active, else when it next is.
void giveFocus(StudioState* s, HWND control);
// The Édition menu names the steps Ctrl+Z and Ctrl+Y would take.
void updateUndoMenu(StudioState* s);
// Undoes (or redoes) one step of the document and shows the result.
void stepThroughHistory(StudioState* s, bool redo);
void browseForFile(StudioState* s, int browseId);
void takeDroppedFiles(StudioState* s, HDROP drop);
void playMedia(StudioState* s);

// studio_import_win.cpp: questions from tables and files, through the preview; the CSV export.
void importCommand(StudioState* s);
void pasteTable(StudioState* s);
// Files dropped or chosen: one table, or pictures, sounds, films and folders of them.
void importFiles(StudioState* s, const std::vector<std::wstring>& paths);
// Whether the quiz's kind shows a file of this name (a picture quiz BMP and TIFF too).
bool kindTakes(QuizKind kind, const std::wstring& path);
void exportCommand(StudioState* s);
bool isTableFile(const std::wstring& path);
// Whether the name ends with one of `extensions` ("jpg", lower case), whatever its case.
bool hasExtension(const std::wstring& path, std::initializer_list<const wchar_t*> extensions);

// studio_files_win.cpp: opening and saving.
bool confirmDiscard(StudioState* s);  // false: the user wants to keep the changes
void newDocument(StudioState* s, QuizKind kind);
bool openPath(StudioState* s, const std::wstring& path);
// At a start with no file: the recovery copy of a quiz never saved is offered.
void recoverUnsavedQuiz(StudioState* s);
void openCommand(StudioState* s);
bool saveDocument(StudioState* s, bool askName);
// Replaces `path` with `text`: at every moment `path` holds the old text or the
// new one, or (a save cut short under a system whose ReplaceFile is not one
// step) is missing while interruptedSaveOf(path) holds the new text whole.
bool saveTextCrashSafe(const std::wstring& path, const std::string& text, std::wstring* why);
std::wstring interruptedSaveOf(const std::wstring& path);
// Puts the text of a save cut short back under `path` when `path` is missing; true when it did.
bool recoverInterruptedSave(const std::wstring& path);
// A file name as the source writes it: relative to the source's folder when inside it.
std::string sourceRelativeName(const StudioState* s, const std::wstring& file);
std::wstring resolvedFile(const StudioState* s, const std::string& written);
bool showNewMenu(StudioState* s);

// studio_session_win.cpp: the session's end and the recovery copy.
// Where the recovery copy of `source` goes (empty source: a quiz never saved).
std::wstring recoveryPathOf(const std::wstring& source);
void removeRecoveryCopy(StudioState* s);
// Before a picture goes to a decoder: the edits not saved are copied out
// (recoveryPathOf), so that a decoder that crashes takes nothing of them with it.
void keepRecoveryCopy(StudioState* s);
// WM_QUERYENDSESSION: false, with the reason given to the system, while
// something would be lost; a recovery copy is written then.
bool onQueryEndSession(StudioState* s);
// WM_ENDSESSION: when the session ends, the recovery copy and no half-made build.
void onEndSession(StudioState* s, bool ending);
// At an opening: a recovery copy of `path` that differs from `text` is offered;
// true when the user takes it (it is then in `text`). Declined, it goes.
bool offerRecoveryCopy(StudioState* s, const std::wstring& path, std::string* text);

// The preview's picture box: the player's, at the window's DPI.
inline int previewBox(const StudioState* s) { return MulDiv(kPictureBox, s->dpi, 96); }

// studio_work_win.cpp: checks, thumbnails and builds off the UI thread.
void startFileCheck(StudioState* s);
// A reading of the document off the window's thread; only the latest edit's is kept.
void startReading(StudioState* s);
// The document read now if its lines changed since its last reading (before a build).
void catchUpReading(StudioState* s);
// Thumbnails for the pictures that have none; with `lookAgain`, also for those
// whose file changed since theirs was made (a look at each file).
void startThumbnails(StudioState* s, bool lookAgain = false);
// A new image list at the window's DPI, and every thumbnail made again (with
// the window colour of now): after a change of DPI or of the system's colours.
void remakeThumbnails(StudioState* s);
void startBuild(StudioState* s, bool tryOut);
// "Créer la page web…": asks for the form and the name, then makes it off the window's thread.
void startWebBuild(StudioState* s);
// Ends the checks and the build, waiting a while for each; false when one is still running.
bool stopWork(StudioState* s, DWORD patience);
// The picture at `path` fitted to a box of `box` pixels the way the player fits its pictures, or null.
// Pictures the player cannot read are shown as the build converts them, through `cache` when given.
HBITMAP loadPictureFile(const std::wstring& path, int box, PreparedPictureCache* cache = nullptr);
