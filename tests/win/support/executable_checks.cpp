#include "support/executable_checks.h"

#include <windows.h>
#include <imagehlp.h>

#include <cstdio>
#include <cstring>

#include "support/win_test_support.h"

namespace {

std::string hex(DWORD value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08lx", static_cast<unsigned long>(value));
    return text;
}

std::string headerProblems(const uint8_t* base, DWORD length) {
    DWORD stored = 0, computed = 0;
    const IMAGE_NT_HEADERS* nt = CheckSumMappedFile(const_cast<uint8_t*>(base), length, &stored, &computed);
    if (!nt) return "imagehlp does not take it for a PE image";
    std::string problems;
    if (stored == 0 || stored != computed) problems += "checksum " + hex(stored) + " stored, " + hex(computed) + " real; ";
    const IMAGE_FILE_HEADER& file = nt->FileHeader;
    if (file.PointerToSymbolTable != 0) {
        // 18-byte symbols, then the string table, whose size (itself included) comes first.
        unsigned long long strings = file.PointerToSymbolTable + 18ull * file.NumberOfSymbols;
        DWORD size = 0;
        if (strings + 4 <= length) std::memcpy(&size, base + strings, 4);
        if (size < 4 || strings + size > length) problems += "the COFF symbol table pointer aims at no symbol table; ";
    }
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
    if (reinterpret_cast<const uint8_t*>(section + file.NumberOfSections) > base + length) {
        return problems + "the section table runs past the end";
    }
    for (WORD i = 0; i < file.NumberOfSections; ++i) {
        const IMAGE_SECTION_HEADER& s = section[i];
        if (static_cast<unsigned long long>(s.PointerToRawData) + s.SizeOfRawData > length) {
            problems += "section " + std::string(reinterpret_cast<const char*>(s.Name), strnlen(reinterpret_cast<const char*>(s.Name), 8)) +
                        " lies beyond the end; ";
        }
    }
    return problems;
}

}  // namespace

std::string executableProblems(const std::string& path) {
    HANDLE file = CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "cannot open it";
    LARGE_INTEGER size = {};
    GetFileSizeEx(file, &size);
    HANDLE mapping = size.QuadPart > 0 ? CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr) : nullptr;
    const uint8_t* view = mapping ? static_cast<const uint8_t*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0)) : nullptr;
    std::string problems = view ? headerProblems(view, static_cast<DWORD>(size.QuadPart)) : "cannot map it";
    if (view) UnmapViewOfFile(view);
    if (mapping) CloseHandle(mapping);
    CloseHandle(file);
    return problems;
}
