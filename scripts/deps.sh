#!/usr/bin/env bash
# Makes sure the Debian packages Tarnwick builds with are present.
# As root it installs what is missing; otherwise it prints the apt-get line to run.
# With --tests it adds what only ./test.sh needs.
set -euo pipefail

packages=(cmake g++ make pkg-config libgtest-dev libgmock-dev
          qt6-base-dev qt6-base-dev-tools libgl-dev fonts-dejavu-core
          clang libclang-rt-14-dev)
# ./test.sh passes --tests: the Windows stage cross-builds with MinGW-w64 (the posix threading variant has
# std::thread), builds GoogleTest from Debian's sources and runs the tests under Wine.
if [ "${1:-}" = --tests ] && [ "${TARNWICK_SKIP_WINDOWS:-}" != 1 ]; then
    packages+=(g++-mingw-w64-x86-64-posix wine64 googletest)
fi
if [ "${TARNWICK_EXTRA_PACKAGES:-}" ]; then
    read -r -a extra <<<"$TARNWICK_EXTRA_PACKAGES"
    packages+=("${extra[@]}")
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
    echo "Missing packages. Run as root:" >&2
    echo "  sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
fi
