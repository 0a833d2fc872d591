#!/usr/bin/env python3
"""Checks that the sources' includes run one way: portable logic below, window
code above it, and no folder reaching up; in tools/ (beside src/), portable
files include no window code and tools/pack reaches neither program built on
it. Prints each offending include; exits 1 when there is one."""
import pathlib
import re
import sys

# Portable code: a folder may include its own headers and those of lower rank.
PORTABLE_RANK = {"quizdata": 0, "images": 0, "evaluation": 1}
# Window code: the base every window file shares, the Win32 glue of the
# portable subsystems, the question pane, then the shell on top.
WIN_RANK = {"base": 0, "quizdata": 1, "images": 1, "questions": 2, "shell": 3}
# tools/pack is the shared base of the two programs, which know nothing of each other.
TOOL_RANK = {"pack": 0, "vexal-pack": 1, "studio": 1}
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')
WINDOWS_HEADERS = ("windows.h", "winuser.h", "wingdi.h", "objbase.h", "ole2.h", "olectl.h", "wincodec.h",
                   "shellapi.h", "commctrl.h", "shlobj.h", "commdlg.h")


def is_win(path):
    return path.stem.endswith("_win")


def problems(src):
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        folder = path.relative_to(src).parts[0]
        for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            target = m.group(1)
            where = f"{path.relative_to(src.parent)}:{number}: {target}"
            if not is_win(path):
                if target.lower() in WINDOWS_HEADERS:
                    yield where + " (portable code includes a Windows header)"
                    continue
            if "/" not in target or not (src / target).exists():
                continue
            to_folder = target.split("/")[0]
            to_win = pathlib.Path(target).stem.endswith("_win")
            if to_folder == folder and (is_win(path) or not to_win):
                continue
            if not is_win(path):
                if to_win:
                    yield where + " (portable code includes window code)"
                elif PORTABLE_RANK.get(to_folder, 99) >= PORTABLE_RANK.get(folder, -1):
                    yield where + f" (portable {folder}/ reaches {to_folder}/)"
            elif to_win and WIN_RANK.get(to_folder, 99) >= WIN_RANK.get(folder, -1):
                yield where + f" (window code in {folder}/ reaches up to {to_folder}/)"


def includes(path):
    for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
        m = INCLUDE.match(line)
        if m:
            yield number, m.group(1)


def tool_problems(tools, src):
    for path in sorted(tools.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        folder = path.relative_to(tools).parts[0]
        for number, target in includes(path):
            where = f"{path.relative_to(tools.parent)}:{number}: {target}"
            if not is_win(path) and target.lower() in WINDOWS_HEADERS:
                yield where + " (portable code includes a Windows header)"
                continue
            # A bare name is the folder's own header, or one of another tools/
            # folder; "../x/y.h" is taken from the file's folder; any other
            # name with a folder is one of src/.
            if target.startswith("../"):
                candidates = [path.parent / target]
            elif "/" in target:
                candidates = [src / target]
            else:
                candidates = [path.parent / target, tools / "pack" / target] + [tools / d / target for d in TOOL_RANK]
            found = next((c.resolve() for c in candidates if c.exists()), None)
            if found is None:
                continue
            if not is_win(path) and found.stem.endswith("_win"):
                yield where + " (portable code includes window code)"
                continue
            if not found.is_relative_to(tools.resolve()):
                continue
            to_folder = found.relative_to(tools.resolve()).parts[0]
            if to_folder != folder and TOOL_RANK.get(to_folder, 99) >= TOOL_RANK.get(folder, -1):
                yield where + f" (tools/{folder}/ reaches tools/{to_folder}/)"


def main():
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src")
    found = list(problems(src))
    tools = src.parent / "tools"
    if tools.is_dir():
        found += list(tool_problems(tools, src))
    for p in found:
        print(p)
    if found:
        print(f"{len(found)} include(s) against the layering")
        return 1
    print("layering: every include runs downward")
    return 0


if __name__ == "__main__":
    sys.exit(main())
