// The header pane: title, author, explanation, score, code, "Sauver", the link
// label and, for an image quiz, "Cacher".
#pragma once

#include <windows.h>

// The code field keeps this size and style whatever the window's size: a code
// wider than it shows is clipped (vexal-pack measures codes against it).
constexpr int kCodeFieldWidth = 53;
constexpr int kCodeFieldHeight = 16;
constexpr DWORD kCodeFieldStyle = ES_READONLY;

INT_PTR CALLBACK headerPaneProc(HWND pane, UINT message, WPARAM wParam, LPARAM lParam);

// Gives the link label its underlined font (owned by the pane, deleted with it)
// and makes cursor 1003 the class cursor of "Static".
HFONT styleLinkLabel(HWND label);

// True when `link` is a web address ("http://" or "https://", any case): the
// only kind of credit link the pane hands to the shell.
bool isWebLink(const char* link);
