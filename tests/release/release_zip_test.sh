#!/usr/bin/env bash
# The release zip: built twice from scratch it is the same byte for byte; it
# holds exactly the programs, examples, pages and LISEZMOI.txt it should; every
# program carries the one version; the pages' links lead to files of the zip.
#   tests/release/release_zip_test.sh WORK_DIR
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$1
rm -rf "$work"
mkdir -p "$work"
"$root/scripts/release.sh" "$work/build-a" "$work/out-a" >/dev/null
"$root/scripts/release.sh" "$work/build-b" "$work/out-b" >/dev/null
zip_a=$(ls "$work"/out-a/vexal-*-windows.zip)
zip_b=$(ls "$work"/out-b/vexal-*-windows.zip)
cmp "$zip_a" "$zip_b" || { echo "FAIL: two builds of the same commit differ"; exit 1; }
python3 - "$zip_a" "$work/build-a" <<'PYTHON'
import os, re, sys, zipfile

zip_path, build = sys.argv[1:]
version = re.search(r"vexal-(\d+\.\d+\.\d+)-windows\.zip$", zip_path).group(1)
top = "vexal-%s-windows/" % version
failures = []
z = zipfile.ZipFile(zip_path)
names = z.namelist()
want = {top + n for n in ["vexal-studio.exe", "vexal-pack.exe", "LISEZMOI.txt", "vexal.html",
                          "docs/faire-un-quiz.html", "docs/partager.html", "docs/source-de-quiz.html"]}
for example in ("capitales", "drapeaux", "mots", "formes"):
    want.add("%sexemples/%s/%s.quiz" % (top, example, example))
missing = sorted(want - set(names))
if missing:
    failures.append("missing from the zip: %s" % missing)
if names != sorted(names):
    failures.append("entries are not in a fixed (sorted) order")
stray = [n for n in names if not n.startswith(top)]
if stray:
    failures.append("entries outside %s: %s" % (top, stray))
if len({i.date_time for i in z.infolist()}) != 1:
    failures.append("entries carry different dates")

def version_of(data):
    key = "ProductVersion".encode("utf-16-le")
    at = data.find(key)
    if at < 0:
        return None
    value = data[at + len(key):at + len(key) + 64].decode("utf-16-le", "replace").lstrip("\0")
    return value.split("\0")[0]

programs = {"vexal-studio.exe": z.read(top + "vexal-studio.exe"), "vexal-pack.exe": z.read(top + "vexal-pack.exe")}
with open(os.path.join(build, "vexal.exe"), "rb") as f:
    programs["vexal.exe (the player, inside both)"] = f.read()
for name, data in programs.items():
    have = version_of(data)
    if have != version:
        failures.append("%s: version resource %r, want %r" % (name, have, version))
    if data[:2] != b"MZ":
        failures.append("%s is not a program" % name)

raw = z.read(top + "LISEZMOI.txt")
readme = raw.decode("utf-8-sig")
if version not in readme or "\r\n" not in readme or re.search(r"[^\r]\n", readme):
    failures.append("LISEZMOI.txt must name the version and use CR LF line ends")
if not raw.startswith(b"\xef\xbb\xbf"):
    failures.append("LISEZMOI.txt must start with a byte order mark, for every Notepad to show its accents")

for page in [n for n in names if n.endswith(".html")]:
    text = z.read(page).decode("utf-8")
    if re.search(r"\]\(|^#+ |```", text, re.M):
        failures.append("%s keeps Markdown unconverted" % page)
    folder = page.rsplit("/", 1)[0] + "/"
    for link in re.findall(r'(?:href|src)="([^"#:]+)"', text):
        target = os.path.normpath(folder + link).replace(os.sep, "/")
        if target not in names:
            failures.append("%s links to %s, which the zip lacks" % (page, link))

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
PYTHON
# The pages as a browser shows them: every code block of their source is one
# block with its lines, every table has its rows and each row its cells.
python3 - "$zip_a" "$work/pages" "$root/docs/fr" <<'PYTHON'
import html.parser, os, re, subprocess, sys, zipfile

zip_path, pages, sources = sys.argv[1:]
z = zipfile.ZipFile(zip_path)
top = z.namelist()[0].split("/", 1)[0] + "/"
z.extractall(pages)
failures = []


def markdown_blocks(text):
    """The code blocks (fenced, or indented after a blank line) and tables (rows, cells) of a page's source."""
    code, tables, lines = [], [], text.split("\n")
    i, previous_blank = 0, True
    while i < len(lines):
        line = lines[i]
        if line.startswith("```"):
            block, i = [], i + 1
            while not lines[i].startswith("```"):
                block.append(lines[i])
                i += 1
            code.append("\n".join(block))
        elif line.startswith("    ") and previous_blank:
            block = []
            while i < len(lines) and (lines[i].startswith("    ") or not lines[i].strip()):
                block.append(lines[i][4:])
                i += 1
            code.append("\n".join(block).rstrip("\n"))
            continue
        elif line.startswith("|"):
            rows = []
            while i < len(lines) and lines[i].startswith("|"):
                if not re.fullmatch(r"[|:\- ]+", lines[i]):
                    rows.append(lines[i])
                i += 1
            header = len(re.split(r"\|(?=(?:[^`]*`[^`]*`)*[^`]*$)", rows[0].strip().strip("|")))
            tables.append((len(rows), header))
            continue
        previous_blank = not line.strip() or line.startswith("#")
        i += 1
    return code, tables


class Shown(html.parser.HTMLParser):
    """What the browser's DOM holds: the text of each <pre>, the cells of each table row."""

    def __init__(self):
        super().__init__()
        self.pre, self.tables, self.in_pre = [], [], 0

    def handle_starttag(self, tag, attrs):
        if tag == "pre":
            self.in_pre += 1
            self.pre.append("")
        elif tag == "table":
            self.tables.append([])
        elif tag == "tr" and self.tables:
            self.tables[-1].append(0)
        elif tag in ("td", "th") and self.tables and self.tables[-1]:
            self.tables[-1][-1] += 1

    def handle_endtag(self, tag):
        if tag == "pre":
            self.in_pre -= 1

    def handle_data(self, data):
        if self.in_pre:
            self.pre[-1] += data


with open(os.path.join(sources, "pages.txt"), encoding="utf-8") as f:
    listed = [line.split() for line in f if line.strip() and not line.startswith("#")]
for src, page in listed:
    path = os.path.abspath(os.path.join(pages, top, page))
    run = subprocess.run(["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--dump-dom", "file://" + path],
                         capture_output=True, text=True, timeout=60)
    if "<h1>" not in run.stdout:
        failures.append("%s: the browser shows no page (%s)" % (page, run.stderr.strip()[-200:]))
        continue
    shown = Shown()
    shown.feed(run.stdout)
    with open(os.path.join(sources, src), encoding="utf-8") as f:
        code, tables = markdown_blocks(f.read())
    if sorted(shown.pre) != sorted(code):
        failures.append("%s: code blocks shown %r, written %r" % (page, shown.pre, code))
    have = [(len(t), max(t) if t else 0, min(t) if t else 0) for t in shown.tables]
    want = [(rows, cells, cells) for rows, cells in tables]
    if have != want:
        failures.append("%s: tables shown as (rows, most cells, fewest cells) %r, written %r" % (page, have, want))
for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
PYTHON
echo "release zip: fine ($zip_a)"
