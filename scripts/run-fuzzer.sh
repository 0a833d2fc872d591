#!/usr/bin/env bash
# run-fuzzer.sh FUZZER SECONDS OUTDIR SEEDDIR: one bounded libFuzzer run.
# New inputs go to OUTDIR (the seed corpus stays as committed); a crash, leak or
# sanitizer report makes libFuzzer exit non-zero, which fails the test.
set -eu
fuzzer=$1 seconds=$2 out=$3 seeds=$4
mkdir -p "$out" "$out/artifacts" "$seeds"
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$out/artifacts/" "$out" "$seeds"
