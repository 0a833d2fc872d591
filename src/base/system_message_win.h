// The system's own words for an error code, in UTF-8: what FormatMessageW
// says in the language asked for (or, where Windows has no text in it, in the
// system's own language), with the code after it: "Access is denied (error 5)".
#pragma once

#include <windows.h>

#include <string>

// English for the command line; French for the Studio, whose authors read French.
enum class MessageLanguage { English, French };

std::string systemMessage(DWORD code, MessageLanguage language = MessageLanguage::English);
