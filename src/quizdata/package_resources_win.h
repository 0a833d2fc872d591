// Start-up's entry to the quiz data: fetches "PATCH" 104 and 105 from a module
// and the credit block from the program, reads them into the Quiz and shows
// every message in a message box without owner.
#pragma once

#include <windows.h>

class Quiz;

// `module` is the module whose resources are read (GetModuleHandleA(NULL) in the player).
void loadQuizPackageFromModule(Quiz* quiz, HMODULE module);

// Whether the resources of `module` that user32 reads for the player (the two
// panes' dialog templates, the link's cursor, the play and stop icons, the
// file's icon) lie
// inside its image; user32 does not check, and a damaged directory entry
// would crash it. When one does not, shows the message of a damaged package
// and returns false: the player then ends before making any window.
bool playerResourcesIntact(HMODULE module);
