// Whole files through the C library; native file names are UTF-8 already. A
// "\" is taken as the folder separator that quiz sources written on Windows use.
#include "file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <filesystem>

#include <sys/stat.h>

namespace {
std::string nativeName(std::string path) {
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return path;
}

Wording reason(int code) {
    switch (code) {
    case ENOENT: return {std::strerror(code), "ce fichier ou ce dossier n'existe pas"};
    case EACCES: return {std::strerror(code), "accès refusé"};
    case EISDIR: return {std::strerror(code), "c'est un dossier"};
    default: return {std::strerror(code), "erreur " + std::to_string(code) + " du système"};
    }
}
}  // namespace

bool readWholeFile(const std::string& path, size_t maxSize, std::vector<uint8_t>* bytes, Wording* error) {
    bytes->clear();
    FILE* f = std::fopen(nativeName(path).c_str(), "rb");
    if (!f) {
        *error = Wording{"cannot open ", "impossible d'ouvrir "} + quoted(path) + Wording{": ", " : "} +
                 reason(errno);
        return false;
    }
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
        *error = Wording{"cannot read ", "impossible de lire "} + quoted(path) +
                 Wording{" (is it a folder?)", " (est-ce un dossier ?)"};
        std::fclose(f);
        return false;
    }
    if (static_cast<unsigned long>(size) > maxSize) {
        const std::string is = std::to_string(size), most = std::to_string(maxSize);
        *error = quoted(path) + Wording{" is " + is + " bytes; at most " + most + " are taken",
                                        " fait " + is + " octets ; " + most + " au plus sont acceptés"};
        std::fclose(f);
        return false;
    }
    bytes->resize(static_cast<size_t>(size));
    size_t got = size ? std::fread(bytes->data(), 1, bytes->size(), f) : 0;
    bool failed = got != bytes->size() || std::ferror(f);
    std::fclose(f);
    if (failed) {
        bytes->clear();
        *error = Wording{"cannot read ", "impossible de lire "} + quoted(path);
        return false;
    }
    return true;
}

bool readFileStart(const std::string& path, size_t count, std::vector<uint8_t>* bytes, Wording* error) {
    bytes->clear();
    FILE* f = std::fopen(nativeName(path).c_str(), "rb");
    if (!f) {
        *error = Wording{"cannot open ", "impossible d'ouvrir "} + quoted(path) + Wording{": ", " : "} +
                 reason(errno);
        return false;
    }
    bytes->resize(count);
    const size_t got = count ? std::fread(bytes->data(), 1, count, f) : 0;
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    bytes->resize(failed ? 0 : got);
    if (failed) *error = Wording{"cannot read ", "impossible de lire "} + quoted(path);
    return !failed;
}

std::string fullPathOf(const std::string& path) {
    std::error_code failed;
    const std::filesystem::path full = std::filesystem::absolute(nativeName(path), failed);
    return failed ? path : full.lexically_normal().string();
}

bool writeWholeFile(const std::string& path, const void* data, size_t size, Wording* error) {
    FILE* f = std::fopen(nativeName(path).c_str(), "wb");
    if (!f) {
        *error = Wording{"cannot create ", "impossible de créer "} + quoted(path) + Wording{": ", " : "} +
                 reason(errno);
        return false;
    }
    bool ok = (size == 0 || std::fwrite(data, 1, size, f) == size);
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) {
        *error = Wording{"cannot write ", "impossible d'écrire "} + quoted(path);
        std::remove(nativeName(path).c_str());
    }
    return ok;
}

bool makeFolder(const std::string& path, Wording* error) {
    struct stat info;
    if (mkdir(nativeName(path).c_str(), 0777) == 0) return true;
    const int code = errno;
    if (stat(nativeName(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return true;
    *error = Wording{"cannot create the folder ", "impossible de créer le dossier "} + quoted(path) +
             Wording{": ", " : "} + reason(code);
    return false;
}

bool fileStamp(const std::string& path, FileStamp* stamp) {
    struct stat info;
    if (stat(nativeName(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    stamp->size = static_cast<uint64_t>(info.st_size);
    stamp->writeTime = static_cast<uint64_t>(info.st_mtim.tv_sec) * 1000000000u + static_cast<uint64_t>(info.st_mtim.tv_nsec);
    return true;
}
