#!/bin/sh
# Runs a test program as the unprivileged user "nobody" when the tests run as
# root (root reads and writes everything, so permission cases mean nothing to
# it). The program is copied into a fresh folder that nobody can reach, so the
# build tree may lie in a private folder. Run by another user, the program
# simply runs as that user. Exit code 77 (a skip) only when dropping
# privileges is impossible here.
#   run-unprivileged.sh PROGRAM [ARGS...]
set -u
prog=$1
shift
if [ "$(id -u)" != 0 ]; then
    exec "$prog" "$@"
fi
if ! command -v setpriv >/dev/null 2>&1 || ! id nobody >/dev/null 2>&1; then
    echo "cannot drop privileges here (no setpriv or no user nobody)"
    exit 77
fi
work=$(mktemp -d /tmp/tallowmere-unprivileged.XXXXXX) || exit 1
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
cp "$prog" "$work/test" && chmod 755 "$work/test" || exit 1
mkdir "$work/home" "$work/tmp" && chown nobody "$work/home" "$work/tmp" || exit 1
cd "$work" || exit 1
as_nobody="setpriv --reuid=nobody --regid=nogroup --clear-groups"
if ! $as_nobody test -x "$work/test"; then
    echo "nobody cannot run the test program"
    exit 77
fi
HOME="$work/home" TMPDIR="$work/tmp" XDG_RUNTIME_DIR="" $as_nobody "$work/test" "$@"
status=$?
exit $status
