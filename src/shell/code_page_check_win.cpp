// The start-up warning about an ANSI code page other than 1252 (see
// code_page_check_win.h).
#include "shell/code_page_check_win.h"

void warnOfCodePage(UINT codePage) {
    if (codePage == kQuizCodePage) return;
    MessageBoxW(nullptr,
                L"Les lettres accentu\u00E9es de ce quiz seront mal affich\u00E9es : Windows n'utilise pas ici "
                L"la page de codes Windows-1252 (Europe occidentale).",
                L"Vexal", MB_OK | MB_ICONWARNING | MB_TASKMODAL);
}
