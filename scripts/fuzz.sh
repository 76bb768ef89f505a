#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UBSan) and
# runs each for a bounded time from seeds made of small fixtures. A crash or
# a broken promise fails the script; libFuzzer keeps the input in
# build-fuzz/artifacts/ and the inputs it found in build-fuzz/corpus/.
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET]   (default 30)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
build=build-fuzz

scripts/install-deps.sh --fuzz
cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBRISVANE_FUZZ=ON -DBRISVANE_BUILD_GUI=OFF -DBRISVANE_BUILD_CLI=OFF -DBRISVANE_BUILD_TESTS=OFF \
  -DBRISVANE_BUILD_BENCH=OFF -DBRISVANE_WERROR=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target brisvane-fuzz-archive brisvane-fuzz-split brisvane-fuzz-roundtrip brisvane-fuzz-tidy \
  brisvane-fuzz-seeds

rm -rf "$build/seeds"
"$build/bin/brisvane-fuzz-seeds" "$build/seeds"
mkdir -p "$build/artifacts"
for target in archive split roundtrip tidy; do
  mkdir -p "$build/corpus/$target"
  echo "fuzz: $target for $seconds s"
  # Entries are whole sectors of 2048 bytes: inputs of up to 64 KiB hold a few.
  status=0
  "$build/bin/brisvane-fuzz-$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" "$build/corpus/$target" "$build/seeds/$target" \
    >"$build/$target.log" 2>&1 || status=$?
  # libFuzzer's progress lines stay in the log; the summary and any finding are shown.
  grep -E '^(INFO: seed corpus|stat::number_of_executed_units|stat::new_units_added|stat::peak_rss_mb|==[0-9]+==ERROR|SUMMARY|broken promise)' \
    "$build/$target.log" || true
  if [ "$status" -ne 0 ]; then
    echo "fuzz: $target found a failure (exit $status); the input is in $build/artifacts/, the log in $build/$target.log" >&2
    exit 1
  fi
done
