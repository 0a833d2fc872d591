// Whole files through Win32 with wide-character names made from UTF-8.
#include "file_io.h"

#include <windows.h>

#include <algorithm>

#include "base/system_message_win.h"
#include "base/utf16_text_win.h"

namespace {

Wording reason(DWORD code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND: return {"no such file", "ce fichier n'existe pas"};
    case ERROR_PATH_NOT_FOUND: return {"no such folder", "ce dossier n'existe pas"};
    case ERROR_ACCESS_DENIED: return {"access denied (or it is a folder)", "accès refusé (ou c'est un dossier)"};
    case ERROR_SHARING_VIOLATION: return {"another program has it open", "un autre programme l'a ouvert"};
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return {"the disk is full", "le disque est plein"};
    default: return {systemMessage(code, MessageLanguage::English), systemMessage(code, MessageLanguage::French)};
    }
}

// Windows keeps these names, with any extension, for devices: "aux.quiz" opens
// the serial port and "nul.exe" swallows what is written (Windows 10, Wine).
bool namesDevice(const std::string& path, std::string* device) {
    const std::string full = fullPathOf(path);
    if (full.compare(0, 4, "\\\\.\\") != 0) return false;
    *device = full.substr(4);
    return true;
}

Wording deviceReason(const std::string& device) {
    return {"the name is that of the device " + device +
                ", which Windows reserves (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, with any extension); "
                "rename the file",
            "ce nom est celui du périphérique " + device +
                ", que Windows se réserve (CON, PRN, AUX, NUL, COM1 à COM9, LPT1 à LPT9, quelle que soit "
                "l'extension) ; renommez le fichier"};
}

}  // namespace

std::string fullPathOf(const std::string& path) {
    const std::wstring wide = widen(path);
    DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0) return path;
    std::wstring full(n, L'\0');
    n = GetFullPathNameW(wide.c_str(), n, &full[0], nullptr);
    if (n == 0 || n >= full.size()) return path;
    full.resize(n);
    return narrow(full);
}

bool readFileStart(const std::string& path, size_t count, std::vector<uint8_t>* bytes, Wording* error) {
    bytes->clear();
    std::string device;
    if (namesDevice(path, &device)) {
        *error = Wording{"cannot open ", "impossible d'ouvrir "} + quoted(path) + Wording{": ", " : "} +
                 deviceReason(device);
        return false;
    }
    HANDLE f = CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) {
        *error = Wording{"cannot open ", "impossible d'ouvrir "} + quoted(path) + Wording{": ", " : "} +
                 reason(GetLastError());
        return false;
    }
    bytes->resize(count);
    DWORD got = 0;
    const bool ok = ReadFile(f, bytes->data(), static_cast<DWORD>(std::min<size_t>(count, 1u << 24)), &got, nullptr);
    const DWORD code = GetLastError();
    CloseHandle(f);
    bytes->resize(ok ? got : 0);
    if (!ok) *error = Wording{"cannot read ", "impossible de lire "} + quoted(path) + Wording{": ", " : "} + reason(code);
    return ok;
}

bool readWholeFile(const std::string& path, size_t maxSize, std::vector<uint8_t>* bytes, Wording* error) {
    bytes->clear();
    std::string device;
    if (namesDevice(path, &device)) {
        *error = Wording{"cannot open ", "impossible d'ouvrir "} + quoted(path) + Wording{": ", " : "} +
                 deviceReason(device);
        return false;
    }
    HANDLE f = CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) {
        *error = Wording{"cannot open ", "impossible d'ouvrir "} + quoted(path) + Wording{": ", " : "} +
                 reason(GetLastError());
        return false;
    }
    LARGE_INTEGER size;
    bool ok = GetFileSizeEx(f, &size) != 0;
    if (ok && static_cast<unsigned long long>(size.QuadPart) > maxSize) {
        const std::string is = std::to_string(size.QuadPart), most = std::to_string(maxSize);
        *error = quoted(path) + Wording{" is " + is + " bytes; at most " + most + " are taken",
                                        " fait " + is + " octets ; " + most + " au plus sont acceptés"};
        CloseHandle(f);
        return false;
    }
    if (ok) {
        bytes->resize(static_cast<size_t>(size.QuadPart));
        size_t done = 0;
        while (ok && done < bytes->size()) {
            DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes->size() - done, 1u << 24));
            DWORD got = 0;
            ok = ReadFile(f, bytes->data() + done, chunk, &got, nullptr) && got == chunk;
            done += got;
        }
    }
    DWORD code = GetLastError();
    CloseHandle(f);
    if (!ok) {
        bytes->clear();
        *error = Wording{"cannot read ", "impossible de lire "} + quoted(path) + Wording{": ", " : "} + reason(code);
    }
    return ok;
}

bool writeWholeFile(const std::string& path, const void* data, size_t size, Wording* error) {
    std::string device;
    if (namesDevice(path, &device)) {
        *error = Wording{"cannot create ", "impossible de créer "} + quoted(path) + Wording{": ", " : "} +
                 deviceReason(device);
        return false;
    }
    std::wstring wide = widen(path);
    HANDLE f = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) {
        *error = Wording{"cannot create ", "impossible de créer "} + quoted(path) + Wording{": ", " : "} +
                 reason(GetLastError());
        return false;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    size_t done = 0;
    bool ok = true;
    while (ok && done < size) {
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(size - done, 1u << 24));
        DWORD put = 0;
        ok = WriteFile(f, bytes + done, chunk, &put, nullptr) && put == chunk;
        done += put;
    }
    DWORD code = GetLastError();
    ok = CloseHandle(f) && ok;
    if (!ok) {
        DeleteFileW(wide.c_str());
        *error = Wording{"cannot write ", "impossible d'écrire "} + quoted(path) + Wording{": ", " : "} + reason(code);
    }
    return ok;
}

bool makeFolder(const std::string& path, Wording* error) {
    const std::wstring wide = widen(path);
    if (CreateDirectoryW(wide.c_str(), nullptr)) return true;
    const DWORD code = GetLastError();
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return true;
    *error = Wording{"cannot create the folder ", "impossible de créer le dossier "} + quoted(path) +
             Wording{": ", " : "} + reason(code);
    return false;
}

bool fileStamp(const std::string& path, FileStamp* stamp) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(widen(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return false;
    }
    stamp->size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    stamp->writeTime = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    return true;
}
