// Media playback: a Windows Media Player control per question, hosted through
// atl.dll, and the one media file on disk that the player reads from.
#include "questions/media_player_win.h"

#include <ole2.h>
#include <wmp.h>

#include <cstdio>

#include "base/app_state_win.h"
#include "base/message_box_win.h"
#include "base/module_resource_win.h"
#include "questions/media_extension.h"
#include "questions/pane_control_ids.h"
#include "quizdata/quiz.h"
#include "quizdata/quiz_format.h"

namespace {

// Not in MinGW's uuid library.
const CLSID kClsidWindowsMediaPlayer = {
    0x6BF52A52, 0x394A, 0x11D3, {0xB1, 0x53, 0x00, 0xC0, 0x4F, 0x79, 0xFA, 0xA6}};
const IID kIidWmpPlayer = {
    0x6BF52A4F, 0x394A, 0x11D3, {0xB1, 0x53, 0x00, 0xC0, 0x4F, 0x79, 0xFA, 0xA6}};

constexpr int kPlayIcon = 1004;
constexpr int kStopIcon = 1005;

using AtlAxAttachControlFn = HRESULT(WINAPI*)(IUnknown* control, HWND host, IUnknown** container);
using AtlAxWinInitFn = BOOL(WINAPI*)();

struct MediaHost {
    HMODULE atl = nullptr;
    AtlAxAttachControlFn attach = nullptr;
    bool comInitialised = false;
};
MediaHost host;

constexpr int kMaxLeftovers = 4;
constexpr int kDeleteAttempts = 5;      // at most about 80 ms on the UI thread,
constexpr DWORD kDeleteRetryMs = 20;    // only while the player holds the file

enum PlayState { Stopped = 0, Playing = 1, Paused = 2 };

struct MediaSlot {
    HWND box;
    IWMPPlayer* player;
    IWMPControls* controls;
    IUnknown* container;  // the host site; Wine's atl.dll hosts nothing without it
    int playState;
    bool pausedByStop;    // the player has no pause: stopped at resumeAt instead
    double resumeAt;
};

// Lives as long as the question pane; closeMediaPane empties it.
struct MediaPane {
    MediaSlot slots[kMaxQuestions + 1];  // by question number 1..96
    char currentMediaFile[MAX_PATH];     // full path, in the current or the temporary folder
    int currentMediaQuestion;            // 0: none yet
    HICON playIcon;
    HICON stopIcon;
    // Files the player still held when they were to go; tried again at the
    // next play, stop and close.
    char leftovers[kMaxLeftovers][MAX_PATH];
    bool playerMissingReported;
};
MediaPane media;

bool isMediaKind(const Quiz* quiz) { return quiz && playsMedia(quiz->kind); }

bool validQuestion(int n) { return n >= 1 && n <= kMaxQuestions; }

// The player takes BSTRs; a plain wide buffer lacks the length prefix.
BSTR ansiToBstr(const char* text) {
    WCHAR wide[512];
    if (!MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 512)) return nullptr;
    return SysAllocString(wide);
}

void releaseSlot(MediaSlot* slot) {
    if (slot->controls) {
        slot->controls->stop();
        slot->controls->Release();
    }
    if (slot->player) slot->player->Release();
    if (slot->container) slot->container->Release();
    *slot = MediaSlot{};
}

// The player lets go of a file on its own threads after close: a delete right
// after it can fail while the file is still open.
bool deletedOrGone(const char* name) {
    if (DeleteFileA(name)) return true;
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool deleteSoon(const char* name) {
    for (int attempt = 1;; ++attempt) {
        if (deletedOrGone(name)) return true;
        if (attempt == kDeleteAttempts) return false;
        Sleep(kDeleteRetryMs);
    }
}

void keepLeftover(const char* name) {
    for (char* slot : media.leftovers) {
        if (!slot[0] || lstrcmpiA(slot, name) == 0) {
            lstrcpynA(slot, name, MAX_PATH);
            return;
        }
    }
}

void forgetLeftover(const char* name) {
    for (char* slot : media.leftovers) {
        if (lstrcmpiA(slot, name) == 0) slot[0] = '\0';
    }
}

void deleteLeftovers() {
    for (char* slot : media.leftovers) {
        if (slot[0] && deletedOrGone(slot)) slot[0] = '\0';
    }
}

// Lets go of the current file (the player may hold it open) and deletes it;
// one the player does not release in time is deleted later.
void deleteCurrentFile() {
    deleteLeftovers();
    int n = media.currentMediaQuestion;
    if (validQuestion(n) && media.slots[n].player) media.slots[n].player->close();
    if (media.currentMediaFile[0] && !deleteSoon(media.currentMediaFile)) keepLeftover(media.currentMediaFile);
}

// The media file `name` ("vexal401.WAV") in the current folder, or where that
// cannot be written (a write-protected stick, a CD, Program Files) in the
// temporary folder; its full path goes into currentMediaFile. False when
// neither holds all the bytes.
bool writeMediaFile(const char* name, const void* bytes, DWORD size) {
    char temp[MAX_PATH];
    const DWORD tempLength = GetTempPathA(sizeof temp, temp);
    const char* folders[] = {"", tempLength && tempLength < sizeof temp ? temp : nullptr};
    for (const char* folder : folders) {
        if (!folder) continue;
        char relative[MAX_PATH];
        int length = snprintf(relative, sizeof relative, "%s%s", folder, name);
        if (length < 0 || length >= static_cast<int>(sizeof relative)) continue;
        DWORD full = GetFullPathNameA(relative, sizeof media.currentMediaFile, media.currentMediaFile, nullptr);
        if (!full || full >= sizeof media.currentMediaFile) continue;
        HANDLE file = CreateFileA(media.currentMediaFile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) continue;
        DWORD done = 0;
        bool written = WriteFile(file, bytes, size, &done, nullptr) && done == size;
        CloseHandle(file);
        if (written) {
            forgetLeftover(media.currentMediaFile);
            return true;
        }
        DeleteFileA(media.currentMediaFile);  // a cut file would play wrong
    }
    media.currentMediaFile[0] = '\0';
    return false;
}

void showLoadError(int mediaType) {
    if (mediaType == 1) showMessage("Impossible de charger le fichier audio.", "Vexal", MB_OK);
    if (mediaType == 2) showMessage("Impossible de charger le fichier vid\xE9o.", "Vexal", MB_OK);
}

// Writes the media resource `number` to the current media file. 1 when the
// file holds the whole resource, 0 otherwise (missing resource: silently).
int extractMedia(const Quiz* quiz, int number, int mediaType) {
    // One that reaches outside the module cannot be loaded either.
    ModuleResource found = findModuleResource(resourceModule, MAKEINTRESOURCEA(number), "IMG");
    if (found.status == ResourceStatus::Missing) return 0;
    if (found.status != ResourceStatus::Found) {
        showLoadError(mediaType);
        return 0;
    }
    const uint8_t* bytes = found.bytes;
    DWORD size = found.size;
    HGLOBAL loaded = found.loaded;
    const char* extension = mediaExtension(static_cast<const uint8_t*>(bytes), size);
    char name[MAX_PATH];
    int length = snprintf(name, sizeof name, "%svexal%d.%s", quiz->mediaDir, number, extension);
    // A cut name would be some other file; write nothing.
    bool written = length >= 0 && length < static_cast<int>(sizeof name) && writeMediaFile(name, bytes, size);
    FreeResource(loaded);
    if (!written) {
        // The player would be handed a file that is missing or cut short.
        showLoadError(mediaType);
        return 0;
    }
    return 1;
}

// A player that reports its medium as over is not really playing any more,
// whatever the pane last did to it.
bool playerHasFinished(const MediaSlot& slot) {
    WMPPlayState state = wmppsUndefined;
    if (FAILED(slot.player->get_playState(&state))) return false;
    return state == wmppsStopped || state == wmppsMediaEnded;
}

// Pauses a playing player. Players without a pause (Wine's) are stopped and
// remember where, so that resuming carries on from there.
bool pauseSlot(MediaSlot* slot) {
    if (SUCCEEDED(slot->controls->pause())) {
        slot->pausedByStop = false;
    } else {
        double at = 0;
        if (slot->controls->get_currentPosition(&at) != S_OK) at = 0;
        if (FAILED(slot->controls->stop())) return false;
        slot->pausedByStop = true;
        slot->resumeAt = at;
    }
    slot->playState = Paused;
    return true;
}

bool resumeSlot(MediaSlot* slot) {
    if (FAILED(slot->controls->play())) return false;
    if (slot->pausedByStop) slot->controls->put_currentPosition(slot->resumeAt);
    slot->pausedByStop = false;
    slot->playState = Playing;
    return true;
}

void playQuestionMedia(Quiz* quiz, int n) {
    MediaSlot& slot = media.slots[n];
    // A second click on the playing question pauses it, a third resumes.
    if (n == media.currentMediaQuestion && slot.controls) {
        if (slot.playState == Playing && !playerHasFinished(slot) && pauseSlot(&slot)) return;
        if (slot.playState == Paused && resumeSlot(&slot)) return;
    }
    int last = quiz->questionCount < kMaxQuestions ? quiz->questionCount : kMaxQuestions;
    for (int i = 1; i <= last; ++i) {
        if (media.slots[i].controls) media.slots[i].controls->stop();
        media.slots[i].playState = Stopped;
        media.slots[i].pausedByStop = false;
    }
    deleteCurrentFile();
    media.currentMediaQuestion = n;
    if (!extractMedia(quiz, kQuestionPictureBase + n, quiz->kind - 1)) return;
    if (!slot.player || !slot.controls) return;
    BSTR url = ansiToBstr(media.currentMediaFile);
    if (!url) return;
    slot.player->put_URL(url);
    SysFreeString(url);
    if (SUCCEEDED(slot.controls->play())) slot.playState = Playing;
}

void stopCurrentMedia() {
    int n = media.currentMediaQuestion;
    if (!validQuestion(n) || !media.slots[n].controls) return;
    media.slots[n].controls->stop();
    media.slots[n].playState = Stopped;
    media.slots[n].pausedByStop = false;
    deleteCurrentFile();
}

HWND createMediaButton(HWND pane, int id, int x, int y, int height, HICON icon) {
    HWND button = CreateWindowExA(0, "Button", "",
                                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_ICON | BS_DEFPUSHBUTTON,
                                  x, y, 20, height, pane, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                  GetModuleHandleA(nullptr), nullptr);
    if (button && icon) SendMessageA(button, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
    return button;
}

// atl.dll from the system folder only, never from the current folder or the
// program's (a planted copy would run in the player). Windows 7 without
// KB2533623 refuses the flag; the full path does the same there.
HMODULE loadSystemAtl() {
    HMODULE atl = LoadLibraryExA("atl.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (atl || GetLastError() != ERROR_INVALID_PARAMETER) return atl;
    char path[MAX_PATH];
    UINT length = GetSystemDirectoryA(path, sizeof path);
    if (!length || length + sizeof "\\atl.dll" > sizeof path) return nullptr;
    lstrcatA(path, "\\atl.dll");
    return LoadLibraryA(path);
}

template <typename Fn>
Fn atlFunction(const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(host.atl, name)));
}

// Said once per pane: without Windows Media Player ("N" editions) or its host
// nothing can play, and the pane is built no further.
void reportNoPlayer() {
    if (media.playerMissingReported) return;
    media.playerMissingReported = true;
    showMessage("Le Lecteur Windows Media n'est pas disponible sur cet ordinateur : les sons et les vid\xE9os "
                "de ce quiz ne peuvent pas \xEAtre lus.",
                "Vexal", MB_OK | MB_ICONWARNING);
}

// Documented order: a new control is initialised before it is attached to
// its host.
void initialiseControl(IUnknown* control) {
    IPersistStreamInit* persist = nullptr;
    if (FAILED(control->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist))) || !persist) return;
    persist->InitNew();
    persist->Release();
}

}  // namespace

void initMediaHost(Quiz* quiz) {
    if (!isMediaKind(quiz)) return;
    host.atl = loadSystemAtl();
    if (!host.atl) return;
    host.comInitialised = SUCCEEDED(CoInitialize(nullptr));
    // Registers the host's window classes, before any hosting. Its result is
    // not a verdict: a second start-up in one process finds them registered.
    auto winInit = atlFunction<AtlAxWinInitFn>("AtlAxWinInit");
    if (winInit) winInit();
    host.attach = atlFunction<AtlAxAttachControlFn>("AtlAxAttachControl");
}

void shutdownMediaHost(Quiz* quiz, HWND mainWindow) {
    if (!isMediaKind(quiz)) return;
    if (mainWindow) DestroyWindow(mainWindow);
    if (host.comInitialised) CoUninitialize();
    if (host.atl) FreeLibrary(host.atl);
    host = MediaHost{};
}

void loadMediaIcons(HMODULE module) {
    media.playIcon = LoadIconA(module, MAKEINTRESOURCEA(kPlayIcon));
    media.stopIcon = LoadIconA(module, MAKEINTRESOURCEA(kStopIcon));
}

bool setUpMediaQuestion(Quiz* quiz, HWND pane, int n, int x, int rowTop) {
    if (!validQuestion(n)) return false;
    MediaSlot& slot = media.slots[n];
    releaseSlot(&slot);
    bool video = quiz->kind == static_cast<int32_t>(QuizKind::Video);
    slot.box = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE | WS_BORDER, x, rowTop,
                               video ? 260 : 0, video ? 200 : 0, pane,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPictureBoxBase + n)),
                               GetModuleHandleA(nullptr), nullptr);
    // Without the attach function the player could not be shown or driven.
    if (!host.attach) {
        reportNoPlayer();
        return false;
    }
    void* player = nullptr;
    HRESULT created = CoCreateInstance(kClsidWindowsMediaPlayer, nullptr,
                                       CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER,
                                       kIidWmpPlayer, &player);
    if (created != S_OK) {
        if (player) static_cast<IUnknown*>(player)->Release();
        reportNoPlayer();
        return false;
    }
    slot.player = static_cast<IWMPPlayer*>(player);
    initialiseControl(slot.player);
    host.attach(slot.player, slot.box, &slot.container);
    slot.player->get_controls(&slot.controls);
    BSTR none = ansiToBstr("none");
    if (none) {
        slot.player->put_uiMode(none);
        SysFreeString(none);
    }
    return true;
}

void createMediaButtons(HWND pane, int n, int x, int y) {
    createMediaButton(pane, kPlayButtonBase + n, x, y, 20, media.playIcon);
    createMediaButton(pane, kStopButtonBase + n, x, y + 20, 19, media.stopIcon);
}

bool handleMediaCommand(Quiz* quiz, HWND pane, WPARAM wParam) {
    if (!isMediaKind(quiz)) return false;
    if (wParam > kPlayButtonBase && wParam <= kPlayButtonBase + kMaxQuestions) {
        playQuestionMedia(quiz, static_cast<int>(wParam) - kPlayButtonBase);
        return true;
    }
    if (wParam > kStopButtonBase && wParam <= kStopButtonBase + kMaxQuestions) {
        stopCurrentMedia();
        return true;
    }
    return false;
}

void closeMediaPane(Quiz* quiz) {
    deleteCurrentFile();
    for (MediaSlot& slot : media.slots) releaseSlot(&slot);
    deleteLeftovers();  // the released players hold nothing any more
    media.currentMediaFile[0] = '\0';
    media.currentMediaQuestion = 0;
    media.playerMissingReported = false;
}
