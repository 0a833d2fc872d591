// Module resources checked against the module's extent (see module_resource_win.h).
#include "base/module_resource_win.h"

namespace {

// Committed bytes of the allocation that starts at `base`: the whole view of a
// module mapped as a data file.
size_t committedExtent(const uint8_t* base) {
    size_t extent = 0;
    MEMORY_BASIC_INFORMATION info;
    while (VirtualQuery(base + extent, &info, sizeof info) == sizeof info && info.AllocationBase == base &&
           info.State == MEM_COMMIT && info.RegionSize > 0) {
        extent += info.RegionSize;
    }
    return extent;
}

// The first byte of the module and how many bytes of it are loaded; 0 when its
// headers cannot be trusted.
size_t moduleExtent(HMODULE module, const uint8_t** base) {
    if (!module) module = GetModuleHandleA(nullptr);
    // A data-file module's handle is its view's address with a low bit set.
    const uintptr_t handle = reinterpret_cast<uintptr_t>(module);
    *base = reinterpret_cast<const uint8_t*>(handle & ~static_cast<uintptr_t>(3));
    const size_t view = committedExtent(*base);
    if (handle & 3) return view;
    // An image: SizeOfImage from its optional header, read only where the view reaches.
    if (view < sizeof(IMAGE_DOS_HEADER) + sizeof(IMAGE_NT_HEADERS)) return 0;
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(*base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE || dos->e_lfanew < 0 ||
        static_cast<size_t>(dos->e_lfanew) > view - sizeof(IMAGE_NT_HEADERS)) {
        return 0;
    }
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(*base + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE) return 0;
    return nt->OptionalHeader.SizeOfImage < view ? nt->OptionalHeader.SizeOfImage : view;
}

}  // namespace

bool liesInModule(HMODULE module, const void* bytes, size_t size) {
    const uint8_t* base = nullptr;
    const size_t extent = moduleExtent(module, &base);
    const uint8_t* at = static_cast<const uint8_t*>(bytes);
    if (!at || at < base) return false;
    const size_t offset = static_cast<size_t>(at - base);
    return offset <= extent && size <= extent - offset;
}

ModuleResource findModuleResource(HMODULE module, LPCSTR name, LPCSTR type) {
    ModuleResource none{ResourceStatus::Missing, nullptr, 0, nullptr};
    HRSRC found = FindResourceA(module, name, type);
    if (!found) return none;
    none.status = ResourceStatus::Unreadable;
    HGLOBAL loaded = LoadResource(module, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    const DWORD size = SizeofResource(module, found);
    if (!bytes || !liesInModule(module, bytes, size)) return none;
    return ModuleResource{ResourceStatus::Found, static_cast<const uint8_t*>(bytes), size, loaded};
}

bool resourceLiesInModule(HMODULE module, LPCSTR name, LPCSTR type) {
    const ModuleResource found = findModuleResource(module, name, type);
    if (found.status == ResourceStatus::Missing) return true;
    if (found.status != ResourceStatus::Found) return false;
    const bool icons = type == RT_GROUP_ICON, cursors = type == RT_GROUP_CURSOR;
    if (!icons && !cursors) return true;
    // A group directory: reserved, type, count (16 bits each), then 14-byte
    // entries whose last 16 bits name an RT_ICON or RT_CURSOR resource.
    if (found.size < 6) return false;
    const uint8_t* b = found.bytes;
    const size_t count = static_cast<size_t>(b[4] | b[5] << 8);
    if (found.size < 6 + 14 * count) return false;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* entry = b + 6 + 14 * i;
        const int member = entry[12] | entry[13] << 8;
        const ModuleResource image = findModuleResource(module, MAKEINTRESOURCEA(member), icons ? RT_ICON : RT_CURSOR);
        if (image.status != ResourceStatus::Found) return false;
    }
    return true;
}
