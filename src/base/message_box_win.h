// The player's message boxes. Every box is task-modal and has no owner: the
// player's windows cannot be clicked while one is up, and the keyboard focus
// goes back to the window that had it when the box closes (Windows would leave
// it on the main window).
//
// A box must not open in the middle of a focus change: while a DeferredMessages
// lives (the answer fields' WM_KILLFOCUS), every message is kept, whole, and
// shown once the message being handled is done, through a posted message to a
// message-only window of this module. A box asked for while another is up
// waits for it to close.
#pragma once

#include <windows.h>

// Shows `text` under `title` with `style` (MB_TASKMODAL is added), now or,
// while deferring, once the current message has been handled.
void showMessage(const char* text, const char* title, UINT style);

// A box in UTF-16 (the texts name files, whose names may be in any script),
// shown at once: only for what the user just asked for, never inside a focus
// change. Task-modal, the focus back where it was; returns the button pressed.
int askNow(const wchar_t* text, const wchar_t* title, UINT style);

class DeferredMessages {
public:
    DeferredMessages();
    ~DeferredMessages();
    DeferredMessages(const DeferredMessages&) = delete;
    DeferredMessages& operator=(const DeferredMessages&) = delete;
};
