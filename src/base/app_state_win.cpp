// The process-wide state of the player (declared in app_state_win.h).
#include "base/app_state_win.h"

Quiz* theQuiz = nullptr;
WNDPROC previousEditProc = nullptr;
int pendingScrollPos = 0;
// The player's own module; tests point it at another module's resources.
HMODULE resourceModule = GetModuleHandleA(nullptr);
HBRUSH captionBrush = nullptr;
