// Paths written in a quiz source, resolved against the source's own folder.
// Both "/" and "\" separate folders, so a source written on Windows reads the
// same elsewhere. Portable; nothing here touches the file system.
#pragma once

#include <string>

enum class PathKind {
    Relative,       // "images/fr.png", "..\sons\a.wav": taken from the source's folder
    Absolute,       // "/home/x/a.png", "C:\x\a.png", "\\server\share\a.png": taken as it is
    DriveRelative,  // "C:a.png": on Windows the folder current on drive C, which no reader expects
};

PathKind classifyPath(const std::string& path);

// The folder part of `path` including its last separator ("" when it has none).
std::string folderOf(const std::string& path);

// The last component of `path`.
std::string baseNameOf(const std::string& path);

// `path` from the source when it is relative, resolved against the folder of
// `sourcePath`; other paths unchanged.
std::string resolveSourcePath(const std::string& sourcePath, const std::string& path);

// True when both name the same file by their spelling: separators and, on
// Windows file systems, letter case do not count; "a/./b" and "a/x/../b" are "a/b".
bool samePathSpelling(const std::string& a, const std::string& b);
