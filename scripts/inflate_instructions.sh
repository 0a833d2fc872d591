#!/usr/bin/env bash
# Instructions one inflate of each benchmark corpus takes (callgrind, millions),
# for vexal and its peers: a figure the machine's load does not move. Needs the
# native release build (scripts/bench.sh makes it).
set -eu
cd "$(dirname "$0")/.."
bench=build/native/inflate_bench
printf '%-10s %10s %10s %10s %10s\n' corpus vexal libdeflate isal zlib
for c in text-6 text-9 binary-6 binary-9 photo-6 photo-9; do
    printf '%-10s' "$c"
    for i in vexal libdeflate isal zlib; do
        n=$(valgrind --tool=callgrind --toggle-collect='*decodeForCount*' --callgrind-out-file=/dev/null \
            "$bench" --count="$i/$c" 2>&1 | sed -n 's/.*Collected : \([0-9]*\).*/\1/p')
        awk -v n="${n:-0}" 'BEGIN { printf " %10.2f", n / 1e6 }'
    done
    echo
done
