#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; then runs the engine
# tests once more in a build with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
. "$ROOT/tools/packages.sh"

# fonts-dejavu-core: the text fit test measures with the font a Debian desktop gives.
# exfat-fuse, exfatprogs, ntfs-3g, fusefat, dosfstools: the volumes people back
# up to, mounted through FUSE by the engine tests (tests/fusevolumes.h).
# fuse3, libfuse3-dev, pkgconf: the volume that stops answering (tests/hungfs).
TEST_PACKAGES=(rsync util-linux xvfb xauth xdotool imagemagick fonts-dejavu-core
               exfat-fuse exfatprogs ntfs-3g fusefat dosfstools fuse3 libfuse3-dev pkgconf)
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
build_project

cd "$ROOT/build"
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure --parallel "$(nproc)"

run_sanitized_engine_tests
