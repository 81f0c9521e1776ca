#!/usr/bin/env bash
# Times a Mirror job of Tallowmere against `rsync -r -t --delete` and `cp -a`
# on the same trees, several times each, and prints every run's figures and,
# per case, the minimum and the median as a table.
#
#   bench/compare.sh [-r REPEATS] [-n FILES] [-s BYTES] [-b BUILD_DIR] [-t TMP_BASE] [-k KEEP_DIR]
#                    [--busy N] [--million]
#
#   -r  repetitions of every measurement (default 3, the large files five
#       times as many)
#   -n  number of small files (default 100000)
#   -s  size of each small file in bytes (default 2048)
#   -b  build directory holding bench/tallowmere-bench (default: build/ next
#       to this script's folder)
#   -t  where the temporary folder goes (default /var/tmp); the trees, the
#       copies and the logs are made in one fresh folder there and removed at
#       the end, so put it on the disk you want to measure
#   -k  a folder that receives every run's raw figures (one file per case and
#       tool: seconds, peak KB and, for Tallowmere, the job's own seconds)
#   --busy N   N CPU-bound processes run during every timed run, as other
#       work on a shared machine would (default 0)
#   --million  adds the first copy and the re-run of 1,000,000 files (in
#       20,000 directories, -s bytes each); it takes minutes
#
# Cases:
#   first copy    FILES small files in nested directories into an empty folder
#   nothing to do the same again, every copy already up to date
#   1% changed    the same again after 1% of the files got new content and time
#   archive 10%   a Mirror with the Archive option after 10% of the files left
#                 the source, against `rsync --backup --backup-dir` (the
#                 destination is made anew, untimed, before every run)
#   large files   4 files of 256 MiB (1 GiB in all) into an empty folder
#   1M files      with --million: first copy and nothing to do, 1,000,000 files
# cp -a takes part in the first copies and the large files only: it has no
# notion of a re-run and would copy everything again. The tools take turns
# within every repetition, so that a busy moment of a shared machine falls
# on all of them; the ratios compare medians, and minimums, of one run.
#
# The Mirror job runs through tallowmere-bench with the job defaults of the
# type (date, size and permission comparison, tolerance 0) and writes its log
# into the temporary folder. After the re-runs its copy must equal the source
# by size and modification time, as rsync sees them.
#
# Before every timed run the file system is synced, so that no run pays for
# the write-back of the one before. The page cache is not dropped: every tool
# reads from a warm cache. Peak memory is the maximum resident set size that
# /usr/bin/time -v reports (Debian package "time").
set -euo pipefail

REPEATS=3
FILES=100000
SIZE=2048
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
BUILD="$HERE/../build"
TMP_BASE=/var/tmp
KEEP=
BUSY=0
MILLION=0
usage() { sed -n '2,46p' "$0" | sed 's/^# \{0,1\}//'; exit 2; }
while [ $# -gt 0 ]; do
  case $1 in
    -r) REPEATS=${2:?}; shift ;;
    -n) FILES=${2:?}; shift ;;
    -s) SIZE=${2:?}; shift ;;
    -b) BUILD=${2:?}; shift ;;
    -t) TMP_BASE=${2:?}; shift ;;
    -k) KEEP=${2:?}; shift ;;
    --busy) BUSY=${2:?}; shift ;;
    --million) MILLION=1 ;;
    *) usage ;;
  esac
  shift
done
case $BUSY in ''|*[!0-9]*) usage ;; esac

BENCH="$BUILD/bench/tallowmere-bench"
[ -x "$BENCH" ] || { echo "compare.sh: $BENCH not found; build first (cmake --build build)" >&2; exit 1; }
command -v rsync >/dev/null || { echo "compare.sh: rsync is not installed" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "compare.sh: /usr/bin/time is missing (apt-get install time)" >&2; exit 1; }

WORK=$(mktemp -d "$TMP_BASE/tallowmere-compare.XXXXXX")
BUSY_PIDS=()
cleanup() {
  [ ${#BUSY_PIDS[@]} -eq 0 ] || kill "${BUSY_PIDS[@]}" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

SMALL="$WORK/small"
LARGE="$WORK/large"
TOOLS=(tallowmere rsync cp)

# run_tool TOOL SOURCE DESTINATION CASE: one timed run; appends "seconds
# peak_kb" (and, for Tallowmere, the job's own seconds) to
# $WORK/results/<case>.<tool>. A tool that fails ends the script.
run_tool() {
  local tool=$1 src=$2 dst=$3 case=$4
  local timefile="$WORK/time.out" out="$WORK/tool.out"
  sync
  local start=$EPOCHREALTIME
  case $tool.$case in
    tallowmere.archive)
                /usr/bin/time -v -o "$timefile" "$BENCH" run mirror "$src" "$dst" --archive 1 --log "$WORK/run.log" >"$out" ;;
    rsync.archive)
                /usr/bin/time -v -o "$timefile" rsync -r -t --delete --backup --backup-dir="$dst.backup" "$src/" "$dst/" >"$out" ;;
    tallowmere.*) /usr/bin/time -v -o "$timefile" "$BENCH" run mirror "$src" "$dst" --log "$WORK/run.log" >"$out" ;;
    rsync.*)    /usr/bin/time -v -o "$timefile" rsync -r -t --delete "$src/" "$dst/" >"$out" ;;
    cp.*)       /usr/bin/time -v -o "$timefile" cp -a "$src/." "$dst/" >"$out" ;;
  esac
  local end=$EPOCHREALTIME
  local peak
  peak=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$timefile")
  if [ "$tool" = tallowmere ] && ! grep -q ' errors=0 ' "$out"; then
    echo "compare.sh: the Mirror job logged errors ($case):" >&2
    grep -E '^(Error|Due to)' "$WORK/run.log" | head -5 >&2
  fi
  local job=
  [ "$tool" = tallowmere ] && job=$(sed -n 's/^wall_s=\([0-9.]*\).*/\1/p' "$out")
  echo "$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.3f", b - a}') $peak $job" >>"$WORK/results/$case.$tool"
}

# fresh_destination TOOL: an empty destination folder for the tool.
fresh_destination() {
  local dst="$WORK/dst-$1"
  rm -rf "$dst"
  mkdir "$dst"
}

minimum() { # column of $WORK/results/<case>.<tool>
  sort -n | awk 'NR == 1 {print $1; found = 1} END { if (!found) print "nan" }'
}

median() { # column of $WORK/results/<case>.<tool>
  sort -n | awk '{v[NR] = $1} END {
    if (NR == 0) { print "nan"; exit }
    if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# change_one_percent REPEAT: every hundredth file (in name order) gets one
# more line at its end and a new modification time, later for every REPEAT.
change_one_percent() {
  local rep=$1
  find "$SMALL" -type f -print0 | sort -z | awk -v RS='\0' -v ORS='\0' 'NR % 100 == 1' >"$WORK/changed.list"
  xargs -0 -a "$WORK/changed.list" sh -c 'for f; do printf "changed %s\n" "$0" >>"$f"; done' "$rep"
  xargs -0 -a "$WORK/changed.list" touch -m -d "@$((1700000000 + rep * 3600))"
}

# start_busy: BUSY CPU-bound processes, ended by cleanup.
start_busy() {
  local i
  for ((i = 0; i < BUSY; i++)); do
    sh -c 'while :; do :; done' &
    BUSY_PIDS+=($!)
  done
  [ "$BUSY" -eq 0 ] || echo "$BUSY busy processes running"
}

mkdir "$WORK/results"
echo "Temporary folder: $WORK"
echo "Generating $FILES files of $SIZE bytes and 4 files of 256 MiB ..."
"$BENCH" generate "$SMALL" --files "$FILES" --dirs $((FILES / 50)) --size "$SIZE" --seed 1 >/dev/null
"$BENCH" generate "$LARGE" --files 4 --dirs 0 --size $((256 * 1024 * 1024)) --seed 2 >/dev/null
start_busy

for rep in $(seq "$REPEATS"); do
  echo "Repetition $rep of $REPEATS ..."
  # First copy into empty folders; the copies stay for the re-runs below.
  for tool in "${TOOLS[@]}"; do
    fresh_destination "$tool"
    run_tool "$tool" "$SMALL" "$WORK/dst-$tool" first
  done
done
# cp has no notion of a re-run: it copies everything again (and on ext4
# every replaced file is flushed on close), so the re-runs compare with rsync.
for rep in $(seq "$REPEATS"); do
  for tool in tallowmere rsync; do
    run_tool "$tool" "$SMALL" "$WORK/dst-$tool" nothing
  done
done
for rep in $(seq "$REPEATS"); do
  change_one_percent "$rep"
  for tool in tallowmere rsync; do
    run_tool "$tool" "$SMALL" "$WORK/dst-$tool" changed
  done
done
# The Mirror copy must now equal the tree by size and time, as rsync sees it.
if [ -n "$(rsync -r -t -n -i --delete "$SMALL/" "$WORK/dst-tallowmere/")" ]; then
  echo "compare.sh: the Mirror copy differs from its source" >&2
  exit 1
fi
for tool in "${TOOLS[@]}"; do rm -rf "$WORK/dst-$tool"; done
# Archive: 10% of the files (every tenth in name order) leave a source made
# of hard links to the tree; every destination starts as a full copy of the
# tree (untimed), so that both tools archive the same files.
ARCHSRC="$WORK/archive-source"
cp -al "$SMALL" "$ARCHSRC"
(cd "$ARCHSRC" && find . -type f -print0 | sort -z | awk -v RS='\0' -v ORS='\0' 'NR % 10 == 1' | xargs -0 rm -f)
for rep in $(seq "$REPEATS"); do
  for tool in tallowmere rsync; do
    rm -rf "$WORK/dst-$tool" "$WORK/dst-$tool.backup"
    cp -a "$SMALL" "$WORK/dst-$tool"
    run_tool "$tool" "$ARCHSRC" "$WORK/dst-$tool" archive
  done
done
archived=$(find "$WORK/dst-tallowmere/_._Archives" -type f | wc -l)
expected=$(find "$SMALL" -type f | wc -l)
expected=$((expected - $(find "$ARCHSRC" -type f | wc -l)))
if [ "$archived" -ne "$expected" ]; then
  echo "compare.sh: the Mirror job archived $archived files, not $expected" >&2
  exit 1
fi
for tool in tallowmere rsync; do rm -rf "$WORK/dst-$tool" "$WORK/dst-$tool.backup"; done
rm -rf "$ARCHSRC"
# A large copy lasts a fraction of a second from a warm cache, so it is
# repeated five times as often.
LARGE_REPEATS=$((REPEATS * 5))
for rep in $(seq $LARGE_REPEATS); do
  for tool in "${TOOLS[@]}"; do
    fresh_destination "$tool"
    run_tool "$tool" "$LARGE" "$WORK/dst-$tool" large
  done
done

CASES=(first nothing changed archive large)
if [ "$MILLION" = 1 ]; then
  rm -rf "$SMALL" "$LARGE"
  MILLION_TREE="$WORK/million"
  echo "Generating 1000000 files of $SIZE bytes ..."
  "$BENCH" generate "$MILLION_TREE" --files 1000000 --dirs 20000 --size "$SIZE" --seed 3 >/dev/null
  for rep in $(seq "$REPEATS"); do
    for tool in "${TOOLS[@]}"; do
      fresh_destination "$tool"
      run_tool "$tool" "$MILLION_TREE" "$WORK/dst-$tool" mfirst
    done
  done
  for rep in $(seq "$REPEATS"); do
    for tool in tallowmere rsync; do
      run_tool "$tool" "$MILLION_TREE" "$WORK/dst-$tool" mnothing
    done
  done
  for tool in "${TOOLS[@]}"; do rm -rf "$WORK/dst-$tool"; done
  CASES+=(mfirst mnothing)
fi

if [ -n "$KEEP" ]; then
  mkdir -p "$KEEP"
  cp "$WORK"/results/* "$KEEP"/
fi

label_of() {
  case $1 in
    first)   echo "first copy, $FILES files" ;;
    nothing) echo "re-run, nothing to do" ;;
    changed) echo "re-run, 1% changed" ;;
    archive) echo "archive 10%, $FILES files" ;;
    large)   echo "4 large files, 1 GiB" ;;
    mfirst)  echo "first copy, 1M files" ;;
    mnothing) echo "re-run, nothing, 1M files" ;;
  esac
}

echo
echo "Every run, in seconds (whole command; for Tallowmere also the job alone):"
[ "$BUSY" -eq 0 ] || echo "($BUSY busy processes running during every run)"
for case in "${CASES[@]}"; do
  for tool in "${TOOLS[@]}"; do
    [ -s "$WORK/results/$case.$tool" ] || continue
    printf '  %-24s %-10s %s\n' "$(label_of $case)" "$tool" "$(cut -d' ' -f1 "$WORK/results/$case.$tool" | tr '\n' ' ')"
    [ "$tool" = tallowmere ] && printf '  %-24s %-10s %s\n' "" "(job)" "$(cut -d' ' -f3 "$WORK/results/$case.$tool" | tr '\n' ' ')"
  done
done

echo
echo "$REPEATS runs per case ($LARGE_REPEATS for the large files): minimum / median in seconds, each the"
echo "whole command from start to exit; (job) is Tallowmere's own run from the worker's"
echo "start to its end event, without loading the program; ratio = Tallowmere's time /"
echo "the other tool's time, of the medians and of the minimums; peak memory (median) in MB."
printf '%-24s %13s %6s %13s %13s %11s %11s %6s %6s %6s\n' \
  case Tallowmere "(job)" rsync "cp -a" "/rsync" "/cp" Tm rsync "cp -a"
printf '%-24s %13s %6s %13s %13s %11s %11s %6s %6s %6s\n' "" "min/med s" "med s" "min/med s" "min/med s" "med/min" "med/min" MB MB MB
for case in "${CASES[@]}"; do
  declare -A t n m
  job=$(cut -d' ' -f3 "$WORK/results/$case.tallowmere" | median)
  for tool in "${TOOLS[@]}"; do
    if [ -s "$WORK/results/$case.$tool" ]; then
      t[$tool]=$(cut -d' ' -f1 "$WORK/results/$case.$tool" | median)
      n[$tool]=$(cut -d' ' -f1 "$WORK/results/$case.$tool" | minimum)
      m[$tool]=$(cut -d' ' -f2 "$WORK/results/$case.$tool" | median)
    else
      t[$tool]=-; n[$tool]=-; m[$tool]=-
    fi
  done
  awk -v l="$(label_of $case)" -v a="${t[tallowmere]}" -v an="${n[tallowmere]}" -v j="$job" \
      -v b="${t[rsync]}" -v bn="${n[rsync]}" -v c="${t[cp]}" -v cn="${n[cp]}" \
      -v ma="${m[tallowmere]}" -v mb="${m[rsync]}" -v mc="${m[cp]}" '
    function pair(x, y) { return (x == "-") ? "-" : sprintf("%.2f/%.2f", y, x) }
    function num(x, f) { return x == "-" ? "-" : sprintf(f, x) }
    function ratio(x, y, xn, yn) { return (x == "-" || y == "-") ? "-" : sprintf("%.2f/%.2f", x / y, xn / yn) }
    function tomb(x) { return x == "-" ? "-" : sprintf("%.0f", x / 1024) }
    BEGIN {
      printf "%-24s %13s %6s %13s %13s %11s %11s %6s %6s %6s\n", l, pair(a, an), num(j, "%.2f"),
        pair(b, bn), pair(c, cn), ratio(a, b, an, bn), ratio(a, c, an, cn), tomb(ma), tomb(mb), tomb(mc) }'
done
large_bytes=$((4 * 256 * 1024 * 1024))
echo
s=$(cut -d' ' -f3 "$WORK/results/large.tallowmere" | median)
awk -v s="$s" -v b="$large_bytes" 'BEGIN { printf "large files, %-17s %7.0f MB/s (median)\n", "tallowmere (job):", b / s / 1048576 }'
for tool in "${TOOLS[@]}"; do
  s=$(cut -d' ' -f1 "$WORK/results/large.$tool" | median)
  awk -v t="$tool" -v s="$s" -v b="$large_bytes" 'BEGIN { printf "large files, %-17s %7.0f MB/s (median)\n", t ":", b / s / 1048576 }'
done
