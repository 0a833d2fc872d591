// Texts are UTF-8 inside the tools and UTF-16 at the Win32 calls.
#pragma once

#include <string>

// Lengths are counted, so an embedded NUL goes through as it is.
std::wstring widen(const std::string& utf8);
std::string narrow(const std::wstring& wide);
