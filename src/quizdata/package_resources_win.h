// Start-up's entry to the quiz data: fetches "PATCH" 104 and 105 from a module
// and the credit block from the program, reads them into the Quiz and shows
// every message in a message box without owner.
#pragma once

#include <windows.h>

class Quiz;

// `module` is the module whose resources are read (GetModuleHandleA(NULL) in the player).
void loadQuizPackageFromModule(Quiz* quiz, HMODULE module);
