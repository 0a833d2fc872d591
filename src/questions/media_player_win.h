// Media playback of audio and video quizzes: one Windows Media Player control
// per question in its media box, the play and stop buttons, and the one current
// media file written on play and deleted on the next play, on stop and when the
// pane closes. Nothing here runs for the text and image kinds.
//
// Media come from resources IMG 400 + n of `resourceModule` and are written to
// "<mediaDir>vexal<400 + n>.<extension>" in the current directory, or in the
// temporary folder where the current one cannot be written; the player gets
// the file's full path. A file the player has not let go of in time after
// close is deleted at the next play, stop or close of the pane. A play click
// stops every player, deletes the current file, writes question n's and plays
// it; a second click on the question that plays pauses it and a third resumes
// it (a player without a pause is stopped and later resumed where it was). A
// stop click, whichever question's, stops the current question and deletes its
// file. A resource that cannot be loaded or written is reported in a message
// box ("Impossible de charger le fichier audio." / "... vid\xE9o.") and
// nothing plays; a missing one plays nothing silently.
//
// The media state (players, current file) lives from setUpMediaQuestion to
// closeMediaPane; the host (atl.dll from the system folder, AtlAxWinInit, COM)
// from initMediaHost to shutdownMediaHost. One question pane at a time.
#pragma once

#include <windows.h>

class Quiz;

void initMediaHost(Quiz* quiz);
void shutdownMediaHost(Quiz* quiz, HWND mainWindow);

// Loads icons 1004 and 1005 from `module` (question pane construction).
void loadMediaIcons(HMODULE module);
// Creates media box 9900 + n at (x, rowTop) (260 x 200 for video, 0 x 0 for
// audio) with its player, initialised (IPersistStreamInit::InitNew) before it
// is attached; false when the player cannot be created (no Windows Media
// Player) or the host has no AtlAxAttachControl: the box exists all the same,
// construction stops, and one message per pane ("Vexal") says so.
bool setUpMediaQuestion(Quiz* quiz, HWND pane, int n, int x, int rowTop);
void createMediaButtons(HWND pane, int n, int x, int y);

// WM_COMMAND of the question pane for the media kinds; true when it was a play
// or stop click that this handled.
bool handleMediaCommand(Quiz* quiz, HWND pane, WPARAM wParam);
// WM_CLOSE / WM_DESTROY of the question pane: deletes the current media file,
// stops and releases the players.
void closeMediaPane(Quiz* quiz);
