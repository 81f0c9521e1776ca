# Shared by run.sh and test.sh: installs the Debian packages that are missing.
# Usage: ensure_packages PKG...
ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            sudo=(sudo)
        else
            echo "Missing packages: ${missing[*]}" >&2
            echo "Install them as root with:" >&2
            echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
            exit 1
        fi
    fi
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

BUILD_PACKAGES=(cmake ninja-build g++ qt6-base-dev qt6-tools-dev qt6-l10n-tools
                qt6-translations-l10n qt6-5compat-dev libgl-dev)

build_project() {
    cmake -S "$ROOT" -B "$ROOT/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$ROOT/build" --parallel "$(nproc)"
}

# The engine tests, built with AddressSanitizer and UndefinedBehaviorSanitizer
# in build-sanitize and run there; any report fails the run. Skipped, with a
# line that says so, where the compiler cannot build with them.
run_sanitized_engine_tests() {
    local probe
    probe="$(mktemp -d)"
    if ! echo 'int main() { return 0; }' | c++ -x c++ -fsanitize=address,undefined - -o "$probe/a.out" >/dev/null 2>&1 \
        || ! "$probe/a.out"; then
        rm -rf "$probe"
        echo "test.sh: this compiler cannot build with AddressSanitizer and UndefinedBehaviorSanitizer; the sanitizer run of the engine tests is skipped."
        return 0
    fi
    rm -rf "$probe"
    echo "test.sh: the engine tests with AddressSanitizer and UndefinedBehaviorSanitizer"
    cmake -S "$ROOT" -B "$ROOT/build-sanitize" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
          -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DTALLOWMERE_SANITIZE=ON >/dev/null
    cmake --build "$ROOT/build-sanitize" --parallel "$(nproc)" --target engine_tests
    (cd "$ROOT/build-sanitize" \
        && ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1 \
           UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
           ctest --output-on-failure --parallel "$(nproc)" -L engine)
}
