#!/usr/bin/env bash
# Runs the same jobs with the tallowmere-bench programs of two builds, on
# identical copies of the same trees, and compares what they did: the run
# logs, byte for byte, and the What and Where trees they leave. A change of
# the engine that promises to keep its behaviour is shown to keep it here.
#
#   tools/compare-builds.sh OLD_BENCH NEW_BENCH [-t TMP_BASE] [-k]
#
#   OLD_BENCH, NEW_BENCH  the two tallowmere-bench programs (bench/ of a
#       build dir); NEW_BENCH (or else OLD_BENCH) must know
#       `generate --shape random`, which makes the fixture
#   -t  where the temporary folder goes (default /var/tmp); a tmpfs such as
#       /dev/shm removes the copies between the runs far quicker than a disk
#   -k  keep the temporary folder (its path is printed): every run's masked
#       log, tree listing, output and exit code, and the fixtures
#
# The fixture: a random tree of 3,000 small files (3 MB) as What, and as
# Where a copy of it with half its files and one folder gone, some files
# changed on either side, some modes changed and some files added; then
# entries added so that every action shows: files too large for the copy
# threads among small ones, a folder of 300 small files,
# names that are not UTF-8 (lone bytes \xff, \xe9), Where-only files and
# folders, files newer on either side and of one date but two sizes, a file
# in What where Where has a folder of its name and the other way round,
# permission differences, links (to a file, to a folder, out of the tree,
# dangling, one on either side to another target), a file of two names, empty
# folders, read-only folders and files, the engine's own leftovers, an old
# archive, excluded names, names that differ in case only, a file that is its
# own twin (one file of two names, one in each tree), a What folder named
# like the archives, pipes. Three variants of it:
#   root    all of it root's, run as root
#   mixed   a part of it (a folder on either side) owned by nobody, run as root
#   nobody  all of it nobody's but a folder and a file that only root may
#           read, run as nobody (runuser) in a folder nobody can reach
# Each is run with one processor and with four (taskset -c 0, -c 0-3: the
# engine sizes its copy threads and look helpers by the processors it may
# run on), for every job type as a test run and as a real run, a Mirror with
# the Archive option, and every type with exclude patterns.
#
# Every run of the two builds starts from a fresh copy of the fixture (cp -a)
# at the same path, so that the logs need no path masked. Masked are only:
#   - the value of every "Time stamp : " line;
#   - the time in an archive folder's name (Archive_<date>_<hh>H_<mm>'_<ss>),
#     in the log and in the trees;
#   - a modification time that the run itself set to the present (not older
#     than the run's start: the fixture's are all older), shown as "run".
# Compared as well: the exit code (124: the run did not end within five
# minutes), the standard error, and the bench's summary line without its
# wall time and peak memory.
# Each entry of a tree is compared by its relative path (raw bytes), type,
# mode, size, modification time (ns), owner, group, number of names, link
# target and, for a file, the SHA-256 of its contents.
#
# Prints a row per case, "same" or "DIFFERENT" with the differences, and
# exits with 1 when any case differs (2 on a usage error). With strace at
# hand it also prints how many threads each build starts under each taskset.
set -euo pipefail
export LC_ALL=C

usage() {
    sed -n '7,16p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2
    exit 2
}

[ $# -ge 2 ] || usage
OLD=$(realpath "$1")
NEW=$(realpath "$2")
shift 2
TMP_BASE=/var/tmp
KEEP=
while [ $# -gt 0 ]; do
    case $1 in
    -t) [ $# -ge 2 ] || usage; TMP_BASE=$2; shift 2 ;;
    -k) KEEP=1; shift ;;
    *) usage ;;
    esac
done
for b in "$OLD" "$NEW"; do
    [ -x "$b" ] || { echo "compare-builds: $b is no program" >&2; exit 2; }
done
[ "$(id -u)" = 0 ] || { echo "compare-builds: runs as root (the nobody cases)" >&2; exit 2; }
id nobody >/dev/null 2>&1 || { echo "compare-builds: no user nobody" >&2; exit 2; }

WORK=$(mktemp -d "$TMP_BASE/tallowmere-compare-builds.XXXXXX")
cleanup() {
    if [ -n "$KEEP" ]; then
        echo "kept: $WORK"
    else
        rm -rf "$WORK"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM
# Nobody reaches the runs' folder through it, and runs the programs from it:
# the builds may lie in a private folder.
chmod 711 "$WORK"
mkdir "$WORK/bin" "$WORK/out" "$WORK/home" "$WORK/tmp"
cp "$OLD" "$WORK/bin/old"
cp "$NEW" "$WORK/bin/new"
chmod 755 "$WORK/bin" "$WORK/bin/old" "$WORK/bin/new"
chown nobody "$WORK/home" "$WORK/tmp"

# ---- the fixture ---------------------------------------------------------

# Fixed times for the added entries, all long past.
T1=@1500000000.111111111
T2=@1500100000.222222222
T3=@1500200000.333333333

# put FILE TEXT TIME [MODE]: a file with that content, time and mode.
put() {
    mkdir -p "$(dirname "$1")"
    printf '%s\n' "$2" >"$1"
    touch -h -d "$3" "$1"
    [ $# -lt 4 ] || chmod "$4" "$1"
}

make_fixture() {
    local f=$1 w=$1/w d=$1/d gen=$WORK/bin/new
    mkdir "$f"
    "$gen" generate "$w" --files 3 --dirs 1 --size 1 --shape random >/dev/null 2>&1 || gen=$WORK/bin/old
    rm -rf "$w"
    "$gen" generate "$w" --files 3000 --dirs 60 --size 1000 --shape random --seed 11 >/dev/null
    cp -a "$w" "$d"

    # Where: every other file gone, one folder gone whole, and some files
    # changed on either side (each dir keeps its time: the copies' are set
    # last).
    local i=0 file
    while IFS= read -r -d '' file; do
        i=$((i + 1))
        if [ $((i % 2)) = 0 ]; then
            rm "$d/$file"
        elif [ $((i % 13)) = 0 ]; then
            printf 'changed in Where\n' >>"$d/$file"
            touch -d "$T3" "$d/$file"
        elif [ $((i % 17)) = 0 ]; then
            printf 'changed in What\n' >>"$w/$file"
            touch -d "$T3" "$w/$file"
        elif [ $((i % 19)) = 0 ]; then
            chmod 0600 "$d/$file"
        elif [ $((i % 29)) = 0 ]; then
            put "$(dirname "$d/$file")/where-extra $i.txt" "Where only" "$T1"
        fi
    done < <(cd "$w" && find . -type f -print0 | sort -z)
    local gone
    gone=$(cd "$d" && find . -mindepth 2 -maxdepth 2 -type d | sort | head -n 1)
    [ -n "$gone" ] && rm -rf "${d:?}/$gone"

    # Files over the size the copy threads take, among small ones, and a
    # folder of many small ones.
    local first
    first=$(cd "$w" && find . -mindepth 1 -maxdepth 1 -type d | sort | head -n 1)
    head -c 1200000 /dev/urandom >"$w/$first/big new.bin"
    head -c 1100000 /dev/urandom >"$w/big changed.bin"
    head -c 1100000 /dev/urandom >"$d/big changed.bin"
    touch -d "$T2" "$w/$first/big new.bin" "$w/big changed.bin"
    touch -d "$T1" "$d/big changed.bin"
    mkdir "$w/many"
    for i in $(seq 1 300); do printf '%s\n' "$i" >"$w/many/small $i.txt"; done
    touch -d "$T1" "$w/many"/*

    # Names that are not UTF-8, on both sides.
    put "$w/bytes-"$'\xff'"/caf"$'\xe9'".txt" "lone e acute" "$T1"
    put "$w/"$'\xff\xfe'".bin" "two bad bytes" "$T1"
    put "$d/old-"$'\xe9'"/gone.txt" "Where only" "$T1"
    put "$d/"$'\xe9'"t"$'\xe9'".txt" "Where only" "$T1"
    # Where only.
    put "$d/where-only/a.txt" "a" "$T1"
    put "$d/where-only/sub/b.txt" "b" "$T1"
    put "$d/where-only-file.txt" "c" "$T1"
    mkdir "$d/empty-where-only"
    # Newer on either side, and one date with two sizes.
    put "$w/newer-what.txt" "What's, newer" "$T2"
    put "$d/newer-what.txt" "Where's" "$T1"
    put "$w/newer-where.txt" "What's" "$T1"
    put "$d/newer-where.txt" "Where's, newer" "$T2"
    put "$w/same-date.txt" "short" "$T1"
    put "$d/same-date.txt" "rather longer" "$T1"
    put "$w/ro-file.txt" "read-only, newer" "$T2" 0444
    put "$d/ro-file.txt" "read-only" "$T1" 0444
    # Two kinds under one name.
    put "$w/kind-a" "a file in What" "$T1"
    put "$d/kind-a/inner.txt" "a folder in Where" "$T1"
    put "$w/kind-b/f.txt" "a folder in What" "$T1"
    put "$d/kind-b" "a file in Where" "$T1"
    # Permissions.
    put "$w/perm.txt" "same" "$T1" 0640
    put "$d/perm.txt" "same" "$T1" 0600
    put "$w/perm-dir/f.txt" "same" "$T1"
    put "$d/perm-dir/f.txt" "same" "$T1"
    chmod 0750 "$w/perm-dir"
    chmod 0700 "$d/perm-dir"
    # Links.
    ln -s newer-what.txt "$w/link-file"
    ln -s kind-b "$w/link-dir"
    ln -s /etc/hostname "$w/link-out"
    ln -s nowhere "$w/link-dangling"
    ln -s a "$w/link-changed"
    ln -s b "$d/link-changed"
    ln -s where-only-file.txt "$d/link-where"
    # A file of two names.
    put "$w/hard/one.txt" "two names" "$T1"
    ln "$w/hard/one.txt" "$w/hard/two.txt"
    ln "$w/hard/one.txt" "$w/hard-three.txt"
    # Empty folders.
    mkdir "$w/empty" "$w/empty-both" "$d/empty-both"
    # Read-only folders, one in What only and one in Where only.
    put "$w/read-only/f.txt" "in a read-only folder" "$T1"
    put "$d/where-read-only/g.txt" "in a read-only folder" "$T1"
    chmod 0555 "$w/read-only" "$d/where-read-only"
    # Names that differ in case only, one file that is its own twin, a
    # What folder named like the archives, pipes.
    put "$w/Case.txt" "upper" "$T1"
    put "$d/case.txt" "lower" "$T1"
    put "$w/CaseDir/f.txt" "upper" "$T1"
    put "$d/casedir/g.txt" "lower" "$T1"
    put "$w/twin.txt" "one file in both trees" "$T1"
    ln "$w/twin.txt" "$d/twin.txt"
    put "$w/_._Archives/in-what.txt" "named like the archives" "$T1"
    mkfifo "$w/fifo" "$d/fifo-where"
    # What a stopped run leaves, and an older archive.
    put "$w/.tallowmere-copy.Xy34Zw" "a leftover" "$T1"
    put "$d/.tallowmere-copy.Ab12Cd" "a leftover" "$T1"
    put "$d/_._Archives/older/old.txt" "archived before" "$T1"
    # Names the exclude patterns catch.
    put "$w/skip-dir/f.txt" "excluded folder" "$T1"
    put "$d/skip-dir/g.txt" "excluded folder" "$T1"
    put "$w/skip.tmp" "excluded file" "$T1"
    put "$d/skip.tmp" "excluded file, Where's" "$T2"
    put "$w/keep.log" "kept" "$T1"
    # What the mixed variant gives nobody, and what nobody may not read in
    # the nobody variant.
    put "$w/nobody-part/n.txt" "nobody's" "$T1" 0600
    put "$w/nobody-part/deeper/m.txt" "nobody's" "$T1"
    ln -s ../private-root/secret.txt "$w/nobody-part/to-secret"
    put "$d/nobody-part/old.txt" "nobody's, Where only" "$T1" 0600
    put "$w/private-root/secret.txt" "root's" "$T1" 0600
    chmod 0700 "$w/private-root"
    put "$w/root-file.txt" "root's" "$T1" 0600

    # The folders' times, fixed and long past.
    find "$w" "$d" -depth -type d -newermt @1700000000 -exec touch -d "$T1" {} +
}

# ---- runs and their records ------------------------------------------------

# A tree's entries, one a line, and the hash of every file, with the
# archive folder's time masked and the times the run set shown as "run".
list_tree() {
    local root=$1 start=$2
    (cd "$root" && find . -printf '%p\t%y\t%#m\t%s\t%T@\t%u\t%g\t%n\t%l\n') |
        awk -F '\t' -v OFS='\t' -v start="$start" '{
            split($5, t, "."); ns = substr(t[2] "000000000", 1, 9)
            s = substr(start, 1, length(start) - 9); sns = substr(start, length(start) - 8)
            if (t[1] + 0 > s + 0 || (t[1] + 0 == s + 0 && ns >= sns)) $5 = "run"
            print
        }' | sort
    echo "--- contents"
    (cd "$root" && find . -type f -print0 | sort -z | xargs -0 -r sha256sum)
}

mask_archive() {
    sed -E "s/Archive_[0-9]{4}_[0-9]{2}_[0-9]{2}_[0-9]{2}H_[0-9]{2}'_[0-9]{2}/Archive_<time>/g"
}

# run_one BUILD OUT USER CPUS FIXTURE TYPE OPTIONS...: one run of BUILD's
# program on a fresh copy of FIXTURE, its records in OUT.*.
run_one() {
    local build=$1 out=$2 user=$3 cpus=$4 fixture=$5 type=$6
    shift 6
    local run=$WORK/run
    rm -rf "$run"
    mkdir "$run"
    cp -a "$fixture/w" "$fixture/d" "$run/"
    local -a as=()
    if [ "$user" = nobody ]; then
        chown nobody:nogroup "$run"
        as=(runuser -u nobody -- env HOME="$WORK/home" TMPDIR="$WORK/tmp" XDG_RUNTIME_DIR=)
    fi
    local start rc=0
    start=$(date +%s%N)
    "${as[@]}" timeout 300 taskset -c "$cpus" "$WORK/bin/$build" run "$type" "$run/w" "$run/d" "$@" --log "$run/log" \
        >"$out.stdout" 2>"$out.stderr" || rc=$?
    {
        echo "exit $rc"
        sed -E 's/wall_s=[0-9.]+ //; s/ peak_rss_kb=[0-9]+//' "$out.stdout"
        echo "--- standard error"
        cat "$out.stderr"
        echo "--- log"
        sed -E 's/^(Time stamp : ).*/\1<time>/' "$run/log" | mask_archive
    } >"$out.log"
    {
        echo "--- What"
        list_tree "$run/w" "$start"
        echo "--- Where"
        list_tree "$run/d" "$start"
    } | mask_archive >"$out.trees"
}

failures=0
# case NAME USER CPUS FIXTURE TYPE OPTIONS...
case_row() {
    local name=$1 user=$2 cpus=$3 fixture=$4
    shift 4
    local out=$WORK/out/$name
    run_one old "$out.old" "$user" "$cpus" "$fixture" "$@"
    run_one new "$out.new" "$user" "$cpus" "$fixture" "$@"
    if cmp -s "$out.old.log" "$out.new.log" && cmp -s "$out.old.trees" "$out.new.trees"; then
        printf '%-36s same\n' "$name"
    else
        failures=$((failures + 1))
        printf '%-36s DIFFERENT\n' "$name"
        diff -u --label old --label new "$out.old.log" "$out.new.log" | head -n 60 | sed 's/^/    /' || true
        diff -u --label old --label new "$out.old.trees" "$out.new.trees" | head -n 60 | sed 's/^/    /' || true
    fi
}

make_fixture "$WORK/root"
cp -a "$WORK/root" "$WORK/mixed"
chown -hR nobody:nogroup "$WORK/mixed/w/nobody-part" "$WORK/mixed/d/nobody-part"
cp -a "$WORK/root" "$WORK/nobody"
chown -hR nobody:nogroup "$WORK/nobody/w" "$WORK/nobody/d"
chown -hR root:root "$WORK/nobody/w/private-root" "$WORK/nobody/w/root-file.txt"

echo "fixture: $(find "$WORK/root/w" -type f | wc -l) files in What, $(find "$WORK/root/d" -type f | wc -l) in Where, $(du -sh "$WORK/root" | cut -f1)"

if command -v strace >/dev/null 2>&1; then
    for build in old new; do
        counts=
        for cpus in 0 0-3; do
            rm -rf "$WORK/run" && mkdir "$WORK/run" && cp -a "$WORK/root/w" "$WORK/root/d" "$WORK/run/"
            strace -f -qq -e trace=clone,clone3 -o "$WORK/out/strace" \
                taskset -c "$cpus" "$WORK/bin/$build" run mirror "$WORK/run/w" "$WORK/run/d" \
                --log "$WORK/run/log" >/dev/null 2>&1 || true
            counts="$counts cpus $cpus: $(grep -c CLONE_THREAD "$WORK/out/strace" || true);"
        done
        echo "threads started by a Mirror ($build):$counts"
    done
fi

for fixture in root mixed nobody; do
    user=root
    [ "$fixture" = nobody ] && user=nobody
    for cpus in 0 0-3; do
        tag="$fixture cpus $cpus"
        for type in mirror synchro clean move; do
            case_row "$type-test $tag" "$user" "$cpus" "$WORK/$fixture" "$type" --state 1
            case_row "$type $tag" "$user" "$cpus" "$WORK/$fixture" "$type" --state 2
        done
        case_row "mirror-archive-test $tag" "$user" "$cpus" "$WORK/$fixture" mirror --state 1 --archive 1
        case_row "mirror-archive $tag" "$user" "$cpus" "$WORK/$fixture" mirror --state 2 --archive 1
        for type in mirror synchro clean move; do
            case_row "$type-exclude $tag" "$user" "$cpus" "$WORK/$fixture" "$type" --state 2 \
                --exclude-dir 'skip-*' --exclude-file '*.tmp' --exclude-file '*.jpg'
        done
        case_row "mirror-exclude-test $tag" "$user" "$cpus" "$WORK/$fixture" mirror --state 1 \
            --exclude-dir 'skip-*' --exclude-file '*.tmp' --exclude-file '*.jpg'
    done
done

if [ "$failures" -gt 0 ]; then
    echo "$failures case(s) differ"
    exit 1
fi
echo "all cases the same"
