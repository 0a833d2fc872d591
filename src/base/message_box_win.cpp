// Task-modal message boxes, shown now or once a focus change is over (see
// message_box_win.h).
#include "base/message_box_win.h"

#include <deque>
#include <string>

namespace {

constexpr UINT kShowPending = WM_APP + 1;
const char kPosterClass[] = "VexalMessagePoster";

struct PendingMessage {
    std::string text;
    std::string title;
    UINT style;
};

// Every message asked for is kept whole until shown: each may be the only word
// of a fault the user has to know about.
struct MessageQueue {
    int deferring;  // DeferredMessages alive
    int showing;    // boxes up
    std::deque<PendingMessage> pending;
    HWND poster;
};
MessageQueue queue;

void giveFocusBack(HWND focus) {
    if (focus && IsWindow(focus) && GetFocus() != focus) SetFocus(focus);
}

void showNow(const char* text, const char* title, UINT style) {
    HWND focus = GetFocus();
    ++queue.showing;
    MessageBoxA(nullptr, text, title, style | MB_TASKMODAL);
    --queue.showing;
    giveFocusBack(focus);
}

// Shows what was kept, oldest first, unless a box is up or a focus change is
// under way (whoever ends those comes back here).
void showPending() {
    while (!queue.pending.empty() && !queue.showing && !queue.deferring) {
        PendingMessage next = std::move(queue.pending.front());
        queue.pending.pop_front();
        showNow(next.text.c_str(), next.title.c_str(), next.style);
    }
}

LRESULT CALLBACK posterProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case kShowPending:
        showPending();
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

HWND posterWindow() {
    if (queue.poster && IsWindow(queue.poster)) return queue.poster;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = posterProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kPosterClass;
    RegisterClassA(&wc);  // fails harmlessly once registered
    queue.poster = CreateWindowExA(0, kPosterClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    return queue.poster;
}

void keep(const char* text, const char* title, UINT style) {
    queue.pending.push_back(PendingMessage{text ? text : "", title ? title : "", style});
}

}  // namespace

void showMessage(const char* text, const char* title, UINT style) {
    if (queue.deferring || queue.showing) {
        keep(text, title, style);
        if (!queue.deferring) PostMessageA(posterWindow(), kShowPending, 0, 0);
        return;
    }
    showNow(text, title, style);
    showPending();
}

DeferredMessages::DeferredMessages() { ++queue.deferring; }

DeferredMessages::~DeferredMessages() {
    if (--queue.deferring == 0 && !queue.pending.empty()) PostMessageA(posterWindow(), kShowPending, 0, 0);
}

int askNow(const wchar_t* text, const wchar_t* title, UINT style) {
    HWND focus = GetFocus();
    ++queue.showing;
    int button = MessageBoxW(nullptr, text, title, style | MB_TASKMODAL);
    --queue.showing;
    giveFocusBack(focus);
    if (!queue.pending.empty()) PostMessageA(posterWindow(), kShowPending, 0, 0);
    return button;
}
