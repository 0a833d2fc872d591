#include "support/resource_module_builder.h"

#include <cstdio>
#include <cstring>

void ResourceModuleBuilder::add(const char* type, int number, std::vector<unsigned char> bytes) {
    entries_.push_back({type, number, std::move(bytes)});
}

HMODULE ResourceModuleBuilder::build(std::string* error, const char* program) {
    char source[MAX_PATH];
    if (program) {
        lstrcpynA(source, program, MAX_PATH);
    } else if (!GetModuleFileNameA(nullptr, source, MAX_PATH)) {
        *error = "GetModuleFileNameA failed";
        return nullptr;
    }
    char folder[MAX_PATH], file[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    if (!GetTempFileNameA(folder, "vxr", 0, file)) {
        *error = "GetTempFileNameA failed";
        return nullptr;
    }
    path_ = file;
    if (!CopyFileA(source, file, FALSE)) {
        *error = std::string("cannot copy ") + source;
        return nullptr;
    }
    HANDLE update = BeginUpdateResourceA(file, FALSE);
    if (!update) {
        *error = "BeginUpdateResourceA failed";
        return nullptr;
    }
    for (Entry& e : entries_) {
        if (!UpdateResourceA(update, e.type.c_str(), MAKEINTRESOURCEA(e.number),
                             MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), e.bytes.data(),
                             static_cast<DWORD>(e.bytes.size()))) {
            EndUpdateResourceA(update, TRUE);
            *error = "UpdateResourceA failed for " + std::to_string(e.number);
            return nullptr;
        }
    }
    if (!EndUpdateResourceA(update, FALSE)) {
        *error = "EndUpdateResourceA failed";
        return nullptr;
    }
    module_ = LoadLibraryExA(file, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module_) *error = "LoadLibraryExA failed";
    return module_;
}

ResourceModuleBuilder::~ResourceModuleBuilder() {
    if (module_) FreeLibrary(module_);
    if (!path_.empty()) DeleteFileA(path_.c_str());
}

std::vector<unsigned char> readFileBytes(const std::string& path) {
    std::vector<unsigned char> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    unsigned char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    return bytes;
}

std::string sourceDirectory() {
    std::string here = __FILE__;  // <repo>/tests/win/support/resource_module_builder.cpp
    for (int i = 0; i < 4; ++i) {
        size_t cut = here.find_last_of("/\\");
        if (cut == std::string::npos) return ".";
        here.resize(cut);
    }
    // Built on Linux and run under Wine, whose drive Z: is the Unix root.
    if (!here.empty() && here[0] == '/') here = "Z:" + here;
    return here;
}
