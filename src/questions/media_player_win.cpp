// Media playback: a Windows Media Player control per question, hosted through
// atl.dll, and the one media file on disk that the player reads from.
#include "questions/media_player_win.h"

#include <ole2.h>
#include <wmp.h>

#include <cstdio>

#include "questions/media_extension.h"
#include "questions/pane_control_ids.h"
#include "quizdata/quiz.h"
#include "base/app_state_win.h"

namespace {

// Not in MinGW's uuid library.
const CLSID kClsidWindowsMediaPlayer = {
    0x6BF52A52, 0x394A, 0x11D3, {0xB1, 0x53, 0x00, 0xC0, 0x4F, 0x79, 0xFA, 0xA6}};
const IID kIidWmpPlayer = {
    0x6BF52A4F, 0x394A, 0x11D3, {0xB1, 0x53, 0x00, 0xC0, 0x4F, 0x79, 0xFA, 0xA6}};

constexpr int kPlayIcon = 1004;
constexpr int kStopIcon = 1005;

using AtlAxAttachControlFn = HRESULT(WINAPI*)(IUnknown* control, HWND host, IUnknown** container);

struct MediaHost {
    HMODULE atl = nullptr;
    AtlAxAttachControlFn attach = nullptr;
    bool comInitialised = false;
};
MediaHost host;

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
    char currentMediaFile[MAX_PATH];
    int currentMediaQuestion;            // 0: none yet
    HICON playIcon;
    HICON stopIcon;
};
MediaPane media;

bool isMediaKind(const Quiz* quiz) {
    return quiz && (quiz->kind == static_cast<int32_t>(QuizKind::Audio) ||
                    quiz->kind == static_cast<int32_t>(QuizKind::Video));
}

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

// Lets go of the current file (the player may hold it open) and deletes it.
void deleteCurrentFile() {
    int n = media.currentMediaQuestion;
    if (validQuestion(n) && media.slots[n].player) media.slots[n].player->close();
    if (media.currentMediaFile[0]) DeleteFileA(media.currentMediaFile);
}

void showLoadError(int mediaType) {
    if (mediaType == 1) MessageBoxA(nullptr, "Impossible de charger le fichier audio.", "Vexal", MB_OK);
    if (mediaType == 2) MessageBoxA(nullptr, "Impossible de charger le fichier vid\xE9o.", "Vexal", MB_OK);
}

// Writes the media resource `number` to the current media file. 1 when the
// file holds the whole resource, 0 otherwise (missing resource: silently).
int extractMedia(const Quiz* quiz, int number, int mediaType) {
    HRSRC found = FindResourceA(resourceModule, MAKEINTRESOURCEA(number), "IMG");
    if (!found) return 0;
    DWORD size = SizeofResource(resourceModule, found);
    HGLOBAL loaded = LoadResource(resourceModule, found);
    if (!loaded) {
        showLoadError(mediaType);
        return 0;
    }
    const void* bytes = LockResource(loaded);
    if (!bytes) return 0;
    const char* extension = mediaExtension(static_cast<const uint8_t*>(bytes), size);
    int length = snprintf(media.currentMediaFile, sizeof media.currentMediaFile, "%svexal%d.%s",
                          quiz->mediaDir, number, extension);
    if (length < 0 || length >= static_cast<int>(sizeof media.currentMediaFile)) {
        // A cut name would be some other file; write nothing.
        media.currentMediaFile[0] = '\0';
        showLoadError(mediaType);
        return 0;
    }
    HANDLE file = CreateFileA(media.currentMediaFile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    bool written = false;
    if (file != INVALID_HANDLE_VALUE) {
        DWORD done = 0;
        written = WriteFile(file, bytes, size, &done, nullptr) && done == size;
        CloseHandle(file);
        if (!written) DeleteFileA(media.currentMediaFile);
    }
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
    if (!extractMedia(quiz, 400 + n, quiz->kind - 1)) return;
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

}  // namespace

void initMediaHost(Quiz* quiz) {
    if (!isMediaKind(quiz)) return;
    host.atl = LoadLibraryA("atl.dll");
    if (!host.atl) return;
    host.attach = reinterpret_cast<AtlAxAttachControlFn>(
        reinterpret_cast<void*>(GetProcAddress(host.atl, "AtlAxAttachControl")));
    host.comInitialised = SUCCEEDED(CoInitialize(nullptr));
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
    if (!host.attach) return false;
    void* player = nullptr;
    HRESULT created = CoCreateInstance(kClsidWindowsMediaPlayer, nullptr,
                                       CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER,
                                       kIidWmpPlayer, &player);
    if (created != S_OK) {
        if (player) static_cast<IUnknown*>(player)->Release();
        return false;
    }
    slot.player = static_cast<IWMPPlayer*>(player);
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
    media.currentMediaFile[0] = '\0';
    media.currentMediaQuestion = 0;
}
