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
                          "docs/faire-un-quiz.html", "docs/source-de-quiz.html", "docs/page-web.html"]}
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

readme = z.read(top + "LISEZMOI.txt").decode("utf-8")
if version not in readme or "\r\n" not in readme or re.search(r"[^\r]\n", readme):
    failures.append("LISEZMOI.txt must name the version and use CR LF line ends")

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
echo "release zip: fine ($zip_a)"
