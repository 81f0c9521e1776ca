#!/usr/bin/env bash
# Refreshes the translation catalogues from the sources.
#
#   tools/update-translations.sh          run lupdate over src/ and forms/ into
#                                         resources/translations/*.ts
#   tools/update-translations.sh --check  run it into temporary copies and fail
#                                         when the catalogues are not up to date
#
# New texts arrive unfinished; translate them (Qt Linguist, or by hand) before
# committing. Locations are not stored, so moving code never changes the files.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
LUPDATE="${LUPDATE:-}"
if [ -z "$LUPDATE" ]; then
    for candidate in /usr/lib/qt6/bin/lupdate "$(command -v lupdate6 || true)" "$(command -v lupdate || true)"; do
        if [ -n "$candidate" ] && [ -x "$candidate" ]; then
            LUPDATE="$candidate"
            break
        fi
    done
fi
if [ -z "$LUPDATE" ]; then
    echo "update-translations: lupdate not found (Debian package qt6-l10n-tools)" >&2
    exit 2
fi

LANGUAGES=(fr cs)
TS_DIR="$ROOT/resources/translations"

run_lupdate() { # target directory for the .ts files
    local out="$1" ts=() lang
    for lang in "${LANGUAGES[@]}"; do
        ts+=("$out/Tallowmere_$lang.ts")
    done
    (cd "$ROOT" && "$LUPDATE" -silent -locations none -no-obsolete -source-language en \
        src forms -ts "${ts[@]}")
}

if [ "${1:-}" = "--check" ]; then
    tmp="$(mktemp -d)"
    trap 'rm -rf "$tmp"' EXIT
    for lang in "${LANGUAGES[@]}"; do
        cp "$TS_DIR/Tallowmere_$lang.ts" "$tmp/"
    done
    run_lupdate "$tmp"
    status=0
    for lang in "${LANGUAGES[@]}"; do
        if ! diff -u "$TS_DIR/Tallowmere_$lang.ts" "$tmp/Tallowmere_$lang.ts"; then
            echo "Tallowmere_$lang.ts is not up to date: run tools/update-translations.sh and translate the new texts." >&2
            status=1
        fi
    done
    exit $status
fi

run_lupdate "$TS_DIR"
# Report what still needs a translator.
for lang in "${LANGUAGES[@]}"; do
    n=$(grep -c 'type="unfinished"' "$TS_DIR/Tallowmere_$lang.ts" || true)
    echo "Tallowmere_$lang.ts: $n unfinished message(s)"
done
