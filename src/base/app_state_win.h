// The process-wide state of the player, declared here and nowhere else.
#pragma once

#include <windows.h>

class Quiz;

extern Quiz* theQuiz;              // the one Quiz; set at start-up, cleared at exit
extern WNDPROC previousEditProc;   // the answer fields' procedure before answerEditProc
extern int pendingScrollPos;       // target of the question pane's request 502
extern HMODULE resourceModule;     // whose resources hold pictures and media (the exe's own)
extern HBRUSH captionBrush;        // background of the credit caption label
