// Path spelling rules of quiz sources.
#include "source_paths.h"

#include <vector>

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

bool isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Folds ASCII letters only; the bytes of accented UTF-8 letters pass unchanged, so "É" and "é"
// still compare as different.
char foldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Components after dropping "." and resolving ".." against earlier ones; a ".."
// with nothing before it stays. `root` gets what precedes the first component.
std::vector<std::string> components(const std::string& path, std::string* root) {
    size_t at = 0;
    root->clear();
    if (path.size() >= 2 && isDriveLetter(path[0]) && path[1] == ':') {
        root->push_back(foldCase(path[0]));
        root->push_back(':');
        at = 2;
    }
    // Every leading separator is kept, so "//a" and "/a" get different roots, while "\a" and "/a"
    // get the same one.
    while (at < path.size() && isSeparator(path[at])) {
        root->push_back('/');
        ++at;
    }
    std::vector<std::string> parts;
    std::string part;
    // Runs one step past the last character so that the final component, which has no separator
    // after it, is stored too.
    for (size_t i = at; i <= path.size(); ++i) {
        if (i == path.size() || isSeparator(path[i])) {
            if (part == "..") {
                // "a/../b" becomes "b", but in "../../a" both ".." stay, since a kept ".." cannot
                // be cancelled by the next.
                if (!parts.empty() && parts.back() != "..") {
                    parts.pop_back();
                } else {
                    parts.push_back(part);
                }
            } else if (!part.empty() && part != ".") {
                parts.push_back(part);
            }
            part.clear();
        } else {
            part.push_back(foldCase(path[i]));
        }
    }
    return parts;
}

}  // namespace

PathKind classifyPath(const std::string& path) {
    if (!path.empty() && isSeparator(path[0])) return PathKind::Absolute;
    if (path.size() >= 2 && isDriveLetter(path[0]) && path[1] == ':') {
        return path.size() >= 3 && isSeparator(path[2]) ? PathKind::Absolute : PathKind::DriveRelative;
    }
    return PathKind::Relative;
}

std::string folderOf(const std::string& path) {
    size_t end = path.size();
    while (end > 0 && !isSeparator(path[end - 1])) --end;
    // "C:a.quiz" has no separator, yet its folder is "C:"; the drive must not end up in the base
    // name.
    if (end == 0 && path.size() >= 2 && isDriveLetter(path[0]) && path[1] == ':') return path.substr(0, 2);
    // The trailing separator stays, so callers can append a name directly; a bare file name gives
    // an empty folder.
    return path.substr(0, end);
}

std::string baseNameOf(const std::string& path) { return path.substr(folderOf(path).size()); }

std::string resolveSourcePath(const std::string& sourcePath, const std::string& path) {
    // Drive-relative paths such as "C:a.png" also return unchanged, as a folder cannot be put
    // before a drive.
    if (classifyPath(path) != PathKind::Relative) return path;
    return folderOf(sourcePath) + path;
}

// Compares text only, without touching the disk: "Img\a.png" equals "img/./A.PNG", but a relative
// path never equals its absolute form.
bool samePathSpelling(const std::string& a, const std::string& b) {
    std::string rootA, rootB;
    std::vector<std::string> partsA = components(a, &rootA);
    std::vector<std::string> partsB = components(b, &rootB);
    return rootA == rootB && partsA == partsB;
}
