#!/usr/bin/env bash
# Builds the Debian package from a build directory and checks it: the files it must hold and must not,
# its dependencies, and lintian's verdict where lintian is installed. Exits 77 (skipped) without dpkg-deb.
# Usage: check-package.sh <build dir> <packaging source dir> <1 when the build has tarnwickd>
set -euo pipefail
build=$1
source=$2
with_supervisor=${3:-0}
if ! command -v dpkg-deb >/dev/null 2>&1 || ! command -v dpkg-shlibdeps >/dev/null 2>&1; then
    echo "dpkg-deb or dpkg-shlibdeps is not installed: skipped"
    exit 77
fi

rm -rf "$build/packages"
(cd "$build" && cpack -G DEB --config CPackConfig.cmake >"$build/cpack.log" 2>&1) || {
    cat "$build/cpack.log"
    exit 1
}
deb=$(ls "$build"/packages/tarnwick_*.deb)
echo "Built $deb"

# Each line: mode, owner, size, date, time, path (which may hold blanks).
contents=$(dpkg-deb -c "$deb" | sed -E 's/^([^ ]+ +){5}//; s|^\./|/|')
failures=0
expect() {
    if ! grep -qxF "$1" <<<"$contents"; then
        echo "missing from the package: $1"
        failures=$((failures + 1))
    fi
}
refuse() {
    if grep -q -- "$1" <<<"$contents"; then
        echo "must not be in the package: $(grep -- "$1" <<<"$contents" | head -n1)"
        failures=$((failures + 1))
    fi
}

expect /usr/bin/tarnwick
expect /usr/share/applications/tarnwick.desktop
for size in 16 32 48; do
    expect "/usr/share/icons/hicolor/${size}x${size}/apps/tarnwick.png"
done
expect "/usr/share/tarnwick/PC RivOdoz Help.rtf"
expect /usr/share/doc/tarnwick/copyright
expect /usr/share/doc/tarnwick/changelog.gz
expect /usr/share/man/man6/tarnwick.6.gz
# The supervisor without a display comes with its systemd unit.
if [ "$with_supervisor" = 1 ] || [ -f "$source/tarnwickd.service" ]; then
    expect /usr/bin/tarnwickd
    expect /usr/lib/systemd/system/tarnwickd.service
fi
refuse skirmora
refuse '^/usr/include'
refuse '/test_'

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libc6 libqt6widgets6; do
    if ! grep -q "$lib" <<<"$depends"; then
        echo "the dependencies lack $lib"
        failures=$((failures + 1))
    fi
done
# The desktop entry starts the program in the user's data directory.
if ! dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/applications/tarnwick.desktop | grep -qx 'Exec=tarnwick --user-dir'; then
    echo "the desktop entry does not start Tarnwick in the user's data directory"
    failures=$((failures + 1))
fi

if command -v lintian >/dev/null 2>&1; then
    # Errors fail the check; warnings are shown.
    lintian --fail-on error --tag-display-limit 0 "$deb" || failures=$((failures + 1))
else
    echo "lintian is not installed: its check is left out"
fi

if [ $failures -ne 0 ]; then
    echo "$failures package check(s) failed"
    exit 1
fi
echo "Package checks passed"
