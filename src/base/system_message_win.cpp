// System error texts through FormatMessageW (see system_message_win.h).
#include "base/system_message_win.h"

#include "base/utf16_text_win.h"

namespace {

// The text for `code` in `language`, without its trailing line end and full stop; empty when there is none.
std::wstring formatted(DWORD code, LANGID language) {
    wchar_t text[512];
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, language, text,
                             512, nullptr);
    while (n > 0 && (text[n - 1] == L'\n' || text[n - 1] == L'\r' || text[n - 1] == L' ' || text[n - 1] == L'.')) --n;
    return std::wstring(text, n);
}

}  // namespace

std::string systemMessage(DWORD code, MessageLanguage language) {
    const LANGID wanted = language == MessageLanguage::French ? MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH)
                                                              : MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    std::wstring text = formatted(code, wanted);
    if (text.empty()) text = formatted(code, 0);  // the system's own language
    std::string message = narrow(text);
    const bool french = language == MessageLanguage::French;
    // Some messages name their file as an insert ("Bad EXE format for %1").
    for (size_t at; (at = message.find("%1")) != std::string::npos;) message.replace(at, 2, french ? "le fichier" : "the file");
    const std::string number = std::to_string(code);
    if (message.empty()) return french ? "erreur Windows " + number : "Windows error " + number;
    return message + (french ? " (erreur " : " (error ") + number + ")";
}
