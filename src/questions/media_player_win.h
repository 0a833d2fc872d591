// Media playback of audio and video quizzes: one Windows Media Player control
// per question in its media box, the play and stop buttons, and the one current
// media file written on play and deleted on the next play, on stop and when the
// pane closes. Nothing here runs for the text and image kinds.
#pragma once

#include <windows.h>

class Quiz;

void initMediaHost(Quiz* quiz);
void shutdownMediaHost(Quiz* quiz, HWND mainWindow);

// Loads icons 1004 and 1005 from `module` (question pane construction).
void loadMediaIcons(HMODULE module);
// Creates media box 9900 + n at (x, rowTop) with its player; false when the
// player cannot be created (construction then stops).
bool setUpMediaQuestion(Quiz* quiz, HWND pane, int n, int x, int rowTop);
void createMediaButtons(HWND pane, int n, int x, int y);

// WM_COMMAND of the question pane for the media kinds; true when it was a play
// or stop click that this handled.
bool handleMediaCommand(Quiz* quiz, HWND pane, WPARAM wParam);
// WM_CLOSE / WM_DESTROY of the question pane: deletes the current media file,
// stops and releases the players.
void closeMediaPane(Quiz* quiz);
