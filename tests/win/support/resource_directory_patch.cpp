#include "support/resource_directory_patch.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

class PeFile {
public:
    explicit PeFile(std::vector<uint8_t>* bytes) : bytes_(*bytes) {}

    // The file offset of the resource directory, or 0.
    size_t resourceBase(std::string* error) {
        IMAGE_DOS_HEADER dos;
        IMAGE_NT_HEADERS nt;
        if (!read(0, &dos) || dos.e_magic != IMAGE_DOS_SIGNATURE || !read(dos.e_lfanew, &nt) ||
            nt.Signature != IMAGE_NT_SIGNATURE) {
            *error = "not a PE file";
            return 0;
        }
        sections_ = dos.e_lfanew + offsetof(IMAGE_NT_HEADERS, OptionalHeader) + nt.FileHeader.SizeOfOptionalHeader;
        sectionCount_ = nt.FileHeader.NumberOfSections;
        size_t at = fileOffset(nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_RESOURCE].VirtualAddress);
        if (!at) *error = "no resource directory";
        return at;
    }

    size_t fileOffset(uint32_t rva) {
        for (unsigned i = 0; i < sectionCount_; ++i) {
            IMAGE_SECTION_HEADER s;
            if (!read(sections_ + i * sizeof s, &s)) return 0;
            if (rva >= s.VirtualAddress && rva < s.VirtualAddress + s.SizeOfRawData)
                return rva - s.VirtualAddress + s.PointerToRawData;
        }
        return 0;
    }

    // The entry of directory `directory` (a file offset) named `name` (an
    // upper-case text) or numbered `id`; its target's offset from `base`.
    bool findEntry(size_t base, size_t directory, const std::string& name, int id, uint32_t* target) {
        IMAGE_RESOURCE_DIRECTORY dir;
        if (!read(directory, &dir)) return false;
        unsigned count = dir.NumberOfNamedEntries + dir.NumberOfIdEntries;
        for (unsigned i = 0; i < count; ++i) {
            IMAGE_RESOURCE_DIRECTORY_ENTRY e;
            if (!read(directory + sizeof dir + i * sizeof e, &e)) return false;
            bool match = false;
            if (e.NameIsString) {
                WORD length = 0;
                if (!name.empty() && read(base + e.NameOffset, &length) && length == name.size()) {
                    match = true;
                    for (WORD c = 0; c < length && match; ++c) {
                        WCHAR ch = 0;
                        match = read(base + e.NameOffset + 2 + 2 * c, &ch) && ch == static_cast<WCHAR>(name[c]);
                    }
                }
            } else {
                match = name.empty() && id >= 0 && e.Id == id;
            }
            if (match || (name.empty() && id < 0)) {
                *target = e.OffsetToData & 0x7FFFFFFF;
                return true;
            }
        }
        return false;
    }

    template <class T>
    bool read(size_t at, T* out) {
        if (at > bytes_.size() || sizeof(T) > bytes_.size() - at) return false;
        std::memcpy(out, bytes_.data() + at, sizeof(T));
        return true;
    }

private:
    std::vector<uint8_t>& bytes_;
    size_t sections_ = 0;
    unsigned sectionCount_ = 0;
};

}  // namespace

bool flipResourceEntry(std::vector<uint8_t>* file, const std::string& type, int number, ResourceEntryField field,
                       uint32_t mask, std::string* error) {
    PeFile pe(file);
    size_t base = pe.resourceBase(error);
    if (!base) return false;
    uint32_t names = 0, languages = 0, data = 0;
    // Type, then number, then the first language.
    // "#5": a type given by its number (RT_DIALOG).
    const bool numbered = !type.empty() && type[0] == '#';
    const int typeId = type.empty() ? 10 : numbered ? std::atoi(type.c_str() + 1) : -2;
    if (!pe.findEntry(base, base, numbered ? std::string() : type, typeId, &names) ||
        !pe.findEntry(base, base + names, "", number, &languages) ||
        !pe.findEntry(base, base + languages, "", -1, &data)) {
        *error = "no resource " + (type.empty() ? std::string("RCDATA") : type) + " " + std::to_string(number);
        return false;
    }
    size_t entry = base + data + (field == ResourceEntryField::Size ? offsetof(IMAGE_RESOURCE_DATA_ENTRY, Size)
                                                                      : offsetof(IMAGE_RESOURCE_DATA_ENTRY, OffsetToData));
    uint32_t value = 0;
    if (!pe.read(entry, &value)) {
        *error = "resource entry past the end of the file";
        return false;
    }
    value ^= mask;
    std::memcpy(file->data() + entry, &value, sizeof value);
    return true;
}
