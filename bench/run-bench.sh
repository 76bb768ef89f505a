#!/usr/bin/env bash
# Times the split against a plain copy of the same archive at several sizes
# of the game's archive (0.25x, 1x and 4x its entries; 4x is a modded archive
# of 65,264 entries and 1.9 GiB). Warm cache; every case starts on a fresh
# copy of the generated game folder after a full sync (neither the copy nor
# the sync is timed), and each run times every case once, in turn with the
# copy, so that a split and the copy it is compared with meet the same disk.
#
# Cases (--cases picks them; the copy always runs):
#   split    brisvane-cli split --kinds KINDS (default txd,dff)
#   copy     cp gta3.img + sync: the least a split that keeps a whole archive must write
#   txd      brisvane-cli split, .txd entries
#   all      brisvane-cli split, all six kinds
#   window   the window's Start, txd, offscreen (when the Qt program is built)
#   replace  the copy, then renamed over gta3.img: a safe replace, which also
#            pays for deleting the old file
#
# For each size and case: the median time and its range, time per GiB and per
# entry of the archive, the peak resident memory, and the ratio to the copy of
# the same run (median and range). A summary checks the split's targets.
#
# Usage: bench/run-bench.sh [--sizes "0.25 1 4"] [--runs 5] [--cases "split"] [--kinds txd,dff]
#                           [--out DIR] [--build-dir DIR] [--layout TSV] [--keep]
# --scale F is --sizes F. --keep leaves the last generated game folder in DIR.
# Defaults: 5 runs, bench/out/ (gitignored), the table bench/gta3-sa-layout.tsv.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
sizes="0.25 1 4"
runs=5
cases="split"
kinds="txd,dff"
out="$root/bench/out"
build="$root/build-bench"
layout="$root/bench/gta3-sa-layout.tsv"
keep=0

while [ $# -gt 0 ]; do
  case "$1" in
    --sizes | --scale) sizes="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --cases) cases="$2"; shift 2 ;;
    --kinds) kinds="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --build-dir) build="$2"; shift 2 ;;
    --layout) layout="$2"; shift 2 ;;
    --keep) keep=1; shift ;;
    -h | --help) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; exit 0 ;;
    *) echo "run-bench: unknown option $1" >&2; exit 2 ;;
  esac
done
[ -f "$layout" ] || { echo "run-bench: layout table not found: $layout" >&2; exit 1; }
for c in $cases; do
  case "$c" in
    split | txd | all | window | replace) ;;
    copy) echo "run-bench: the copy always runs; leave it out of --cases" >&2; exit 2 ;;
    *) echo "run-bench: unknown case $c" >&2; exit 2 ;;
  esac
done

# Build (Release), with the window when it is asked for.
with_gui=OFF
[[ " $cases " == *" window "* ]] && with_gui=ON
targets=(brisvane-cli brisvane-gen brisvane-runstat)
[ $with_gui = ON ] && targets+=(brisvane-gui-split)
mkdir -p "$build"
if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBRISVANE_BUILD_TESTS=OFF \
         -DBRISVANE_BUILD_GUI=$with_gui -DBRISVANE_BUILD_BENCH=ON -DBRISVANE_MAN_PAGE=OFF &&
       cmake --build "$build" --target "${targets[@]}" -j"$(nproc)"; } >"$build/bench-build.log" 2>&1; then
  cat "$build/bench-build.log" >&2
  echo "run-bench: the build failed" >&2
  exit 1
fi
bin="$build/bin"
mkdir -p "$out"

# fresh_copy: the game folder copied anew, then a full sync. The first large
# write after the copy is slower by a second or more on ext4, whatever writes
# it; one untimed write of the archive's size puts every case on the same
# footing.
fresh_copy() {
  rm -rf "$out/run"
  sync
  cp -r --reflink=never "$out/game" "$out/run"
  sync
  cp --reflink=never "$out/game/models/gta3.img" "$out/warmup.img"
  sync "$out/warmup.img"
  rm -f "$out/warmup.img"
  sync
}

check_split() {  # the run must have moved something and left valid archives
  "$bin/brisvane-cli" check "$out/run/models/gta3.img" >/dev/null
  "$bin/brisvane-cli" check "$out/run/models/gta3_2.img" >/dev/null
}

# run_case NAME STATS: one timed run of a case, its "seconds maxrss_kib code" appended to STATS/NAME.
run_case() {
  local stats=$2
  case "$1" in
    split | txd | all)
      local k=$kinds
      [ "$1" = txd ] && k=txd
      [ "$1" = all ] && k=txd,dff,dat,ipl,col,ifp
      "$bin/brisvane-runstat" "$stats/$1" "$bin/brisvane-cli" split "$out/run" --kinds "$k" >/dev/null
      check_split
      ;;
    copy)
      "$bin/brisvane-runstat" "$stats/copy" sh -c \
        'cp --reflink=never "$1/gta3.img" "$1/copy.img" && sync "$1/copy.img"' sh "$out/run/models"
      ;;
    replace)
      "$bin/brisvane-runstat" "$stats/replace" sh -c \
        'cp --reflink=never "$1/gta3.img" "$1/copy.img" && sync "$1/copy.img" && mv "$1/copy.img" "$1/gta3.img" && sync "$1"' \
        sh "$out/run/models"
      ;;
    window)
      # The window's own clock, from the click on Start to the final message
      # box; the peak memory of the whole program.
      local seconds
      rm -f "$stats/window.run"
      seconds=$("$bin/brisvane-runstat" "$stats/window.run" "$bin/brisvane-gui-split" "$out/run" 2>>"$stats/window.log") ||
        { cat "$stats/window.log" >&2; exit 1; }
      echo "$seconds $(cut -d' ' -f2- "$stats/window.run")" >>"$stats/window"
      check_split
      ;;
  esac
}

summary="$out/summary.tsv"  # scale entries bytes case: the figures of every size, for the summary
: >"$summary"
for scale in $sizes; do
  rm -rf "$out/game" "$out/run"
  echo "run-bench: generating scale $scale" >&2
  "$bin/brisvane-gen" "$layout" "$out/game" --scale "$scale" >&2
  cat "$out/game/models/gta3.img" >/dev/null  # warm the cache
  bytes=$(stat -c %s "$out/game/models/gta3.img")
  entries=$(od -An -t d4 -j 4 -N 4 "$out/game/models/gta3.img" | tr -d ' ')
  stats="$out/stats-$scale"
  rm -rf "$stats"
  mkdir -p "$stats"
  for ((i = 1; i <= runs; i++)); do
    echo "run-bench: scale $scale, run $i of $runs" >&2
    for c in copy $cases; do
      fresh_copy
      run_case "$c" "$stats"
    done
  done
  rm -rf "$out/run"

  # Per case: median and range of the seconds, peak RSS (largest), and the
  # ratio to the copy of the same run.
  echo
  awk -v scale="$scale" -v entries="$entries" -v bytes="$bytes" -v runs="$runs" 'BEGIN {
    printf "scale %s: %d entries, %.1f MiB; %d runs, each case in turn with the copy\n\n", scale, entries, bytes / 1048576, runs }'
  echo "case      seconds (range)             s/GiB  µs/entry    peak MiB       / copy  / copy range"
  for c in $cases copy; do
    paste -d' ' "$stats/$c" "$stats/copy" | awk -v c="$c" -v scale="$scale" -v entries="$entries" -v bytes="$bytes" '
      function median(a, n,   i, j, t) {
        for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
        return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
      }
      { s[NR] = $1; r[NR] = $1 / $4; if ($2 > rss) rss = $2
        if (NR == 1 || $1 < smin) smin = $1; if ($1 > smax) smax = $1
        if (NR == 1 || r[NR] < rmin) rmin = r[NR]; if (r[NR] > rmax) rmax = r[NR] }
      END {
        ms = median(s, NR); mr = median(r, NR); gib = bytes / 1073741824
        printf "%-9s %6.3f (%5.3f-%5.3f) %9.3f %9.1f %11.1f %12.2f  %.2f-%.2f\n", c, ms, smin, smax, ms / gib,
          ms / entries * 1e6, rss / 1024, mr, rmin, rmax
        printf "%s\t%d\t%d\t%s\t%.6f\t%.6f\t%.6f\t%.1f\t%.4f\t%.4f\t%.4f\n", scale, entries, bytes, c, ms / gib,
          smin / gib, smax / gib, rss / 1024, mr, rmin, rmax >> "'"$summary"'"
      }'
  done
done
[ $keep = 1 ] || rm -rf "$out/game"

# The split's targets: at most 0.8 of the copy at every size, time per GiB
# growing by at most 10 % from 1x to 4x, peak memory under 32 MiB at 4x.
echo
echo "targets of brisvane-cli split --kinds $kinds (medians):"
awk -F'\t' -v caseName=split '
  $4 != caseName { next }
  { n++; ratio[$1] = $9; perGib[$1] = $5; rss[$1] = $8; if ($9 > worst) { worst = $9; worstAt = $1 } }
  END {
    if (n == 0) { print "  (the split case did not run)"; exit }
    printf "  ratio to the copy <= 0.80 at every size: worst %.2f at scale %s  %s\n", worst, worstAt, worst <= 0.80 ? "met" : "MISSED"
    if (("1" in perGib) && ("4" in perGib)) {
      g = (perGib["4"] / perGib["1"] - 1) * 100
      printf "  s/GiB from 1x to 4x grows <= 10 %%: %+.1f %%  %s\n", g, g <= 10 ? "met" : "MISSED"
    }
    if ("4" in rss) printf "  peak RSS at 4x < 32 MiB: %.1f MiB  %s\n", rss["4"], rss["4"] < 32 ? "met" : "MISSED"
  }' "$summary"
# The earlier targets, where their cases ran: the txd split at most 1.25 of
# the copy, the window at most 1.10 of the txd split.
awk -F'\t' '
  $4 == "txd" { txd[$1] = $5; printf "  txd split / copy <= 1.25 at scale %s: %.2f  %s\n", $1, $9, $9 <= 1.25 ? "met" : "MISSED" }
  $4 == "window" { window[$1] = $5 }
  END { for (s in window) if (s in txd) { r = window[s] / txd[s]; printf "  window / txd split <= 1.10 at scale %s: %.2f  %s\n", s, r, r <= 1.10 ? "met" : "MISSED" } }' "$summary"
