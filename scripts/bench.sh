#!/usr/bin/env bash
# Builds the release benchmarks and prints their figures: inflate and PNG
# decoding against their peers, LZW, the answer checker (native, then as the
# web engine in Node, and the engine file's size), then the
# player's start-up and F1 propagation and Vexal Studio's opening and typing under
# Wine, then picture preparation (bench/picture_preparation.sh: 96 photographs,
# several minutes).
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset native >/dev/null && cmake --build --preset native -j "$jobs" >/dev/null
for b in inflate_bench png_bench lzw_bench answer_checker_bench; do
    echo "== $b"
    "build/native/$b" --benchmark_repetitions=9 --benchmark_report_aggregates_only=true \
        --benchmark_enable_random_interleaving=true \
        --benchmark_filter="${BENCH_FILTER:-.}" 2>&1 | grep -E 'median|ratio|vexal|^ *[A-Za-z]+/|^[a-z]+-[0-9]+ ' || true
done
echo "== web engine (engine.js in Node) against the native checker"
node bench/web_engine_bench.js "$PWD/build/native/web/engine.js" build/native/answer_checker_bench
echo "== inflate instructions (callgrind, millions per decode)"
scripts/inflate_instructions.sh
cmake --preset windows >/dev/null && cmake --build --preset windows -j "$jobs" >/dev/null
export WINEPREFIX="$PWD/build/windows/wineprefix"
for b in startup_bench_win answer_propagation_bench_win studio_bench_win; do
    echo "== $b (Wine)"
    scripts/xvfb-session.sh build/windows/wine-run "build/windows/$b.exe"
done
echo "== picture preparation (Wine)"
scripts/xvfb-session.sh bench/picture_preparation.sh
