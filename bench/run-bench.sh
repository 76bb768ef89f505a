#!/usr/bin/env bash
# Times the split against the least a crash-safe tool must do to rewrite the
# archive: a copy of gta3.img, flushed, renamed over the original, and the
# folder flushed ("replace"). Sizes: 0.25x, 1x and 4x the game's archive (4x
# is a modded archive of 65,264 entries and 1.9 GiB). Warm cache; every case
# starts on a fresh copy of the generated game folder after a full sync
# (neither the copy nor the sync is timed). Each round times the replace and
# every case once, the replace first in odd rounds and last in even ones, and
# a case's ratio to the replace is taken within its round.
#
# Cases (--cases picks them; the replace always runs):
#   txd      brisvane-cli split --kinds txd
#   split    brisvane-cli split --kinds KINDS (default txd,dff)
#   all      brisvane-cli split, all six kinds
#   check    brisvane-cli check GAME_DIR of the generated folder (reads only:
#            the directories, gta.dat and the IDE files)
#   copy     cp gta3.img + flush of the copy, without the rename
#   compact  gta3.img compacted in place by the library's layout writer
#            (brisvane-compact): the writer alone, the same bytes as the replace
#   window   the window's Start, txd, offscreen (builds the Qt program)
#   tidy     brisvane-cli tidy GAME_DIR on the game's layout damaged as IMG
#            editors damage it: every 100th entry replaced by its data
#            appended at the end (brisvane-gen --damage 100), its old sectors
#            a gap; the tidy rewrites gta3.img, so the replace of gta3.img is
#            its measure. With tidy among the cases every case runs on that
#            folder: run it alone (--cases tidy).
#
# Prints, per size, a Markdown table (case, median seconds and range, peak
# resident memory, ratio to the replace: median and range), then the targets:
# the txd split at 1x and the txd,dff split at 4x at most 1.0x the replace,
# peak memory under 32 MiB at 4x, check GAME_DIR under a second at 4x, the
# tidy at 1x and 4x at most 1.0x the replace.
# --phases adds, per size, the time of each kind of system call on each file
# in one run of the split and of the replace under strace -T (strace slows
# the small calls: read the large ones).
#
# Usage: bench/run-bench.sh [--sizes "0.25 1 4"] [--runs 5] [--cases "txd split"] [--kinds txd,dff]
#                           [--phases] [--out DIR] [--build-dir DIR] [--source DIR] [--layout TSV] [--keep]
# --scale F is --sizes F. --keep leaves the last generated game folder in DIR.
# --source DIR builds the programs from another checkout (an older one, to
# compare); the layout table stays this one's.
# Defaults: 5 rounds, bench/out/ (gitignored), build-bench/, the table
# bench/gta3-sa-layout.tsv. On a busy 2-core VM the three sizes took 20
# minutes (0.25x 3, 1x 5, 4x 12: the fresh copies before each case are most
# of it); at 4x the game folder, its working copy and the split's output take
# about 6 GiB while it runs.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
source_dir="$root"
sizes="0.25 1 4"
runs=5
cases="txd split"
kinds="txd,dff"
phases=0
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
    --phases) phases=1; shift ;;
    --out) out="$2"; shift 2 ;;
    --build-dir) build="$2"; shift 2 ;;
    --source) source_dir="$(cd "$2" && pwd)"; shift 2 ;;
    --layout) layout="$2"; shift 2 ;;
    --keep) keep=1; shift ;;
    -h | --help) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; exit 0 ;;
    *) echo "run-bench: unknown option $1" >&2; exit 2 ;;
  esac
done
[ -f "$layout" ] || { echo "run-bench: layout table not found: $layout" >&2; exit 1; }
for c in $cases; do
  case "$c" in
    txd | split | all | copy | compact | check | window | tidy) ;;
    replace) echo "run-bench: the replace always runs; leave it out of --cases" >&2; exit 2 ;;
    *) echo "run-bench: unknown case $c" >&2; exit 2 ;;
  esac
done
if [ $phases = 1 ] && ! command -v strace >/dev/null; then
  echo "run-bench: --phases needs strace (scripts/install-deps.sh --package installs it)" >&2
  exit 1
fi

# Build (Release), with the window when it is asked for.
with_gui=OFF
[[ " $cases " == *" window "* ]] && with_gui=ON
targets=(brisvane-cli brisvane-gen brisvane-runstat brisvane-compact brisvane-links)
[ $with_gui = ON ] && targets+=(brisvane-gui-split)
mkdir -p "$build"
if ! { cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBRISVANE_BUILD_TESTS=OFF \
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

# check_valid ARCHIVE: the run must have left a valid archive (check's exit
# 3, valid but streamed otherwise, counts: the tests judge the layout).
check_valid() {
  local status=0
  "$bin/brisvane-cli" check "$1" >/dev/null || status=$?
  [ $status = 0 ] || [ $status = 3 ] || { echo "run-bench: $1 is not valid (check exited $status)" >&2; exit 1; }
}

check_split() {
  check_valid "$out/run/models/gta3.img"
  check_valid "$out/run/models/gta3_2.img"
}

kinds_of() {
  case "$1" in
    txd) echo txd ;;
    all) echo txd,dff,dat,ipl,col,ifp ;;
    *) echo "$kinds" ;;
  esac
}

# The commands of the cases that are not a split: the replace flushes the
# copy (sync FILE is fsync), renames it over gta3.img and flushes the folder.
replace_script='cp --reflink=never "$1/gta3.img" "$1/copy.img" && sync "$1/copy.img" && mv "$1/copy.img" "$1/gta3.img" && sync "$1"'
copy_script='cp --reflink=never "$1/gta3.img" "$1/copy.img" && sync "$1/copy.img"'

# run_case NAME STATS: one timed run of a case, its "seconds maxrss_kib code" appended to STATS/NAME.
run_case() {
  local stats=$2
  case "$1" in
    txd | split | all)
      "$bin/brisvane-runstat" "$stats/$1" "$bin/brisvane-cli" split "$out/run" --kinds "$(kinds_of "$1")" >/dev/null
      check_split
      ;;
    replace) "$bin/brisvane-runstat" "$stats/replace" sh -c "$replace_script" sh "$out/run/models" ;;
    copy) "$bin/brisvane-runstat" "$stats/copy" sh -c "$copy_script" sh "$out/run/models" ;;
    check)
      # Exit 3 is a finding (the generated folder has more models than ids), not a failure.
      "$bin/brisvane-runstat" "$stats/check" "$bin/brisvane-cli" check "$out/game" >/dev/null || [ $? = 3 ]
      ;;
    tidy)
      "$bin/brisvane-runstat" "$stats/tidy" "$bin/brisvane-cli" tidy "$out/run" >/dev/null
      # Tidied: valid, and no broken link left (the tests' own reference counts them).
      check_valid "$out/run/models/gta3.img"
      "$bin/brisvane-links" "$out/run/models/gta3.img" | grep -q ': 0 broken links' ||
        { echo "run-bench: the tidied gta3.img has broken links" >&2; exit 1; }
      ;;
    compact)
      "$bin/brisvane-runstat" "$stats/compact" "$bin/brisvane-compact" "$out/run/models/gta3.img"
      check_valid "$out/run/models/gta3.img"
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

# phase_table NAME COMMAND...: one run under strace -T; per kind of call and
# file, the calls and their seconds, largest first.
phase_table() {
  local name=$1 trace="$out/strace-$1"
  shift
  fresh_copy
  strace -f -y -T -qq -o "$trace" -e trace=read,pread64,write,pwrite64,copy_file_range,sync_file_range,fsync,fdatasync,rename,renameat,renameat2,unlink,unlinkat,openat,ftruncate \
    "$@" >/dev/null
  echo
  echo "| $name: call | file | calls | seconds |"
  echo "|---|---|---|---|"
  awk '
    function class(path) {
      sub(/\/$/, "", path); sub(/.*\//, "", path)
      if (path == "models" || path == "data") return path "/"
      if (path ~ /^IMGRebuild-/) return "IMGRebuild-*.tmp (compacted copy)"
      if (path ~ /^IMGNew-/) return "IMGNew-*.tmp"
      if (path ~ /^IMGBackup-/) return "IMGBackup-*.tmp (kept old archive)"
      if (path ~ /^gta\.dat\.brisvane-/) return "gta.dat.brisvane-*.tmp"
      return path
    }
    / = [-0-9]/ && /<[0-9.]+>$/ {
      line = $0
      sub(/^\[pid +[0-9]+\] /, "", line); sub(/^[0-9]+ +/, "", line)
      call = line; sub(/\(.*/, "", call)
      seconds = line; sub(/.*</, "", seconds); sub(/>$/, "", seconds)
      sub(/\) += .*/, "", line)
      # The file: the path argument of a call that takes one (the new name of
      # a rename), else the file of the first descriptor (of the second, the
      # output, for a copy).
      nq = 0; nd = 0; rest = line
      while (match(rest, /"[^"]*"|<\/[^>]*>/)) {
        m = substr(rest, RSTART, RLENGTH); rest = substr(rest, RSTART + RLENGTH)
        if (substr(m, 1, 1) == "<") fd[++nd] = substr(m, 2, RLENGTH - 2); else quoted[++nq] = substr(m, 2, RLENGTH - 2)
      }
      if (nq > 0 && call ~ /^(openat|rename|unlink)/) file = call ~ /^rename/ ? quoted[nq] : quoted[1]
      else if (nd > 0) file = call == "copy_file_range" && nd > 1 ? fd[2] : fd[1]
      else file = "-"
      key = call "|" class(file)
      t[key] += seconds; c[key]++; total += seconds
    }
    END {
      for (k in t) printf "%.6f|%s|%d\n", t[k], k, c[k]
      printf "%.6f|all traced calls|-|%d\n", total, 0
    }' "$trace" | sort -t'|' -k1,1 -gr | awk -F'|' '$1 >= 0.001 { printf "| %s | %s | %s | %.3f |\n", $2, $3, $4 ? $4 : "", $1 }'
  rm -f "$trace"
}

summary="$out/summary.tsv"  # scale entries bytes case median-s min-s max-s rss-mib ratio min-ratio max-ratio
: >"$summary"
for scale in $sizes; do
  rm -rf "$out/game" "$out/run"
  echo "run-bench: generating scale $scale" >&2
  gen_options=()
  [[ " $cases " == *" tidy "* ]] && gen_options=(--damage 100)
  "$bin/brisvane-gen" "$layout" "$out/game" --scale "$scale" "${gen_options[@]}" >&2
  cat "$out/game/models/gta3.img" >/dev/null  # warm the cache
  bytes=$(stat -c %s "$out/game/models/gta3.img")
  entries=$(od -An -t d4 -j 4 -N 4 "$out/game/models/gta3.img" | tr -d ' ')
  stats="$out/stats-$scale"
  rm -rf "$stats"
  mkdir -p "$stats"
  for ((i = 1; i <= runs; i++)); do
    order="replace $cases"
    ((i % 2 == 0)) && order="$cases replace"
    echo "run-bench: scale $scale, round $i of $runs: $order" >&2
    for c in $order; do
      [ "$c" = check ] || fresh_copy  # the check only reads, the generated folder itself
      run_case "$c" "$stats"
    done
  done

  # Per case: median and range of the seconds, peak RSS (largest), and the
  # ratio to the replace of the same round.
  echo
  awk -v scale="$scale" -v entries="$entries" -v bytes="$bytes" -v runs="$runs" -v load="$(cut -d' ' -f1-3 /proc/loadavg)" 'BEGIN {
    printf "scale %s: %d entries, %.1f MiB; %d rounds; load average %s\n\n", scale, entries, bytes / 1048576, runs, load }'
  echo "| case | seconds: median (range) | peak RSS | / replace: median (range) |"
  echo "|---|---|---|---|"
  for c in $cases replace; do
    paste -d' ' "$stats/$c" "$stats/replace" | awk -v c="$c" -v k="$(kinds_of "$c")" -v scale="$scale" -v entries="$entries" -v bytes="$bytes" '
      function median(a, n,   i, j, t) {
        for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
        return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
      }
      { s[NR] = $1; r[NR] = $1 / $4; if ($2 > rss) rss = $2
        if (NR == 1 || $1 < smin) smin = $1; if ($1 > smax) smax = $1
        if (NR == 1 || r[NR] < rmin) rmin = r[NR]; if (r[NR] > rmax) rmax = r[NR] }
      END {
        ms = median(s, NR); mr = median(r, NR)
        label = c == "replace" ? "replace (cp + flush + rename + flush)" : c == "copy" ? "copy (cp + flush)" : c == "window" ? "window Start, txd" : c == "compact" ? "compaction (layout writer)" : c == "check" ? "check GAME_DIR" : c == "tidy" ? "tidy GAME_DIR (every 100th entry appended)" : "split --kinds " k
        printf "| %s | %.3f (%.3f - %.3f) | %.1f MiB | %.2f (%.2f - %.2f) |\n", label, ms, smin, smax, rss / 1024, mr, rmin, rmax
        printf "%s\t%d\t%d\t%s\t%.6f\t%.6f\t%.6f\t%.1f\t%.4f\t%.4f\t%.4f\n", scale, entries, bytes, c, ms,
          smin, smax, rss / 1024, mr, rmin, rmax >> "'"$summary"'"
      }'
  done

  if [ $phases = 1 ]; then
    for c in $cases; do
      case "$c" in
        txd | split | all)
          phase_table "split --kinds $(kinds_of "$c") at $scale" "$bin/brisvane-cli" split "$out/run" --kinds "$(kinds_of "$c")" ;;
        compact) phase_table "compaction at $scale" "$bin/brisvane-compact" "$out/run/models/gta3.img" ;;
        tidy) phase_table "tidy at $scale" "$bin/brisvane-cli" tidy "$out/run" ;;
      esac
    done
    phase_table "replace at $scale" sh -c "$replace_script" sh "$out/run/models"
  fi
  rm -rf "$out/run"
done
[ $keep = 1 ] || rm -rf "$out/game"

# The targets, where their cases ran: the txd split at 1x and the txd,dff
# split at 4x take at most 1.0x the replace (medians of the ratio); peak
# memory under 32 MiB at 4x.
echo
echo "targets:"
awk -F'\t' -v kinds="$kinds" '
  function verdict(ok) { return ok ? "met" : "MISSED" }
  $1 == "1" && $4 == "txd" { printf "  split --kinds txd at 1x / replace <= 1.00: %.2f  %s\n", $9, verdict($9 <= 1.0) }
  ($1 == "1" || $1 == "4") && $4 == "tidy" { printf "  tidy at %sx / replace <= 1.00: %.2f  %s\n", $1, $9, verdict($9 <= 1.0) }
  $1 == "4" && $4 == "check" { printf "  check GAME_DIR at 4x < 1 s: %.3f s  %s\n", $5, verdict($5 < 1.0) }
  $1 == "4" && $4 == "split" {
    printf "  split --kinds %s at 4x / replace <= 1.00: %.2f  %s\n", kinds, $9, verdict($9 <= 1.0)
    printf "  split --kinds %s at 4x, peak RSS < 32 MiB: %.1f MiB  %s\n", kinds, $8, verdict($8 < 32)
  }' "$summary"
