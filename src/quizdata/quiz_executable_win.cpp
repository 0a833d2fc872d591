// Quiz executables: the player copied and given the quiz's resources, and the
// reading of those resources back.
#include "quizdata/quiz_executable_win.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "base/module_resource_win.h"
#include "base/system_message_win.h"
#include "base/utf16_text_win.h"

namespace {

std::string describe(const QuizResource& r) {
    char out[64];
    std::snprintf(out, sizeof out, "%s %d", r.typeName.empty() ? "RCDATA" : r.typeName.c_str(), r.number);
    return out;
}

// The type argument of the resource functions: a name, "#16" for a type by its
// number (RT_VERSION), or RT_RCDATA for none.
LPCSTR resourceType(const std::string& typeName) {
    if (typeName.empty()) return reinterpret_cast<LPCSTR>(RT_RCDATA);
    if (typeName[0] == '#') return MAKEINTRESOURCEA(std::atoi(typeName.c_str() + 1));
    return typeName.c_str();
}

// The language of the resource the player already has under this type and
// number (its version resource), which an update must use to replace it
// rather than add a second one; neutral when it has none.
WORD existingLanguage(const std::wstring& path, const QuizResource& r) {
    WORD language = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return language;
    auto first = [](HMODULE, LPCSTR, LPCSTR, WORD found, LONG_PTR into) -> BOOL {
        *reinterpret_cast<WORD*>(into) = found;
        return FALSE;
    };
    EnumResourceLanguagesA(module, resourceType(r.typeName), MAKEINTRESOURCEA(r.number), first,
                           reinterpret_cast<LONG_PTR>(&language));
    FreeLibrary(module);
    return language;
}

// Antivirus scanners open a new executable as soon as it is written, which
// makes resource updates and renames fail now and then for a moment.
constexpr int kAttempts = 5;

void pauseBeforeRetry(int attempt) { Sleep(static_cast<DWORD>(100 * (attempt + 1))); }

// The errors of a file that another program has open for a moment; a scanner
// that maps the new file gives ERROR_USER_MAPPED_FILE (1224) to a writer.
bool heldByAnother(DWORD code) {
    return code == ERROR_SHARING_VIOLATION || code == ERROR_ACCESS_DENIED || code == ERROR_LOCK_VIOLATION ||
           code == ERROR_USER_MAPPED_FILE;
}

enum class Outcome { Done, Failed, Refused };

// Why EndUpdateResource failed. Wine's leaves no error code when the disk is
// full ("Success (error 0)"); then the free space of the file's folder tells.
DWORD updateFailure(const std::wstring& path, const std::vector<QuizResource>& resources) {
    const DWORD code = GetLastError();
    if (code != ERROR_SUCCESS) return code;
    unsigned long long needed = 0;
    for (const QuizResource& r : resources) needed += r.bytes.size();
    WIN32_FILE_ATTRIBUTE_DATA file;
    if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &file))
        needed += (static_cast<unsigned long long>(file.nFileSizeHigh) << 32) | file.nFileSizeLow;
    const std::wstring folder = path.substr(0, path.find_last_of(L"\\/") + 1);
    ULARGE_INTEGER free = {};
    if (GetDiskFreeSpaceExW(folder.empty() ? nullptr : folder.c_str(), &free, nullptr, nullptr) &&
        free.QuadPart < needed)
        return ERROR_DISK_FULL;
    return ERROR_WRITE_FAULT;
}

// Refused: the resources themselves cannot go into an executable; Failed: the
// update did not go through, and trying again on a fresh copy may.
Outcome addResources(const std::wstring& path, const std::string& shownPath, const std::vector<QuizResource>& resources,
                     std::string* error) {
    std::vector<WORD> languages;
    for (const QuizResource& r : resources) {
        languages.push_back(r.typeName.compare(0, 1, "#") == 0 ? existingLanguage(path, r)
                                                               : MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
    }
    HANDLE update = BeginUpdateResourceW(path.c_str(), FALSE);
    if (!update) {
        DWORD code = GetLastError();
        *error = "cannot open " + shownPath + " to add resources: " + systemMessage(code);
        return heldByAnother(code) ? Outcome::Failed : Outcome::Refused;
    }
    for (size_t i = 0; i < resources.size(); ++i) {
        const QuizResource& r = resources[i];
        if (r.number < 1 || r.number > 0xFFFF || r.bytes.size() > 0x7FFFFFFF) {
            *error = "resource " + describe(r) + " has a number or size an executable cannot hold";
            EndUpdateResourceW(update, TRUE);
            return Outcome::Refused;
        }
        // UpdateResourceA reads from the pointer even for an empty resource.
        static const uint8_t kNothing = 0;
        const void* data = r.bytes.empty() ? &kNothing : r.bytes.data();
        if (!UpdateResourceA(update, resourceType(r.typeName), MAKEINTRESOURCEA(r.number), languages[i],
                             const_cast<void*>(data), static_cast<DWORD>(r.bytes.size()))) {
            *error = "cannot add resource " + describe(r) + ": " + systemMessage(GetLastError());
            EndUpdateResourceW(update, TRUE);
            return Outcome::Refused;
        }
    }
    if (!EndUpdateResourceW(update, FALSE)) {
        const DWORD code = updateFailure(path, resources);
        *error = "cannot write the resources into " + shownPath + ": " + systemMessage(code);
        return code == ERROR_DISK_FULL ? Outcome::Refused : Outcome::Failed;
    }
    return Outcome::Done;
}

uint32_t readU32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// The CheckSum field of the optional header: the file summed as 16-bit words
// with end-around carry, the field itself counted as zero, plus the length.
Outcome stampChecksum(const std::wstring& path, const std::string& shownPath, std::string* error) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    LARGE_INTEGER size = {};
    HANDLE mapping = nullptr;
    uint8_t* view = nullptr;
    if (file != INVALID_HANDLE_VALUE && GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart < 0xFFFFFFFF) {
        mapping = CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, 0, nullptr);
        if (mapping) view = static_cast<uint8_t*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
    }
    DWORD code = GetLastError();
    bool ok = false;
    if (view) {
        size_t length = static_cast<size_t>(size.QuadPart);
        size_t header = length >= 0x40 ? readU32(view + 0x3C) : 0;
        size_t field = header + 4 + 20 + 64;  // signature, file header, optional header up to CheckSum
        ok = header >= 0x40 && field + 4 <= length && readU32(view + header) == 0x00004550;
        if (ok) {
            uint64_t sum = 0;
            for (size_t i = 0; i + 1 < length; i += 2) {
                if (i == field || i == field + 2) continue;
                sum += view[i] | view[i + 1] << 8;
                sum = (sum & 0xFFFF) + (sum >> 16);
            }
            if (length % 2) sum += view[length - 1];
            sum = (sum & 0xFFFF) + (sum >> 16);
            uint32_t checksum = static_cast<uint32_t>(sum) + static_cast<uint32_t>(length);
            for (int b = 0; b < 4; ++b) view[field + b] = static_cast<uint8_t>(checksum >> (8 * b));
            ok = FlushViewOfFile(view, 0) != 0;
            code = GetLastError();
        }
        UnmapViewOfFile(view);
    }
    if (!ok && code == ERROR_SUCCESS) code = ERROR_BAD_EXE_FORMAT;
    if (mapping) CloseHandle(mapping);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (ok) return Outcome::Done;
    *error = "cannot set the checksum of " + shownPath + ": " + systemMessage(code);
    return heldByAnother(code) ? Outcome::Failed : Outcome::Refused;
}

struct Collector {
    HMODULE module;
    std::string typeName;
    std::vector<QuizResource>* out;
    std::string error;
};

BOOL CALLBACK collectResource(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR param) {
    Collector* c = reinterpret_cast<Collector*>(param);
    if (!IS_INTRESOURCE(name)) return TRUE;  // quiz resources are numbered; others are not ours
    ModuleResource found = findModuleResource(module, name, type);
    QuizResource r;
    r.typeName = c->typeName;
    r.number = static_cast<int>(reinterpret_cast<ULONG_PTR>(name));
    if (found.status != ResourceStatus::Found) {
        // Also a directory entry whose size or address reaches outside the file.
        c->error = "cannot load resource " + describe(r) + ": the executable is damaged";
        return FALSE;
    }
    if (found.size > 0) r.bytes.assign(found.bytes, found.bytes + found.size);
    c->out->push_back(std::move(r));
    return TRUE;
}

}  // namespace

bool writeQuizExecutable(const char* playerPath, const char* outputPath,
                         const std::vector<QuizResource>& resources, std::string* error) {
    // Build beside the output under another name and move it into place at the
    // end, so a failure leaves neither a half-made file nor a damaged old one.
    std::string temporary = std::string(outputPath) + ".part";
    std::wstring player = widen(playerPath), part = widen(temporary.c_str()), output = widen(outputPath);
    Outcome outcome = Outcome::Failed;
    for (int attempt = 0; attempt < kAttempts && outcome == Outcome::Failed; ++attempt) {
        if (attempt > 0) pauseBeforeRetry(attempt);
        // A failed update may have left the copy half written: start again from the player.
        if (!CopyFileW(player.c_str(), part.c_str(), FALSE)) {
            DWORD code = GetLastError();
            *error = std::string("cannot copy the player ") + playerPath + " to " + temporary + ": " +
                     systemMessage(code);
            if (!heldByAnother(code)) outcome = Outcome::Refused;
            continue;
        }
        // A read-only player would make a read-only copy that cannot be updated.
        SetFileAttributesW(part.c_str(), FILE_ATTRIBUTE_NORMAL);
        outcome = addResources(part, temporary, resources, error);
        if (outcome == Outcome::Done) outcome = stampChecksum(part, temporary, error);
    }
    if (outcome != Outcome::Done) {
        DeleteFileW(part.c_str());
        return false;
    }
    bool moved = false;
    for (int attempt = 0; attempt < kAttempts && !moved; ++attempt) {
        if (attempt > 0) pauseBeforeRetry(attempt);
        moved = MoveFileExW(part.c_str(), output.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) != 0;
        if (moved) break;
        DWORD code = GetLastError();
        *error = std::string("cannot write ") + outputPath + ": " + systemMessage(code);
        if (!heldByAnother(code)) break;
    }
    if (!moved) DeleteFileW(part.c_str());
    return moved;
}

bool readQuizExecutable(const char* path, std::vector<QuizResource>* resources, std::string* error) {
    resources->clear();
    HMODULE module = LoadLibraryExW(widen(path).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) {
        *error = std::string("cannot open ") + path + " as an executable: " + systemMessage(GetLastError());
        return false;
    }
    const char* const types[] = {"PATCH", "IMG", ""};
    Collector c{module, "", resources, ""};
    for (const char* type : types) {
        c.typeName = type;
        SetLastError(ERROR_SUCCESS);
        if (!EnumResourceNamesA(module, resourceType(c.typeName), collectResource, reinterpret_cast<LONG_PTR>(&c))) {
            DWORD code = GetLastError();
            // An executable without resources of a type reports that, which is no fault.
            if (c.error.empty() && code != ERROR_RESOURCE_TYPE_NOT_FOUND && code != ERROR_RESOURCE_DATA_NOT_FOUND &&
                code != ERROR_SUCCESS) {
                c.error = std::string("cannot list the resources of ") + path + ": " + systemMessage(code);
            }
            if (!c.error.empty()) break;
        }
    }
    FreeLibrary(module);
    if (!c.error.empty()) {
        resources->clear();
        *error = c.error;
        return false;
    }
    std::sort(resources->begin(), resources->end(), [](const QuizResource& a, const QuizResource& b) {
        return a.typeName != b.typeName ? a.typeName < b.typeName : a.number < b.number;
    });
    return true;
}
