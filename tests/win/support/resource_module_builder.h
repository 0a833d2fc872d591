// Builds, at run time, a module whose resources the player reads (pictures,
// media): a copy of a program with extra resources, loaded as a data file.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class ResourceModuleBuilder {
public:
    // Adds resource `number` of `type` (for instance "IMG") holding `bytes`.
    void add(const char* type, int number, std::vector<unsigned char> bytes);
    // Copies `program` (the running test program when null) to a temporary
    // file, writes the resources into it and loads it as a data file. Null on
    // failure, with the reason in `error`.
    HMODULE build(std::string* error, const char* program = nullptr);
    ~ResourceModuleBuilder();  // unloads the module and deletes the copy

private:
    struct Entry {
        std::string type;
        int number;
        std::vector<unsigned char> bytes;
    };
    std::vector<Entry> entries_;
    std::string path_;
    HMODULE module_ = nullptr;
};

// The whole contents of a file; empty when it cannot be read.
std::vector<unsigned char> readFileBytes(const std::string& path);

// The repository's folder, found from this source file's compiled-in name.
std::string sourceDirectory();
