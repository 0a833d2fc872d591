// Quiz executables: the player copied and given the quiz's resources, and the
// reading of those resources back.
#include "quizdata/quiz_executable_win.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "quizdata/module_resource_win.h"

namespace {

std::string systemMessage(DWORD code) {
    char text[256];
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                             text, sizeof text, nullptr);
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == ' ' || text[n - 1] == '.')) --n;
    std::string message(text, n);
    // Some messages name their file as an insert ("Bad EXE format for %1").
    for (size_t at; (at = message.find("%1")) != std::string::npos;) message.replace(at, 2, "the file");
    return message + " (error " + std::to_string(code) + ")";
}

std::string describe(const QuizResource& r) {
    char out[64];
    std::snprintf(out, sizeof out, "%s %d", r.typeName.empty() ? "RCDATA" : r.typeName.c_str(), r.number);
    return out;
}

// The type argument of the resource functions: a name, or RT_RCDATA for none.
LPCSTR resourceType(const std::string& typeName) {
    return typeName.empty() ? reinterpret_cast<LPCSTR>(RT_RCDATA) : typeName.c_str();
}

bool addResources(const char* path, const std::vector<QuizResource>& resources, std::string* error) {
    HANDLE update = BeginUpdateResourceA(path, FALSE);
    if (!update) {
        *error = std::string("cannot open ") + path + " to add resources: " + systemMessage(GetLastError());
        return false;
    }
    for (const QuizResource& r : resources) {
        if (r.number < 1 || r.number > 0xFFFF || r.bytes.size() > 0x7FFFFFFF) {
            *error = "resource " + describe(r) + " has a number or size an executable cannot hold";
            EndUpdateResourceA(update, TRUE);
            return false;
        }
        // UpdateResourceA reads from the pointer even for an empty resource.
        static const uint8_t kNothing = 0;
        const void* data = r.bytes.empty() ? &kNothing : r.bytes.data();
        if (!UpdateResourceA(update, resourceType(r.typeName), MAKEINTRESOURCEA(r.number),
                             MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), const_cast<void*>(data),
                             static_cast<DWORD>(r.bytes.size()))) {
            *error = "cannot add resource " + describe(r) + ": " + systemMessage(GetLastError());
            EndUpdateResourceA(update, TRUE);
            return false;
        }
    }
    if (!EndUpdateResourceA(update, FALSE)) {
        *error = std::string("cannot write the resources into ") + path + ": " + systemMessage(GetLastError());
        return false;
    }
    return true;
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
    if (!CopyFileA(playerPath, temporary.c_str(), FALSE)) {
        *error = std::string("cannot copy the player ") + playerPath + " to " + temporary + ": " +
                 systemMessage(GetLastError());
        DeleteFileA(temporary.c_str());
        return false;
    }
    // A read-only player would make a read-only copy that cannot be updated.
    SetFileAttributesA(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!addResources(temporary.c_str(), resources, error)) {
        DeleteFileA(temporary.c_str());
        return false;
    }
    if (!MoveFileExA(temporary.c_str(), outputPath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
        *error = std::string("cannot write ") + outputPath + ": " + systemMessage(GetLastError());
        DeleteFileA(temporary.c_str());
        return false;
    }
    return true;
}

bool readQuizExecutable(const char* path, std::vector<QuizResource>* resources, std::string* error) {
    resources->clear();
    HMODULE module = LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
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
