#!/usr/bin/env bash
# Times a Mirror job of Tallowmere against `rsync -a --delete` and `cp -a`
# on the same trees, several times each, and prints every run's figures and,
# per case, the minimum and the median as a table.
#
#   bench/compare.sh [-r REPEATS] [-n FILES] [-s BYTES] [-b BUILD_DIR] [-t TMP_BASE] [-k KEEP_DIR]
#                    [--busy N] [--shapes LIST] [--million]
#
#   -r  repetitions of every measurement (default 5, the large files five
#       times as many)
#   -n  number of small files in every tree shape (default 100000)
#   -s  size of each small file in bytes (default 2048)
#   -b  build directory holding bench/tallowmere-bench (default: build/ next
#       to this script's folder)
#   -t  where the temporary folder goes (default /var/tmp); the trees, the
#       copies and the logs are made in one fresh folder there and removed at
#       the end, so put it on the disk you want to measure. On a file system
#       mounted with "discard" every removal of a copy between the runs
#       (untimed) waits for the disk and takes minutes: a tmpfs such as
#       /dev/shm then gives the figures in minutes, of the tools without
#       the disk
#   -k  a folder that receives every run's raw figures (one file per case and
#       tool, a line per run: seconds, peak KB, for Tallowmere the job's own
#       seconds, and the load average of the last minute before the run)
#   --busy N   the number of CPU-bound processes that run during the busy
#       first copies, as other work on a shared machine would (default 8,
#       about a load of 11 here; 0 leaves those cases out)
#   --shapes LIST  the tree shapes to time, separated by commas, of random,
#       generate and chains (default: all three, in that order)
#   --million  adds the first copy and the re-run of 1,000,000 files (in
#       20,000 directories, -s bytes each); it takes minutes
#
# Tree shapes, each FILES small files in FILES / 50 directories (2,000 for
# 100,000 files), made by `tallowmere-bench generate`:
#   random      every directory nested in one drawn among those made before
#               it (the root among them), 1 to 14 levels deep, names with
#               accented letters, the files dealt out evenly
#   generate    every directory i in directory (i - 1) / 6: six wide and a
#               few levels deep, the files in directories drawn at random
#   chains      chains of 50 nested directories side by side (40 of them for
#               100,000 files), the files dealt out evenly
#
# Cases, for every shape:
#   first copy    the tree into an empty folder (Tallowmere, rsync, cp -a)
#   first, busy   the same with --busy N CPU-bound processes running
#   nothing to do the same again, every copy already up to date (Tallowmere
#                 and rsync)
# and on the generate tree:
#   1% changed    the same again after 1% of the files got new content and time
#   archive 10%   a Mirror with the Archive option after 10% of the files left
#                 the source, against `rsync -a --delete --backup --backup-dir`
#                 (the destination is made anew, untimed, before every run)
#   test run      a test run of the first copy (the Mirror job, only its log)
#                 into an empty folder, against `rsync -a -n -i --delete`
#   Clean         a Clean job of a full copy of the tree, against
#                 `rsync -a --delete` from an empty folder (the copy is made
#                 anew, untimed, before every run)
# then:
#   large files   4 files of 256 MiB (1 GiB in all) into an empty folder
#   1M files      with --million: first copy and nothing to do, 1,000,000 files
# cp -a takes part in the first copies and the large files only: it has no
# notion of a re-run and would copy everything again. The page cache cannot
# be dropped here, so the tools take turns instead: every repetition starts
# with the next tool of the last one's order, so that neither a warm cache
# nor a busy moment of a shared machine falls on one tool only; the table
# gives medians and minimums, and the ratios compare them.
#
# The Mirror job runs through tallowmere-bench with the job defaults of the
# type (date, size and permission comparison, tolerance 0) and writes its log
# into the temporary folder. After the re-runs its copy of every tree must
# equal the source by size and modification time, as rsync sees them.
#
# Before every timed run the file system is synced, so that no run pays for
# the write-back of the one before. The page cache is not dropped: every tool
# reads from a warm cache. Peak memory is the maximum resident set size that
# /usr/bin/time -v reports (Debian package "time").
set -euo pipefail

REPEATS=5
FILES=100000
SIZE=2048
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
BUILD="$HERE/../build"
TMP_BASE=/var/tmp
KEEP=
BUSY=8
SHAPES=random,generate,chains
MILLION=0
# The comment above, from its second line to its last.
usage() { awk 'NR > 1 && !/^#/ {exit} NR > 1 {sub(/^# ?/, ""); print}' "$0"; exit 2; }
while [ $# -gt 0 ]; do
  case $1 in
    -r) REPEATS=${2:?}; shift ;;
    -n) FILES=${2:?}; shift ;;
    -s) SIZE=${2:?}; shift ;;
    -b) BUILD=${2:?}; shift ;;
    -t) TMP_BASE=${2:?}; shift ;;
    -k) KEEP=${2:?}; shift ;;
    --busy) BUSY=${2:?}; shift ;;
    --shapes) SHAPES=${2:?}; shift ;;
    --million) MILLION=1 ;;
    *) usage ;;
  esac
  shift
done
case $BUSY in ''|*[!0-9]*) usage ;; esac
case $REPEATS in ''|0|*[!0-9]*) usage ;; esac
IFS=, read -r -a SHAPE_LIST <<<"$SHAPES"
for shape in "${SHAPE_LIST[@]}"; do
  case $shape in random|generate|chains) ;; *) usage ;; esac
done
[ ${#SHAPE_LIST[@]} -gt 0 ] || usage

BENCH="$BUILD/bench/tallowmere-bench"
[ -x "$BENCH" ] || { echo "compare.sh: $BENCH not found; build first (cmake --build build)" >&2; exit 1; }
command -v rsync >/dev/null || { echo "compare.sh: rsync is not installed" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "compare.sh: /usr/bin/time is missing (apt-get install time)" >&2; exit 1; }

WORK=$(mktemp -d "$TMP_BASE/tallowmere-compare.XXXXXX")
BUSY_PIDS=()
stop_busy() {
  [ ${#BUSY_PIDS[@]} -eq 0 ] || { kill "${BUSY_PIDS[@]}" 2>/dev/null || true; wait "${BUSY_PIDS[@]}" 2>/dev/null || true; }
  BUSY_PIDS=()
}
keep_results() {
  if [ -n "$KEEP" ] && [ -d "$WORK/results" ]; then
    mkdir -p "$KEEP"
    cp "$WORK"/results/* "$KEEP"/ 2>/dev/null || true
  fi
}
cleanup() {
  stop_busy
  keep_results # also when a case failed: the runs timed so far stay
  rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

LARGE="$WORK/large"
TOOLS=(tallowmere rsync cp)
DIRS=$((FILES / 50))

load_average() { cut -d' ' -f1 /proc/loadavg; }

# run_tool TOOL SOURCE DESTINATION CASE: one timed run; appends "seconds
# peak_kb job_seconds load" (job_seconds, Tallowmere's own, is empty for the
# other tools) to $WORK/results/<case>.<tool>. A tool that fails ends the
# script.
run_tool() {
  local tool=$1 src=$2 dst=$3 case=$4
  local timefile="$WORK/time.out" out="$WORK/tool.out"
  sync
  local load
  load=$(load_average)
  local start=$EPOCHREALTIME
  case $tool.$case in
    tallowmere.archive)
                /usr/bin/time -v -o "$timefile" "$BENCH" run mirror "$src" "$dst" --archive 1 --log "$WORK/run.log" >"$out" ;;
    rsync.archive)
                /usr/bin/time -v -o "$timefile" rsync -a --delete --backup --backup-dir="$dst.backup" "$src/" "$dst/" >"$out" ;;
    tallowmere.testrun)
                /usr/bin/time -v -o "$timefile" "$BENCH" run mirror "$src" "$dst" --state 1 --log "$WORK/run.log" >"$out" ;;
    rsync.testrun)
                /usr/bin/time -v -o "$timefile" rsync -a -n -i --delete "$src/" "$dst/" >"$out" ;;
    tallowmere.clean)
                /usr/bin/time -v -o "$timefile" "$BENCH" run clean "$src" "$dst" --log "$WORK/run.log" >"$out" ;;
    tallowmere.*) /usr/bin/time -v -o "$timefile" "$BENCH" run mirror "$src" "$dst" --log "$WORK/run.log" >"$out" ;;
    rsync.*)    /usr/bin/time -v -o "$timefile" rsync -a --delete "$src/" "$dst/" >"$out" ;;
    cp.*)       /usr/bin/time -v -o "$timefile" cp -a "$src/." "$dst/" >"$out" ;;
  esac
  local end=$EPOCHREALTIME
  local peak
  peak=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$timefile")
  if [ "$tool" = tallowmere ] && ! grep -q ' errors=0 ' "$out"; then
    echo "compare.sh: the job logged errors ($case):" >&2
    grep -E '^(Error|Due to)' "$WORK/run.log" | head -5 >&2
  fi
  local job=
  [ "$tool" = tallowmere ] && job=$(sed -n 's/^wall_s=\([0-9.]*\).*/\1/p' "$out")
  echo "$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.3f", b - a}') $peak $job $load" >>"$WORK/results/$case.$tool"
}

# in_turn REPEAT TOOL...: the tools in the order of the given repetition,
# each repetition starting with the next one.
in_turn() {
  local rep=$1
  shift
  local tools=("$@") i
  for ((i = 0; i < ${#tools[@]}; i++)); do
    printf '%s ' "${tools[(i + rep - 1) % ${#tools[@]}]}"
  done
}

# fresh_destination TOOL: an empty destination folder for the tool.
fresh_destination() {
  local dst="$WORK/dst-$1"
  rm -rf "$dst"
  mkdir "$dst"
}

# first_copies SOURCE CASE: every tool copies SOURCE into an empty folder,
# REPEATS times; the copies stay for the re-runs.
first_copies() {
  local src=$1 case=$2 rep tool
  for rep in $(seq "$REPEATS"); do
    for tool in $(in_turn "$rep" "${TOOLS[@]}"); do
      fresh_destination "$tool"
      run_tool "$tool" "$src" "$WORK/dst-$tool" "$case"
    done
  done
}

# reruns SOURCE CASE [REPEAT_HOOK]: Tallowmere and rsync again into their
# copies, REPEATS times; REPEAT_HOOK REPEAT runs, untimed, before each.
reruns() {
  local src=$1 case=$2 hook=${3:-} rep tool
  for rep in $(seq "$REPEATS"); do
    [ -z "$hook" ] || "$hook" "$rep"
    for tool in $(in_turn "$rep" tallowmere rsync); do
      run_tool "$tool" "$src" "$WORK/dst-$tool" "$case"
    done
  done
}

# same_as_source SOURCE: the Mirror copy equals SOURCE by size and time, as
# rsync sees it; else the script ends.
same_as_source() {
  if [ -n "$(rsync -r -t -n -i --delete "$1/" "$WORK/dst-tallowmere/")" ]; then
    echo "compare.sh: the Mirror copy differs from its source $1" >&2
    exit 1
  fi
}

remove_destinations() {
  local tool
  for tool in "${TOOLS[@]}"; do rm -rf "$WORK/dst-$tool" "$WORK/dst-$tool.backup"; done
}

minimum() { # column of $WORK/results/<case>.<tool>
  sort -n | awk 'NR == 1 {print $1; found = 1} END { if (!found) print "nan" }'
}

median() { # column of $WORK/results/<case>.<tool>
  sort -n | awk '{v[NR] = $1} END {
    if (NR == 0) { print "nan"; exit }
    if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# change_one_percent REPEAT: every hundredth file of $CHANGED_TREE (in name
# order) gets one more line at its end and a new modification time, later
# for every REPEAT.
change_one_percent() {
  local rep=$1
  find "$CHANGED_TREE" -type f -print0 | sort -z | awk -v RS='\0' -v ORS='\0' 'NR % 100 == 1' >"$WORK/changed.list"
  xargs -0 -a "$WORK/changed.list" sh -c 'for f; do printf "changed %s\n" "$0" >>"$f"; done' "$rep"
  xargs -0 -a "$WORK/changed.list" touch -m -d "@$((1700000000 + rep * 3600))"
}

# start_busy: BUSY CPU-bound processes, ended by stop_busy.
start_busy() {
  local i
  for ((i = 0; i < BUSY; i++)); do
    sh -c 'while :; do :; done' &
    BUSY_PIDS+=($!)
  done
}

# archive_case TREE: 10% of the files (every tenth in name order) leave a
# source made of hard links to TREE; every destination starts as a full
# copy of TREE (untimed), so that both tools archive the same files.
archive_case() {
  local tree=$1 rep tool
  local archsrc="$WORK/archive-source"
  cp -al "$tree" "$archsrc"
  (cd "$archsrc" && find . -type f -print0 | sort -z | awk -v RS='\0' -v ORS='\0' 'NR % 10 == 1' | xargs -0 rm -f)
  for rep in $(seq "$REPEATS"); do
    for tool in $(in_turn "$rep" tallowmere rsync); do
      rm -rf "$WORK/dst-$tool" "$WORK/dst-$tool.backup"
      cp -a "$tree" "$WORK/dst-$tool"
      run_tool "$tool" "$archsrc" "$WORK/dst-$tool" archive
    done
  done
  local archived expected
  archived=$(find "$WORK/dst-tallowmere/_._Archives" -type f | wc -l)
  expected=$(find "$tree" -type f | wc -l)
  expected=$((expected - $(find "$archsrc" -type f | wc -l)))
  if [ "$archived" -ne "$expected" ]; then
    echo "compare.sh: the Mirror job archived $archived files, not $expected" >&2
    exit 1
  fi
  remove_destinations
  rm -rf "$archsrc"
}

# testrun_case TREE: a test run of a first copy of TREE into an empty folder
# (which it leaves empty), against rsync's dry run of the same copy.
testrun_case() {
  local tree=$1 rep tool
  for rep in $(seq "$REPEATS"); do
    for tool in $(in_turn "$rep" tallowmere rsync); do
      fresh_destination "$tool"
      run_tool "$tool" "$tree" "$WORK/dst-$tool" testrun
    done
  done
  if [ -n "$(ls -A "$WORK/dst-tallowmere")" ]; then
    echo "compare.sh: the test run wrote into its destination" >&2
    exit 1
  fi
  remove_destinations
}

# clean_case TREE: a Clean of a full copy of TREE (made anew, untimed,
# before every run), against rsync's removals from an empty folder.
clean_case() {
  local tree=$1 rep tool
  local empty="$WORK/empty"
  mkdir -p "$empty"
  for rep in $(seq "$REPEATS"); do
    for tool in $(in_turn "$rep" tallowmere rsync); do
      rm -rf "$WORK/dst-$tool"
      cp -a "$tree" "$WORK/dst-$tool"
      run_tool "$tool" "$empty" "$WORK/dst-$tool" clean
    done
  done
  if [ -n "$(ls -A "$WORK/dst-tallowmere")" ]; then
    echo "compare.sh: the Clean job left entries behind" >&2
    exit 1
  fi
  remove_destinations
  rmdir "$empty"
}

step() { echo "$(date +%H:%M:%S) load $(load_average): $*"; }

mkdir "$WORK/results"
echo "Temporary folder: $WORK"
CASES=()
for shape in "${SHAPE_LIST[@]}"; do
  tree="$WORK/tree-$shape"
  case $shape in
    random)   "$BENCH" generate "$tree" --files "$FILES" --dirs "$DIRS" --size "$SIZE" --seed 4 --shape random >/dev/null ;;
    generate) "$BENCH" generate "$tree" --files "$FILES" --dirs "$DIRS" --size "$SIZE" --seed 1 >/dev/null ;;
    chains)   "$BENCH" generate "$tree" --files "$FILES" --dirs "$DIRS" --size "$SIZE" --seed 5 --shape chains >/dev/null ;;
  esac
  step "$shape tree of $FILES files of $SIZE bytes in $DIRS directories made; first copies ..."
  first_copies "$tree" "first-$shape"
  CASES+=("first-$shape")
  if [ "$BUSY" -gt 0 ]; then
    step "first copies of the $shape tree with $BUSY busy processes ..."
    start_busy
    first_copies "$tree" "busy-$shape"
    stop_busy
    CASES+=("busy-$shape")
  fi
  step "re-runs of the $shape tree with nothing to do ..."
  reruns "$tree" "nothing-$shape"
  CASES+=("nothing-$shape")
  same_as_source "$tree"
  if [ "$shape" = generate ]; then
    step "re-runs after 1% of the $shape tree changed ..."
    CHANGED_TREE=$tree
    reruns "$tree" changed change_one_percent
    same_as_source "$tree"
    remove_destinations
    step "archiving 10% of the $shape tree ..."
    archive_case "$tree"
    step "test runs of a first copy of the $shape tree ..."
    testrun_case "$tree"
    step "Cleans of a copy of the $shape tree ..."
    clean_case "$tree"
    CASES+=(changed archive testrun clean)
  fi
  remove_destinations
  rm -rf "$tree"
done

"$BENCH" generate "$LARGE" --files 4 --dirs 0 --size $((256 * 1024 * 1024)) --seed 2 >/dev/null
step "4 large files ..."
# A large copy lasts a fraction of a second from a warm cache, so it is
# repeated five times as often.
LARGE_REPEATS=$((REPEATS * 5))
for rep in $(seq $LARGE_REPEATS); do
  for tool in $(in_turn "$rep" "${TOOLS[@]}"); do
    fresh_destination "$tool"
    run_tool "$tool" "$LARGE" "$WORK/dst-$tool" large
  done
done
remove_destinations
rm -rf "$LARGE"
CASES+=(large)

if [ "$MILLION" = 1 ]; then
  MILLION_TREE="$WORK/million"
  "$BENCH" generate "$MILLION_TREE" --files 1000000 --dirs 20000 --size "$SIZE" --seed 3 >/dev/null
  step "1000000 files of $SIZE bytes made; first copies ..."
  first_copies "$MILLION_TREE" mfirst
  step "re-runs of 1000000 files with nothing to do ..."
  reruns "$MILLION_TREE" mnothing
  remove_destinations
  CASES+=(mfirst mnothing)
fi
step "done"
keep_results

label_of() {
  case $1 in
    first-*)   echo "first copy, ${1#first-}" ;;
    busy-*)    echo "first, ${1#busy-}, $BUSY busy" ;;
    nothing-*) echo "nothing to do, ${1#nothing-}" ;;
    changed)   echo "1% changed, generate" ;;
    archive)   echo "archive 10%, generate" ;;
    testrun)   echo "test run, first, generate" ;;
    clean)     echo "Clean, generate" ;;
    large)     echo "4 large files, 1 GiB" ;;
    mfirst)    echo "first copy, 1M files" ;;
    mnothing)  echo "nothing to do, 1M files" ;;
  esac
}

echo
echo "Every run, in seconds (whole command; for Tallowmere also the job alone):"
for case in "${CASES[@]}"; do
  for tool in "${TOOLS[@]}"; do
    [ -s "$WORK/results/$case.$tool" ] || continue
    printf '  %-26s %-10s %s\n' "$(label_of "$case")" "$tool" "$(cut -d' ' -f1 "$WORK/results/$case.$tool" | tr '\n' ' ')"
    [ "$tool" = tallowmere ] && printf '  %-26s %-10s %s\n' "" "(job)" "$(cut -d' ' -f3 "$WORK/results/$case.$tool" | tr '\n' ' ')"
  done
done

echo
echo "Trees of $FILES files of $SIZE bytes in $DIRS directories. $REPEATS runs per case"
echo "($LARGE_REPEATS for the large files): minimum / median in seconds, each the whole"
echo "command from start to exit; (job) is Tallowmere's own run from the worker's start"
echo "to its end event, without loading the program; ratio = Tallowmere's time / the"
echo "other tool's time, of the medians and of the minimums; peak memory (median) in MB;"
echo "load: the median of the load averages of the last minute before each run."
printf '%-26s %13s %6s %13s %13s %11s %11s %5s %5s %5s %5s\n' \
  case Tallowmere "(job)" rsync "cp -a" "/rsync" "/cp" Tm rsync "cp -a" load
printf '%-26s %13s %6s %13s %13s %11s %11s %5s %5s %5s %5s\n' "" "min/med s" "med s" "min/med s" "min/med s" "med/min" "med/min" MB MB MB ""
for case in "${CASES[@]}"; do
  declare -A t n m
  job=$(cut -d' ' -f3 "$WORK/results/$case.tallowmere" | median)
  load=$(cat "$WORK/results/$case".* | awk '{print $NF}' | median)
  for tool in "${TOOLS[@]}"; do
    if [ -s "$WORK/results/$case.$tool" ]; then
      t[$tool]=$(cut -d' ' -f1 "$WORK/results/$case.$tool" | median)
      n[$tool]=$(cut -d' ' -f1 "$WORK/results/$case.$tool" | minimum)
      m[$tool]=$(cut -d' ' -f2 "$WORK/results/$case.$tool" | median)
    else
      t[$tool]=-; n[$tool]=-; m[$tool]=-
    fi
  done
  awk -v l="$(label_of "$case")" -v a="${t[tallowmere]}" -v an="${n[tallowmere]}" -v j="$job" \
      -v b="${t[rsync]}" -v bn="${n[rsync]}" -v c="${t[cp]}" -v cn="${n[cp]}" \
      -v ma="${m[tallowmere]}" -v mb="${m[rsync]}" -v mc="${m[cp]}" -v ld="$load" '
    function pair(x, y) { return (x == "-") ? "-" : sprintf("%.2f/%.2f", y, x) }
    function num(x, f) { return x == "-" ? "-" : sprintf(f, x) }
    function ratio(x, y, xn, yn) { return (x == "-" || y == "-") ? "-" : sprintf("%.2f/%.2f", x / y, xn / yn) }
    function tomb(x) { return x == "-" ? "-" : sprintf("%.0f", x / 1024) }
    BEGIN {
      printf "%-26s %13s %6s %13s %13s %11s %11s %5s %5s %5s %5.1f\n", l, pair(a, an), num(j, "%.2f"),
        pair(b, bn), pair(c, cn), ratio(a, b, an, bn), ratio(a, c, an, cn), tomb(ma), tomb(mb), tomb(mc), ld }'
done
large_bytes=$((4 * 256 * 1024 * 1024))
echo
s=$(cut -d' ' -f3 "$WORK/results/large.tallowmere" | median)
awk -v s="$s" -v b="$large_bytes" 'BEGIN { printf "large files, %-17s %7.0f MB/s (median)\n", "tallowmere (job):", b / s / 1048576 }'
for tool in "${TOOLS[@]}"; do
  s=$(cut -d' ' -f1 "$WORK/results/large.$tool" | median)
  awk -v t="$tool" -v s="$s" -v b="$large_bytes" 'BEGIN { printf "large files, %-17s %7.0f MB/s (median)\n", t ":", b / s / 1048576 }'
done
