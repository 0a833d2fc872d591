#!/usr/bin/env bash
# Builds the release benchmarks and prints their figures: inflate and PNG
# decoding against their peers, LZW, the answer checker (native, then as the
# web engine in Node, and the engine file's size), raw inflate of both builds
# against peers built alike (bench/inflate_ratio.cpp: natively, then the MinGW
# objects under Wine, on real and generated streams), full PNG decoding of both
# builds the same way (bench/png_ratio.cpp), then the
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
# Peers' Debian sources for the MinGW build, the corpus of real streams.
bench/peer_sources.sh build/peers libdeflate libspng
python3 bench/make_real_corpus.py . build/native/bench-data/inflate build/bench-data/real
echo "== inflate_ratio (native, raw deflate)"
build/native/inflate_ratio build/bench-data/real
cmake --preset windows -DVEXAL_PEER_SOURCES="$PWD/build/peers" >/dev/null
cmake --build --preset windows -j "$jobs" >/dev/null
export WINEPREFIX="$PWD/build/windows/wineprefix"
echo "== inflate_ratio (MinGW build under Wine, raw deflate)"
scripts/xvfb-session.sh build/windows/wine-run build/windows/inflate_ratio.exe build/bench-data/real
pictures="build/bench-data/real/png build/native/bench-data"
echo "== png_ratio (native)"
build/native/png_ratio $pictures
echo "== png_ratio (MinGW build under Wine)"
scripts/xvfb-session.sh build/windows/wine-run build/windows/png_ratio.exe $pictures
for b in startup_bench_win answer_propagation_bench_win studio_bench_win; do
    echo "== $b (Wine)"
    scripts/xvfb-session.sh build/windows/wine-run "build/windows/$b.exe"
done
echo "== picture preparation (Wine)"
scripts/xvfb-session.sh bench/picture_preparation.sh
echo "== the web page of a 96-photo quiz (chromium, Fast 3G, 4x CPU slow-down)"
scripts/xvfb-session.sh bench/web_page.sh
