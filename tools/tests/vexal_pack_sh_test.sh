#!/usr/bin/env bash
# tools/vexal-pack.sh from a Unix shell, in a Wine prefix of the user's own
# (WINEPREFIX) that does not exist yet: the first run says one line and none of
# Wine's; paths come back as they were written, never as Z:\...; every quiz
# executable it makes has headers objdump reads and a true PE checksum; the
# prefix gets Wine's own fonts.
#   vexal_pack_sh_test.sh WINDOWS_BUILD_DIR SOURCE_DIR
set -u
build=$1
source=$2
pack=$source/tools/vexal-pack.sh
work=$(mktemp -d)
export VEXAL_BUILD_DIR=$build
export WINEPREFIX=$work/prefix
# The prefix's Wine server outlives the last program by some seconds: end it first.
trap 'wineserver -k >/dev/null 2>&1; rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# run NAME ARGS...: runs the script, its output in $work/NAME.out and .err, its status in $status.
run() {
    local name=$1
    shift
    "$pack" "$@" >"$work/$name.out" 2>"$work/$name.err"
    status=$?
}
expect_status() { [ "$status" -eq "$1" ] || fail "$2: status $status, want $1; it said: $(cat "$work/$2.out" "$work/$2.err")"; }
expect_text() { grep -qF -- "$3" "$work/$1.$2" || fail "$1: $2 lacks \"$3\"; it holds: $(cat "$work/$1.$2")"; }
expect_no_drive() { ! grep -q 'Z:' "$work/$1.out" "$work/$1.err" || fail "$1: a Z: path: $(cat "$work/$1.out" "$work/$1.err")"; }

# The stored checksum of a PE file and the one its bytes give.
checksums() {
    python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
field = struct.unpack_from("<I", data, 0x3C)[0] + 4 + 20 + 64
stored = struct.unpack_from("<I", data, field)[0]
body = data[:field] + b"\0\0\0\0" + data[field + 4:]
if len(body) % 2:
    body += b"\0"
total = 0
for (word,) in struct.iter_unpack("<H", body):
    total += word
    total = (total & 0xFFFF) + (total >> 16)
print("%08x %08x" % (stored, (total + len(data)) & 0xFFFFFFFF))
PY
}

run first build "$source/examples/mots/mots.quiz" -o "$work/mots.exe"
expect_status 0 first
[ -d "$WINEPREFIX/drive_c/windows/system32" ] || fail "the prefix was not made where WINEPREFIX says"
# Codes are measured in Wine's own Tahoma, as the player's header shows them on Windows.
[ -e "$WINEPREFIX/drive_c/windows/Fonts/tahoma.ttf" ] || fail "the prefix lacks Wine's own Tahoma"
want="vexal-pack: preparing Wine in $WINEPREFIX (the first time only, some seconds)"
[ "$(cat "$work/first.err")" = "$want" ] || fail "first run: want only \"$want\" on stderr, have: $(cat "$work/first.err")"
expect_text first out "$work/mots.exe: 6 questions, audio quiz"
expect_no_drive first

for name in capitales drapeaux formes; do
    run "$name" build "$source/examples/$name/$name.quiz" -o "$work/$name.exe"
    expect_status 0 "$name"
    [ ! -s "$work/$name.err" ] || fail "$name: said on stderr: $(cat "$work/$name.err")"
done
for name in mots capitales drapeaux formes; do
    exe=$work/$name.exe
    x86_64-w64-mingw32-objdump -p "$exe" >"$work/$name.objdump" 2>&1 || fail "$name: objdump -p fails: $(head -3 "$work/$name.objdump")"
    grep -q "file format pei-x86-64" "$work/$name.objdump" || fail "$name: objdump does not read it as pei-x86-64"
    read -r stored real < <(checksums "$exe")
    [ "$stored" = "$real" ] || fail "$name: PE checksum $stored stored, $real real"
done

# Messages name the files as the user wrote them, absolute or relative.
mkdir -p "$work/bad"
printf 'titre: t\ntype: image\n\nimage: nowhere.jpg\nr\xc3\xa9ponse: r\n' >"$work/bad/bad.quiz"
run bad build "$work/bad/bad.quiz"
expect_status 1 bad
expect_text bad err "$work/bad/bad.quiz:4: image: cannot open \"$work/bad/nowhere.jpg\""
expect_no_drive bad
cd "$work" || exit 1
run relative extract mots.exe -o again --force
expect_status 0 relative
expect_text relative out "again/mots.quiz: the source, with 6 files beside it"
[ -f "$work/again/mots.quiz" ] || fail "extract wrote no again/mots.quiz"

# A code wider than the header's field is measured on the display; with no
# display to make a window on, the check says it could not measure.
printf 'titre: t\n\nquestion: q\nr\xc3\xa9ponse: r\ncode: BIEN JOU\xc3\x89 LES ENFANTS\n' >"$work/code.quiz"
run measured check code.quiz
expect_status 0 measured
expect_text measured err 'code: the header'"'"'s code field shows'
DISPLAY='' run unmeasured check code.quiz
expect_status 0 unmeasured
expect_text unmeasured err "note: code.quiz: the codes were not measured against the header's code field"

[ "$failures" -eq 0 ] && echo "vexal-pack.sh: all well"
exit $((failures > 0))
