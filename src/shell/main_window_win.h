// The main window: class "Vexal", the layout of the two panes and the credit
// caption label, saving on close and at the end of the Windows session, and the
// mouse wheel passed on to the question pane. The panes are reached through
// theQuiz->headerPane and theQuiz->questionPane.
#pragma once

#include <windows.h>

constexpr int kCreditCaptionId = 8000;
constexpr int kMainWindowWidth = 930;
constexpr int kMainWindowHeight = 600;
extern const char kMainWindowClass[];  // "Vexal"

// Registers the class "Vexal" with mainWindowProc; false when RegisterClassExA fails.
bool registerMainWindowClass(HINSTANCE instance);

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Places the panes and the caption label for the window's current client size,
// as its WM_SIZE does. Windows delivers the first WM_SIZE of a window created
// hidden at its first showing; Wine delivers it during CreateWindowEx, before
// the panes exist, so start-up places them itself before showing the window.
void layOutMainWindow(HWND window);

// A visible left-aligned "Static" child with the stock GUI font.
void createGuiLabel(HWND parent, const char* text, int x, int y, int width, int height, int id);

// The wheel's deltas, added up for the question pane: each whole notch (120)
// becomes its private request 501 (up) or 500 (down), posted.
void forwardWheel(HWND questionPane, WPARAM wParam);
