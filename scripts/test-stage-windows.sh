#!/usr/bin/env bash
# Cross-builds the Windows programs and the core's tests with MinGW-w64 and runs the tests under Wine.
# TARNWICK_SKIP_WINDOWS=1 skips the stage. TARNWICK_WINDOWS_BUILD_DIR picks the build directory
# (default: build-windows); the Wine prefix lives inside it and is made once.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${TARNWICK_SKIP_WINDOWS:-}" = 1 ]; then
    echo "Windows stage skipped: TARNWICK_SKIP_WINDOWS=1."
    exit 0
fi

die() {
    echo "Windows stage: $*" >&2
    exit 1
}

command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 ||
    die "x86_64-w64-mingw32-g++-posix is missing (package g++-mingw-w64-x86-64-posix; scripts/deps.sh installs it)"
# Debian puts the 64-bit loader and server outside the PATH; the package says where.
loader=$(dpkg -L wine64 2>/dev/null | grep -E '/wine64$' | head -n1 || true)
server=$(dpkg -L wine64 2>/dev/null | grep -E '/wineserver64$' | head -n1 || true)
[ -n "$loader" ] && [ -x "$loader" ] && [ -n "$server" ] && [ -x "$server" ] ||
    die "the Wine loader is missing (package wine64; scripts/deps.sh installs it)"

build=${TARNWICK_WINDOWS_BUILD_DIR:-build-windows}
mkdir -p "$build"
build=$(cd "$build" && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
werror=OFF
[ -n "${CI:-}" ] && werror=ON

launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$loader" -DTARNWICK_WERROR="$werror" "${launcher[@]}" >/dev/null
cmake --build "$build" -j"$jobs"

# The programs must run on a bare Windows: only the system's own DLLs may be imported.
allowed='^(kernel32|user32|advapi32|msvcrt|ws2_32|shell32|ole32|gdi32|comdlg32|comctl32|bcrypt|ntdll|api-ms-win-.*)\.dll$'
for exe in "$build"/src/*.exe "$build"/tools/*.exe "$build"/tests/*.exe; do
    [ -f "$exe" ] || continue
    while read -r dll; do
        if ! [[ ${dll,,} =~ $allowed ]]; then
            die "$(basename "$exe") needs $dll, which Windows does not have"
        fi
    done < <(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p')
done

export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINESERVER="$server"
# No runtime installers for .NET or HTML when the prefix is made, and no window for anything.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

# The Wine server outlives the programs it serves; end it whatever happens below.
trap '"$server" -k >/dev/null 2>&1 || true' EXIT

# One persistent server for the whole stage; a server left over from an earlier run is ended first.
mkdir -p "$WINEPREFIX"
"$server" -k >/dev/null 2>&1 || true
"$server" -p
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Making the Wine prefix in $WINEPREFIX"
    "$loader" wineboot --init </dev/null >/dev/null 2>&1
fi
# A crashing test would otherwise wait on a dialog nobody sees.
"$loader" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1
# Start Wine's background services now, with their streams away from ctest's pipes: a service started by the
# first test inherits that test's output pipe, and ctest then waits for it to close.
"$loader" cmd /c exit </dev/null >/dev/null 2>&1

(cd "$build" && ctest --output-on-failure -j"$jobs")
echo "Windows stage passed."
