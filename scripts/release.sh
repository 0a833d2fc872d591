#!/usr/bin/env bash
# Makes the release that Windows authors download: OUT/vexal-VERSION-windows.zip
# with vexal-studio.exe, vexal-pack.exe, the four example quizzes, the pages
# for teachers (docs/fr, as HTML readable in any browser) and LISEZMOI.txt.
#   scripts/release.sh [BUILD_DIR] [OUT_DIR]     defaults: build/release, dist
#   VEXAL_VERSION=1.2.0 scripts/release.sh        another version than the build's default
# The same commit gives the same zip byte for byte: programs linked without a
# time stamp, files in a fixed order, every date in the zip the commit's.
set -eu
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build/release}
out=${2:-dist}
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 8 ] && jobs=8

scripts/deps.sh
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release ${VEXAL_VERSION:+-DVEXAL_VERSION=$VEXAL_VERSION} >/dev/null
cmake --build "$build" --target vexal-studio vexal-pack -j "$jobs" >/dev/null
version=$(sed -n 's/^VEXAL_VERSION:STRING=//p' "$build/CMakeCache.txt")

# Every date in the zip: SOURCE_DATE_EPOCH when given, else the commit's time.
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 315532800)}
mkdir -p "$out"
zip="$out/vexal-$version-windows.zip"
python3 - "$root" "$build" "$zip" "$version" "$epoch" <<'PYTHON'
import html, os, re, sys, time, zipfile

root, build, zip_path, version, epoch = sys.argv[1:]
top = "vexal-%s-windows/" % version
stamp = time.gmtime(max(int(epoch), 315532800))[:6]  # zip dates start in 1980


def inline(text):
    text = html.escape(text, quote=False)
    text = re.sub(r"`([^`]+)`", r"<code>\1</code>", text)
    text = re.sub(r"\*\*([^*]+)\*\*", r"<strong>\1</strong>", text)
    text = re.sub(r"!\[([^\]]*)\]\(([^)]+)\)", r'<img alt="\1" src="\2">', text)
    text = re.sub(r"\[([^\]]+)\]\(([^)]+?)\.md\)", r'<a href="\2.html">\1</a>', text)
    text = re.sub(r"\[([^\]]+)\]\(([^)]+)\)", r'<a href="\2">\1</a>', text)
    return text


def markdown_to_html(markdown, title):
    """The Markdown our docs use: headings, paragraphs, lists, tables, code blocks."""
    out, para, lines = [], [], markdown.replace("\r\n", "\n").split("\n")
    in_list = None

    def flush():
        nonlocal in_list
        if para:
            out.append("<p>%s</p>" % inline(" ".join(para)))
            para.clear()
        if in_list:
            out.append("</%s>" % in_list)
            in_list = None

    i = 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("```"):
            flush()
            block = []
            i += 1
            while i < len(lines) and not lines[i].startswith("```"):
                block.append(lines[i])
                i += 1
            out.append("<pre>%s</pre>" % html.escape("\n".join(block)))
        elif re.match(r"#{1,6} ", line):
            flush()
            level = len(line.split(" ")[0])
            out.append("<h%d>%s</h%d>" % (level, inline(line[level + 1:]), level))
        elif line.startswith("    ") and not para and not in_list:
            # An indented block after a blank line or a heading: code, lines kept apart.
            block = []
            while i < len(lines) and (lines[i].startswith("    ") or not lines[i].strip()):
                block.append(lines[i][4:])
                i += 1
            while block and not block[-1].strip():
                block.pop()
            i -= 1
            out.append("<pre>%s</pre>" % html.escape("\n".join(block)))
        elif line.startswith("|"):
            flush()
            rows = []
            while i < len(lines) and lines[i].startswith("|"):
                # A "|" inside `code` belongs to the cell.
                cells = [c.strip() for c in re.split(r"\|(?=(?:[^`]*`[^`]*`)*[^`]*$)", lines[i].strip().strip("|"))]
                if not all(re.fullmatch(r":?-+:?", c) for c in cells):
                    rows.append(cells)
                i += 1
            i -= 1
            out.append("<table>")
            for n, row in enumerate(rows):
                tag = "th" if n == 0 else "td"
                out.append("<tr>%s</tr>" % "".join("<%s>%s</%s>" % (tag, inline(c), tag) for c in row))
            out.append("</table>")
        elif re.match(r"\s*([-*]|\d+\.) ", line):
            kind = "ol" if re.match(r"\s*\d+\.", line) else "ul"
            if para:
                out.append("<p>%s</p>" % inline(" ".join(para)))
                para.clear()
            if in_list != kind:
                if in_list:
                    out.append("</%s>" % in_list)
                out.append("<%s>" % kind)
                in_list = kind
            item = re.sub(r"^\s*([-*]|\d+\.) ", "", line)
            while i + 1 < len(lines) and lines[i + 1].startswith("  ") and lines[i + 1].strip():
                i += 1
                item += " " + lines[i].strip()
            out.append("<li>%s</li>" % inline(item))
        elif not line.strip():
            flush()
        else:
            if in_list:
                flush()
            para.append(line.strip())
        i += 1
    flush()
    return ("<!DOCTYPE html>\n<html lang=\"fr\"><head><meta charset=\"utf-8\"><title>%s</title>\n"
            "<style>body{font-family:sans-serif;max-width:50em;margin:2em auto;line-height:1.4}"
            "pre{background:#f4f4f4;padding:.5em}table{border-collapse:collapse}"
            "td,th{border:1px solid #999;padding:.2em .5em}img{max-width:100%%}</style></head>\n"
            "<body>\n%s\n</body></html>\n" % (html.escape(title), "\n".join(out)))


entries = []  # (name in the zip, bytes, executable)


def add_file(name, path, executable=False):
    with open(path, "rb") as f:
        entries.append((top + name, f.read(), executable))


add_file("vexal-studio.exe", os.path.join(build, "tools", "vexal-studio.exe"), True)
add_file("vexal-pack.exe", os.path.join(build, "tools", "vexal-pack.exe"), True)
with open(os.path.join(root, "docs", "LISEZMOI.txt"), encoding="utf-8") as f:
    readme = f.read().replace("@VERSION@", version).replace("\r\n", "\n").replace("\n", "\r\n")
# CR LF and a byte order mark: every Notepad shows the accents.
entries.append((top + "LISEZMOI.txt", b"\xef\xbb\xbf" + readme.encode("utf-8"), False))
for example in ("capitales", "drapeaux", "mots", "formes"):
    folder = os.path.join(root, "examples", example)
    for dirpath, dirnames, filenames in os.walk(folder):
        dirnames.sort()
        for name in sorted(filenames):
            path = os.path.join(dirpath, name)
            add_file("exemples/" + os.path.relpath(path, folder.rsplit(os.sep, 1)[0]).replace(os.sep, "/"), path)
# The pages for teachers, in French, as docs/fr/pages.txt lists them; their
# links name the pages as the zip holds them.
with open(os.path.join(root, "docs", "fr", "pages.txt"), encoding="utf-8") as f:
    docs = [line.split() for line in f if line.strip() and not line.startswith("#")]
for src, dst in docs:
    with open(os.path.join(root, "docs", "fr", src), encoding="utf-8") as f:
        text = f.read()
    title = text.split("\n", 1)[0].lstrip("# ").strip()
    entries.append((top + dst, markdown_to_html(text, title).encode("utf-8"), False))
for name in sorted(os.listdir(os.path.join(root, "docs"))):
    if name.endswith(".png"):
        add_file("docs/" + name, os.path.join(root, "docs", name))

entries.sort(key=lambda e: e[0])
tmp = zip_path + ".tmp"
with zipfile.ZipFile(tmp, "w") as z:
    for name, data, executable in entries:
        info = zipfile.ZipInfo(name, date_time=stamp)
        info.compress_type = zipfile.ZIP_DEFLATED
        info.create_system = 3
        info.external_attr = (0o100755 if executable else 0o100644) << 16
        z.writestr(info, data, compresslevel=9)
os.replace(tmp, zip_path)
PYTHON
echo "$zip"
