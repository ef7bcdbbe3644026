#!/usr/bin/env bash
# Makes sure the Debian packages Tarnwick needs are present.
#   deps.sh run    what building and running the program need (./run.sh)
#   deps.sh test   that, and what the tests, the sanitizer and fuzz stages and the package check need (./test.sh)
# As root it installs what is missing; otherwise it prints the apt-get line to run.
set -euo pipefail

mode=${1:-test}
case "$mode" in
run | test) ;;
--tests) mode=test ;;
*)
    echo "usage: $0 [run|test]" >&2
    exit 2
    ;;
esac

packages=(cmake g++ make pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev fonts-dejavu-core)
if [ "$mode" = test ]; then
    # Xvfb and xprop: the captions as a real X11 window manager sees them; dpkg-dev and file: cpack's
    # dependency search for the .deb; lintian: the packages' check; clang: the fuzz targets.
    packages+=(libgtest-dev libgmock-dev xvfb x11-utils dpkg-dev file lintian clang)
fi
# The Windows stage cross-builds with MinGW-w64 (the posix threading variant has std::thread), builds
# GoogleTest from Debian's sources and runs the tests under Wine.
if [ "$mode" = test ] && [ "${TARNWICK_SKIP_WINDOWS:-}" != 1 ]; then
    packages+=(g++-mingw-w64-x86-64-posix wine64 googletest)
fi
if [ "${TARNWICK_EXTRA_PACKAGES:-}" ]; then
    read -r -a extra <<<"$TARNWICK_EXTRA_PACKAGES"
    packages+=("${extra[@]}")
fi

installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

updated=0
install_missing() {
    local missing=()
    for p in "$@"; do
        installed "$p" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing packages. Run as root:" >&2
        echo "  sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    if [ $updated -eq 0 ]; then
        apt-get update -qq
        updated=1
    fi
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

install_missing "${packages[@]}"

# The fuzzer and sanitizer runtimes ship apart from clang on newer Debian releases, in a package named
# after clang's major version; older releases carry them in clang's own packages.
if [ "$mode" = test ] && command -v clang >/dev/null 2>&1; then
    major=$(clang -dumpversion | cut -d. -f1)
    runtime="libclang-rt-$major-dev"
    if ! installed "$runtime"; then
        if [ "$(id -u)" -eq 0 ] && [ $updated -eq 0 ]; then
            apt-get update -qq
            updated=1
        fi
        if apt-cache policy "$runtime" 2>/dev/null | grep -q 'Candidate: [0-9]'; then
            install_missing "$runtime"
        fi
    fi
fi
