// One resource of a module, found and locked, and trusted only when its bytes
// lie inside the module as it is loaded: a damaged resource directory can give
// any size and address, which must not become a read past the image.
#pragma once

#include <windows.h>

#include <cstdint>

enum class ResourceStatus {
    Found,       // `bytes` holds `size` bytes (possibly 0) inside the module
    Missing,     // no resource of that name and type
    Unreadable,  // it exists but cannot be loaded or locked, or lies outside the module
};

struct ModuleResource {
    ResourceStatus status;
    const uint8_t* bytes;  // null unless Found
    DWORD size;            // 0 unless Found
    HGLOBAL loaded;        // what LoadResource gave, for FreeResource; null unless Found
};

// `module` may be null (the executable), a loaded module, or one loaded with
// LOAD_LIBRARY_AS_DATAFILE.
ModuleResource findModuleResource(HMODULE module, LPCSTR name, LPCSTR type);

// True when [bytes, bytes + size) lies inside the loaded image of `module`.
bool liesInModule(HMODULE module, const void* bytes, size_t size);

// Whether the resource `name` of `type` lies inside the module and, for a
// group icon or group cursor, so does every image it lists. One that does not
// exist counts as inside: its absence is for the caller of user32 to meet.
bool resourceLiesInModule(HMODULE module, LPCSTR name, LPCSTR type);
