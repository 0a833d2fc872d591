// One player per answers file. Two players of the same quiz in one folder
// would each save their own fields over the whole NAME.txt, the last one
// silently losing the other's answers; so, as document programs do, a second
// start brings the running player to the front and ends.
#pragma once

#include <windows.h>

// The claim of this process on its answers file, held until the process ends.
struct InstanceClaim {
    HANDLE mutex = nullptr;    // named after the answers file's full path
    HANDLE mapping = nullptr;  // holds the first player's main window, for a second start to find
    bool first = true;         // false: another player has the same answers file
};

// Claims the answers file. When another player holds it, `claim->first` is false.
void claimAnswersFile(InstanceClaim* claim);
// The first player records its main window, once it exists.
void recordMainWindow(InstanceClaim* claim, HWND window);
// A second start: restores and brings the first player's window to the front.
// False when that window cannot be found (the first player is ending).
bool bringFirstPlayerForward(const InstanceClaim& claim);
void releaseClaim(InstanceClaim* claim);
