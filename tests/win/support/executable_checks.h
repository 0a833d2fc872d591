// What a quiz executable's headers must hold for Windows, signing tools and
// antivirus scanners to take it for a sound program.
#pragma once

#include <string>

// Empty when the file at `path` (UTF-8) is a PE image whose stored checksum is
// the one imagehlp's CheckSumMappedFile computes and whose sections and COFF
// symbol table lie inside the file; otherwise what is wrong.
std::string executableProblems(const std::string& path);
