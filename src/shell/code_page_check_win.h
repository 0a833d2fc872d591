// The quiz's texts are Windows-1252 bytes, shown through the ANSI functions:
// under any other ANSI code page their accents come out as other letters. The
// manifest asks Windows for 1252 (activeCodePage); where Windows does not
// support the setting, start-up says once that the accents will be wrong.
#pragma once

#include <windows.h>

constexpr UINT kQuizCodePage = 1252;

// Shows the warning (task-modal, title "Vexal", in UTF-16 so that it reads
// right under any code page) when `codePage` is not 1252; nothing otherwise.
void warnOfCodePage(UINT codePage);
