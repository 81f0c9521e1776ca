#!/usr/bin/env bash
# Installs what is missing, builds, and starts Tallowmere.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
. "$ROOT/tools/packages.sh"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "run.sh: no display found (DISPLAY and WAYLAND_DISPLAY are unset); start it from a desktop session or under xvfb-run." >&2
    exit 1
fi

ensure_packages "${BUILD_PACKAGES[@]}"
build_project
exec "$ROOT/build/tallowmere"
