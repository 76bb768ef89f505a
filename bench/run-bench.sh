#!/usr/bin/env bash
# Times the split against a plain copy of the archive, warm cache, median of
# several runs, each on a fresh copy of a generated game folder (the copy is
# not timed).
#
#   (a) brisvane-cli split, .txd entries
#   (b) brisvane-cli split, all six kinds
#   (c) cp gta3.img + sync: the least a split that keeps a whole archive must write
#   (d) the window's Start, offscreen (when the Qt program is built)
#   (e) (c), then the copy renamed over gta3.img: a safe replace, which also
#       pays for deleting the old file (for reference)
#
# Usage: bench/run-bench.sh [--scale F] [--runs N] [--out DIR] [--build-dir DIR] [--layout TSV] [--no-gui]
# Defaults: scale 1.0 (the game's full archive, 896.5 MiB), 5 runs, bench/out/.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
scale=1.0
runs=5
out="$root/bench/out"
build="$root/build-bench"
gui=auto
layout="$root/bench/gta3-sa-layout.tsv"

while [ $# -gt 0 ]; do
  case "$1" in
    --scale) scale="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --build-dir) build="$2"; shift 2 ;;
    --layout) layout="$2"; shift 2 ;;
    --no-gui) gui=off; shift ;;
    -h|--help) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; exit 0 ;;
    *) echo "run-bench: unknown option $1" >&2; exit 2 ;;
  esac
done
[ -f "$layout" ] || { echo "run-bench: layout table not found: $layout" >&2; exit 1; }

# Build (Release), with the window when Qt is there.
with_gui=OFF
if [ "$gui" = auto ] && { [ -f /usr/lib/x86_64-linux-gnu/cmake/Qt6/Qt6Config.cmake ] || [ -n "$(find /usr/lib -name Qt6Config.cmake -print -quit 2>/dev/null)" ]; }; then
  with_gui=ON
fi
targets=(brisvane-cli brisvane-gen brisvane-runstat)
[ $with_gui = ON ] && targets+=(brisvane-gui-split)
mkdir -p "$build"
if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBRISVANE_BUILD_TESTS=OFF \
         -DBRISVANE_BUILD_GUI=$with_gui -DBRISVANE_BUILD_BENCH=ON &&
       cmake --build "$build" --target "${targets[@]}" -j"$(nproc)"; } >"$build/bench-build.log" 2>&1; then
  cat "$build/bench-build.log" >&2
  echo "run-bench: the build failed" >&2
  exit 1
fi
bin="$build/bin"

# The fixture.
mkdir -p "$out"
rm -rf "$out/game" "$out/run"
"$bin/brisvane-gen" "$layout" "$out/game" --scale "$scale"
cat "$out/game/models/gta3.img" >/dev/null  # warm the cache

stats="$out/stats"
rm -rf "$stats"
mkdir -p "$stats"

fresh_copy() {
  rm -rf "$out/run"
  cp -r --reflink=never "$out/game" "$out/run"
  sync
  # The first large write after the copy is slower by a second or more on
  # ext4, whatever writes it; one untimed write of the archive's size puts
  # every case on the same footing.
  cp --reflink=never "$out/game/models/gta3.img" "$out/warmup.img"
  sync "$out/warmup.img"
  rm -f "$out/warmup.img"
  sync
}

check_split() {  # the run must have moved something and left a valid source
  "$bin/brisvane-cli" check "$out/run/models/gta3.img" >/dev/null
  "$bin/brisvane-cli" check "$out/run/models/gta3_2.img" >/dev/null
}

for ((i = 1; i <= runs; i++)); do
  echo "run $i of $runs" >&2
  fresh_copy
  "$bin/brisvane-runstat" "$stats/cli-txd" "$bin/brisvane-cli" split "$out/run" --kinds txd >/dev/null
  check_split
  fresh_copy
  "$bin/brisvane-runstat" "$stats/cli-all" "$bin/brisvane-cli" split "$out/run" --kinds txd,dff,dat,ipl,col,ifp >/dev/null
  check_split
  fresh_copy
  "$bin/brisvane-runstat" "$stats/copy" sh -c \
    'cp --reflink=never "$1/gta3.img" "$1/copy.img" && sync "$1/copy.img"' sh "$out/run/models"
  fresh_copy
  "$bin/brisvane-runstat" "$stats/replace" sh -c \
    'cp --reflink=never "$1/gta3.img" "$1/copy.img" && sync "$1/copy.img" && mv "$1/copy.img" "$1/gta3.img" && sync "$1"' \
    sh "$out/run/models"
  if [ $with_gui = ON ]; then
    fresh_copy
    "$bin/brisvane-gui-split" "$out/run" >>"$stats/gui-txd" 2>>"$stats/gui.log" ||
      { cat "$stats/gui.log" >&2; exit 1; }
    check_split
  fi
done
rm -rf "$out/run"

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
cli_txd=$(cut -d' ' -f1 "$stats/cli-txd" | median)
cli_all=$(cut -d' ' -f1 "$stats/cli-all" | median)
copy=$(cut -d' ' -f1 "$stats/copy" | median)
replace=$(cut -d' ' -f1 "$stats/replace" | median)
gui_txd=nan
[ -f "$stats/gui-txd" ] && gui_txd=$(median <"$stats/gui-txd")
rss_kib=$(cat "$stats/cli-txd" "$stats/cli-all" | cut -d' ' -f2 | sort -n | tail -1)
bytes=$(stat -c %s "$out/game/models/gta3.img")

awk -v a="$cli_txd" -v b="$cli_all" -v c="$copy" -v d="$gui_txd" -v e="$replace" -v rss="$rss_kib" -v bytes="$bytes" \
    -v runs="$runs" -v scale="$scale" 'BEGIN {
  verdict = "met"; missed = "MISSED"
  printf "archive: %.1f MiB (scale %s), median of %d runs, warm cache\n\n", bytes / 1048576, scale, runs
  printf "%-34s %10s\n", "case", "seconds"
  printf "%-34s %10.3f\n", "(a) brisvane-cli split, txd", a
  printf "%-34s %10.3f\n", "(b) brisvane-cli split, all kinds", b
  printf "%-34s %10.3f\n", "(c) cp gta3.img + sync", c
  if (d != "nan") printf "%-34s %10.3f\n", "(d) window Start, txd (offscreen)", d
  else printf "%-34s %10s\n", "(d) window Start, txd (offscreen)", "not built"
  printf "%-34s %10.3f\n", "(e) cp + sync + mv over gta3.img", e
  printf "\n%-34s %10s %10s\n", "figure", "value", "target"
  r = a / c; printf "%-34s %10.2f %10s  %s\n", "CLI txd / copy", r, "<= 1.25", (r <= 1.25 ? verdict : missed)
  r = b / c; printf "%-34s %10.2f %10s\n", "CLI all kinds / copy", r, "-"
  r = a / e; printf "%-34s %10.2f %10s\n", "CLI txd / safe replace (e)", r, "-"
  if (d != "nan") { r = d / a; printf "%-34s %10.2f %10s  %s\n", "window / CLI (txd)", r, "<= 1.10", (r <= 1.10 ? verdict : missed) }
  m = rss / 1024; printf "%-34s %10.1f %10s  %s\n", "CLI peak RSS (MiB)", m, "<= 32", (m <= 32 ? verdict : missed)
}'
